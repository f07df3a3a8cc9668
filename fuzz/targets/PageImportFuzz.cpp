// The import of a saved forum page over any bytes: imported twice into one
// store, and the title and signature decodings on their own.
//
// Ten million executions in ten minutes are out of this target's reach (it
// makes about 3 million): ImportPage reads a page only by its name, so each
// import opens the memory file, takes a 64 KiB buffer and reads it, and with
// the decodings over the whole input that is some 190 microseconds under the
// sanitizers and coverage tracing where ten million would allow 60.

#include <cstddef>
#include <cstdint>

#include "harness/InputStore.h"
#include "harness/MemoryFile.h"
#include "harness/Require.h"
#include "harness/StoreChecks.h"
#include "interchange/ImportPage.h"

namespace {

void CheckDecodings(std::string_view text) {
    // Decoded whole: never longer than the text it comes from.
    FUZZ_REQUIRE(DecodePageTitle(text).size() <= text.size());
    // "&nbsp;" and the character after it become one blank.
    FUZZ_REQUIRE(DecodePageSignature(text).size() <= text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile page;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string& path = page.Fill(bytes);
    OwningStore store;
    std::int32_t counter = 0;
    const ImportResult first = ImportPage(store, counter, path);
    FUZZ_REQUIRE(first.pages == 1);
    FUZZ_REQUIRE(store.GetCount() == first.added && counter == first.added);
    const std::vector<RecordRow> rows = StoreRows(store);
    CheckReadRecords(rows, counter);

    // Every complete record of the second import finds its signature stored.
    const ImportResult second = ImportPage(store, counter, path);
    FUZZ_REQUIRE(second.added == 0);
    FUZZ_REQUIRE(second.duplicates == first.added + first.duplicates);
    FUZZ_REQUIRE(second.malformed == first.malformed);
    FUZZ_REQUIRE(counter == first.added);
    FUZZ_REQUIRE(StoreRows(store) == rows);

    CheckDecodings(bytes);
    return 0;
}
