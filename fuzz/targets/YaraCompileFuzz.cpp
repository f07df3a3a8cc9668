// The rules the YARA writer makes of a store read from any bytes as a
// database, compiled by libyara: no error, one rule for each record of valid
// signature, each carrying its record's title unchanged. It runs on
// yara_writer's corpus.
//
// Ten million executions in ten minutes are far out of this target's reach (it
// makes about 13,000): every input costs libyara a new compiler, the pe module
// and a compile whose tables it allocates and clears afresh, some 45
// milliseconds. The writer's own checks run apart in yara_writer, several
// hundred times as often.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "harness/InputStore.h"
#include "harness/Require.h"
#include "interchange/YaraRules.h"
#include "support/YaraRuntime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    OwningStore store;
    std::int32_t counter = 0;
    ReadDatabaseInput(std::string_view(reinterpret_cast<const char*>(data), size), store, counter);
    YaraExportCounts counts;
    const std::string source = FormatYaraRules(store, &counts);
    FUZZ_REQUIRE(counts.rules + counts.skipped == store.GetCount());

    const CompiledYara yara(source);
    FUZZ_REQUIRE(yara.Errors() == 0);
    const std::vector<CompiledYara::Rule> rules = yara.Rules();
    FUZZ_REQUIRE(rules.size() == static_cast<std::size_t>(counts.rules));
    std::map<std::string, std::string> titleOfNumber;
    for (int i = 0; i < store.GetCount(); ++i) {
        titleOfNumber[std::to_string(store.GetAt(i)->number)] = store.GetAt(i)->Title();
    }
    for (const CompiledYara::Rule& rule : rules) {
        FUZZ_REQUIRE(rule.meta.at("title") == titleOfNumber.at(rule.meta.at("number")));
    }
    return 0;
}
