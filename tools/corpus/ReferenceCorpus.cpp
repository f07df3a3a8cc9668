/*
 * Turns a tab-separated manifest into file paths with their group and part, and cuts two byte
 * ranges out of one PE file: from its entry point on, and from the start of the section around it.
 * The functions share no state; a path from the first can be handed to the second. Both give
 * nothing on failure, and the manifest reader also says why.
 */
#include "ReferenceCorpus.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "files/FileMapping.h"
#include "pe/PEHeader.h"

std::optional<std::vector<CorpusFile>> ReadCorpusManifest(const std::string& folder,
                                                          std::string& error) {
    std::ifstream manifest(folder + "/MANIFEST");
    if (!manifest) {
        error = folder + "/MANIFEST cannot be read; run scripts/reference-corpus first";
        return std::nullopt;
    }
    std::vector<CorpusFile> files;
    for (std::string line; std::getline(manifest, line);) {
        std::istringstream fields(line);
        CorpusFile file;
        std::string name;
        // A line with fewer than three fields, or an empty third one, is skipped without an error.
        // "a.exe", "zlib" and "train" in folder "c" give the path "c/zlib/a.exe".
        if (std::getline(fields, name, '\t') && std::getline(fields, file.group, '\t') &&
            std::getline(fields, file.part, '\t')) {
            file.path = folder + "/" + file.group + "/" + name;
            files.push_back(std::move(file));
        }
    }
    return files;
}

std::optional<ProgramCode> ReadProgramCode(const std::string& path, std::size_t entryBytes,
                                           std::size_t codeBytes) {
    FileMapping file;
    if (file.Open(path) != FileMapping::Outcome::Mapped) {
        return std::nullopt;
    }
    // Copied first: what the reading below allocates must not be left
    // half made by a read cut short.
    std::vector<std::uint8_t> bytes(file.Bytes().size());
    if (!FileMapping::Read(
            [&] { std::copy(file.Bytes().begin(), file.Bytes().end(), bytes.begin()); })) {
        return std::nullopt;
    }
    std::optional<ProgramCode> program;
    // An early return from the lambda leaves `program` empty, which is how a file that fails a
    // test is reported.
    [&] {
        CPEHeader header;
        if (!header.Attach(bytes.data(), bytes.size())) {
            return;
        }
        const std::uint32_t entry = header.GetEntryPointOffset();
        if (entry == 0 || entry >= bytes.size()) {
            return;
        }
        ProgramCode code;
        // The end is cut to the file: an entry at 900 in a file of 1000 bytes, with 256 asked for,
        // gives 100 bytes.
        const std::size_t entryEnd = std::min<std::size_t>(bytes.size(), entry + entryBytes);
        code.entry.assign(bytes.begin() + entry, bytes.begin() + static_cast<long>(entryEnd));
        for (int i = 0; i <= header.GetLastSectionIndex(); ++i) {
            const std::optional<PESection> section =
                header.GetSection(static_cast<std::uint16_t>(i));
            // The sum is made in 64 bits so that large header values cannot wrap. With the
            // section's start at or before an entry already known to be inside the file, `from` is
            // a valid offset too. When no section fits, `code` stays empty and the entry bytes are
            // still returned.
            if (section && section->pointerToRawData <= entry &&
                entry < std::uint64_t{section->pointerToRawData} + section->virtualSize) {
                const std::size_t from = section->pointerToRawData;
                const std::size_t to = std::min<std::size_t>(
                    {bytes.size(), from + section->virtualSize, from + codeBytes});
                code.code.assign(bytes.begin() + static_cast<long>(from),
                                 bytes.begin() + static_cast<long>(to));
                break;
            }
        }
        program = std::move(code);
    }();
    return program;
}
