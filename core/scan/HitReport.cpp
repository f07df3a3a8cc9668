/*
 * Turns the scans of samples and clean files into hits per record and lists of what stands out.
 * Records are held as indexes into the index that made the scans, so a report has to be read with
 * that same index. Against a baseline, files are compared by titles instead, because two databases
 * need not share indexes.
 */
#include "scan/HitReport.h"

#include <algorithm>
#include <set>

namespace {

// Records with the same title fall together here, so a file hit by two of them instead of one does
// not count as changed.
std::set<std::string> TitlesOf(const SignatureIndex& index, const FileScan& scan) {
    std::set<std::string> titles;
    for (const int record : scan.records) {
        titles.emplace(index.Record(record).Title());
    }
    return titles;
}

// set_difference needs both ranges sorted, which std::set provides; the result is sorted too.
std::vector<std::string> Missing(const std::set<std::string>& from,
                                 const std::set<std::string>& in) {
    std::vector<std::string> missing;
    std::set_difference(from.begin(), from.end(), in.begin(), in.end(),
                        std::back_inserter(missing));
    return missing;
}

}  // namespace

HitReport MakeHitReport(const SignatureIndex& index, const std::vector<FileScan>& samples,
                        const std::vector<FileScan>& clean, const SignatureIndex* baselineIndex,
                        const std::vector<FileScan>& baseline) {
    HitReport report;
    report.tallies.resize(static_cast<std::size_t>(index.RecordCount()));
    for (const FileScan& scan : samples) {
        for (const int record : scan.records) {
            ++report.tallies[static_cast<std::size_t>(record)].samples;
        }
        // A file that was not read has no records either, but it says nothing about the database,
        // so it is kept apart from the unidentified samples.
        if (scan.Unread()) {
            report.notRead.push_back(scan);
        } else if (scan.records.empty()) {
            report.unidentified.push_back(scan.path);
        }
    }
    for (const FileScan& scan : clean) {
        for (const int record : scan.records) {
            ++report.tallies[static_cast<std::size_t>(record)].clean;
        }
        if (scan.Unread()) {
            report.notRead.push_back(scan);
        }
    }
    for (int record = 0; record < index.RecordCount(); ++record) {
        const HitReport::Tally& tally = report.tallies[static_cast<std::size_t>(record)];
        if (tally.samples == 0 && tally.clean == 0) {
            report.hitNothing.push_back(record);
        }
        if (tally.clean > 0) {
            report.hitClean.push_back(record);
        }
    }
    if (baselineIndex != nullptr) {
        std::vector<const FileScan*> now;
        for (const auto* set : {&samples, &clean}) {
            for (const FileScan& scan : *set) {
                now.push_back(&scan);
            }
        }
        // Pairs are made by position: samples first, then clean files, as in `baseline`. The
        // shorter list ends the comparison. With titles {A, B} now and {B, C} before, A is added
        // and C is lost.
        for (std::size_t i = 0; i < now.size() && i < baseline.size(); ++i) {
            const std::set<std::string> titles = TitlesOf(index, *now[i]);
            const std::set<std::string> before = TitlesOf(*baselineIndex, baseline[i]);
            if (titles != before) {
                report.changes.push_back(
                    {now[i]->path, Missing(titles, before), Missing(before, titles)});
            }
        }
    }
    return report;
}
