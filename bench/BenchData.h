#pragma once

#include <string>

// Made-up databases for the benchmarks: deterministic, about 234 bytes a
// record, titles and signatures spread like a real collection's.
std::string MakeDatabaseText(int records, unsigned seed = 7);

// The number of records the benchmarks use (RUVO_BENCH_RECORDS, default 500,000).
int BenchRecordCount();

// A database of BenchRecordCount() records written once into a private
// temporary folder, removed at exit.
const std::string& BenchDatabasePath();
