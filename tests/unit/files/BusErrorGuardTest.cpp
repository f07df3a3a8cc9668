/*
 * Maps a three-page file, cuts it to one page behind the mapping, and shows that a guarded read of
 * a lost page makes Run return false while the process lives on.
 */
#include "files/BusErrorGuard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "files/UniqueFd.h"
#include "support/TempDir.h"

namespace {

TEST(BusErrorGuard, AReadPastAShrunkFileEndsOnlyThatRead) {
    TempDir dir;
    WriteFile(dir.File("sample"), std::string(3 * 4096, 'x'));
    const UniqueFd fd = OpenRegularFileForReading(dir.File("sample").c_str());
    void* view = ::mmap(nullptr, 3 * 4096, PROT_READ, MAP_PRIVATE, fd.Get(), 0);
    ASSERT_NE(view, MAP_FAILED);
    // Reads through volatile are not optimized away, so the lambdas really touch the mapped pages.
    const auto* bytes = static_cast<const volatile char*>(view);
    // Another process cuts the file after it was mapped.
    const UniqueFd writer(::open(dir.File("sample").c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_EQ(::ftruncate(writer.Get(), 4096), 0);

    const BusErrorGuard guard;
    char seen = 0;
    EXPECT_TRUE(BusErrorGuard::Run([&] { seen = bytes[100]; }));
    EXPECT_EQ(seen, 'x');
    // Offset 8193 lies wholly beyond the 4096 bytes left, so touching it raises SIGBUS.
    EXPECT_FALSE(BusErrorGuard::Run([&] { seen = bytes[2 * 4096 + 1]; }));
    // Still guarded after a cut read.
    EXPECT_FALSE(BusErrorGuard::Run([&] { seen = bytes[2 * 4096 + 2]; }));
    ::munmap(view, 3 * 4096);
}

}  // namespace
