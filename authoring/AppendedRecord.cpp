/*
 * Builds a new record from its parts and hands ownership to the caller; the title is trimmed,
 * bracketed and cut before the hint is added to the same line.
 */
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
    // Up to a NUL, where the record would cut the line and the hint with it.
    std::string titleLine =
        "[" + std::string(TrimWhiteSpace(CStringView(title, title.size()))) + "]";
    // The cut has to come before AppendHint, so that it shortens the bracketed title and not the
    // hint.
    titleLine.resize(std::min(titleLine.size(), SignatureRecord::kMaxTitle));
    AppendHint(titleLine, anchor, shift);
    record->SetTitle(titleLine);
    return record;
}
