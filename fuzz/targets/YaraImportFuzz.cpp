// A YARA rules text read as the import reads it, before YARA's compiler is
// asked: any bytes give either rules or one fault with a place inside the
// text, never both; every rule gives records or a reason, never both; and
// every record is one a store can hold: a bracketed title of one line within
// the title field, and a valid signature within the signature field.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "harness/Require.h"
#include "interchange/YaraRuleRecords.h"
#include "interchange/YaraSyntax.h"
#include "store/SignatureRecord.h"
#include "text/BytePattern.h"

namespace {

int LineCount(std::string_view text) {
    int lines = 1;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

void CheckRecord(const YaraRecord& record) {
    FUZZ_REQUIRE(!record.title.empty() && record.title.front() == '[');
    FUZZ_REQUIRE(record.title.size() <= SignatureRecord::kMaxTitle);
    FUZZ_REQUIRE(record.title.find_first_of(std::string_view("\0\r\n", 3)) == std::string::npos);
    FUZZ_REQUIRE(record.signature.size() <= SignatureRecord::kMaxSignature);
    FUZZ_REQUIRE(ParseBytePattern(record.signature).fault == PatternFault::None);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const YaraSource source = ParseYaraSource(text);
    if (!source.problem.empty()) {
        FUZZ_REQUIRE(source.rules.empty());
        FUZZ_REQUIRE(source.problemAt.line >= 1 && source.problemAt.line <= LineCount(text));
        FUZZ_REQUIRE(source.problemAt.column >= 1);
        return 0;
    }
    for (const YaraRule& rule : source.rules) {
        FUZZ_REQUIRE(!rule.name.empty() && !rule.condition.empty());
        const YaraRuleRecords made = RecordsOfYaraRule(rule);
        FUZZ_REQUIRE(made.refusal.empty() != made.records.empty());
        for (const YaraRecord& record : made.records) {
            CheckRecord(record);
        }
    }
    return 0;
}
