// Every export writer over a store read from any bytes as a database: each
// file is whole lines ended by CR LF, every record taking the same number of
// lines, so no record's text breaks a line or joins two.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "harness/InputStore.h"
#include "harness/Require.h"
#include "harness/ScratchFolder.h"
#include "interchange/WriteExport.h"
#include "support/TempDir.h"

namespace {

constexpr std::array<ExportFormat, 4> kFormats = {ExportFormat::Orvik, ExportFormat::Brisk,
                                                  ExportFormat::Dnl, ExportFormat::Kv};

// The line breaks of the format's file for the store; every one is CR LF.
std::size_t WrittenLines(ExportFormat format, const SignatureStore& store) {
    FUZZ_REQUIRE(WriteExport(format, store, ScratchFolder()));
    const std::string text = ReadFile(ScratchFolder() + "/" + ExportFileName(format));
    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r') {
            FUZZ_REQUIRE(at + 1 < text.size() && text[at + 1] == '\n');
            ++at;
            ++lines;
        } else {
            FUZZ_REQUIRE(text[at] != '\n');
        }
    }
    return lines;
}

struct FormatLines {
    std::size_t empty = 0;      // header and trailer
    std::size_t perRecord = 0;  // one plain record
};

// Measured once on the writers themselves, in the order of kFormats.
const std::array<FormatLines, kFormats.size()>& MeasuredLines() {
    static const auto measured = [] {
        std::array<FormatLines, kFormats.size()> lines;
        OwningStore store;
        std::int32_t counter = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            lines[i].empty = WrittenLines(kFormats[i], store);
        }
        ReadDatabaseInput("[Plain]\nsignature = 60 E8\nep_only = true\n", store, counter);
        FUZZ_REQUIRE(store.GetCount() == 1);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            lines[i].perRecord = WrittenLines(kFormats[i], store) - lines[i].empty;
        }
        return lines;
    }();
    return measured;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    OwningStore store;
    std::int32_t counter = 0;
    ReadDatabaseInput(std::string_view(reinterpret_cast<const char*>(data), size), store, counter);
    const auto records = static_cast<std::size_t>(store.GetCount());
    for (std::size_t i = 0; i < kFormats.size(); ++i) {
        const FormatLines& lines = MeasuredLines()[i];
        FUZZ_REQUIRE(WrittenLines(kFormats[i], store) == lines.empty + records * lines.perRecord);
    }
    return 0;
}
