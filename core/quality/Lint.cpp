/*
 * Judges the signature records of a store and gathers the results as findings in one report.
 * LintStore first works on each record alone, in parallel, filling per-record slots with its
 * parsed pattern, strength and findings; then it compares the parsed patterns with each other to
 * find records that shadow one another. AddCleanHits adds to a report what file scans matched.
 * Both finish with the same stable sort, so later findings land behind the earlier ones of their
 * record.
 */
#include "quality/Lint.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>

#include "files/HugePageMemory.h"
#include "quality/HintCheck.h"
#include "quality/LintRules.h"
#include "quality/PatternRules.h"
#include "quality/Shadowing.h"
#include "tasks/SharedWork.h"
#include "text/AnsiText.h"
#include "text/BytePattern.h"
#include "text/Hint.h"

namespace {

// Caps only the paths kept per record; the hits themselves are still counted in full.
constexpr std::size_t kFilesNamed = 3;
// Records named in a finding about the records that shadow one.
constexpr std::size_t kRecordsNamed = 3;

// Drops the shift and anchor that ParseHint also gives, so titles can be compared without them.
std::string BracketedTitle(std::string_view titleLine) {
    std::string title;
    std::string shift;
    int anchor = 0;
    ParseHint(titleLine, title, shift, anchor);
    return title;
}

// Shows the record's own number, not its place in the store, as in "#12 Title".
std::string Named(const SignatureRecord& record) {
    return "#" + std::to_string(record.number) + " " + std::string(record.Title());
}

// Findings of one record stay together, in the order they were found.
void SortByRecord(std::vector<LintFinding>& findings) {
    std::stable_sort(
        findings.begin(), findings.end(),
        [](const LintFinding& a, const LintFinding& b) { return a.record < b.record; });
}

}  // namespace

// Runs in two phases: a parallel pass over single records, then a single pass over the shadowed
// pairs, which needs every pattern parsed. The second phase is skipped after a stop.
LintReport LintStore(const SignatureStore& store, const CodeModel& model, double modelBitsUpTo,
                     TaskProgress* progress) {
    LintReport report;
    const int count = store.GetCount();
    if (progress != nullptr) {
        progress->SetTotal(static_cast<std::size_t>(count));
    }
    // Atomic because several workers may set it at once.
    std::atomic<bool> stopped{false};
    // Sized before the parallel pass, so workers fill existing elements and nothing reallocates
    // under them.
    report.strength.assign(static_cast<std::size_t>(count), {});
    LargeVector<ParsedPattern> patterns(static_cast<std::size_t>(count));
    LargeVector<ShadowRecord> shadowRecords(static_cast<std::size_t>(count));
    // Each record's findings are kept apart while every core reads records,
    // and joined in store order.
    LargeVector<std::vector<LintFinding>> byRecord(static_cast<std::size_t>(count));
    // Progress is told a batch at a time: counted record by record from
    // every core, its counters would pass between the cores' caches.
    constexpr std::size_t kBatch = 256;
    // May run on several cores at once without a lock, because it writes only to the slots of its
    // own place.
    const auto lintRecord = [&](std::size_t place) {
        const int i = static_cast<int>(place);
        const SignatureRecord& record = *store.GetAt(i);
        std::vector<LintFinding>& found = byRecord[place];
        if (const auto unread = UnreadHintPart(record.Title())) {
            found.push_back(MakeFinding(LintRule::BadHint, i,
                                        "the title's hint holds \"" + *unread +
                                            "\", which reads back as no anchor or shift"));
        }
        ParsedPattern& parsed = patterns[place];
        parsed = ParseBytePattern(record.Signature());
        std::vector<LintFinding> rules = SignatureFindings(i, parsed, record.epOnly != 0, model,
                                                           report.strength[place], modelBitsUpTo);
        found.insert(found.end(), std::make_move_iterator(rules.begin()),
                     std::make_move_iterator(rules.end()));
        // The shadow record points into `patterns` instead of copying, so that container must keep
        // its size and contents until FindShadowed is done. A pattern with a fault leaves its slot
        // at the default.
        if (parsed.fault == PatternFault::None) {
            shadowRecords[place] = {&parsed.pattern, SearchPlaceOf(record)};
        }
    };
    // Rounds up so a partial last batch is counted: 600 records give (600 + 255) / 256 = 3
    // batches, the last covering places 512 to 599. An empty store gives none.
    ForEachShared(
        (static_cast<std::size_t>(count) + kBatch - 1) / kBatch, 1, 0, [&](std::size_t batch) {
            // Checked once per batch, so a batch already begun is finished.
            if (progress != nullptr && progress->Stopping()) {
                stopped = true;
                return;
            }
            const std::size_t end = std::min(static_cast<std::size_t>(count), (batch + 1) * kBatch);
            for (std::size_t place = batch * kBatch; place < end; ++place) {
                lintRecord(place);
            }
            if (progress != nullptr) {
                progress->Finished(0, end - batch * kBatch);
            }
        });
    // A stopped report has no findings, since they are joined only below; strengths already priced
    // stay in it.
    if (stopped) {
        report.stopped = true;
        return report;
    }
    for (std::vector<LintFinding>& found : byRecord) {
        report.findings.insert(report.findings.end(), std::make_move_iterator(found.begin()),
                               std::make_move_iterator(found.end()));
    }
    std::vector<int> totals;
    const std::vector<ShadowedPair> pairs = FindShadowed(shadowRecords, kRecordsNamed, &totals);
    // The records' patterns and lists go back on every core, not one by one here.
    ForEachShared(patterns.size(), 256, 0, [&](std::size_t place) {
        patterns[place] = {};
        byRecord[place] = {};
    });
    // Each turn takes one run of neighbouring pairs with the same shadowed record, so this relies
    // on such pairs being adjacent.
    for (std::size_t first = 0; first < pairs.size();) {
        const int shadowedPlace = pairs[first].shadowed;
        const SignatureRecord& shadowed = *store.GetAt(shadowedPlace);
        std::string others;
        std::string alike;
        std::size_t end = first;
        for (; end < pairs.size() && pairs[end].shadowed == shadowedPlace; ++end) {
            const SignatureRecord& shadowing = *store.GetAt(pairs[end].shadowing);
            // Titles that differ only in case count as the same.
            const bool sameTitle = AnsiStricmp(BracketedTitle(shadowing.Title()).c_str(),
                                               BracketedTitle(shadowed.Title()).c_str()) == 0;
            std::string& list = sameTitle ? alike : others;
            list += (list.empty() ? "" : ", ") + Named(shadowing);
        }
        const int total = totals[static_cast<std::size_t>(shadowedPlace)];
        // With a total of 5 and three pairs listed, this gives " (5 records in all)". The total
        // covers both lists, so it is attached once, to the ambiguous finding if there is one.
        const std::string more = static_cast<std::size_t>(total) > end - first
                                     ? " (" + std::to_string(total) + " records in all)"
                                     : "";
        if (!others.empty()) {
            report.findings.push_back(
                MakeFinding(LintRule::Ambiguous, shadowedPlace,
                            "every file it matches is also identified as " + others + more));
        }
        if (!alike.empty()) {
            report.findings.push_back(
                MakeFinding(LintRule::Redundant, shadowedPlace,
                            alike +
                                " with the same title matches every file this one "
                                "matches" +
                                (others.empty() ? more : "")));
        }
        first = end;
    }
    SortByRecord(report.findings);
    return report;
}

void AddCleanHits(LintReport& report, const SignatureIndex& index,
                  const std::vector<FileScan>& clean) {
    // Indexed by the record numbers in the scans, which also become the findings' record, so the
    // index must number records as the store does.
    std::vector<std::vector<std::string>> files(static_cast<std::size_t>(index.RecordCount()));
    std::vector<int> hits(files.size(), 0);
    for (const FileScan& scan : clean) {
        for (const int record : scan.records) {
            ++hits[static_cast<std::size_t>(record)];
            if (files[static_cast<std::size_t>(record)].size() < kFilesNamed) {
                files[static_cast<std::size_t>(record)].push_back(scan.path);
            }
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (hits[i] == 0) {
            continue;
        }
        std::string reason =
            "matches " + std::to_string(hits[i]) + " clean file" + (hits[i] == 1 ? "" : "s") + ":";
        for (const std::string& file : files[i]) {
            reason += " " + file;
        }
        // Five hits read "matches 5 clean files:", three paths, then "...".
        if (static_cast<std::size_t>(hits[i]) > files[i].size()) {
            reason += " ...";
        }
        report.findings.push_back(MakeFinding(LintRule::CleanHits, static_cast<int>(i), reason));
    }
    SortByRecord(report.findings);
}
