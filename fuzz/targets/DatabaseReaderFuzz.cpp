// The database reader over any bytes: read twice into one store, once more
// in pieces on threads into another, then saved and read back into a third. The save is made in
// memory; a sample of the inputs also saves it to a file, which must hold the same bytes.
//
// Ten million executions in ten minutes are out of this target's reach (it
// makes about 1.4 million): every input is read four times, and the reader,
// every access checked by the sanitizers and every comparison traced for
// coverage, spends some 400 microseconds on the few kilobytes of a grown
// corpus's input, where ten million would allow 60 for everything. Reading
// less would check less.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "harness/FilePass.h"
#include "harness/InputStore.h"
#include "harness/Require.h"
#include "harness/ScratchFolder.h"
#include "harness/StoreChecks.h"
#include "store/DatabaseWriter.h"
#include "support/TempDir.h"
#include "text/Limits.h"

namespace {

// Whether a record written to a file reads back as it was. Three kinds do
// not, as the file's format has it: an empty signature (its "signature = "
// line holds no value and the record is dropped), a title that the cut to
// 260 characters left ending in a blank (a read line loses trailing
// blanks), and a signature line longer than the lines read whole.
bool FileCarries(const RecordRow& row) {
    return !row.signature.empty() && row.title.back() != ' ' &&
           row.signature.size() + std::string_view("signature = ").size() <= kMaxReadLine;
}

// A saved store reads back as the same records, numbered in store order,
// when the file can carry every one of them. The comments are not compared:
// a saved comment follows its record's ep_only line, where the reader takes
// it for no record's.
void CheckSavedCopy(const std::vector<RecordRow>& saved, const SignatureStore& store,
                    bool throughFile) {
    const std::string text = FormatDatabase(store);
    if (throughFile) {
        const std::string path = ScratchFolder() + "/saved.txt";
        FUZZ_REQUIRE(SaveDatabase(path, store));
        FUZZ_REQUIRE(ReadFile(path) == text);
    }
    OwningStore copy;
    std::int32_t counter = 0;
    const DatabaseReadResult result = ReadDatabaseInput(text, copy, counter);
    if (!std::all_of(saved.begin(), saved.end(), FileCarries)) {
        return;
    }
    FUZZ_REQUIRE(result.added == static_cast<int>(saved.size()));
    FUZZ_REQUIRE(result.duplicates == 0 && result.rejected == 0 && result.discarded == 0);
    const std::vector<RecordRow> rows = StoreRows(copy);
    FUZZ_REQUIRE(rows.size() == saved.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        FUZZ_REQUIRE(rows[i].title == saved[i].title);
        FUZZ_REQUIRE(rows[i].signature == saved[i].signature);
        FUZZ_REQUIRE(rows[i].epOnly == saved[i].epOnly);
        FUZZ_REQUIRE(rows[i].number == static_cast<std::int32_t>(i + 1));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    OwningStore store;
    std::int32_t counter = 0;
    std::string rejects;
    int rejectBlocks = 0;
    const auto gather = [&](std::string_view block) {
        rejects.append(block);
        ++rejectBlocks;
    };
    const DatabaseReadResult first = ReadDatabaseInput(bytes, store, counter, gather, 1);
    FUZZ_REQUIRE(first.opened);
    FUZZ_REQUIRE(store.GetCount() == first.added && counter == first.added);
    FUZZ_REQUIRE(rejectBlocks == first.rejected && first.anyRejected == (first.rejected > 0));
    const std::vector<RecordRow> rows = StoreRows(store);
    CheckReadRecords(rows, counter);

    // Read in pieces on threads, the same bytes give the same records,
    // counts and rejects; through a file, its records may keep their texts there.
    const bool throughFile = TakesFilePass(bytes);
    OwningStore pieced;
    std::int32_t piecedCounter = 0;
    std::string piecedRejects;
    const auto gatherPieced = [&](std::string_view block) { piecedRejects.append(block); };
    const DatabaseReadResult inPieces =
        throughFile ? ReadDatabaseFileInput(bytes, pieced, piecedCounter, gatherPieced, 3)
                    : ReadDatabaseInput(bytes, pieced, piecedCounter, gatherPieced, 3);
    FUZZ_REQUIRE(StoreRows(pieced) == rows && piecedRejects == rejects);
    FUZZ_REQUIRE(inPieces.added == first.added && inPieces.duplicates == first.duplicates &&
                 inPieces.rejected == first.rejected && inPieces.discarded == first.discarded);

    // Every complete record of the second pass finds its signature stored.
    const DatabaseReadResult second = ReadDatabaseInput(bytes, store, counter);
    FUZZ_REQUIRE(second.added == 0);
    FUZZ_REQUIRE(second.duplicates == first.added + first.duplicates);
    FUZZ_REQUIRE(second.rejected == first.rejected && second.discarded == first.discarded);
    FUZZ_REQUIRE(counter == first.added);
    FUZZ_REQUIRE(StoreRows(store) == rows);

    CheckSavedCopy(rows, store, throughFile);
    return 0;
}
