/*
 * Supports the end of a scan: one function writes a line on standard error for each unread file
 * and returns their number for the summary, the other finds ENOENT among the targets, which
 * decides the exit status.
 */
#include "cli/ScanSupport.h"

#include <algorithm>
#include <cerrno>

#include "scan/ScanLines.h"

#include <iostream>

std::size_t ReportUnreadable(const std::vector<FileScan>& scans) {
    std::size_t count = 0;
    for (const FileScan& scan : scans) {
        if (!scan.Unread()) {
            continue;
        }
        ++count;
        std::cerr << "ruvo-sig: cannot read '" << scan.path << "': " << UnreadReason(scan)
                  << std::endl;
    }
    return count;
}

bool AnyNamedPathMissing(const std::vector<ScanTarget>& targets) {
    // Only a path given carries the error of looking at it.
    return std::any_of(targets.begin(), targets.end(),
                       [](const ScanTarget& target) { return target.error == ENOENT; });
}
