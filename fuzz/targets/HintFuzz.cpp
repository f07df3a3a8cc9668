// The hint of a title line: any line parsed, and the lines the two writers
// compose (a merge's ComposeTitleLine, an Append's AppendHint) parsed back
// to the anchor and shift they were given.
//
// Input: an anchor selector byte, a 32-bit shift for the Append, then the
// title text and, after the first line break, the merge's shift box text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "authoring/AppendedRecord.h"
#include "harness/InputCursor.h"
#include "harness/Require.h"
#include "text/AnsiText.h"
#include "text/Hint.h"
#include "text/NumberText.h"

namespace {

struct ParsedHint {
    std::string title;
    std::string shift;
    int anchorIndex = 0;
};

ParsedHint Parse(std::string_view line) {
    ParsedHint parsed;
    ParseHint(line, parsed.title, parsed.shift, parsed.anchorIndex);
    return parsed;
}

// A title that itself spells a hint mark: the parser reads the first mark of
// a line, so the hint written after it is not the one read back.
bool SpellsASecondMark(std::string_view line) {
    const std::size_t first = line.find("] // Hint = ");
    return first != std::string_view::npos && first != line.rfind("] // Hint = ");
}

void CheckAnyLine(std::string_view line) {
    const ParsedHint parsed = Parse(line);
    FUZZ_REQUIRE(line.substr(0, parsed.title.size()) == parsed.title);
    FUZZ_REQUIRE(parsed.anchorIndex >= 0 &&
                 static_cast<std::size_t>(parsed.anchorIndex) < kAnchorNames.size());
}

// A line that was given a hint and not cut to a title's length reads back the
// anchor it was composed with, and its shift written again composes the same
// line. A line given none is the typed title, whatever hint it spells itself.
void CheckComposed(std::string_view text, const std::optional<std::string_view>& anchor,
                   std::string_view shift, std::size_t anchorIndex) {
    const std::string line = ComposeTitleLine(text, anchor, shift);
    FUZZ_REQUIRE(line.size() <= SignatureRecord::kMaxTitle);
    FUZZ_REQUIRE(line.empty() || line.front() == '[');
    const bool hinted = anchor || !TrimWhiteSpace(shift).empty();
    if (!hinted || line.empty() || line.size() == SignatureRecord::kMaxTitle ||
        SpellsASecondMark(line)) {
        return;
    }
    const ParsedHint parsed = Parse(line);
    FUZZ_REQUIRE(static_cast<std::size_t>(parsed.anchorIndex) == anchorIndex);
    FUZZ_REQUIRE(ComposeTitleLine(parsed.title, kAnchorNames[anchorIndex], parsed.shift) == line);
}

// An Append's title given a hint reads back, when not cut, its anchor and
// its shift's value.
void CheckAppended(std::string_view title, std::size_t anchorIndex, std::uint32_t shiftValue,
                   bool withShift) {
    char shift[16] = "";
    if (withShift) {
        std::snprintf(shift, sizeof shift, "%X", static_cast<unsigned>(shiftValue));
    }
    const auto record = MakeAppendedRecord("00", title, kAnchorNames[anchorIndex], shift, false, 1);
    const std::string_view line = record->Title();
    const bool hinted = anchorIndex != 0 || withShift;
    if (!hinted || line.size() == SignatureRecord::kMaxTitle || SpellsASecondMark(line)) {
        return;
    }
    const ParsedHint parsed = Parse(line);
    FUZZ_REQUIRE(static_cast<std::size_t>(parsed.anchorIndex) == anchorIndex);
    if (!withShift) {
        FUZZ_REQUIRE(parsed.shift.empty());
        return;
    }
    FUZZ_REQUIRE(!parsed.shift.empty() && parsed.shift.front() == '$');
    FUZZ_REQUIRE(static_cast<std::uint32_t>(ParseLong(parsed.shift.substr(1), 16)) == shiftValue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputCursor input(data, size);
    CheckAnyLine(input.Rest());
    const std::uint8_t selector = input.Byte();
    // A shift the parser can give back: ParseLong stops at the 32-bit maximum.
    const std::uint32_t shiftValue = input.Word() & 0x7FFFFFFF;
    const std::string_view title = input.Until('\n');
    const std::string_view shiftText = input.Rest();

    const std::size_t anchorIndex = selector % kAnchorNames.size();
    const bool noAnchor = (selector & 0x80) != 0;
    CheckComposed(title, noAnchor ? std::nullopt : std::optional(kAnchorNames[anchorIndex]),
                  shiftText, noAnchor ? 0 : anchorIndex);
    CheckAppended(title, anchorIndex, shiftValue, (selector & 0x40) != 0);
    return 0;
}
