/*
 * Generates the text of a signature database from a seeded random generator and keeps one such
 * database on disk for the whole process. BenchRecordCount sets its size, and the first call of
 * BenchDatabasePath writes it.
 */
#include "bench/BenchData.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "support/TempDir.h"

namespace {

const char* const kNames[] = {
    "Aurel Packer", "BlueShell",    "Cobalt Protector", "Drift Compressor", "Ember Crypter",
    "Fjord Linker", "Granite Stub", "Harbor Installer", "Iris Wrapper",     "Juniper Loader"};

}  // namespace

std::string MakeDatabaseText(int records, unsigned seed) {
    std::mt19937 random(seed);
    std::string text;
    text.reserve(static_cast<std::size_t>(records) * 240);
    char line[64];
    for (int i = 0; i < records; ++i) {
        std::snprintf(line, sizeof line, "[%s %u.%u -> Team %c%u]", kNames[random() % 10],
                      static_cast<unsigned>(random() % 9), static_cast<unsigned>(random() % 99),
                      static_cast<char>('A' + random() % 26), static_cast<unsigned>(i));
        text.append(line);
        // Every ninth record carries a hint, starting with record 0.
        text.append(i % 9 == 0 ? " // Hint = $EP_WIN\r\n" : "\r\n");
        text.append("signature = ");
        // From 35 to 74 tokens a signature, about one in seven of them a wildcard.
        const int tokens = 35 + static_cast<int>(random() % 40);
        for (int t = 0; t < tokens; ++t) {
            if (random() % 7 == 0) {
                text.append("??");
            } else {
                std::snprintf(line, sizeof line, "%02X", static_cast<unsigned>(random() % 256));
                text.append(line);
            }
            // The last token is followed by a CR instead of a blank; the LF that completes the
            // line end opens the ep_only text appended below.
            text.push_back(t + 1 < tokens ? ' ' : '\r');
        }
        text.append(random() % 3 ? "\nep_only = true\r\n\r\n" : "\nep_only = false\r\n\r\n");
    }
    return text;
}

int BenchRecordCount() {
    const char* wanted = std::getenv("RUVO_BENCH_RECORDS");
    const int count = wanted != nullptr ? std::atoi(wanted) : 0;
    // atoi gives 0 for text that is no number, so such a value falls back to the default just as
    // an unset, zero or negative one does.
    return count > 0 ? count : 500000;
}

const std::string& BenchDatabasePath() {
    // Declared before the path, whose initializer needs the folder to exist.
    static const TempDir folder;
    static const std::string path = [] {
        const std::string file = folder.Path() + "/userdb.txt";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned. Binary mode keeps the CR LF pairs as generated.
        std::ofstream(file, std::ios::binary) << MakeDatabaseText(BenchRecordCount());
        return file;
    }();
    return path;
}
