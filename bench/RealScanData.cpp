// Writes a database made from real Windows executables, with the mix of a
// real one: an ep_only record for every PE file (the bytes at its entry
// point, where it differs from every other file's) and, from every other file, one record to look
// for anywhere (bytes cut at a random place of the file). A byte in six becomes "??".
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "files/FileMapping.h"
#include "pe/EntryPointOffset.h"

namespace {

constexpr std::size_t kEntryPointBytes = 32;
constexpr std::size_t kAnywhereBytes = 24;

std::string SignatureOf(std::span<const std::uint8_t> bytes, std::mt19937& random) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            text += ' ';
        }
        // The first byte stays: a signature starts with what it found.
        if (i > 0 && random() % 6 == 0) {
            text += "??";
        } else {
            text += kDigits[bytes[i] >> 4];
            text += kDigits[bytes[i] & 15];
        }
    }
    return text;
}

// Bytes a maintainer would cut: not padding, several different values.
bool LooksLikeCode(std::span<const std::uint8_t> bytes) {
    return std::set<std::uint8_t>(bytes.begin(), bytes.end()).size() >= 8;
}

void WriteRecord(std::ofstream& out, const std::string& title, const std::string& signature,
                 bool epOnly) {
    out << "[" << title << "]\r\nsignature = " << signature
        << "\r\nep_only = " << (epOnly ? "true" : "false") << "\r\n\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ruvo_real_scan_data SAMPLE_FOLDER DATABASE\n");
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::ofstream out(argv[2], std::ios::binary);
    std::mt19937 random(3);
    // Files built alike start alike: one record per distinct entry.
    std::set<std::string> entries;
    int epOnly = 0;
    int anywhere = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileMapping file;
        if (file.Open(files[i].string()) != FileMapping::Outcome::Mapped) {
            continue;
        }
        const std::span<const std::uint8_t> bytes = file.Bytes();
        const std::string name = files[i].filename().string();
        if (const auto entry = EntryPointOffset(bytes);
            entry && *entry + kEntryPointBytes <= bytes.size() &&
            entries.emplace(reinterpret_cast<const char*>(bytes.data() + *entry), kEntryPointBytes)
                .second) {
            WriteRecord(out, name + " entry",
                        SignatureOf(bytes.subspan(*entry, kEntryPointBytes), random), true);
            ++epOnly;
        }
        if (i % 2 == 1 && bytes.size() > 4 * kAnywhereBytes) {
            for (int attempt = 0; attempt < 20; ++attempt) {
                const std::size_t at = random() % (bytes.size() - kAnywhereBytes);
                const auto cut = bytes.subspan(at, kAnywhereBytes);
                if (LooksLikeCode(cut)) {
                    WriteRecord(out, name + " body", SignatureOf(cut, random), false);
                    ++anywhere;
                    break;
                }
            }
        }
    }
    std::fprintf(stderr, "%d ep_only records, %d to look for anywhere\n", epOnly, anywhere);
    return 0;
}
