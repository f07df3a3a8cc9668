/*
 * Lays a hit report out as plain text: a table with a row per record, then a counted list for each
 * finding. Rows and lists keep the order they have in the index and the report, without the
 * sorting the JSON form does. Paths and titles are written as they are, with no quoting.
 */
#include "scan/HitReportText.h"

#include <cstdio>

namespace {

// With the one format used here, three numbers of at most 11 characters and 6 spaces make 39,
// which fits the 64 bytes. Titles have no such limit and are appended outside.
std::string Line(const char* format, int number, int samples, int clean) {
    char text[64];
    std::snprintf(text, sizeof text, format, number, samples, clean);
    return text;
}

void AppendRecord(std::string& out, const SignatureRecord& record, const std::string& after) {
    out.append("  ").append(std::to_string(record.number)).append(" ");
    out.append(record.Title()).append(after).append("\n");
}

}  // namespace

std::string HitReportText(const SignatureIndex& index, const HitReport& report,
                          const std::string& baselineName) {
    std::string out = "number  samples    clean  title\n";
    for (int i = 0; i < index.RecordCount(); ++i) {
        const HitReport::Tally& tally = report.tallies[static_cast<std::size_t>(i)];
        // The widths match the heading: 6, 7 and 7 characters with two spaces between, so a change
        // to one needs the other changed.
        out += Line("%6d  %7d  %7d  ", index.Record(i).number, tally.samples, tally.clean);
        out.append(index.Record(i).Title()).append("\n");
    }
    out += "\nrecords that hit nothing: " + std::to_string(report.hitNothing.size()) + "\n";
    for (const int record : report.hitNothing) {
        AppendRecord(out, index.Record(record), "");
    }
    out += "records that hit clean files: " + std::to_string(report.hitClean.size()) + "\n";
    for (const int record : report.hitClean) {
        const int hits = report.tallies[static_cast<std::size_t>(record)].clean;
        AppendRecord(out, index.Record(record),
                     " (" + std::to_string(hits) + (hits == 1 ? " clean file)" : " clean files)"));
    }
    out += "samples no record identifies: " + std::to_string(report.unidentified.size()) + "\n";
    for (const std::string& path : report.unidentified) {
        out.append("  ").append(path).append("\n");
    }
    // The name alone decides whether this part appears: with a name and no changes it shows a
    // count of 0, and without one any changes are left out.
    if (!baselineName.empty()) {
        out += "files identified otherwise than by " + baselineName + ": " +
               std::to_string(report.changes.size()) + "\n";
        for (const HitReport::Change& change : report.changes) {
            out.append("  ").append(change.path).append("\n");
            for (const std::string& title : change.added) {
                out.append("    + ").append(title).append("\n");
            }
            for (const std::string& title : change.lost) {
                out.append("    - ").append(title).append("\n");
            }
        }
    }
    out += "files not read: " + std::to_string(report.notRead.size()) + "\n";
    return out;
}
