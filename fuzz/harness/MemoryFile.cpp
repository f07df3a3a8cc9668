/*
 * Keeps one memory file open for the object's life, since its path goes through the descriptor's
 * number.
 */
#include "harness/MemoryFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include "harness/Require.h"

MemoryFile::MemoryFile() : fd_(::memfd_create("ruvo-fuzz-input", MFD_CLOEXEC)) {
    FUZZ_REQUIRE(fd_.IsValid());
    path_ = "/proc/self/fd/" + std::to_string(fd_.Get());
}

const std::string& MemoryFile::Fill(std::string_view bytes) {
    // Without this cut, 3 bytes written over 10 would leave 7 old ones.
    FUZZ_REQUIRE(::ftruncate(fd_.Get(), 0) == 0);
    std::size_t written = 0;
    while (written < bytes.size()) {
        // One call may write only part.
        const ssize_t got = ::pwrite(fd_.Get(), bytes.data() + written, bytes.size() - written,
                                     static_cast<off_t>(written));
        FUZZ_REQUIRE(got > 0);
        written += static_cast<std::size_t>(got);
    }
    return path_;
}
