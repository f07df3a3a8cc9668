/*
 * Checks the folder's file system type with statfs first, and only for four known types tries a
 * real read lease on a small file, which it then deletes.
 */
#include "support/LeaseProbe.h"

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdint>

#include "files/UniqueFd.h"
#include "support/TempDir.h"

bool LeasesExpected(const std::string& folder) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0) {
        return false;
    }
    // ext4, xfs, btrfs and tmpfs: where tests are run.
    const auto type = static_cast<std::uint64_t>(info.f_type);
    if (type != 0xEF53 && type != 0x58465342 && type != 0x9123683E && type != 0x01021994) {
        return false;
    }
    const std::string probe = folder + "/lease-probe";
    WriteFile(probe, "probe");
    // Linux grants a read lease only on a descriptor opened read-only, and only while nobody has
    // the file open for writing.
    const UniqueFd fd(::open(probe.c_str(), O_RDONLY | O_CLOEXEC));
    const bool leased = fd.IsValid() && ::fcntl(fd.Get(), F_SETLEASE, F_RDLCK) == 0;
    if (leased) {
        ::fcntl(fd.Get(), F_SETLEASE, F_UNLCK);
    }
    ::unlink(probe.c_str());
    return leased;
}
