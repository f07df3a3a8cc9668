#pragma once

#include <string>
#include <vector>

#include "scan/ScanTargets.h"
#include "scan/SignatureIndex.h"
#include "tasks/TaskProgress.h"

struct FileScan {
    std::string path;
    std::vector<int> records;  // indexes into the SignatureIndex, ascending
    int error = 0;             // errno when the file could not be read
    bool notRegular = false;   // a FIFO, device or socket: not read

    bool Unread() const { return error != 0 || notRegular; }
};

// Scans every target through a mapping of the whole file, several files at
// once (`threads`, 0: one per core). The results come in the targets' order.
// A target that cannot be read gets its error and no records; it stops nothing.
// With `progress`, each file is counted there, and once it is stopped the
// results hold only the files read before, still in the targets' order.
std::vector<FileScan> ScanFiles(const std::vector<ScanTarget>& targets, const SignatureIndex& index,
                                unsigned threads = 0, TaskProgress* progress = nullptr);
