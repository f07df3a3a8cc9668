#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "store/SignatureRecord.h"

// A record being read line by line. Its texts gather in buffers that serve
// record after record, and the record is made only once it is complete, with
// one allocation for its texts.
class RecordDraft {
public:
    bool IsOpen() const { return open_; }
    // Starts a record with its title line; a record still open is dropped.
    void Open(std::string_view titleLine);
    void Close() { open_ = false; }
    // The signature, upper-cased (only a to z change).
    void SetSignature(std::string_view text);
    // A line of comment: appended, the comment kept within its field with a blank at its end.
    void AppendComment(std::string_view line);

    // The record as it stands, for listing; the draft stays open.
    SignatureRecord Current() const;
    // The complete record; the draft closes.
    std::unique_ptr<SignatureRecord> Finish(std::uint8_t epOnly, std::uint8_t stored);

private:
    bool open_ = false;
    std::string title_;
    std::string signature_;
    std::string comment_;
};
