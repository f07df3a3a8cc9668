#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "scan/HitReport.h"
#include "scan/SignatureIndex.h"

// How much of the listed files a report covers.
struct ReportExtent {
    bool complete = true;  // false for a run stopped part-way
    std::size_t filesRead = 0;
    std::size_t filesListed = 0;
};

// The report as one JSON object: each record's number, title and hits, the
// records that hit nothing or clean files (by number), the samples no record
// identifies, the changes against a baseline, the files not read and the
// extent. Records come by number, then signature, whatever the index's
// order, so that the same database gives the same bytes however it was sorted.
std::string HitReportJson(const SignatureIndex& index, const HitReport& report,
                          const ReportExtent& extent);
