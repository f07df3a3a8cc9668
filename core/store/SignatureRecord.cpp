#include "store/SignatureRecord.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "files/LeasedFileBytes.h"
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

void SignatureRecord::ReleaseTexts() noexcept {
    if (file_ != nullptr) {
        file_->Release();
    } else {
        RecordArena::Release(const_cast<char*>(texts_));
    }
    texts_ = nullptr;
    file_ = nullptr;
}

SignatureRecord::SignatureRecord(SignatureRecord&& other) noexcept
    : number(other.number),
      epOnly(other.epOnly),
      stored(other.stored),
      byteCount(other.byteCount),
      titleLength_(other.titleLength_),
      signatureLength_(other.signatureLength_),
      commentLength_(other.commentLength_),
      signatureAt_(other.signatureAt_),
      texts_(std::exchange(other.texts_, nullptr)),
      file_(std::exchange(other.file_, nullptr)) {
    other.titleLength_ = other.signatureLength_ = other.commentLength_ = other.signatureAt_ = 0;
}

SignatureRecord& SignatureRecord::operator=(SignatureRecord&& other) noexcept {
    if (this != &other) {
        ReleaseTexts();
        number = other.number;
        epOnly = other.epOnly;
        stored = other.stored;
        byteCount = other.byteCount;
        titleLength_ = std::exchange(other.titleLength_, 0);
        signatureLength_ = std::exchange(other.signatureLength_, 0);
        commentLength_ = std::exchange(other.commentLength_, 0);
        signatureAt_ = std::exchange(other.signatureAt_, 0);
        texts_ = std::exchange(other.texts_, nullptr);
        file_ = std::exchange(other.file_, nullptr);
    }
    return *this;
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
    char* texts = nullptr;
    if (!title.empty() || !signature.empty() || !comment.empty()) {
        // Built beside the old texts: the new ones may be views into them.
        texts = static_cast<char*>(
            RecordArena::Allocate(title.size() + signature.size() + comment.size() + 3, 1));
        char* out = texts;
        for (const std::string_view text : {title, signature, comment}) {
            // An empty view may have no data.
            if (!text.empty()) {
                std::memcpy(out, text.data(), text.size());
            }
            out += text.size();
            *out++ = '\0';
        }
    }
    ReleaseTexts();
    titleLength_ = static_cast<std::uint16_t>(title.size());
    signatureLength_ = static_cast<std::uint16_t>(signature.size());
    commentLength_ = static_cast<std::uint16_t>(comment.size());
    signatureAt_ = static_cast<std::uint16_t>(title.size() + 1);
    texts_ = texts;
    byteCount = ByteCountOf(signature.size());
}

bool SignatureRecord::SetTextsInFile(std::string_view title, std::string_view signature,
                                     LeasedFileBytes& file) {
    const auto at = static_cast<std::size_t>(signature.data() - title.data());
    if (title.empty() || signature.empty() || !file.Holds(title.data()) ||
        !file.Holds(&signature.back()) || at <= title.size() || at > UINT16_MAX ||
        title.size() > kMaxTitle || signature.size() > kMaxSignature) {
        return false;
    }
    ReleaseTexts();
    titleLength_ = static_cast<std::uint16_t>(title.size());
    signatureLength_ = static_cast<std::uint16_t>(signature.size());
    commentLength_ = 0;
    signatureAt_ = static_cast<std::uint16_t>(at);
    texts_ = title.data();
    file_ = &file;
    byteCount = ByteCountOf(signature.size());
    return true;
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
