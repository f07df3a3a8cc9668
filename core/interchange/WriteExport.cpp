/*
 * Writes a signature store in the formats of other tools, to a file or to memory. A table holds
 * each format's names and two functions, and the public functions look up an entry and call
 * through it. The text formats are described by a header, a trailer and a record formatter, and
 * both of their functions use that one description, so file and memory agree. The YARA format has
 * its own writer. A format without an entry gives EINVAL when writing and an empty string
 * otherwise.
 */
#include "interchange/WriteExport.h"

#include <cerrno>
#include <cstdio>

#include "interchange/ExportTexts.h"
#include "interchange/YaraRules.h"
#include "store/StoreFileWriter.h"

namespace {

std::string Hex(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void WriteOrvik(std::string& out, const SignatureRecord& record, int) {
    out.append("[").append(ExportTitle(record.Title())).append("=");
    out.append(CompactPattern(record.Signature(), ':')).append("]\r\n");
}

void WriteBrisk(std::string& out, const SignatureRecord& record, int n) {
    out.append("[").append(std::to_string(n)).append("]\r\n");
    out.append("Packer=").append(ExportTitle(record.Title())).append("\r\n");
    out.append("Contacto=\r\n");
    out.append("Signatura=").append(CompactPattern(record.Signature(), '?')).append("\r\n");
    out.append("Info=\r\n");
    out.append("Autor=[Autoconverted from Ruvo db by Talvex]\r\n\r\n");
}

void WriteDnl(std::string& out, const SignatureRecord& record, int) {
    const LeadingWildcardSkip skip = SkipLeadingWildcards(record.Signature());
    out.append(CompactPattern(skip.rest, '.')).append("\t");
    out.append(" ; ").append(ExportTitle(record.Title())).append("\r\n");
}

void WriteKv(std::string& out, const SignatureRecord& record, int n) {
    const LeadingWildcardSkip skip = SkipLeadingWildcards(record.Signature());
    // The anchor names the place the pattern is counted from: the entry point for records marked
    // ep_only, else the start of the file.
    const char* anchor = record.epOnly == 1 ? "$WIN_EP" : "$FILE_START";
    out.append("!cmnt: ").append(BracketFreeTitle(record.Title())).append("\r\n");
    // The record number in eight hexadecimal digits: 26 gives "$0000001A".
    out.append("!curr: ").append(Hex("$%08X", static_cast<unsigned>(n))).append("\r\n");
    out.append("!next: $00000000\r\n");
    out.append("!hint: ").append(anchor);
    // The pattern below starts after the skipped wildcards, so the anchor moves on by as many
    // bytes. Two skipped tokens at the entry point give "$WIN_EP + $0002"; without the offset the
    // pattern would be looked for too early.
    if (skip.skipped > 0) {
        out.append(" + ").append(Hex("$%04X", static_cast<unsigned>(skip.skipped)));
    }
    out.append("\r\n!hook:\r\n");
    // Glyphs and pattern both come from skip.rest, so they describe the same bytes.
    out.append("!text: ").append(TokenGlyphs(skip.rest)).append("\r\n");
    out.append("!patt: ").append(CompactPattern(skip.rest, '.')).append("\r\n\r\n");
}

// A format of one header, a block a record and one trailer.
struct TextExport {
    const char* header;
    const char* trailer;
    RecordFormatter record;
};

constexpr TextExport kOrvik{"# Orvik Signature db\r\n\r\n<<BEGIN>>\r\n", "<<END>>\r\n", WriteOrvik};
constexpr TextExport kBrisk{"// Brisk Packer Detector Signature db\r\n\r\n", "", WriteBrisk};
constexpr TextExport kDnl{"; DNL 2.0 [Dunlin] Signature db\r\n\r\n", "", WriteDnl};
constexpr TextExport kKv{"KV 2.0 [Kavel] Signature (TEXT) db\r\n\r\n", "", WriteKv};

// The table holds plain function pointers, which can't carry a format with them. Making the format
// a template argument gives each one its own function of the right signature; this needs constants
// with static storage, as the four above are.
template <const TextExport& Format>
bool WriteText(const SignatureStore& store, const std::string& path,
               AtomicFileWriter::Links links) {
    return WriteStoreFile(path, store, Format.header, Format.record, Format.trailer, links);
}

template <const TextExport& Format>
std::string Text(const SignatureStore& store) {
    return FormatStoreText(store, Format.header, Format.record, Format.trailer);
}

std::string YaraText(const SignatureStore& store) {
    return FormatYaraRules(store);
}

bool WriteYara(const SignatureStore& store, const std::string& path,
               AtomicFileWriter::Links links) {
    return WriteYaraRules(store, path, nullptr, links);
}

// Lookups and listings both go through this table, so a new format becomes available by adding a
// row. The row order is the order ExportFormats shows.
constexpr ExportFormatEntry kFormats[] = {
    {ExportFormat::Orvik, "orvik", "SIGNS.TXT", WriteText<kOrvik>, Text<kOrvik>},
    {ExportFormat::Brisk, "brisk", "Brisk Signaturas Externas.ini", WriteText<kBrisk>,
     Text<kBrisk>},
    {ExportFormat::Dnl, "dnl", "DNL.SIGZ", WriteText<kDnl>, Text<kDnl>},
    {ExportFormat::Kv, "kv", "KV.TXT.SIGZ", WriteText<kKv>, Text<kKv>},
    {ExportFormat::Yara, "yara", "ruvo.yar", WriteYara, YaraText},
};

}  // namespace

std::span<const ExportFormatEntry> ExportFormats() {
    return kFormats;
}

const ExportFormatEntry* FindExportFormat(ExportFormat format) {
    for (const ExportFormatEntry& entry : kFormats) {
        if (entry.format == format) {
            return &entry;
        }
    }
    return nullptr;
}

const ExportFormatEntry* FindExportFormat(std::string_view name) {
    for (const ExportFormatEntry& entry : kFormats) {
        // The whole name must match, with case: "YARA" doesn't find "yara".
        if (name == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

std::string ExportFileName(ExportFormat format) {
    const ExportFormatEntry* entry = FindExportFormat(format);
    return entry != nullptr ? entry->fileName : "";
}

bool WriteExport(ExportFormat format, const SignatureStore& store, const std::string& folder) {
    const std::string name = ExportFileName(format);
    // Checked before the path is built, since an empty name would leave a path that ends in "/"
    // and names the folder itself.
    if (name.empty()) {
        errno = EINVAL;
        return false;
    }
    // Without the "." an empty folder would give "/" and the name, a file in the root directory.
    // Replace is used because the program chose the name, so a link found there is not the user's
    // choice of target.
    return WriteExportFile(format, store, (folder.empty() ? "." : folder) + "/" + name,
                           AtomicFileWriter::Links::Replace);
}

bool WriteExportFile(ExportFormat format, const SignatureStore& store, const std::string& path,
                     AtomicFileWriter::Links links) {
    const ExportFormatEntry* entry = FindExportFormat(format);
    if (entry == nullptr) {
        errno = EINVAL;
        return false;
    }
    // The writer's own result and errno go straight to the caller, so nothing may run between this
    // call and the return that could change errno.
    return entry->writeFile(store, path, links);
}

std::string FormatExport(ExportFormat format, const SignatureStore& store) {
    const ExportFormatEntry* entry = FindExportFormat(format);
    return entry != nullptr ? entry->text(store) : "";
}
