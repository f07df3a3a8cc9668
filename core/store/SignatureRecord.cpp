/*
 * Keeps a record's three texts in one arena block, laid end to end with a NUL after each. The
 * setters and both copies go through SetTexts, which builds a new block and then swaps it in, so
 * changing one text moves all three and ends earlier views of them. It also recounts byteCount,
 * which callers that must keep the old value put back.
 */
#include "store/SignatureRecord.h"

#include <algorithm>
#include <cstring>

#include "store/RecordArena.h"
#include "text/AnsiText.h"

void* SignatureRecord::operator new(std::size_t size) {
    return RecordArena::Allocate(size, alignof(SignatureRecord));
}

// The arena reports failure by throwing; here that becomes the null that a nothrow new promises.
void* SignatureRecord::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return RecordArena::Allocate(size, alignof(SignatureRecord));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void SignatureRecord::operator delete(void* record) noexcept {
    RecordArena::Release(record);
}

// Called by the language when a constructor throws after the nothrow new.
void SignatureRecord::operator delete(void* record, const std::nothrow_t&) noexcept {
    RecordArena::Release(record);
}

void SignatureRecord::ArenaRelease::operator()(char* texts) const noexcept {
    RecordArena::Release(texts);
}

// Three characters to a byte, the last separator optional: 8 characters as in "AB CD EF" give (8 +
// 2) / 3 = 3, and an empty signature gives 0.
std::uint16_t SignatureRecord::ByteCountOf(std::size_t length) {
    return static_cast<std::uint16_t>((std::min(length, kMaxSignature) + 2) / 3);
}

SignatureRecord::SignatureRecord(const SignatureRecord& other)
    : number(other.number), epOnly(other.epOnly), stored(other.stored), byteCount(other.byteCount) {
    SetTexts(other.Title(), other.Signature(), other.Comment());
    // SetTexts has just counted this from the signature; a copy takes the other record's value
    // even where the two differ.
    byteCount = other.byteCount;
}

SignatureRecord& SignatureRecord::operator=(const SignatureRecord& other) {
    if (this != &other) {
        // Goes first because its allocation may throw, which leaves this record unchanged.
        SetTexts(other.Title(), other.Signature(), other.Comment());
        number = other.number;
        epOnly = other.epOnly;
        stored = other.stored;
        byteCount = other.byteCount;
    }
    return *this;
}

void SignatureRecord::SetTexts(std::string_view title, std::string_view signature,
                               std::string_view comment) {
    title = RecordTextView(title, kMaxTitle);
    signature = RecordTextView(signature, kMaxSignature);
    comment = RecordTextView(comment, kMaxComment);
    std::unique_ptr<char[], ArenaRelease> texts;
    // With all three texts empty no block is taken, and texts_ ends up null.
    if (!title.empty() || !signature.empty() || !comment.empty()) {
        // Built beside the old block: the new texts may be views into it.
        texts.reset(static_cast<char*>(
            RecordArena::Allocate(title.size() + signature.size() + comment.size() + 3, 1)));
        // For lengths 5, 8 and 0 the block has 16 bytes: the title at 0, the signature at 6, the
        // comment's NUL at 15.
        char* out = texts.get();
        for (const std::string_view text : {title, signature, comment}) {
            std::memcpy(out, text.data(), text.size());
            out += text.size();
            *out++ = '\0';
        }
    }
    titleLength_ = static_cast<std::uint16_t>(title.size());
    signatureLength_ = static_cast<std::uint16_t>(signature.size());
    commentLength_ = static_cast<std::uint16_t>(comment.size());
    // Frees the old block, so the views may dangle from here on; only their sizes are still used.
    texts_ = std::move(texts);
    byteCount = ByteCountOf(signature.size());
}

void SignatureRecord::SetTitle(std::string_view text) {
    const std::uint16_t count = byteCount;
    SetTexts(text, Signature(), Comment());
    byteCount = count;
}

void SignatureRecord::SetComment(std::string_view text) {
    const std::uint16_t count = byteCount;
    SetTexts(Title(), Signature(), text);
    byteCount = count;
}

// Unlike the other two setters, this one lets the new byteCount stand.
void SignatureRecord::SetSignature(std::string_view text) {
    SetTexts(Title(), text, Comment());
}
