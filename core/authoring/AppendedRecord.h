#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "store/SignatureRecord.h"

// The record an Append makes from a new signature: title "[" + title trimmed
// of white space and cut at a line break inside it + "]" with the hint
// appended, the signature without line breaks and without the blank Make and
// the converter end it with (so that it equals the same signature read from a
// file), cut to its field, the flag, and `number` (the store's count at that
// moment).
std::unique_ptr<SignatureRecord> MakeAppendedRecord(std::string_view signature,
                                                    std::string_view title, std::string_view anchor,
                                                    std::string_view shift, bool epOnly,
                                                    std::int32_t number);

// Why an Append refuses what it was given, checked in this order: no
// signature, no title, or a signature that as stored (cut to its field) is
// wildcards only and would match anything.
enum class AppendRefusal { None, EmptySignature, EmptyTitle, OnlyWildcards };
// `made` is MakeAppendedRecord's record from the same texts.
AppendRefusal AppendRefusalOf(std::string_view signature, std::string_view title,
                              const SignatureRecord& made);
