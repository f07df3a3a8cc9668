#include "scan/FileScanner.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>
#include <thread>

#include "files/BusErrorGuard.h"
#include "files/UniqueFd.h"
#include "pe/EntryPointOffset.h"

namespace {

// A whole file mapped read-only; an empty file maps to no bytes.
class FileView {
public:
    FileView() = default;
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;
    ~FileView() {
        if (data_ != nullptr) {
            ::munmap(data_, size_);
        }
    }

    // False with errno, or with `notRegular` set for a file that is not regular.
    bool Open(const std::string& path, bool& notRegular) {
        // O_NONBLOCK: opening a FIFO must not wait for a writer.
        const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        struct stat info {};
        if (!fd.IsValid() || ::fstat(fd.Get(), &info) != 0) {
            return false;
        }
        if (!S_ISREG(info.st_mode)) {
            notRegular = true;
            return false;
        }
        size_ = static_cast<std::size_t>(info.st_size);
        if (size_ == 0) {
            return true;
        }
        void* data = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd.Get(), 0);
        if (data == MAP_FAILED) {
            size_ = 0;
            return false;
        }
        data_ = data;
        ::madvise(data_, size_, MADV_SEQUENTIAL);
        return true;
    }

    std::span<const std::uint8_t> Bytes() const {
        return {static_cast<const std::uint8_t*>(data_), data_ != nullptr ? size_ : 0};
    }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

void ScanOne(const ScanTarget& target, const SignatureIndex& index, MatchScratch& scratch,
             FileScan& result) {
    result.path = target.path;
    if (target.error != 0) {
        result.error = target.error;
        return;
    }
    FileView view;
    if (!view.Open(target.path, result.notRegular)) {
        result.error = result.notRegular ? 0 : errno;
        return;
    }
    const std::span<const std::uint8_t> bytes = view.Bytes();
    std::vector<int> records;
    // The matching allocates nothing while it reads the mapping; the list
    // of records is built once the reading is over.
    if (!BusErrorGuard::Run(
            [&] { records = index.Match(bytes, EntryPointOffset(bytes), scratch); })) {
        result.error = EIO;
        return;
    }
    result.records = std::move(records);
}

}  // namespace

std::vector<FileScan> ScanFiles(const std::vector<ScanTarget>& targets, const SignatureIndex& index,
                                unsigned threads) {
    std::vector<FileScan> results(targets.size());
    if (threads == 0) {
        threads = std::max(1u, std::thread::hardware_concurrency());
    }
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, targets.size()));
    const BusErrorGuard guard;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        MatchScratch scratch;
        for (std::size_t i = next++; i < targets.size(); i = next++) {
            try {
                ScanOne(targets[i], index, scratch, results[i]);
            } catch (const std::bad_alloc&) {
                results[i].records.clear();
                results[i].error = ENOMEM;
            }
        }
    };
    std::vector<std::jthread> workers;
    for (unsigned i = 1; i < threads; ++i) {
        workers.emplace_back(work);
    }
    work();
    return results;
}
