#include "store/StoreFileWriter.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "files/BufferedFileWriter.h"
#include "tasks/SharedWork.h"

namespace {

// The records one thread formats in turn: about a megabyte of text.
constexpr int kRecordsAPart = 4096;

// Gives `put` the header, the text of every record in store order and the
// trailer: the one record loop of the files and of the text in memory. The
// records are formatted on every core, a part each, a round of parts at a
// time, so only a round's text is ever held.
template <typename Put>
void EmitStoreText(const SignatureStore& store, std::string_view header, RecordFormatter format,
                   std::string_view trailer, Put&& put) {
    put(header);
    const int count = store.GetCount();
    const auto partsInAll = static_cast<std::size_t>((count + kRecordsAPart - 1) / kRecordsAPart);
    const unsigned threads = ThreadsFor(partsInAll);
    std::vector<std::string> parts(threads);
    for (int first = 0; first < count; first += static_cast<int>(threads) * kRecordsAPart) {
        const std::size_t partsNow = std::min<std::size_t>(
            threads, static_cast<std::size_t>((count - first + kRecordsAPart - 1) / kRecordsAPart));
        ForEachShared(partsNow, 1, threads, [&](std::size_t part) {
            std::string& text = parts[part];
            text.clear();
            const int from = first + static_cast<int>(part) * kRecordsAPart;
            for (int i = from; i < std::min(count, from + kRecordsAPart); ++i) {
                if (const SignatureRecord* record = store.GetAt(i)) {
                    format(text, *record, i + 1);
                }
            }
        });
        for (std::size_t part = 0; part < partsNow; ++part) {
            put(std::string_view(parts[part]));
        }
    }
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
