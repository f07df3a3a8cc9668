#include "scan/ScanTargets.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

void AddFolder(const std::string& folder, bool recursive, std::vector<ScanTarget>& targets) {
    std::vector<std::string> pending = {folder};
    while (!pending.empty()) {
        const std::string current = pending.back();
        pending.pop_back();
        std::error_code error;
        fs::directory_iterator entries(current, error);
        if (error) {
            targets.push_back({current, error.value()});
            continue;
        }
        std::vector<std::string> files;
        std::vector<std::string> folders;
        for (const fs::directory_entry& entry : entries) {
            std::error_code kindError;
            const std::string path = entry.path().string();
            if (entry.is_symlink(kindError)) {
                if (entry.is_regular_file(kindError)) {
                    files.push_back(path);
                }
            } else if (entry.is_directory(kindError)) {
                folders.push_back(path);
            } else if (entry.is_regular_file(kindError)) {
                files.push_back(path);
            }
        }
        std::sort(files.begin(), files.end());
        for (std::string& file : files) {
            targets.push_back({std::move(file), 0});
        }
        if (recursive) {
            // Taken from the back: the last pushed is walked first.
            std::sort(folders.begin(), folders.end(), std::greater<>());
            pending.insert(pending.end(), folders.begin(), folders.end());
        }
    }
}

}  // namespace

std::vector<ScanTarget> ExpandScanTargets(const std::vector<std::string>& paths, bool recursive) {
    std::vector<ScanTarget> targets;
    for (const std::string& path : paths) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            targets.push_back({path, errno});
        } else if (S_ISDIR(info.st_mode)) {
            AddFolder(path, recursive, targets);
        } else {
            targets.push_back({path, 0});
        }
    }
    return targets;
}
