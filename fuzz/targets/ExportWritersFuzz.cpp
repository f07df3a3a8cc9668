// Every export writer over a store read from any bytes as a database: each
// text is whole lines ended by CR LF, every record taking the same number of
// lines, so no record's text breaks a line or joins two. The texts are made
// in memory; a sample of the inputs also has them written to files, which
// must hold the same bytes.
//
// Ten million executions in ten minutes are out of this target's reach (it
// makes about 1.6 million): the database read under the sanitizers and
// coverage tracing and the four texts take some 350 microseconds for the few
// kilobytes of a grown corpus's input, where ten million would allow 60.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "harness/FilePass.h"
#include "harness/InputStore.h"
#include "harness/Require.h"
#include "harness/ScratchFolder.h"
#include "interchange/WriteExport.h"
#include "support/TempDir.h"

namespace {

constexpr std::array<ExportFormat, 4> kFormats = {ExportFormat::Orvik, ExportFormat::Brisk,
                                                  ExportFormat::Dnl, ExportFormat::Kv};

// The line breaks of an exported text; every one is CR LF.
std::size_t CountLines(std::string_view text) {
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
            lines[i].empty = CountLines(FormatExport(kFormats[i], store));
        }
        ReadDatabaseInput("[Plain]\nsignature = 60 E8\nep_only = true\n", store, counter);
        FUZZ_REQUIRE(store.GetCount() == 1);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            lines[i].perRecord = CountLines(FormatExport(kFormats[i], store)) - lines[i].empty;
        }
        return lines;
    }();
    return measured;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    OwningStore store;
    std::int32_t counter = 0;
    ReadDatabaseInput(bytes, store, counter);
    const auto records = static_cast<std::size_t>(store.GetCount());
    const bool throughFiles = TakesFilePass(bytes);
    for (std::size_t i = 0; i < kFormats.size(); ++i) {
        const std::string text = FormatExport(kFormats[i], store);
        const FormatLines& lines = MeasuredLines()[i];
        FUZZ_REQUIRE(CountLines(text) == lines.empty + records * lines.perRecord);
        if (throughFiles) {
            FUZZ_REQUIRE(WriteExport(kFormats[i], store, ScratchFolder()));
            FUZZ_REQUIRE(ReadFile(ScratchFolder() + "/" + ExportFileName(kFormats[i])) == text);
        }
    }
    return 0;
}
