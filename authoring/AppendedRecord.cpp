#include "authoring/AppendedRecord.h"

#include <string>

#include "authoring/Hint.h"

namespace {

std::string_view TrimWhiteSpace(std::string_view text) {
    constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

}  // namespace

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
