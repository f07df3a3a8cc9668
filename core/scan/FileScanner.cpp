/*
 * Matches many files against one index on several threads. The threads draw target numbers from a
 * shared counter and write to result elements of their own, which is why no lock is needed and the
 * order of the targets survives. Each thread keeps one scratch and one read buffer for all its
 * files. A failure becomes part of that file's result and the thread goes on to the next; after a
 * stop, the results of files never scanned are squeezed out.
 */
#include "scan/FileScanner.h"

#include <atomic>
#include <cerrno>
#include <new>

#include "files/BusErrorGuard.h"
#include "files/FileMapping.h"
#include "pe/SearchPlace.h"
#include "tasks/SharedWork.h"

namespace {

// Returns the bytes of the file.
std::uint64_t ScanOne(const ScanTarget& target, const SignatureIndex& index, MatchScratch& scratch,
                      ReadBuffer& buffer, FileScan& result) {
    result.path = target.path;
    if (target.error != 0) {
        result.error = target.error;
        return 0;
    }
    FileMapping file;
    switch (file.Open(target.path, &buffer)) {
        case FileMapping::Outcome::NotRegular:
            result.notRegular = true;
            return 0;
        case FileMapping::Outcome::Failed:
            result.error = file.Error();
            return 0;
        case FileMapping::Outcome::Mapped:
            break;
    }
    file.AdviseSequential();
    const std::span<const std::uint8_t> bytes = file.Bytes();
    std::vector<int> records;
    // The matching allocates nothing while it reads a mapping; the list of
    // records is built once the reading is over.
    if (!FileMapping::Read(
            [&] { records = index.Match(bytes, EntryPointToSearch(bytes), scratch); })) {
        // The local list is dropped, so a file that fails half-way reports no records. Its full
        // size is still returned for the progress.
        result.error = EIO;
        return bytes.size();
    }
    result.records = std::move(records);
    return bytes.size();
}

}  // namespace

std::vector<FileScan> ScanFiles(const std::vector<ScanTarget>& targets, const SignatureIndex& index,
                                unsigned threads, TaskProgress* progress) {
    std::vector<FileScan> results(targets.size());
    // One char per target, not vector<bool>: threads set neighbouring flags at the same time, and
    // packed bits would share a byte.
    std::vector<char> scanned(targets.size(), 0);
    // Held for the whole run, so no file's read installs the handler again.
    const BusErrorGuard guard;
    std::atomic<std::size_t> next{0};
    RunShared(ThreadsFor(targets.size(), threads), [&] {
        MatchScratch scratch;
        ReadBuffer buffer;
        for (std::size_t i = next++; i < targets.size(); i = next++) {
            if (progress != nullptr) {
                // Looked at between files, so a file already begun is finished and kept.
                if (progress->Stopping()) {
                    return;
                }
                progress->Starting(targets[i].path);
            }
            std::uint64_t bytes = 0;
            try {
                bytes = ScanOne(targets[i], index, scratch, buffer, results[i]);
            } catch (const std::bad_alloc&) {
                results[i].records.clear();
                results[i].error = ENOMEM;
            }
            scanned[i] = 1;
            if (progress != nullptr) {
                progress->Finished(bytes);
            }
        }
    });
    if (progress != nullptr && progress->Stopping()) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < results.size(); ++i) {
            // With flags 1, 0, 1 the third result moves to place 1 and two are kept. The
            // comparison avoids moving a result onto itself.
            if (scanned[i] != 0 && kept++ != i) {
                results[kept - 1] = std::move(results[i]);
            }
        }
        results.resize(kept);
    }
    return results;
}
