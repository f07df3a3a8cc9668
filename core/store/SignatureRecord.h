#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>

#include "text/Limits.h"

// One database record. Texts are single-byte, NUL-free and kept within the
// database's field limits whatever they are set from. The three texts share
// one block, so a record takes little more than its texts' bytes; each
// view's text is followed by a NUL, so its data() is also a C string.
// Records made with new, and every record's texts, live in RecordArena.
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
    SignatureRecord(SignatureRecord&&) noexcept = default;
    SignatureRecord& operator=(SignatureRecord&&) noexcept = default;
    ~SignatureRecord() = default;

    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* record) noexcept;
    static void operator delete(void* record, const std::nothrow_t&) noexcept;

    std::string_view Title() const { return Text(0, titleLength_); }
    std::string_view Signature() const { return Text(titleLength_ + 1u, signatureLength_); }
    std::string_view Comment() const {
        return Text(titleLength_ + signatureLength_ + 2u, commentLength_);
    }

    // Each setter keeps the text up to its first NUL and cuts it to the field's limit.
    void SetTitle(std::string_view text);
    void SetComment(std::string_view text);
    // Also sets byteCount from the kept text.
    void SetSignature(std::string_view text);
    // The three at once, with one allocation; byteCount as SetSignature sets it.
    void SetTexts(std::string_view title, std::string_view signature, std::string_view comment);

    std::int32_t number = 0;
    std::uint8_t epOnly = 0;
    std::uint8_t stored = 0;
    std::uint16_t byteCount = 0;

private:
    std::string_view Text(std::size_t offset, std::size_t length) const {
        return texts_ ? std::string_view(texts_.get() + offset, length) : std::string_view("", 0);
    }

    std::uint16_t titleLength_ = 0;
    std::uint16_t signatureLength_ = 0;
    std::uint16_t commentLength_ = 0;
    struct ArenaRelease {
        void operator()(char* texts) const noexcept;
    };
    // The title, the signature and the comment, each followed by a NUL.
    std::unique_ptr<char[], ArenaRelease> texts_;
};
