/*
 * Writes scan results as JSON lines and reads such lines back into FileScans. The reader is no
 * general JSON parser: it accepts the exact spacing and field order the writers use, and both
 * sides share the key constants to stay in step. A file has one line for each matching record, or
 * one line with an error; ReadScanLines gathers them by path and turns record numbers back into
 * indexes. Paths stay in quoted form throughout the reading, so nothing has to be unescaped.
 */
#include "scan/ScanLines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "scan/JsonText.h"

namespace {

// Each key carries the punctuation before and after it, so joining keys and values gives the whole
// line, and comparing a key checks the punctuation too.
constexpr std::string_view kPathKey = "{\"path\": ";
constexpr std::string_view kNumberKey = ", \"number\": ";
constexpr std::string_view kErrnoKey = ", \"errno\": ";
constexpr std::string_view kTitleKey = ", \"title\": ";
constexpr std::string_view kErrorKey = ", \"error\": ";
constexpr std::string_view kSummaryKey = "{\"summary\": {";
// The summary's figures, in the order they are written.
constexpr std::string_view kSummaryKeys[] = {"\"files\": ", ", \"matches\": ", ", \"not_read\": ",
                                             ", \"records_loaded\": ", ", \"rejected\": "};
constexpr std::string_view kSummaryEnd = "}}";

// Runs parallel to kSummaryKeys: entry i here is the figure behind key i. A figure added to one
// must be added to the other at the same place.
std::uint64_t ScanSummary::*const kSummaryFields[] = {
    &ScanSummary::files, &ScanSummary::matches, &ScanSummary::notRead, &ScanSummary::recordsLoaded,
    &ScanSummary::rejected};

// Takes off any run of \n and \r at the end, so lines with Windows endings parse as well.
std::string_view WithoutLineBreak(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return line;
}

// The length of the JSON string starting at text[0] (a quote), its closing
// quote included; 0 when it does not close.
std::size_t StringLength(std::string_view text) {
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return 0;
}

// Whether `text` is exactly `key`, a JSON string and the closing brace.
bool StringFieldEnds(std::string_view text, std::string_view key) {
    if (text.substr(0, key.size()) != key) {
        return false;
    }
    text.remove_prefix(key.size());
    const std::size_t length = text.empty() || text[0] != '"' ? 0 : StringLength(text);
    // The brace must be the last character, so anything that follows the object makes the line
    // fail.
    return length > 0 && text.substr(length) == "}";
}

// The decimal number at the start of `text` (digits only, as written), and
// where it ends.
std::optional<std::int32_t> LeadingNumber(std::string_view text, bool allowMinus,
                                          std::size_t& end) {
    std::size_t i = 0;
    const bool negative = allowMinus && !text.empty() && text[0] == '-';
    i += negative ? 1 : 0;
    std::int64_t value = 0;
    const std::size_t first = i;
    // Ten digits are enough for any 32-bit value and cannot overflow the 64-bit sum; an eleventh
    // is refused below.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && i - first < 10; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    if (i == first || (i < text.size() && text[i] >= '0' && text[i] <= '9')) {
        return std::nullopt;
    }
    value = negative ? -value : value;
    // The sign is applied first, so -2147483648 passes and 2147483648 does not. `end` is set on
    // success alone.
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    end = i;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::string ScanMatchLine(const std::string& path, const SignatureRecord& record) {
    std::string line(kPathKey);
    line.append(JsonFromBytes(path)).append(kNumberKey).append(std::to_string(record.number));
    return line.append(kTitleKey).append(JsonFromTitle(record.Title())).append("}\n");
}

std::string UnreadReason(const FileScan& scan) {
    return scan.notRegular ? "not a regular file" : std::strerror(scan.error);
}

std::string ScanUnreadLine(const FileScan& scan) {
    // Errno 0 stands for a file that is not regular; ParseScanLine turns the 0 back into that
    // flag.
    const int error = scan.notRegular ? 0 : scan.error;
    std::string line(kPathKey);
    line.append(JsonFromBytes(scan.path)).append(kErrnoKey).append(std::to_string(error));
    return line.append(kErrorKey).append(JsonFromBytes(UnreadReason(scan))).append("}\n");
}

std::string ScanSummaryLine(const ScanSummary& summary) {
    std::string line(kSummaryKey);
    for (std::size_t i = 0; i < std::size(kSummaryKeys); ++i) {
        line.append(kSummaryKeys[i]).append(std::to_string(summary.*kSummaryFields[i]));
    }
    return line.append(kSummaryEnd).append("\n");
}

std::optional<ScanSummary> ParseScanSummaryLine(std::string_view line) {
    line = WithoutLineBreak(line);
    if (!line.starts_with(kSummaryKey)) {
        return std::nullopt;
    }
    line.remove_prefix(kSummaryKey.size());
    ScanSummary summary;
    for (std::size_t i = 0; i < std::size(kSummaryKeys); ++i) {
        if (!line.starts_with(kSummaryKeys[i])) {
            return std::nullopt;
        }
        line.remove_prefix(kSummaryKeys[i].size());
        // As written: digits only, no sign, no leading zero, at most 19 of them.
        std::size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
            ++digits;
        }
        // Nineteen nines are still below 2^64, so the sum that follows cannot overflow.
        if (digits == 0 || digits > 19 || (digits > 1 && line[0] == '0')) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (std::size_t d = 0; d < digits; ++d) {
            value = value * 10 + static_cast<std::uint64_t>(line[d] - '0');
        }
        summary.*kSummaryFields[i] = value;
        line.remove_prefix(digits);
    }
    // The closing braces must be all that is left, so a line cut short or with further figures is
    // refused.
    if (line != kSummaryEnd) {
        return std::nullopt;
    }
    return summary;
}

std::optional<ScanLine> ParseScanLine(std::string_view line) {
    line = WithoutLineBreak(line);
    if (line.substr(0, kPathKey.size()) != kPathKey) {
        return std::nullopt;
    }
    line.remove_prefix(kPathKey.size());
    const std::size_t length = line.empty() || line[0] != '"' ? 0 : StringLength(line);
    if (length == 0) {
        return std::nullopt;
    }
    ScanLine parsed;
    // Kept with its quotes and escapes, as written, which is the form ReadScanLines looks up.
    parsed.path = std::string(line.substr(0, length));
    line.remove_prefix(length);
    // The key after the path tells the two kinds of line apart: a number for a match, an errno for
    // a file not read. The choice also sets which text field must follow and whether a minus sign
    // is allowed, which it is for record numbers alone.
    const bool match = line.substr(0, kNumberKey.size()) == kNumberKey;
    if (!match && line.substr(0, kErrnoKey.size()) != kErrnoKey) {
        return std::nullopt;
    }
    line.remove_prefix(match ? kNumberKey.size() : kErrnoKey.size());
    std::size_t end = 0;
    const std::optional<std::int32_t> value = LeadingNumber(line, match, end);
    if (!value || !StringFieldEnds(line.substr(end), match ? kTitleKey : kErrorKey)) {
        return std::nullopt;
    }
    if (match) {
        parsed.number = *value;
    } else {
        parsed.error = *value;
        parsed.notRegular = *value == 0;
    }
    return parsed;
}

ScansFromLines ReadScanLines(const std::vector<ScanTarget>& targets, const SignatureIndex& index,
                             std::string_view text) {
    ScansFromLines read;
    read.scans.resize(targets.size());
    // A file listed twice (clean files inside the samples' folder) gets its
    // lines in each place.
    std::unordered_map<std::string, std::vector<std::size_t>> byPath;
    // Every target gets a scan with its path before any line is read. One that no line names
    // therefore ends with no records and no error, as a file that was read and matched nothing.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        read.scans[i].path = targets[i].path;
        byPath[JsonFromBytes(targets[i].path)].push_back(i);
    }
    std::unordered_map<std::int32_t, int> byNumber;
    for (int i = 0; i < index.RecordCount(); ++i) {
        // If records share a number, emplace keeps the first one's index, and lines with that
        // number count for it.
        byNumber.emplace(index.Record(i).number, i);
    }
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        // find gives npos when the last line has no line break; min turns that into the rest of
        // the text.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        ++lineNumber;
        // A summary is passed over without comparing its figures to the lines. It still counts in
        // lineNumber, so the messages name the line as an editor shows it.
        if (line.empty() || ParseScanSummaryLine(line)) {
            continue;
        }
        const std::optional<ScanLine> parsed = ParseScanLine(line);
        if (!parsed) {
            read.problem =
                "line " + std::to_string(lineNumber) + " is not a line ruvo-sig scan --json writes";
            // Reading ends at the first problem, with the scans filled so far and not yet sorted,
            // so `problem` has to be looked at before the scans are used.
            return read;
        }
        const auto target = byPath.find(parsed->path);
        if (target == byPath.end()) {
            read.problem = "line " + std::to_string(lineNumber) + " names " + parsed->path +
                           ", which is in neither folder";
            return read;
        }
        // The end iterator also stands for an error line, so whether the line has a number is
        // asked again before `record` is judged or used.
        const auto record = parsed->number ? byNumber.find(*parsed->number) : byNumber.end();
        if (parsed->number && record == byNumber.end()) {
            read.problem = "line " + std::to_string(lineNumber) + " names record " +
                           std::to_string(*parsed->number) +
                           ", which the database does not hold (was the scan made with another?)";
            return read;
        }
        for (const std::size_t place : target->second) {
            FileScan& scan = read.scans[place];
            if (parsed->number) {
                scan.records.push_back(record->second);
            } else {
                scan.error = parsed->error;
                scan.notRegular = parsed->notRegular;
            }
        }
    }
    for (FileScan& scan : read.scans) {
        // Lines may come in any order and more than once, while FileScan promises ascending
        // indexes and MakeHitReport adds a hit for each entry. Indexes 4, 1, 4 become 1, 4, so the
        // file counts once for record 4.
        std::sort(scan.records.begin(), scan.records.end());
        scan.records.erase(std::unique(scan.records.begin(), scan.records.end()),
                           scan.records.end());
    }
    return read;
}
