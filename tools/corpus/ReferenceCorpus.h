#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One file of the reference corpus, as its MANIFEST lists it.
struct CorpusFile {
    std::string path;   // the corpus folder, the group and the name in it
    std::string group;  // the package or build it comes from
    std::string part;   // "train", "held-out" or "packed"
};

// The files of the corpus in FOLDER/MANIFEST; nothing, with the reason in
// `error`, when there is no readable manifest.
std::optional<std::vector<CorpusFile>> ReadCorpusManifest(const std::string& folder,
                                                          std::string& error);

// The code of one program: the bytes from its entry point on, and the
// section that holds the entry point from its start.
struct ProgramCode {
    std::vector<std::uint8_t> entry;
    std::vector<std::uint8_t> code;
};

// At most `entryBytes` and `codeBytes` of each; nothing for a file that is
// not a PE with its entry point inside the file.
std::optional<ProgramCode> ReadProgramCode(const std::string& path, std::size_t entryBytes,
                                           std::size_t codeBytes);
