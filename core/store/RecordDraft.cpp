#include "store/RecordDraft.h"

#include <algorithm>

#include "text/AnsiText.h"

void RecordDraft::Open(std::string_view titleLine) {
    open_ = true;
    title_.assign(titleLine);
    signature_.clear();
    comment_.clear();
}

void RecordDraft::SetSignature(std::string_view text) {
    signature_.resize(text.size());
    std::transform(text.begin(), text.end(), signature_.begin(), AnsiToUpper);
}

void RecordDraft::AppendComment(std::string_view line) {
    comment_.append(line);
    comment_.resize(std::min(comment_.size(), SignatureRecord::kMaxComment - 1));
    comment_.push_back(' ');
}

SignatureRecord RecordDraft::Current() const {
    SignatureRecord record;
    record.SetTexts(title_, signature_, comment_);
    return record;
}

std::unique_ptr<SignatureRecord> RecordDraft::Finish(std::uint8_t epOnly, std::uint8_t stored) {
    auto record = std::make_unique<SignatureRecord>();
    record->SetTexts(title_, signature_, comment_);
    record->epOnly = epOnly;
    record->stored = stored;
    open_ = false;
    return record;
}
