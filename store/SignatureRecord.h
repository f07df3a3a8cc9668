#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include "text/Limits.h"

// One database record. Texts are single-byte, NUL-free and kept within the
// database's field limits whatever they are set from.
class SignatureRecord {
public:
    static constexpr std::size_t kMaxTitle = kMaxTitleLength;
    static constexpr std::size_t kMaxSignature = kMaxSignatureLength;
    static constexpr std::size_t kMaxComment = kMaxCommentLength;

    // Bytes of a pattern whose signature text has `length` characters.
    static std::uint16_t ByteCountOf(std::size_t length);

    const std::string& Title() const { return title_; }
    const std::string& Signature() const { return signature_; }
    const std::string& Comment() const { return comment_; }

    // Each setter keeps the text up to its first NUL and cuts it to the field's limit.
    void SetTitle(std::string_view text);
    void SetComment(std::string_view text);
    // Also sets byteCount from the kept text.
    void SetSignature(std::string_view text);

    std::int32_t number = 0;
    std::uint8_t epOnly = 0;
    std::uint8_t stored = 0;
    std::uint16_t byteCount = 0;

private:
    std::string title_;
    std::string signature_;
    std::string comment_;
};

// Containers of record pointers sort through the records' own sort.
#include "store/RecordSort.h"
