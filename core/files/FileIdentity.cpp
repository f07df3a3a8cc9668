#include "files/FileIdentity.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "files/WriteTarget.h"

namespace {

// Where writing to `path` would put a new file: its folder's real path and
// its name; empty when there is no such place.
std::string PlaceOfNewFile(const std::string& path) {
    WriteTarget target;
    if (!FindWriteTarget(path, target) || target.kind != WriteTarget::Kind::Replace) {
        return "";
    }
    const std::unique_ptr<char, decltype(&std::free)> folder(
        ::realpath(target.folder.c_str(), nullptr), &std::free);
    return folder ? std::string(folder.get()) + "/" + target.name : "";
}

}  // namespace

bool SameFile(const std::string& first, const std::string& second) {
    if (first == second) {
        return true;
    }
    struct stat a {};
    struct stat b {};
    const bool firstExists = ::stat(first.c_str(), &a) == 0;
    const bool secondExists = ::stat(second.c_str(), &b) == 0;
    if (firstExists && secondExists) {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }
    if (firstExists || secondExists) {
        return false;
    }
    const std::string place = PlaceOfNewFile(first);
    return !place.empty() && place == PlaceOfNewFile(second);
}
