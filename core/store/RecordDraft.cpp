#include "store/RecordDraft.h"

#include <algorithm>

#include "text/AnsiText.h"

void RecordDraft::Open(std::string_view titleLine, bool stay) {
    open_ = true;
    titleStays_ = stay;
    if (stay) {
        title_ = titleLine;
    } else {
        titleCopy_.assign(titleLine);
        title_ = titleCopy_;
    }
    signatureStays_ = false;
    signature_ = {};
    comment_.clear();
    fault_.clear();
    if (title_.size() > SignatureRecord::kMaxTitle) {
        SetFault("title longer than " + std::to_string(SignatureRecord::kMaxTitle) + " characters");
    }
}

void RecordDraft::SetSignature(std::string_view text, bool stay) {
    signatureStays_ = stay && !AnsiHasLower(text);
    if (signatureStays_) {
        signature_ = text;
    } else {
        signatureCopy_.resize(text.size());
        AnsiCopyUpper(text, signatureCopy_.data());
        signature_ = signatureCopy_;
    }
    if (signature_.size() > SignatureRecord::kMaxSignature) {
        SetFault("signature longer than " + std::to_string(SignatureRecord::kMaxSignature) +
                 " characters");
    }
}

void RecordDraft::AppendComment(std::string_view line) {
    comment_.append(line);
    // One place stays free for the blank. Once the comment is full, this cut drops the old blank
    // and all of the new line, and the blank goes back on, so further lines change nothing.
    comment_.resize(std::min(comment_.size(), SignatureRecord::kMaxComment - 1));
    comment_.push_back(' ');
}

void RecordDraft::SetFault(std::string_view reason) {
    if (fault_.empty()) {
        fault_.assign(reason);
    }
}

std::string RecordDraft::FaultLine() const {
    return std::string(title_.substr(0, SignatureRecord::kMaxTitle)) + ": " + fault_;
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

std::unique_ptr<SignatureRecord> RecordDraft::Finish(std::uint8_t epOnly, std::uint8_t stored,
                                                     LeasedFileBytes* file) {
    auto record = std::make_unique<SignatureRecord>();
    const bool inFile = file != nullptr && titleStays_ && signatureStays_ && comment_.empty() &&
                        fault_.empty() && record->SetTextsInFile(title_, signature_, *file);
    if (!inFile) {
        record->SetTexts(title_, signature_, comment_);
    }
    record->epOnly = epOnly;
    record->stored = stored;
    open_ = false;
    return record;
}
