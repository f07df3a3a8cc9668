#include "store/StoreFileWriter.h"

#include <fcntl.h>

#include <cerrno>

#include "files/BufferedFileWriter.h"

namespace {

// Gives `appendTo` the header, each record's text in store order, and the
// trailer, each as a function that appends it to a string: the one record
// loop of the file (whose buffer the texts go into directly) and of the text
// in memory.
template <typename AppendTo>
void EmitStoreText(const SignatureStore& store, std::string_view header, RecordFormatter format,
                   std::string_view trailer, AppendTo&& appendTo) {
    appendTo([header](std::string& out) { out.append(header); });
    for (int i = 0; i < store.GetCount(); ++i) {
        const SignatureRecord* record = store.GetAt(i);
        if (record != nullptr) {
            appendTo([&](std::string& out) { format(out, *record, i + 1); });
        }
    }
    appendTo([trailer](std::string& out) { out.append(trailer); });
}

}  // namespace

bool WriteStoreFile(const std::string& path, const SignatureStore& store, std::string_view header,
                    RecordFormatter format, std::string_view trailer,
                    AtomicFileWriter::Links links) {
    AtomicFileWriter file(path, links);
    if (!file.Open()) {
        return false;
    }
    EmitStoreText(store, header, format, trailer,
                  [&](const auto& append) { file.WriteWith(append); });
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
    EmitStoreText(store, header, format, trailer,
                  [&](const auto& append) { out.WriteWith(append); });
    if (!out.Close()) {
        errno = out.Error();
        return false;
    }
    return true;
}

std::string FormatStoreText(const SignatureStore& store, std::string_view header,
                            RecordFormatter format, std::string_view trailer) {
    std::string text;
    EmitStoreText(store, header, format, trailer, [&](const auto& append) { append(text); });
    return text;
}
