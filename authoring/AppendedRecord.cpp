#include "authoring/AppendedRecord.h"

#include <string>

#include "authoring/Hint.h"
#include "text/AnsiText.h"

std::unique_ptr<SignatureRecord> MakeAppendedRecord(std::string_view signature,
                                                    std::string_view title, std::string_view anchor,
                                                    std::string_view shift, bool epOnly,
                                                    std::int32_t number) {
    auto record = std::make_unique<SignatureRecord>();
    record->number = number;
    record->epOnly = epOnly ? 1 : 0;
    record->SetSignature(signature);
    std::string titleLine = "[" + std::string(TrimWhiteSpace(title)) + "]";
    titleLine.resize(std::min(titleLine.size(), SignatureRecord::kMaxTitle));
    AppendHint(titleLine, anchor, shift);
    record->SetTitle(titleLine);
    return record;
}
