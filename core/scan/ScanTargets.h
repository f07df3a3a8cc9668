#pragma once

#include <string>
#include <vector>

#include "tasks/TaskProgress.h"

struct ScanTarget {
    std::string path;
    int error = 0;  // errno when the path could not be looked at
};

// The files to scan, in a stable order: each path given, in turn; a folder
// stands for the files in it, sorted by name, and with `recursive` for those
// of its subfolders too (links to folders are not followed). Files found in a
// folder that are neither regular files nor links to one (FIFOs, devices,
// sockets) are left out; a path given that cannot be looked at comes back
// with its error.
// Once `progress` (when given) is stopped, no further folder is listed.
std::vector<ScanTarget> ExpandScanTargets(const std::vector<std::string>& paths, bool recursive,
                                          const TaskProgress* progress = nullptr);
