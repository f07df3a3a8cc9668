#include "store/RecordDraft.h"

#include <algorithm>

#include "text/AnsiText.h"

void RecordDraft::Open(std::string_view titleLine) {
    open_ = true;
    title_.assign(titleLine);
    signature_.clear();
    comment_.clear();
    fault_.clear();
    if (title_.size() > SignatureRecord::kMaxTitle) {
        SetFault("title longer than " + std::to_string(SignatureRecord::kMaxTitle) + " characters");
    }
}

void RecordDraft::SetSignature(std::string_view text) {
    signature_.resize(text.size());
    AnsiCopyUpper(text, signature_.data());
    if (signature_.size() > SignatureRecord::kMaxSignature) {
        SetFault("signature longer than " + std::to_string(SignatureRecord::kMaxSignature) +
                 " characters");
    }
}

void RecordDraft::AppendComment(std::string_view line) {
    comment_.append(line);
    comment_.resize(std::min(comment_.size(), SignatureRecord::kMaxComment - 1));
    comment_.push_back(' ');
}

void RecordDraft::SetFault(std::string_view reason) {
    if (fault_.empty()) {
        fault_.assign(reason);
    }
}

std::string RecordDraft::FaultLine() const {
    return title_.substr(0, SignatureRecord::kMaxTitle) + ": " + fault_;
}

void RecordDraft::AppendRejectBlock(std::string& out) const {
    out.append(title_).append("\r\n");
    out.append("signature = ").append(signature_).append("\r\n");
    if (!comment_.empty()) {
        out.append("#comment: ").append(comment_).append("\r\n");
    }
    if (!fault_.empty()) {
        out.append("#rejected: ").append(fault_).append("\r\n");
    }
    out.append("\r\n");
}

std::unique_ptr<SignatureRecord> RecordDraft::Finish(std::uint8_t epOnly, std::uint8_t stored) {
    auto record = std::make_unique<SignatureRecord>();
    record->SetTexts(title_, signature_, comment_);
    record->epOnly = epOnly;
    record->stored = stored;
    open_ = false;
    return record;
}
