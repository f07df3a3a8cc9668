#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>

#include "text/Limits.h"

class LeasedFileBytes;

// One database record. Texts are single-byte, NUL-free and kept within the
// database's field limits whatever they are set from. The three texts share
// one block from RecordArena, so a record takes little more than its texts'
// bytes; or a record read from a file keeps its title and signature where
// they stand in the file's leased bytes. Records made with new live in
// RecordArena.
class SignatureRecord {
public:
    static constexpr std::size_t kMaxTitle = kMaxTitleLength;
    static constexpr std::size_t kMaxSignature = kMaxSignatureLength;
    static constexpr std::size_t kMaxComment = kMaxCommentLength;

    // Bytes of a pattern whose signature text has `length` characters.
    static std::uint16_t ByteCountOf(std::size_t length);

    SignatureRecord() = default;
    SignatureRecord(const SignatureRecord& other);
    SignatureRecord& operator=(const SignatureRecord& other);
    SignatureRecord(SignatureRecord&& other) noexcept;
    SignatureRecord& operator=(SignatureRecord&& other) noexcept;
    ~SignatureRecord() { ReleaseTexts(); }

    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* record) noexcept;
    static void operator delete(void* record, const std::nothrow_t&) noexcept;

    std::string_view Title() const { return Text(0, titleLength_); }
    std::string_view Signature() const { return Text(signatureAt_, signatureLength_); }
    std::string_view Comment() const {
        return Text(signatureAt_ + signatureLength_ + 1u, commentLength_);
    }

    // Each setter keeps the text up to its first NUL and cuts it to the field's limit.
    void SetTitle(std::string_view text);
    void SetComment(std::string_view text);
    // Also sets byteCount from the kept text.
    void SetSignature(std::string_view text);
    // The three at once, with one allocation; byteCount as SetSignature sets it.
    void SetTexts(std::string_view title, std::string_view signature, std::string_view comment);
    // A title and, after it, a signature as they stand in `file`'s bytes,
    // already as a record keeps them (within the limits, NUL-free, the
    // signature upper-case), and no comment. The record takes one of the
    // file's holds, which the caller has counted for it. False, and nothing
    // changed, when the two stand too far apart to be kept so.
    bool SetTextsInFile(std::string_view title, std::string_view signature, LeasedFileBytes& file);
    bool KeptInFile() const { return file_ != nullptr; }
    // Asks for the texts' first bytes to be brought into the cache, for a
    // loop over records in an order other than the one they were read in.
    void PrefetchTexts() const {
        __builtin_prefetch(texts_);
        __builtin_prefetch(texts_ + signatureAt_);
    }

    std::int32_t number = 0;
    std::uint8_t epOnly = 0;
    std::uint8_t stored = 0;
    std::uint16_t byteCount = 0;

private:
    std::string_view Text(std::size_t offset, std::size_t length) const {
        return length > 0 ? std::string_view(texts_ + offset, length) : std::string_view("", 0);
    }
    void ReleaseTexts() noexcept;

    std::uint16_t titleLength_ = 0;
    std::uint16_t signatureLength_ = 0;
    std::uint16_t commentLength_ = 0;
    // Where the signature starts, counted from the title's start.
    std::uint16_t signatureAt_ = 0;
    // The title, the signature and the comment, each followed by a NUL, in a
    // block of RecordArena; or, with `file_`, the title in the file's bytes.
    const char* texts_ = nullptr;
    LeasedFileBytes* file_ = nullptr;
};
