// A keystroke in the Find box that matches nothing: every record is looked at.
#include <benchmark/benchmark.h>

#include <string_view>

#include "bench/BenchData.h"
#include "store/DatabaseReader.h"
#include "store/OwningStore.h"
#include "store/RecordSearch.h"
#include "store/SignatureStore.h"

namespace {

// The database is read once, on the first call, and the store stays alive until the process ends.
// The callers fetch it before their timing loop, so the load is never part of a measured search.
const SignatureStore& SearchStore() {
    static OwningStore store;
    static const bool loaded = [] {
        DatabaseReadOptions options;
        std::int32_t counter = 0;
        return ReadDatabase(BenchDatabasePath(), store, counter, options).opened;
    }();
    benchmark::DoNotOptimize(loaded);
    return store;
}

// The floor: one plain substring search of each of the same texts.
template <class TextOf>
void PlainSearchPass(benchmark::State& state, TextOf textOf, std::string_view pattern) {
    const SignatureStore& store = SearchStore();
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < store.GetCount(); ++i) {
            // The comparison binds tighter than +=, so each text adds 1 or 0. The pass goes on
            // after a hit and so visits every record whatever the pattern.
            found += textOf(*store.GetAt(i)).find(pattern) != std::string_view::npos;
        }
        // Without a use of the count the compiler could drop the whole loop as dead.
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
    PlainSearchPass(
        state, [](const SignatureRecord& r) { return r.Title(); }, "QQZX");
}

void BM_SearchContainHex(benchmark::State& state) {
    const SignatureStore& store = SearchStore();
    for (auto _ : state) {
        // Z is no hexadecimal digit, so this text cannot occur in a signature written as hex
        // bytes, and no early match shortens the search.
        benchmark::DoNotOptimize(FindSignatureContaining(store, "ZZ ZZ"));
    }
}
void BM_SearchContainHex_Floor(benchmark::State& state) {
    PlainSearchPass(
        state, [](const SignatureRecord& r) { return r.Signature(); }, "ZZ ZZ");
}

}  // namespace

BENCHMARK(BM_SearchByName)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SearchByName_Floor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SearchContainHex)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SearchContainHex_Floor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
