#pragma once

#include <string>

#include "scan/HitReport.h"
#include "scan/SignatureIndex.h"

// A hit report as a table a person reads: every record's samples and clean
// files, then the records that hit nothing, those that hit clean files, the
// samples no record identifies, with `baselineName` the files it identifies
// otherwise, and the count of files not read.
std::string HitReportText(const SignatureIndex& index, const HitReport& report,
                          const std::string& baselineName = "");
