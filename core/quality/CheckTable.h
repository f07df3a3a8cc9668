#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quality/Lint.h"
#include "scan/CheckRun.h"
#include "scan/SignatureIndex.h"
#include "store/SignatureStore.h"

// One record as the Check window lists it. A row names its record by number
// and signature, never by pointer, so it stays valid while the store changes.
struct CheckRow {
    std::int32_t number = 0;
    std::string title;
    std::string signature;
    // Files of the last run the record matched; none when it was not in the run.
    std::optional<int> samples;
    std::optional<int> clean;
    // Rule ids of its lint findings, each once, in the order found.
    std::string rules;
    // The worst level among its findings; none without findings.
    std::optional<LintLevel> worst;
    // The record is no longer in the store.
    bool gone = false;

    // What the window marks: clean hits or an error.
    bool Marked() const { return clean.value_or(0) > 0 || worst == LintLevel::Error; }
};

enum class CheckColumn { Number, Title, Samples, Clean, Findings };

// A row for each record of `store` with the findings of `report` (LintStore
// of that store), in the store's order.
std::vector<CheckRow> LintRows(const SignatureStore& store, const LintReport& report);

// A row for each record of the index with its hits in `report`; without
// clean hits when the run stopped before the clean files.
std::vector<CheckRow> RunRows(const SignatureIndex& index, const HitReport& report,
                              bool cleanSkipped);

// Each row of `current` (the store now) with the hits of the run row for
// the same record, then the run's rows whose record the store no longer
// holds, marked gone.
std::vector<CheckRow> JoinRows(const std::vector<CheckRow>& current,
                               const std::vector<CheckRow>& run);

// Sorts by a column, stably, descending when asked; a row without hits or
// findings sorts before one with them.
void SortRows(std::vector<CheckRow>& rows, CheckColumn column, bool descending);

// One line on a run: samples identified, records with clean hits, records
// that hit nothing, files not read, and where it stopped.
std::string CheckSummary(const CheckResult& result);
