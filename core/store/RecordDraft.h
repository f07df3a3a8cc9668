#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "store/SignatureRecord.h"

class LeasedFileBytes;

// A record being read line by line. Its texts gather in buffers that serve
// record after record, or are only looked at where they stand when their
// bytes stay there, and the record is made only once it is complete, with
// one allocation for its texts at most.
class RecordDraft {
public:
    RecordDraft() = default;
    // Its views may be of its own buffers.
    RecordDraft(const RecordDraft&) = delete;
    RecordDraft& operator=(const RecordDraft&) = delete;

    bool IsOpen() const { return open_; }
    // Starts a record with its title line; a record still open is dropped.
    // A title longer than the record holds makes the draft faulty. A line
    // whose bytes `stay` where they are while the draft is open is not copied.
    void Open(std::string_view titleLine, bool stay = false);
    void Close() { open_ = false; }
    // The signature, upper-cased (only a to z change). A signature longer
    // than the record holds makes the draft faulty.
    void SetSignature(std::string_view text, bool stay = false);
    // A line of comment: appended, the comment kept within its field with a blank at its end.
    void AppendComment(std::string_view line);
    // Marks the draft as one that cannot be stored whole, for `reason`; the first reason stays.
    void SetFault(std::string_view reason);
    bool IsFaulty() const { return !fault_.empty(); }
    // The title, cut to the record's limit, and the reason: "[Title]: reason".
    std::string FaultLine() const;

    // The draft as it stands, in the reject-list form (no ep_only line; a
    // faulty draft's reason on a line of its own after its texts, which are
    // never cut to the record's limits); the draft stays open.
    void AppendRejectBlock(std::string& out) const;
    // The complete record; the draft closes. With `file`, whose bytes hold
    // the lines that stayed, a record whose title and signature stand there
    // as it keeps them keeps them there (SignatureRecord::KeptInFile) and
    // takes one of the file's holds, which the caller counts.
    std::unique_ptr<SignatureRecord> Finish(std::uint8_t epOnly, std::uint8_t stored,
                                            LeasedFileBytes* file = nullptr);

private:
    bool open_ = false;
    bool titleStays_ = false;
    bool signatureStays_ = false;
    // Views of the texts where they stand, or of the copies below.
    std::string_view title_;
    std::string_view signature_;
    std::string titleCopy_;
    std::string signatureCopy_;
    std::string comment_;
    std::string fault_;
};
