// The YARA writer over a store read from any bytes as a database: a block
// for each record in store order, a rule where its signature is valid and a
// comment naming it where not, each carrying its record's number and title
// unchanged, every text quoted in printable ASCII, no two rules of one
// identifier and no hex string YARA refuses for its ends or emptiness. That
// YARA compiles the rules is yara_compile's check, over this target's
// corpus. A sample of the inputs also has the rules written to a file, which
// must hold the same bytes.
//
// This target falls short of ten million executions in ten minutes (it makes
// about 7.5 million): the database read, the rules and their parse back take
// some 50 microseconds an input under the sanitizers and coverage tracing,
// libFuzzer's own bookkeeping the rest of the 80.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "harness/FilePass.h"
#include "harness/InputCursor.h"
#include "harness/InputStore.h"
#include "harness/Require.h"
#include "harness/ScratchFolder.h"
#include "interchange/YaraRules.h"
#include "support/TempDir.h"

namespace {

// YARA's longest identifier.
constexpr std::size_t kMaxIdentifier = 128;

// Takes `prefix` off the front of `text` when it starts with it.
bool Consume(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) {
        return false;
    }
    text.remove_prefix(prefix.size());
    return true;
}

// The text between double quotes at the front of `text`, its escapes undone,
// taken off the front; nothing when it is not quoted as the writer quotes.
std::optional<std::string> Unquote(std::string_view& text) {
    if (!Consume(text, "\"")) {
        return std::nullopt;
    }
    std::string out;
    while (!text.empty() && text.front() != '"') {
        const char c = text.front();
        text.remove_prefix(1);
        FUZZ_REQUIRE(c >= 0x20 && c < 0x7F);
        if (c != '\\') {
            out.push_back(c);
        } else if (Consume(text, "x")) {
            unsigned value = 0;
            const char* end = text.data() + std::min<std::size_t>(2, text.size());
            FUZZ_REQUIRE(std::from_chars(text.data(), end, value, 16).ptr == text.data() + 2);
            out.push_back(static_cast<char>(value));
            text.remove_prefix(2);
        } else {
            FUZZ_REQUIRE(!text.empty() && (text.front() == '"' || text.front() == '\\'));
            out.push_back(text.front());
            text.remove_prefix(1);
        }
    }
    if (!Consume(text, "\"")) {
        return std::nullopt;
    }
    return out;
}

bool IsIdentifier(std::string_view text) {
    return !text.empty() && text.size() <= kMaxIdentifier && text.front() == 'r' &&
           text.find_first_not_of(
               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
               "0123456789_") == std::string_view::npos;
}

// "        $s = { 6A ?? 4? }": groups of two, neither end a whole wildcard.
void CheckHexString(std::string_view line) {
    FUZZ_REQUIRE(Consume(line, "        $s = {") && line.ends_with(" }"));
    line.remove_suffix(2);
    FUZZ_REQUIRE(!line.empty() && line.size() % 3 == 0);
    FUZZ_REQUIRE(line.substr(1, 2) != "??" && line.substr(line.size() - 2) != "??");
}

void CheckComment(std::string_view line, const SignatureRecord& record) {
    FUZZ_REQUIRE(Consume(line, std::to_string(record.number) + " "));
    FUZZ_REQUIRE(Unquote(line) == record.Title());
    FUZZ_REQUIRE(line.starts_with(" is not a rule: its signature has "));
}

void CheckRule(InputCursor& lines, const SignatureRecord& record) {
    FUZZ_REQUIRE(lines.Until('\n') == "{");
    FUZZ_REQUIRE(lines.Until('\n') == "    meta:");
    std::string_view line = lines.Until('\n');
    FUZZ_REQUIRE(Consume(line, "        title = "));
    FUZZ_REQUIRE(Unquote(line) == record.Title() && line.empty());
    line = lines.Until('\n');
    if (Consume(line, "        anchor = ")) {
        FUZZ_REQUIRE(Unquote(line).has_value() && line.empty());
        line = lines.Until('\n');
    }
    if (line.starts_with("        shift = ")) {
        line = lines.Until('\n');
    }
    FUZZ_REQUIRE(line ==
                 (record.epOnly != 0 ? "        ep_only = true" : "        ep_only = false"));
    FUZZ_REQUIRE(lines.Until('\n') == "        number = " + std::to_string(record.number));
    FUZZ_REQUIRE(lines.Until('\n') == "    strings:");
    CheckHexString(lines.Until('\n'));
    FUZZ_REQUIRE(lines.Until('\n') == "    condition:");
    FUZZ_REQUIRE(lines.Until('\n').starts_with("        "));
    FUZZ_REQUIRE(lines.Until('\n') == "}");
}

void CheckRules(const std::string& source, const SignatureStore& store,
                const YaraExportCounts& counts) {
    InputCursor lines(reinterpret_cast<const std::uint8_t*>(source.data()), source.size());
    FUZZ_REQUIRE(lines.Until('\n') == "import \"pe\"");
    FUZZ_REQUIRE(lines.Until('\n').empty());
    std::unordered_set<std::string_view> identifiers;
    for (int i = 0; i < store.GetCount(); ++i) {
        const SignatureRecord& record = *store.GetAt(i);
        std::string_view line = lines.Until('\n');
        if (Consume(line, "// record ")) {
            CheckComment(line, record);
        } else {
            FUZZ_REQUIRE(Consume(line, "rule ") && IsIdentifier(line));
            FUZZ_REQUIRE(identifiers.insert(line).second);
            CheckRule(lines, record);
        }
        FUZZ_REQUIRE(lines.Until('\n').empty());
    }
    FUZZ_REQUIRE(lines.Rest().empty());
    FUZZ_REQUIRE(identifiers.size() == static_cast<std::size_t>(counts.rules));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    OwningStore store;
    std::int32_t counter = 0;
    ReadDatabaseInput(bytes, store, counter);
    YaraExportCounts counts;
    const std::string source = FormatYaraRules(store, &counts);
    FUZZ_REQUIRE(counts.rules + counts.skipped == store.GetCount());
    CheckRules(source, store, counts);

    if (TakesFilePass(bytes)) {
        const std::string path = ScratchFolder() + "/rules.yar";
        YaraExportCounts written;
        FUZZ_REQUIRE(WriteYaraRules(store, path, &written));
        FUZZ_REQUIRE(ReadFile(path) == source && written.rules == counts.rules);
    }
    return 0;
}
