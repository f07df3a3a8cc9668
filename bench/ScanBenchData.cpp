// Writes the scan benchmark's data into a folder: db.txt, a database of
// 50,000 made-up records, and samples/, 2,000 PE files of 100 KiB of random
// bytes, most carrying the bytes of one of the records (ep_only ones at the
// entry point, the others anywhere).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "bench/BenchData.h"
#include "support/PeBuilder.h"
#include "support/RandomSignatures.h"
#include "support/TempDir.h"

namespace {

constexpr int kRecords = 50000;
constexpr int kSamples = 2000;
constexpr std::uint32_t kSampleSize = 100 * 1024;
// Pairs with the 0x1000 given to EntryPoint and Section below: the section's bytes start at this
// file offset, so the entry point lands here too. Changing one without the other would move
// ep_only records off the entry point.
constexpr std::uint32_t kEntryOffset = 0x400;

struct MadeRecord {
    std::string signature;
    bool epOnly;
};

// Keeps the signature and ep_only lines of the text and skips the rest. An ep_only line belongs to
// the latest signature above it, and one before any signature is dropped.
std::vector<MadeRecord> RecordsOf(const std::string& database) {
    std::vector<MadeRecord> records;
    std::istringstream lines(database);
    for (std::string line; std::getline(lines, line);) {
        // getline splits at '\n' alone, so a CRLF file would leave '\r' in the signature and make
        // "ep_only = true\r" compare unequal.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.rfind("signature = ", 0) == 0) {
            records.push_back({line.substr(12), false});
        } else if (line.rfind("ep_only = ", 0) == 0 && !records.empty()) {
            records.back().epOnly = line == "ep_only = true";
        }
    }
    return records;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ruvo_scan_bench_data FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string database = MakeDatabaseText(kRecords, 11);
    std::ofstream(folder + "/db.txt", std::ios::binary) << database;
    const std::vector<MadeRecord> records = RecordsOf(database);
    std::filesystem::create_directories(folder + "/samples");
    // A fixed seed and a single generator for bodies, choices and places give the same samples on
    // each run, as long as the order of the draws stays the same.
    std::mt19937 random(5);
    for (int i = 0; i < kSamples; ++i) {
        std::string body(kSampleSize, '\0');
        for (char& c : body) {
            c = static_cast<char>(random());
        }
        PeBuilder pe;
        pe.EntryPoint(0x1000).Section(0x1000, kSampleSize, kEntryOffset).MinimumSize(kSampleSize);
        pe.Bytes(kEntryOffset, body.substr(kEntryOffset));
        // Samples 0, 10, 20 and so on stay plain random, which makes 200 of the 2,000 without a
        // planted record.
        if (i % 10 != 0) {
            const MadeRecord& record = records[random() % records.size()];
            // Other records start between 0x1400 and 0x113FF, past the entry point and at least
            // 31,745 bytes before the end of the 0x19000-byte file.
            const std::uint32_t at =
                record.epOnly ? kEntryOffset : kEntryOffset + 0x1000 + random() % 0x10000;
            pe.Bytes(at, BytesMatching(record.signature, random));
        }
        WriteFile(folder + "/samples/" + std::to_string(i) + ".exe", pe.Build());
    }
    return 0;
}
