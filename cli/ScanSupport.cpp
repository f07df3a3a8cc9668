#include "cli/ScanSupport.h"

#include <sys/stat.h>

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

bool IsMissing(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}
