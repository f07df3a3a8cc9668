#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "scan/FileScanner.h"
#include "scan/ScanTargets.h"

// Says on standard error why each file that could not be read was not;
// returns how many there were.
std::size_t ReportUnreadable(const std::vector<FileScan>& scans);

// Whether a path the user named is not there at all (most likely mistyped),
// as the listing found when it looked at it: the scan then did not cover what
// was asked, and ends with status 1.
bool AnyNamedPathMissing(const std::vector<ScanTarget>& targets);
