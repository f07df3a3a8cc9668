/*
 * Weighs the groups a split proposes and puts the result in a sentence. MeasureSplit walks the
 * groups in order; a group's pattern is first cut against the clean files, when there are some,
 * then parsed, weighed and tried on the samples outside the group. The entries keep the groups'
 * order, so entry i belongs to group i, and a stop leaves the list shorter. SplitSummaryText reads
 * nothing but those entries and the two counts it is given.
 */
#include "authoring/SplitMeasure.h"

#include <algorithm>
#include <cmath>

#include "quality/ShortestSignature.h"
#include "quality/SignatureStrength.h"
#include "text/BytePattern.h"

namespace {

// Counts samples, not families: three matching samples of one other family give 3. The members are
// indexes into `samples`, so it must be the vector the groups were proposed from. MatchesAt gets a
// bare pointer, so the size test has to come first.
int OtherFamiliesMatched(const BytePattern& pattern, const std::vector<SplitSample>& samples,
                         const std::vector<std::size_t>& members) {
    int matched = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::vector<std::uint8_t>& bytes = samples[i].bytes;
        if (bytes.size() >= pattern.Size() && pattern.MatchesAt(bytes.data()) &&
            std::find(members.begin(), members.end(), i) == members.end()) {
            ++matched;
        }
    }
    return matched;
}

// The words may carry a verb so that it agrees with the number: 1 gives "1 record is", while 0 and
// 2 take the plural form.
std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

MeasuredSplit MeasureSplit(const std::vector<SplitSample>& samples,
                           const std::vector<ProposedGroup>& groups, bool epOnly,
                           const std::vector<ScanTarget>& clean, const CodeModel& model,
                           TaskProgress* progress) {
    MeasuredSplit split;
    const int minimum = MinimumBits(epOnly);
    for (const ProposedGroup& group : groups) {
        if (progress != nullptr && progress->Stopping()) {
            split.stopped = true;
            break;
        }
        // Added before the pattern is looked at, so a group that shares no byte still has its
        // entry, with an empty signature and the default figures.
        MeasuredGroup& measured = split.groups.emplace_back();
        measured.files = group.files;
        measured.signature = group.pattern;
        if (group.pattern.empty()) {
            continue;
        }
        if (!clean.empty()) {
            const ShortestSignature found =
                FindShortestSignature(group.pattern, epOnly, clean, minimum, model, progress);
            measured.signature = found.signature;
            measured.cleanHits = found.cleanHits;
            // The group being cut stays in the list with its signature and clean hits, but its
            // bits stay 0 and `weak` false, as the weighing comes later.
            if (found.stopped) {
                split.stopped = true;
                break;
            }
            // Each search goes over the same clean files, so the largest count is kept: two groups
            // that each miss 3 files give 3, where a sum would give 6.
            split.unreadableClean = std::max(split.unreadableClean, found.unreadable.size());
        }
        const BytePattern pattern = ParseBytePattern(measured.signature).pattern;
        const double worth = StrengthOf(pattern, epOnly, model).Worth();
        // Rounding down agrees with the test below: were the minimum 40, a worth of 39.7 would
        // show 39 and be weak, where rounding to nearest would show 40 beside it.
        measured.bits = static_cast<int>(std::floor(worth));
        measured.weak = worth < minimum;
        measured.otherFamilies = OtherFamiliesMatched(pattern, samples, group.members);
    }
    return split;
}

std::string SplitSummaryText(std::size_t files, const MeasuredSplit& split,
                             std::size_t cleanFiles) {
    const auto counted = [&split](auto&& test) {
        return static_cast<std::size_t>(
            std::count_if(split.groups.begin(), split.groups.end(), test));
    };
    std::string text =
        Count(files, "file", "files") + " in " + Count(split.groups.size(), "family", "families");
    if (const std::size_t none = counted([](const auto& group) { return group.signature.empty(); });
        none > 0) {
        text += ", " + Count(none, "of which shares", "of which share") +
                " no byte and gives no record";
    }
    if (cleanFiles == 0) {
        text += "; no clean folder was given, so the records are not cut";
    } else {
        text += "; each record cut against " + Count(cleanFiles, "clean file", "clean files");
    }
    if (const std::size_t weak = counted([](const auto& group) { return group.weak; }); weak > 0) {
        text += "; " + Count(weak, "record is", "records are") + " weak";
    }
    if (const std::size_t reaching =
            counted([](const auto& group) { return group.otherFamilies > 0; });
        reaching > 0) {
        text += "; " + Count(reaching, "record matches", "records match") +
                " samples of other families too";
    }
    return text + ".";
}
