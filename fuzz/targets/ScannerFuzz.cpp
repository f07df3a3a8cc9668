// The scanner over any bytes as a file, with the records of the same bytes
// read as a database and records cut from the bytes themselves (so that
// most of them match somewhere): the index finds exactly what the plain
// byte-by-byte reference finds.
//
// Ten million executions in ten minutes are out of this target's reach (it
// makes about 2.4 million): every input is read as a database, indexed,
// matched, and matched again by the reference at every position of the file,
// some 250 microseconds under the sanitizers and coverage tracing where ten
// million would allow 60.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "harness/InputCursor.h"
#include "harness/InputStore.h"
#include "harness/Require.h"
#include "pe/EntryPointOffset.h"
#include "scan/SignatureIndex.h"
#include "support/ReferenceMatcher.h"

namespace {

// Signature text for `length` bytes of the input from `offset`, with a
// wildcard where the byte's bit in `wildcards` is set: "??", "4?" or "?B".
std::string CutSignature(std::string_view input, std::size_t offset, std::size_t length,
                         std::uint32_t wildcards) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < length && offset + i < input.size(); ++i) {
        const auto byte = static_cast<unsigned char>(input[offset + i]);
        std::string group = {kDigits[byte >> 4], kDigits[byte & 0x0F]};
        if ((wildcards >> (i % 32) & 1) != 0) {
            group[(byte + i) % 3 == 0 ? 0 : 1] = '?';
            if ((byte + i) % 3 == 2) {
                group = "??";
            }
        }
        text += (text.empty() ? "" : " ") + group;
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    OwningStore store;
    std::int32_t counter = 0;
    ReadDatabaseInput(input, store, counter);

    InputCursor cursor(data, size);
    for (int cuts = cursor.Byte() % 16; cuts > 0 && size > 0; --cuts) {
        const std::size_t offset = cursor.Word() % size;
        const std::size_t length = 1 + cursor.Byte() % 12;
        const std::uint32_t wildcards = cursor.Word();
        auto* record = new SignatureRecord;
        record->SetTexts("[Cut]", CutSignature(input, offset, length, wildcards), "");
        record->epOnly = cursor.Byte() & 1;
        record->number = ++counter;
        if (store.Add(record) < 0) {
            delete record;
        }
    }

    const std::span<const std::uint8_t> file(data, size);
    const SignatureIndex index(store);
    MatchScratch scratch;
    FUZZ_REQUIRE(index.Match(file, EntryPointOffset(file), scratch) ==
                 ReferenceMatches(store, file));
    return 0;
}
