/*
 * Writes the records of a signature store as YARA source, one rule for each record whose signature
 * parses. FormatYaraRules builds the whole text in memory: each record gets an identifier that is
 * unique within the export, then AppendRule writes its meta, hex string and condition. Wildcard
 * bytes at either end of a pattern are left out of the hex string and expressed as bounds in the
 * condition instead. A record whose signature does not parse becomes a comment line in the output
 * and is counted as skipped. WriteYaraRules puts the finished text into a file.
 */
#include "interchange/YaraRules.h"

#include <charconv>
#include <cstdio>
#include <string_view>
#include <unordered_set>

#include "files/AtomicFileWriter.h"
#include "interchange/ExportTexts.h"
#include "pe/SearchPlace.h"
#include "text/BytePattern.h"
#include "text/Hint.h"

namespace {

// Longer identifiers are cut; room is left for a "_N" that tells apart two
// records that would otherwise share one.
constexpr std::size_t kMaxIdentifierStem = 96;

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Letters, digits and single "_" between them; it starts with "r" and the
// number, so never with a digit or as a keyword.
std::string IdentifierStem(const SignatureRecord& record) {
    std::string stem = "r";
    if (record.number < 0) {
        // Keeps -5 and 5 apart, as "rm5" and "r5", since an identifier cannot hold a minus sign.
        stem.push_back('m');
    }
    // Widened before the sign is turned, because the lowest value of a signed type has no positive
    // counterpart in that type.
    stem += std::to_string(record.number < 0 ? -static_cast<std::int64_t>(record.number)
                                             : std::int64_t{record.number});
    stem.push_back('_');
    for (const char c : ExportTitle(record.Title())) {
        if (stem.size() >= kMaxIdentifierStem) {
            break;
        }
        if (IsAsciiLetterOrDigit(c)) {
            // A run of other characters gives one "_": for record 12, "Foo - Bar!" becomes
            // "r12_Foo_Bar" once the loop below has cut the last one.
            stem.push_back(c);
        } else if (stem.back() != '_') {
            stem.push_back('_');
        }
    }
    // Ends at the latest on the leading "r", so the stem never becomes empty.
    while (stem.back() == '_') {
        stem.pop_back();
    }
    return stem;
}

class IdentifierSet {
public:
    // A second "r1_A" becomes "r1_A_2" and a third "r1_A_3". The numbered names are stored too, so
    // a later stem that happens to equal one of them moves on as well.
    std::string Unique(const std::string& stem) {
        std::string identifier = stem;
        for (int n = 2; !used_.insert(identifier).second; ++n) {
            identifier = stem + "_" + std::to_string(n);
        }
        return identifier;
    }

private:
    std::unordered_set<std::string> used_;
};

// A text between double quotes: quotes and backslashes escaped, and every
// byte outside printable ASCII as \xHH.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20 || byte >= 0x7F) {
            // Room for the backslash, the x, two digits and the closing NUL; the unsigned byte
            // never needs a third digit.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

// Each half of the byte is decided by its own half of the mask: value 0x4B with mask 0xF0 gives
// "4?".
void AppendHexGroup(std::string& out, std::uint8_t value, std::uint8_t mask) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out.push_back((mask & 0xF0) != 0 ? kDigits[value >> 4] : '?');
    out.push_back((mask & 0x0F) != 0 ? kDigits[value & 0x0F] : '?');
}

// A title without a hint leaves the anchor at 0 and the shift empty.
void AppendHintMeta(std::string& out, std::string_view titleLine) {
    std::string title;
    std::string shift;
    int anchorIndex = 0;
    ParseHint(titleLine, title, shift, anchorIndex);
    // Index 0 stands for no anchor, and an index beyond the table is passed over rather than read.
    if (anchorIndex > 0 && static_cast<std::size_t>(anchorIndex) < kAnchorNames.size()) {
        out.append("        anchor = ").append(Quoted(kAnchorNames[anchorIndex])).append("\n");
    }
    if (!shift.empty()) {
        // "$0010" or "- $0010"
        const bool negative = shift.front() == '-';
        // For "- $0010" the digits are "0010", read in base 16 as 16 and written as -16. Without a
        // "$", find gives npos, which plus 1 wraps to 0, so the whole text is taken. If no number
        // can be read, the distance stays 0.
        const std::string_view digits = std::string_view(shift).substr(shift.find('$') + 1);
        std::int64_t distance = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), distance, 16);
        out.append("        shift = ")
            .append(std::to_string(negative ? -distance : distance))
            .append("\n");
    }
}

// Where the pattern's bytes must stand, its leading and trailing "??" left
// out of the hex string: `lead` bytes before the string, `trail` after it.
std::string Condition(const SignatureRecord& record, std::size_t lead, std::size_t length,
                      std::size_t trail) {
    const std::string end = std::to_string(lead + length + trail);
    if (SearchPlaceOf(record) == SearchPlace::EntryPoint) {
        std::string condition = "$s at pe.entry_point";
        if (lead > 0) {
            condition += " + " + std::to_string(lead);
        }
        if (trail > 0) {
            condition += " and pe.entry_point + " + end + " <= filesize";
        }
        return condition;
    }
    // Without outer wildcards the match itself is the whole pattern, so no bounds are needed.
    if (lead == 0 && trail == 0) {
        return "$s";
    }
    std::string condition = "for any i in (1..#s) : (";
    if (lead > 0) {
        condition += "@s[i] >= " + std::to_string(lead);
    }
    if (trail > 0) {
        condition += std::string(lead > 0 ? " and " : "") + "@s[i] + " +
                     std::to_string(length + trail) + " <= filesize";
    }
    return condition + ")";
}

void AppendRule(std::string& out, const SignatureRecord& record, const BytePattern& pattern,
                const std::string& identifier) {
    // Neither scan has a bound of its own: the pattern must hold at least one byte whose mask is
    // not zero. `last` ends one past the last such byte, and wildcards between the two stay in the
    // hex string.
    std::size_t lead = 0;
    while (pattern.mask[lead] == 0) {
        ++lead;
    }
    std::size_t last = pattern.Size();
    while (pattern.mask[last - 1] == 0) {
        --last;
    }
    out.append("rule ").append(identifier).append("\n{\n    meta:\n");
    out.append("        title = ").append(Quoted(record.Title())).append("\n");
    AppendHintMeta(out, record.Title());
    out.append("        ep_only = ").append(record.epOnly != 0 ? "true" : "false").append("\n");
    out.append("        number = ").append(std::to_string(record.number)).append("\n");
    out.append("    strings:\n        $s = {");
    for (std::size_t i = lead; i < last; ++i) {
        out.push_back(' ');
        AppendHexGroup(out, pattern.value[i], pattern.mask[i]);
    }
    out.append(" }\n    condition:\n        ");
    out.append(Condition(record, lead, last - lead, pattern.Size() - last));
    out.append("\n}\n\n");
}

}  // namespace

std::string FormatYaraRules(const SignatureStore& store, YaraExportCounts* counts) {
    YaraExportCounts made;
    IdentifierSet identifiers;
    // The conditions use pe.entry_point, which needs this import.
    std::string out = "import \"pe\"\n\n";
    for (int i = 0; i < store.GetCount(); ++i) {
        const SignatureRecord* record = store.GetAt(i);
        // An empty place in the store is passed over and counted neither as a rule nor as skipped.
        if (record == nullptr) {
            continue;
        }
        const ParsedPattern parsed = ParseBytePattern(record->Signature());
        if (parsed.fault != PatternFault::None) {
            out.append("// record ")
                .append(std::to_string(record->number))
                .append(" ")
                .append(Quoted(record->Title()))
                .append(" is not a rule: its signature has ")
                .append(PatternFaultText(parsed.fault))
                .append("\n\n");
            ++made.skipped;
            continue;
        }
        AppendRule(out, *record, parsed.pattern, identifiers.Unique(IdentifierStem(*record)));
        ++made.rules;
    }
    if (counts != nullptr) {
        *counts = made;
    }
    return out;
}

bool WriteYaraRules(const SignatureStore& store, const std::string& path, YaraExportCounts* counts,
                    AtomicFileWriter::Links links) {
    // The counts are filled in here, before the file is opened, so they are set even when the
    // result is false.
    const std::string text = FormatYaraRules(store, counts);
    AtomicFileWriter file(path, links);
    if (!file.Open()) {
        return false;
    }
    file.Write(text);
    // The result is that of Commit; a caller that gets false must not count on the new file.
    return file.Commit();
}
