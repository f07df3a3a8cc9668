#include "interchange/WriteExport.h"

#include <cerrno>
#include <cstdio>

#include "interchange/ExportTexts.h"
#include "interchange/YaraRules.h"
#include "store/StoreFileWriter.h"

namespace {

constexpr char kYaraFileName[] = "ruvo.yar";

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
    const char* anchor = record.epOnly == 1 ? "$WIN_EP" : "$FILE_START";
    out.append("!cmnt: ").append(BracketFreeTitle(record.Title())).append("\r\n");
    out.append("!curr: ").append(Hex("$%08X", static_cast<unsigned>(n))).append("\r\n");
    out.append("!next: $00000000\r\n");
    out.append("!hint: ").append(anchor);
    if (skip.skipped > 0) {
        out.append(" + ").append(Hex("$%04X", static_cast<unsigned>(skip.skipped)));
    }
    out.append("\r\n!hook:\r\n");
    out.append("!text: ").append(TokenGlyphs(skip.rest)).append("\r\n");
    out.append("!patt: ").append(CompactPattern(skip.rest, '.')).append("\r\n\r\n");
}

struct ExportWriter {
    const char* fileName;
    const char* header;
    const char* trailer;
    RecordFormatter record;
};

const ExportWriter* WriterFor(ExportFormat format) {
    static const ExportWriter kOrvik{"SIGNS.TXT", "# Orvik Signature db\r\n\r\n<<BEGIN>>\r\n",
                                     "<<END>>\r\n", WriteOrvik};
    static const ExportWriter kBrisk{"Brisk Signaturas Externas.ini",
                                     "// Brisk Packer Detector Signature db\r\n\r\n", "",
                                     WriteBrisk};
    static const ExportWriter kDnl{"DNL.SIGZ", "; DNL 2.0 [Dunlin] Signature db\r\n\r\n", "",
                                   WriteDnl};
    static const ExportWriter kKv{"KV.TXT.SIGZ", "KV 2.0 [Kavel] Signature (TEXT) db\r\n\r\n", "",
                                  WriteKv};
    switch (format) {
        case ExportFormat::Orvik:
            return &kOrvik;
        case ExportFormat::Brisk:
            return &kBrisk;
        case ExportFormat::Dnl:
            return &kDnl;
        case ExportFormat::Kv:
            return &kKv;
        case ExportFormat::None:
        case ExportFormat::Fenwick:
        case ExportFormat::Yara:
            break;
    }
    return nullptr;
}

}  // namespace

std::string ExportFileName(ExportFormat format) {
    if (format == ExportFormat::Yara) {
        return kYaraFileName;
    }
    const ExportWriter* writer = WriterFor(format);
    return writer != nullptr ? writer->fileName : "";
}

bool WriteExport(ExportFormat format, const SignatureStore& store, const std::string& folder) {
    const std::string name = ExportFileName(format);
    if (name.empty()) {
        errno = EINVAL;
        return false;
    }
    return WriteExportFile(format, store, (folder.empty() ? "." : folder) + "/" + name,
                           AtomicFileWriter::Links::Replace);
}

bool WriteExportFile(ExportFormat format, const SignatureStore& store, const std::string& path,
                     AtomicFileWriter::Links links) {
    if (format == ExportFormat::Yara) {
        return WriteYaraRules(store, path, nullptr, links);
    }
    const ExportWriter* writer = WriterFor(format);
    if (writer == nullptr) {
        errno = EINVAL;
        return false;
    }
    return WriteStoreFile(path, store, writer->header, writer->record, writer->trailer, links);
}

std::string FormatExport(ExportFormat format, const SignatureStore& store) {
    if (format == ExportFormat::Yara) {
        return FormatYaraRules(store);
    }
    const ExportWriter* writer = WriterFor(format);
    if (writer == nullptr) {
        return "";
    }
    return FormatStoreText(store, writer->header, writer->record, writer->trailer);
}
