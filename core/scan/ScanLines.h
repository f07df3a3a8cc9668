#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/FileScanner.h"
#include "scan/SignatureIndex.h"

// The JSON lines of `ruvo-sig scan --json`: one a match,
//   {"path": "...", "number": N, "title": "..."}
// and one a file not read,
//   {"path": "...", "errno": N, "error": "..."}   (errno 0: not a regular file).
std::string ScanMatchLine(const std::string& path, const SignatureRecord& record);
// Why a file was not read, in a few words ("No such file or directory").
std::string UnreadReason(const FileScan& scan);
std::string ScanUnreadLine(const FileScan& scan);

// The line a scan's output ends with, when asked for (always with --json):
//   {"summary": {"files": N, "matches": N, "not_read": N, "records_loaded": N, "rejected": N}}
// with the figures standard error states in words.
struct ScanSummary {
    std::uint64_t files = 0;
    std::uint64_t matches = 0;
    std::uint64_t notRead = 0;
    std::uint64_t recordsLoaded = 0;
    std::uint64_t rejected = 0;
    bool operator==(const ScanSummary&) const = default;
};
std::string ScanSummaryLine(const ScanSummary& summary);
// Null for a line that is not exactly such a line (its line break may stay).
std::optional<ScanSummary> ParseScanSummaryLine(std::string_view line);

// The longest such line: a path of PATH_MAX bytes and a title of 260, every
// byte escaped as \u00XX, fit well within it.
inline constexpr std::size_t kMaxScanLine = 1 << 15;

// One such line read back. The path is kept as the JSON string it was
// written as (quotes and escapes included), which is all a reader needs to
// find its file, and never ambiguous.
struct ScanLine {
    std::string path;
    std::optional<std::int32_t> number;  // a match of this record
    int error = 0;                       // a file not read
    bool notRegular = false;
};

// Null for a line that is not one of the two kinds (its line break may stay).
std::optional<ScanLine> ParseScanLine(std::string_view line);

// The scans of `targets` as such lines tell them, in the targets' order: a
// target without a line was read and matched nothing. Summary lines (one a
// scan, when the lines of several scans were put together) say nothing of
// a file and are passed over. `problem` says why,
// when a line cannot be read, names a record the index does not hold, or a
// file that is not among the targets.
struct ScansFromLines {
    std::vector<FileScan> scans;
    std::string problem;
};
ScansFromLines ReadScanLines(const std::vector<ScanTarget>& targets, const SignatureIndex& index,
                             std::string_view text);
