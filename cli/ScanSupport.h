#pragma once

#include <cstddef>
#include <vector>

#include "scan/FileScanner.h"

// Says on standard error why each file that could not be read was not;
// returns how many there were.
std::size_t ReportUnreadable(const std::vector<FileScan>& scans);
