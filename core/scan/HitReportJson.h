#pragma once

#include <string>

#include "scan/HitReport.h"
#include "scan/SignatureIndex.h"

// The report as one JSON object: each record's number, title and hits, the
// records that hit nothing or clean files (by number), the samples no record
// identifies, the changes against a baseline and the files not read.
std::string HitReportJson(const SignatureIndex& index, const HitReport& report);
