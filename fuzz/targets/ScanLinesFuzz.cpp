// Scan lines come from other machines (ruvo-cluster's workers, files a user
// names): any line is parsed without harm, any text is read against a
// small index and list of files, and the lines the writers make of any path,
// title, number and errno are read back to what they were made of.
//
// Input: a 32-bit record number, a 32-bit errno, then the path up to the
// first NUL, the title up to the next, and the rest as lines to read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness/InputCursor.h"
#include "harness/Require.h"
#include "scan/JsonText.h"
#include "scan/ScanLines.h"
#include "store/OwningStore.h"

namespace {

// The records lines may name: 7 and -3, built once.
const SignatureIndex& Index() {
    static const OwningStore* const store = [] {
        auto* made = new OwningStore;
        for (const auto& [number, signature] : {std::pair{7, "60 E8"}, std::pair{-3, "55 8B EC"}}) {
            auto* record = new SignatureRecord;
            record->number = number;
            record->SetTitle("[Record]");
            record->SetSignature(signature);
            made->Add(record);
        }
        return made;
    }();
    static const SignatureIndex index(*store);
    return index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputCursor input(data, size);
    const auto number = static_cast<std::int32_t>(input.Word());
    const auto error = static_cast<int>(input.Word() & 0x7FFFFFFF);
    const std::string path(input.Until('\0'));
    const std::string title(input.Until('\0'));
    const std::string_view text = input.Rest();

    SignatureRecord record;
    record.number = number;
    record.SetTitle(title);

    const std::optional<ScanLine> match = ParseScanLine(ScanMatchLine(path, record));
    FUZZ_REQUIRE(match && match->number == number && match->path == JsonFromBytes(path));
    FileScan unread;
    unread.path = path;
    unread.error = error;
    const std::optional<ScanLine> failure = ParseScanLine(ScanUnreadLine(unread));
    FUZZ_REQUIRE(failure && !failure->number && failure->error == error &&
                 failure->notRegular == (error == 0));
    const ScanSummary figures{static_cast<std::uint32_t>(number), static_cast<std::uint64_t>(error),
                              path.size(), title.size(), text.size()};
    FUZZ_REQUIRE(ParseScanSummaryLine(ScanSummaryLine(figures)) == figures);

    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        // A summary line reads back to the figures it was written from.
        if (const std::optional<ScanSummary> summary = ParseScanSummaryLine(rest.substr(0, end))) {
            FUZZ_REQUIRE(ParseScanSummaryLine(ScanSummaryLine(*summary)) == summary);
            FUZZ_REQUIRE(!ParseScanLine(rest.substr(0, end)));
        }
        if (const std::optional<ScanLine> line = ParseScanLine(rest.substr(0, end))) {
            FUZZ_REQUIRE(line->path.size() >= 2 && line->path.front() == '"' &&
                         line->path.back() == '"');
            // A match, or a file not read: never both.
            FUZZ_REQUIRE(!line->number || (line->error == 0 && !line->notRegular));
        }
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    const std::vector<ScanTarget> targets = {{path, 0}, {"a.exe", 0}};
    const ScansFromLines read = ReadScanLines(targets, Index(), text);
    FUZZ_REQUIRE(read.scans.size() == targets.size());
    if (read.problem.empty()) {
        for (const FileScan& scan : read.scans) {
            for (const int found : scan.records) {
                FUZZ_REQUIRE(found >= 0 && found < Index().RecordCount());
            }
        }
    }
    return 0;
}
