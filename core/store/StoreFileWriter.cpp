#include "store/StoreFileWriter.h"

#include "files/AtomicFileWriter.h"

namespace {

// Hands `write` the header, each record's text in store order, and the
// trailer: the one record loop of the file and of the text in memory.
template <typename Write>
void EmitStoreText(const SignatureStore& store, std::string_view header, RecordFormatter format,
                   std::string_view trailer, Write&& write) {
    write(header);
    std::string block;
    for (int i = 0; i < store.GetCount(); ++i) {
        const SignatureRecord* record = store.GetAt(i);
        if (record == nullptr) {
            continue;
        }
        block.clear();
        format(block, *record, i + 1);
        write(std::string_view(block));
    }
    write(trailer);
}

}  // namespace

bool WriteStoreFile(const std::string& path, const SignatureStore& store, std::string_view header,
                    RecordFormatter format, std::string_view trailer) {
    AtomicFileWriter file(path);
    if (!file.Open()) {
        return false;
    }
    EmitStoreText(store, header, format, trailer, [&](std::string_view text) { file.Write(text); });
    return file.Commit();
}

std::string FormatStoreText(const SignatureStore& store, std::string_view header,
                            RecordFormatter format, std::string_view trailer) {
    std::string text;
    EmitStoreText(store, header, format, trailer, [&](std::string_view part) { text += part; });
    return text;
}
