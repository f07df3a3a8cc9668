/*
 * Cuts every text handed to a record to its field's limit and derives the byte count from the
 * signature that was kept.
 */
#include "store/SignatureRecord.h"

#include <algorithm>

#include "text/AnsiText.h"

std::uint16_t SignatureRecord::ByteCountOf(std::size_t length) {
    return static_cast<std::uint16_t>((std::min(length, kMaxSignature) + 2) / 3);
}

void SignatureRecord::SetTitle(std::string_view text) {
    title_ = CStringView(text, kMaxTitle);
}

void SignatureRecord::SetComment(std::string_view text) {
    comment_ = CStringView(text, kMaxComment);
}

void SignatureRecord::SetSignature(std::string_view text) {
    signature_ = CStringView(text, kMaxSignature);
    byteCount = ByteCountOf(signature_.size());
}
