#include "cli/ScanSupport.h"

#include <cstring>
#include <iostream>

std::size_t ReportUnreadable(const std::vector<FileScan>& scans) {
    std::size_t count = 0;
    for (const FileScan& scan : scans) {
        if (!scan.Unread()) {
            continue;
        }
        ++count;
        std::cerr << "ruvo-sig: cannot read '" << scan.path
                  << "': " << (scan.notRegular ? "not a regular file" : std::strerror(scan.error))
                  << std::endl;
    }
    return count;
}
