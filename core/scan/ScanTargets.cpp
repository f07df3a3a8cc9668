/*
 * Turns the paths given into one flat list of targets. Each path either becomes a target itself
 * or, as a folder, is walked; both append to the same vector, so the results keep the order of the
 * paths. A path or folder that fails still yields a target, with the errno in it.
 */
#include "scan/ScanTargets.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "files/DirectoryWalker.h"

namespace {

void AddFolder(const std::string& folder, bool recursive, std::vector<ScanTarget>& targets,
               const TaskProgress* progress) {
    std::vector<std::string> pending = {folder};
    // A stop is seen between folders, so the one being listed is finished.
    while (!pending.empty() && (progress == nullptr || !progress->Stopping())) {
        const std::string current = pending.back();
        pending.pop_back();
        CDirectoryWalker walker;
        walker.SetPattern(JoinPath(current, "*.*"));
        std::vector<std::string> files;
        std::vector<std::string> folders;
        while (walker.Next()) {
            const DirectoryEntry& entry = walker.Current();
            if (entry.name == "." || entry.name == "..") {
                continue;
            }
            if (entry.isRegularFile) {
                files.push_back(JoinPath(current, entry.name));
            } else if ((entry.attributes & kFileAttributeDirectory) != 0 && !entry.isLink) {
                folders.push_back(JoinPath(current, entry.name));
            }
        }
        // A listing that broke off counts for nothing: the folder itself becomes the target, and
        // the names gathered so far are dropped.
        if (walker.Error() != 0) {
            targets.push_back({current, walker.Error()});
            continue;
        }
        std::sort(files.begin(), files.end());
        for (std::string& file : files) {
            targets.push_back({std::move(file), 0});
        }
        if (recursive) {
            // Taken from the back: the last pushed is walked first.
            std::sort(folders.begin(), folders.end(), std::greater<>());
            // Folders a and b go in as b, a, so a and what lies beneath it come before b.
            pending.insert(pending.end(), folders.begin(), folders.end());
        }
    }
}

}  // namespace

std::vector<ScanTarget> ExpandScanTargets(const std::vector<std::string>& paths, bool recursive,
                                          const TaskProgress* progress) {
    std::vector<ScanTarget> targets;
    for (const std::string& path : paths) {
        struct stat info {};
        // stat follows links, so a link to a folder is walked when given by name, though not when
        // found inside a folder.
        if (::stat(path.c_str(), &info) != 0) {
            targets.push_back({path, errno});
        } else if (S_ISDIR(info.st_mode)) {
            AddFolder(path, recursive, targets, progress);
        } else {
            targets.push_back({path, 0});
        }
    }
    return targets;
}
