#include "authoring/AppendedRecord.h"

#include <string>

#include "text/AnsiText.h"
#include "text/BytePattern.h"
#include "text/Hint.h"
#include "text/ShownText.h"

std::unique_ptr<SignatureRecord> MakeAppendedRecord(std::string_view signature,
                                                    std::string_view title, std::string_view anchor,
                                                    std::string_view shift, bool epOnly,
                                                    std::int32_t number) {
    auto record = std::make_unique<SignatureRecord>();
    record->number = number;
    record->epOnly = epOnly ? 1 : 0;
    // A signature broken over lines in an editor is still one signature.
    record->SetSignature(StoredSignature(WithoutLineBreaks(signature)));
    // Up to a NUL or a line break, where the record would cut the line and
    // the hint with it; a title pasted with line breaks around it keeps its text.
    std::string titleLine =
        "[" + std::string(TrimWhiteSpace(RecordTextView(TrimWhiteSpace(title), title.size()))) +
        "]";
    titleLine.resize(CutWithinLimit(titleLine, SignatureRecord::kMaxTitle));
    AppendHint(titleLine, anchor, shift);
    record->SetTitle(titleLine);
    return record;
}

AppendRefusal AppendRefusalOf(std::string_view signature, std::string_view title,
                              const SignatureRecord& made) {
    if (signature.empty()) {
        return AppendRefusal::EmptySignature;
    }
    if (title.empty()) {
        return AppendRefusal::EmptyTitle;
    }
    if (ParseBytePattern(made.Signature()).fault == PatternFault::AllWildcards) {
        return AppendRefusal::OnlyWildcards;
    }
    return AppendRefusal::None;
}
