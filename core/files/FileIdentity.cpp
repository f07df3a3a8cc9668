#include "files/FileIdentity.h"

#include <sys/stat.h>

bool SameFile(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    return first == second || (::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
                               a.st_dev == b.st_dev && a.st_ino == b.st_ino);
}
