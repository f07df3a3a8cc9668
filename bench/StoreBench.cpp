// The store's paths on a large database, each beside the floor that the
// machine gives for the same work on the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/BenchData.h"
#include "files/LeasedFileBytes.h"
#include "store/DatabaseReader.h"
#include "store/DatabaseWriter.h"
#include "store/OwningStore.h"
#include "store/RecordArena.h"
#include "store/RecordSortKeys.h"
#include "store/SignatureStore.h"
#include "text/AnsiText.h"

namespace {

// A store read from the bench database, kept for the benchmarks that only look at it.
class LoadedStore {
public:
    LoadedStore() {
        DatabaseReadOptions options;
        std::int32_t counter = 0;
        ReadDatabase(BenchDatabasePath(), store_, counter, options);
    }
    // Not const, because the sort benchmarks reorder this store in place.
    SignatureStore& Store() { return store_; }

private:
    OwningStore store_;
};

// Read on the first call and then shared by the sort and save benchmarks. Its order is whatever
// the last of them left, so no caller may count on the file's order.
LoadedStore& Loaded() {
    static LoadedStore loaded;
    return loaded;
}

// Binary mode keeps every byte as it is on disk, so the size also serves as the file's size.
std::string FileBytes() {
    std::ifstream in(BenchDatabasePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void BM_Read(benchmark::State& state) {
    // The first call may have to write the database. Making it here keeps that out of the timed
    // loop.
    BenchDatabasePath();
    for (auto _ : state) {
        auto store = std::make_unique<OwningStore>();
        std::int32_t counter = 0;
        benchmark::DoNotOptimize(
            ReadDatabase(BenchDatabasePath(), *store, counter, DatabaseReadOptions{}));
        state.PauseTiming();
        // Freeing the records is left out of the time, since BM_Free measures it alone. Without
        // the explicit reset the store would be destroyed at the end of the loop body, with the
        // clock running.
        store.reset();
        state.ResumeTiming();
    }
}

void BM_Read_Floor(benchmark::State& state) {
    BenchDatabasePath();
    for (auto _ : state) {
        std::FILE* file = std::fopen(BenchDatabasePath().c_str(), "r");
        char line[8192];
        std::size_t lines = 0;
        // fgets returns at most 8191 characters, so a longer line counts as several. That does no
        // harm, as the count exists only to give the loop a result.
        while (std::fgets(line, sizeof line, file) != nullptr) {
            ++lines;
        }
        std::fclose(file);
        benchmark::DoNotOptimize(lines);
    }
}

// Heap and arena bytes a loaded store takes per record, and the bytes of the
// file it keeps mapped (clean pages of the system's file cache), against the
// file's bytes per record.
void BM_Memory(benchmark::State& state) {
    // The temporary string is gone when this statement ends, so the file's text is not in the heap
    // figures taken below.
    const std::size_t fileSize = FileBytes().size();
    for (auto _ : state) {
        // Only the difference between the readings before and after the load is reported, so
        // memory already held elsewhere, such as by the store of Loaded(), cancels out. The new
        // store must still be alive at the second reading.
        const std::size_t before = mallinfo2().uordblks + RecordArena::ChunkBytes();
        const std::size_t mappedBefore = LeasedFileBytes::MappedBytes();
        OwningStore store;
        std::int32_t counter = 0;
        ReadDatabase(BenchDatabasePath(), store, counter, DatabaseReadOptions{});
        const std::size_t after = mallinfo2().uordblks + RecordArena::ChunkBytes();
        // The maximum with 1 avoids a division by zero on an empty store. As an example,
        // 117,000,000 bytes over 500,000 records give 234.
        state.counters["bytes_per_record"] =
            static_cast<double>(after - before) / std::max(store.GetCount(), 1);
        state.counters["mapped_bytes_per_record"] =
            static_cast<double>(LeasedFileBytes::MappedBytes() - mappedBefore) /
            std::max(store.GetCount(), 1);
        state.counters["file_bytes_per_record"] =
            static_cast<double>(fileSize) / std::max(store.GetCount(), 1);
    }
}

// Every sort starts from an order unrelated to its own.
void Unsort(SignatureStore& store, RecordSortKey key) {
    // Signature is the starting order for every key but itself, which starts from Number. Without
    // this step, each iteration after the first would time a sort of records already in order.
    SortStore(store,
              key == RecordSortKey::Signature ? RecordSortKey::Number : RecordSortKey::Signature);
}

void SortBy(benchmark::State& state, RecordSortKey key) {
    SignatureStore& store = Loaded().Store();
    for (auto _ : state) {
        state.PauseTiming();
        Unsort(store, key);
        state.ResumeTiming();
        SortStore(store, key);
    }
}

// The floor of a sort: (key, pointer) pairs with the key made in the same pass.
template <class KeyOf>
void SortFloor(benchmark::State& state, RecordSortKey key, KeyOf keyOf) {
    SignatureStore& store = Loaded().Store();
    for (auto _ : state) {
        state.PauseTiming();
        Unsort(store, key);
        state.ResumeTiming();
        std::vector<std::pair<std::uint64_t, const SignatureRecord*>> pairs;
        // Reserving up front keeps regrowth of the vector out of the floor.
        pairs.reserve(static_cast<std::size_t>(store.GetCount()));
        for (int i = 0; i < store.GetCount(); ++i) {
            pairs.emplace_back(keyOf(*store.GetAt(i)), store.GetAt(i));
        }
        // Pairs compare by key and then by pointer, so equal keys fall into address order. Only
        // the pairs move; the store keeps the order Unsort gave it.
        std::sort(pairs.begin(), pairs.end());
        benchmark::DoNotOptimize(pairs.data());
    }
}

// Packs the first eight characters, lower-cased, into one integer with the first in the top byte,
// so comparing two integers orders the texts as comparing those characters would. Shorter texts
// are filled with zeros and come first: "Ab" gives 0x6162000000000000. Texts that share their
// first eight characters get equal keys.
std::uint64_t FoldedPrefix(std::string_view text) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        // The cast to unsigned char matters for characters from 0x80 up: a negative value would be
        // sign-extended and set all the higher bits of the key.
        key = key << 8 | (i < text.size() ? static_cast<unsigned char>(AnsiToLower(text[i])) : 0);
    }
    return key;
}

void BM_SortNumber(benchmark::State& state) {
    SortBy(state, RecordSortKey::Number);
}
void BM_SortNumber_Floor(benchmark::State& state) {
    SortFloor(state, RecordSortKey::Number,
              [](const SignatureRecord& r) { return static_cast<std::uint64_t>(r.number); });
}
void BM_SortSize(benchmark::State& state) {
    SortBy(state, RecordSortKey::Size);
}
void BM_SortSize_Floor(benchmark::State& state) {
    SortFloor(state, RecordSortKey::Size,
              [](const SignatureRecord& r) { return std::uint64_t{r.byteCount}; });
}
void BM_SortTitle(benchmark::State& state) {
    SortBy(state, RecordSortKey::Title);
}
void BM_SortTitle_Floor(benchmark::State& state) {
    SortFloor(state, RecordSortKey::Title,
              [](const SignatureRecord& r) { return FoldedPrefix(r.Title()); });
}
void BM_SortSignature(benchmark::State& state) {
    SortBy(state, RecordSortKey::Signature);
}
void BM_SortSignature_Floor(benchmark::State& state) {
    SortFloor(state, RecordSortKey::Signature,
              [](const SignatureRecord& r) { return FoldedPrefix(r.Signature()); });
}

void BM_Save(benchmark::State& state) {
    // The copy lies beside the bench database, in the temporary folder that is removed at exit.
    // Each iteration after the first saves over the file of the one before.
    const std::string out = BenchDatabasePath() + ".saved";
    const SignatureStore& store = Loaded().Store();
    for (auto _ : state) {
        benchmark::DoNotOptimize(SaveDatabase(out, store));
    }
}

void BM_Save_Floor(benchmark::State& state) {
    // Read before the loop, so that only the writing is timed.
    const std::string bytes = FileBytes();
    const std::string out = BenchDatabasePath() + ".floor";
    for (auto _ : state) {
        std::FILE* file = std::fopen(out.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        // fsync reaches only what the kernel already has, so the stdio buffer must be emptied
        // first. In the other order the tail of the file would be written by fclose, after the
        // sync.
        std::fflush(file);
        ::fsync(::fileno(file));
        std::fclose(file);
    }
}

// Freeing every record of a loaded store, as closing the window does.
void BM_Free(benchmark::State& state) {
    // The reverse of BM_Read: the load runs with the clock stopped and only the destruction of the
    // store is timed.
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<OwningStore>();
        std::int32_t counter = 0;
        ReadDatabase(BenchDatabasePath(), *store, counter, DatabaseReadOptions{});
        state.ResumeTiming();
        store.reset();
    }
}

}  // namespace

BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Read_Floor)->Unit(benchmark::kMillisecond)->Iterations(3);
// One iteration is enough, because the counters are assigned and not summed, so a further pass
// would only overwrite them.
BENCHMARK(BM_Memory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SortNumber)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortNumber_Floor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortSize)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortSize_Floor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortTitle)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortTitle_Floor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortSignature)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortSignature_Floor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Save_Floor)->Unit(benchmark::kMillisecond)->Iterations(3);
// The fixed count also limits the untimed loads to three. Left to itself, the library would repeat
// until the measured time alone was long enough.
BENCHMARK(BM_Free)->Unit(benchmark::kMillisecond)->Iterations(3);
