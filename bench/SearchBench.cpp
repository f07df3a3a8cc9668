// A keystroke in the Find box that matches nothing: every record is looked at.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/BenchData.h"
#include "store/DatabaseReader.h"
#include "store/OwningStore.h"
#include "store/RecordSearch.h"
#include "store/SignatureStore.h"

namespace {

// Loads the database on the first call and hands the same store to each benchmark afterwards.
const SignatureStore& SearchStore() {
    static OwningStore store;
    // A static's initialiser runs once, so the read happens on the first call alone. It must stay
    // below the store, which it fills.
    static const bool loaded = [] {
        DatabaseReadOptions options;
        std::int32_t counter = 0;
        return ReadDatabase(BenchDatabasePath(), store, counter, options).opened;
    }();
    benchmark::DoNotOptimize(loaded);
    return store;
}

// The floor: one strstr pass over the same texts.
template <class TextOf>
void StrstrPass(benchmark::State& state, TextOf textOf, const char* pattern) {
    // Fetched before the loop, so a first load is not counted in the timing.
    const SignatureStore& store = SearchStore();
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < store.GetCount(); ++i) {
            // The comparison adds 0 or 1 and the loop goes on after a match, so the whole store is
            // walked either way. strstr reads up to a terminating zero, so textOf must return
            // terminated text.
            found += std::strstr(textOf(*store.GetAt(i)), pattern) != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_SearchByName(benchmark::State& state) {
    const SignatureStore& store = SearchStore();
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindTitleContaining(store, "QQZX"));
    }
}
void BM_SearchByName_Floor(benchmark::State& state) {
    StrstrPass(
        state, [](const SignatureRecord& r) { return r.Title().data(); }, "QQZX");
}

void BM_SearchContainHex(benchmark::State& state) {
    const SignatureStore& store = SearchStore();
    for (auto _ : state) {
        // Z is no hexadecimal digit, so this pattern cannot stop the search early at a run of hex
        // bytes.
        benchmark::DoNotOptimize(FindSignatureContaining(store, "ZZ ZZ"));
    }
}
void BM_SearchContainHex_Floor(benchmark::State& state) {
    StrstrPass(
        state, [](const SignatureRecord& r) { return r.Signature().data(); }, "ZZ ZZ");
}

}  // namespace

// MinTime lets the library pick the number of iterations, repeating the search until about a
// second has been measured.
BENCHMARK(BM_SearchByName)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SearchByName_Floor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SearchContainHex)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SearchContainHex_Floor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
