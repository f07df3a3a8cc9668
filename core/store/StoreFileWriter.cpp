#include "store/StoreFileWriter.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "files/BufferedFileWriter.h"
#include "tasks/OrderedWork.h"
#include "tasks/SharedWork.h"

namespace {

// The records of one part: about half a megabyte of text.
constexpr int kRecordsAPart = 2048;
// How far ahead of the record being formatted its followers' texts, and
// farther their records, are asked for: records in store order lie all over
// memory, and each would otherwise stall on its fetch.
constexpr int kTextsAhead = 8;
constexpr int kRecordsAhead = 2 * kTextsAhead;
// A few threads format faster than a file takes the text.
constexpr unsigned kFormattingThreads = 4;

// Gives `put` the header, the text of every record in store order and the
// trailer: the one record loop of the files and of the text in memory. The
// records are formatted a part at a time on threads of their own while the
// parts before are put.
template <typename Put>
void EmitStoreText(const SignatureStore& store, std::string_view header, RecordFormatter format,
                   std::string_view trailer, Put&& put) {
    put(header);
    const int count = store.GetCount();
    const auto parts = static_cast<std::size_t>((count + kRecordsAPart - 1) / kRecordsAPart);
    MakeInOrder(
        parts, std::min(ThreadsFor(parts), kFormattingThreads),
        [&](std::size_t part, std::string& text) {
            const int from = static_cast<int>(part) * kRecordsAPart;
            const int end = std::min(count, from + kRecordsAPart);
            for (int i = from; i < end; ++i) {
                if (i + kRecordsAhead < end) {
                    __builtin_prefetch(store.GetAt(i + kRecordsAhead));
                }
                if (i + kTextsAhead < end) {
                    if (const SignatureRecord* ahead = store.GetAt(i + kTextsAhead)) {
                        ahead->PrefetchTexts();
                    }
                }
                if (const SignatureRecord* record = store.GetAt(i)) {
                    format(text, *record, i + 1);
                }
            }
        },
        put);
    put(trailer);
}

}  // namespace

bool WriteStoreFile(const std::string& path, const SignatureStore& store, std::string_view header,
                    RecordFormatter format, std::string_view trailer,
                    AtomicFileWriter::Links links) {
    AtomicFileWriter file(path, links);
    if (!file.Open()) {
        return false;
    }
    EmitStoreText(store, header, format, trailer, [&](std::string_view text) { file.Write(text); });
    return file.Commit();
}

bool WriteStoreTo(int fd, const SignatureStore& store, std::string_view header,
                  RecordFormatter format, std::string_view trailer) {
    // The writer closes what it writes to; the caller's descriptor stays open.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        return false;
    }
    BufferedFileWriter out;
    out.Attach(own);
    EmitStoreText(store, header, format, trailer, [&](std::string_view text) { out.Write(text); });
    if (!out.Close()) {
        errno = out.Error();
        return false;
    }
    return true;
}

std::string FormatStoreText(const SignatureStore& store, std::string_view header,
                            RecordFormatter format, std::string_view trailer) {
    std::string text;
    EmitStoreText(store, header, format, trailer,
                  [&](std::string_view part) { text.append(part); });
    return text;
}
