/*
 * Builds, joins, sorts and sums up the rows of the Check table from lint findings and the hit
 * counts of a run. LintRows gives the store as it stands, RunRows the records a run was made with,
 * and JoinRows lays the second over the first by number and signature text. Findings and tallies
 * are matched to rows by record position alone, so a report has to come from the very store or
 * index passed with it. The rows copy their text and thus outlive both.
 */
#include "quality/CheckTable.h"

#include <algorithm>
#include <unordered_map>

#include "text/AnsiText.h"

namespace {

// The line break ends the number: without it, 1 with "2A" and 12 with "A" would share the key
// "12A".
std::string RowKey(std::int32_t number, std::string_view signature) {
    return std::to_string(number) + '\n' + std::string(signature);
}

// A missing figure sorts before every figure.
int Order(const std::optional<int>& figure) {
    // A record that was not run (-1) thus stands apart from one that ran and hit nothing (0).
    return figure.value_or(-1);
}

// Holds only while LintLevel's values are not negative and rise with severity; the std::max in
// LintRows leans on the same order.
int Order(const std::optional<LintLevel>& level) {
    return level ? static_cast<int>(*level) : -1;
}

}  // namespace

std::vector<CheckRow> LintRows(const SignatureStore& store, const LintReport& report) {
    std::vector<CheckRow> rows(static_cast<std::size_t>(store.GetCount()));
    for (int i = 0; i < store.GetCount(); ++i) {
        const SignatureRecord& record = *store.GetAt(i);
        CheckRow& row = rows[static_cast<std::size_t>(i)];
        row.number = record.number;
        row.title = std::string(record.Title());
        row.signature = std::string(record.Signature());
    }
    for (const LintFinding& finding : report.findings) {
        CheckRow& row = rows[static_cast<std::size_t>(finding.record)];
        // Commas on both sides make the search match whole ids: "b1" is not taken as listed
        // because "ab1" is.
        const std::string listed = ", " + row.rules + ", ";
        if (listed.find(", " + finding.rule + ", ") == std::string::npos) {
            row.rules += (row.rules.empty() ? "" : ", ") + finding.rule;
        }
        row.worst = std::max(row.worst.value_or(finding.level), finding.level);
    }
    return rows;
}

std::vector<CheckRow> RunRows(const SignatureIndex& index, const HitReport& report,
                              bool cleanSkipped) {
    std::vector<CheckRow> rows(static_cast<std::size_t>(index.RecordCount()));
    for (int i = 0; i < index.RecordCount(); ++i) {
        const SignatureRecord& record = index.Record(i);
        CheckRow& row = rows[static_cast<std::size_t>(i)];
        row.number = record.number;
        row.title = std::string(record.Title());
        row.signature = std::string(record.Signature());
        row.samples = report.tallies[static_cast<std::size_t>(i)].samples;
        // An empty figure, unlike 0, does not claim that the record hit no clean file.
        if (!cleanSkipped) {
            row.clean = report.tallies[static_cast<std::size_t>(i)].clean;
        }
    }
    return rows;
}

std::vector<CheckRow> JoinRows(const std::vector<CheckRow>& current,
                               const std::vector<CheckRow>& run) {
    // The pointers lead into `run`, which must stay unchanged until the join is done.
    std::unordered_map<std::string, const CheckRow*> ran;
    ran.reserve(run.size());
    for (const CheckRow& row : run) {
        ran.emplace(RowKey(row.number, row.signature), &row);
    }
    std::vector<CheckRow> rows = current;
    for (CheckRow& row : rows) {
        const auto found = ran.find(RowKey(row.number, row.signature));
        if (found != ran.end()) {
            row.samples = found->second->samples;
            row.clean = found->second->clean;
            // Taking a matched row out leaves only the gone ones for the loop below. It also means
            // that of two current rows with the same key, the first gets the hits.
            ran.erase(found);
        }
    }
    for (const CheckRow& row : run) {
        if (ran.count(RowKey(row.number, row.signature)) != 0) {
            rows.push_back(row);
            rows.back().gone = true;
        }
    }
    return rows;
}

void SortRows(std::vector<CheckRow>& rows, CheckColumn column, bool descending) {
    const auto less = [column](const CheckRow& a, const CheckRow& b) {
        switch (column) {
            case CheckColumn::Number:
                return a.number < b.number;
            case CheckColumn::Title:
                return AnsiStricmp(a.title.c_str(), b.title.c_str()) < 0;
            case CheckColumn::Samples:
                return Order(a.samples) < Order(b.samples);
            case CheckColumn::Clean:
                return Order(a.clean) < Order(b.clean);
            case CheckColumn::Findings:
                // Rows with the same worst level are ordered by the text of their rule ids, which
                // puts equal findings together.
                return Order(a.worst) != Order(b.worst) ? Order(a.worst) < Order(b.worst)
                                                        : a.rules < b.rules;
        }
        return false;
    };
    // Descending swaps the arguments instead of negating the result: a negated `less` would call
    // equal rows smaller than each other, which std::stable_sort does not allow. Equal rows keep
    // their order both ways.
    std::stable_sort(rows.begin(), rows.end(), [&](const CheckRow& a, const CheckRow& b) {
        return descending ? less(b, a) : less(a, b);
    });
}

std::string CheckSummary(const CheckResult& result) {
    std::string summary = "Samples identified: " + std::to_string(result.samplesIdentified) +
                          " of " + std::to_string(result.samplesRead) + ".";
    summary += result.cleanSkipped ? " Clean files not reached."
                                   : " Records that hit clean files: " +
                                         std::to_string(result.report.hitClean.size()) + ".";
    summary +=
        " Records that hit nothing: " + std::to_string(result.report.hitNothing.size()) + ".";
    if (!result.report.notRead.empty()) {
        summary += " Files not read: " + std::to_string(result.report.notRead.size()) + ".";
    }
    if (result.stopped) {
        // Samples and clean files are counted together: 40 and 10 read of 100 and 50 give "Stopped
        // after 50 of 150 files."
        summary += " Stopped after " + std::to_string(result.samplesRead + result.cleanRead) +
                   " of " + std::to_string(result.sampleFiles + result.cleanFiles) + " files.";
    }
    return summary;
}
