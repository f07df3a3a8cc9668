/*
 * Measures the record each proposed group would give and sums the split up in a sentence. With
 * clean files at hand, a group's pattern is first cut by FindShortestSignature, and the bits are
 * then taken from the signature that is left.
 */
#include "quality/SplitMeasure.h"

#include <algorithm>
#include <cmath>

#include "quality/ShortestSignature.h"
#include "quality/SignatureStrength.h"
#include "text/BytePattern.h"

MeasuredSplit MeasureSplit(const std::vector<ProposedGroup>& groups, bool epOnly,
                           const std::vector<ScanTarget>& clean, const CodeModel& model) {
    MeasuredSplit split;
    for (const ProposedGroup& group : groups) {
        MeasuredGroup& measured = split.groups.emplace_back();
        measured.files = group.files;
        measured.signature = group.pattern;
        // A group without a pattern keeps its files and an empty signature, which SplitSummaryText
        // counts as giving no record.
        if (group.pattern.empty()) {
            continue;
        }
        if (!clean.empty()) {
            const ShortestSignature found =
                FindShortestSignature(group.pattern, epOnly, clean, MinimumBits(epOnly), model);
            measured.signature = found.signature;
            measured.cleanHits = found.cleanHits;
            // The groups are checked against the same clean files, so the largest count is kept; a
            // sum would count one unreadable file once a group.
            split.unreadableClean = std::max(split.unreadableClean, found.unreadable.size());
        }
        // Parsed again because the cut may have shortened the pattern. Rounding down keeps 33.9
        // bits from showing as 34.
        const ParsedPattern parsed = ParseBytePattern(measured.signature);
        measured.bits =
            static_cast<int>(std::floor(StrengthOf(parsed.pattern, epOnly, model).Worth()));
    }
    return split;
}

std::string SplitSummaryText(std::size_t files, const MeasuredSplit& split,
                             std::size_t cleanFiles) {
    const auto count = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string text =
        count(files, "file", "files") + " in " + count(split.groups.size(), "family", "families");
    const auto withoutRecord = static_cast<std::size_t>(
        std::count_if(split.groups.begin(), split.groups.end(),
                      [](const auto& group) { return group.signature.empty(); }));
    if (withoutRecord > 0) {
        text += ", " + count(withoutRecord, "of which shares", "of which share") +
                " no byte and gives no record";
    }
    // Ends early, since without clean files MeasureSplit left the patterns whole and there is no
    // cut to report.
    if (cleanFiles == 0) {
        return text + "; no clean folder was given, so the records are not cut.";
    }
    text += "; each record cut against " + count(cleanFiles, "clean file", "clean files");
    if (split.unreadableClean > 0) {
        text += " (" + std::to_string(split.unreadableClean) + " not read)";
    }
    return text + ".";
}
