#include "interchange/YaraRuleRecords.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "store/SignatureRecord.h"
#include "text/AnsiText.h"
#include "text/BytePattern.h"
#include "text/Limits.h"
#include "text/NumberText.h"

namespace {

// Far beyond any record, small enough to add without overflow.
constexpr std::uint64_t kNumberCap = std::uint64_t{1} << 40;

// A whole number as the language writes it (decimal, 0x, 0o, KB, MB), capped
// at kNumberCap; nothing for a float.
std::optional<std::uint64_t> NumberValue(std::string_view text) {
    // For "4KB" the suffix is cut and 4 * 1024 gives 4096; for "0x1F" the prefix is cut and the
    // digits are read in base 16. An empty text gives 0, not nothing, so a caller to whom that
    // matters must test for it.
    std::uint64_t base = 10;
    std::uint64_t scale = 1;
    if (text.starts_with("0x") || text.starts_with("0o")) {
        base = text[1] == 'x' ? 16 : 8;
        text.remove_prefix(2);
    } else if (text.ends_with("KB") || text.ends_with("MB")) {
        scale = text.ends_with("KB") ? 1024 : 1024 * 1024;
        text.remove_suffix(2);
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = DigitValue(c);
        // In the cast a negative digit value becomes huge, so this one comparison also refuses it.
        if (static_cast<std::uint64_t>(digit) >= base) {
            return std::nullopt;
        }
        // Capping at each step keeps a long run of digits from wrapping: the value before a step
        // is at most 2^40, so times 16 it still fits. The last product, at most 2^40 * 2^20, fits
        // too.
        value = std::min(value * base + static_cast<std::uint64_t>(digit), kNumberCap);
    }
    return std::min(value * scale, kNumberCap);
}

// The condition's tokens, read from the front; a failed Accept leaves the place.
class ConditionReader {
public:
    // Keeps a reference to the tokens, so they must outlive the reader.
    explicit ConditionReader(const std::vector<YaraConditionToken>& tokens) : tokens_(tokens) {}

    bool AtEnd() const { return at_ == tokens_.size(); }
    std::size_t Place() const { return at_; }
    void Return(std::size_t place) { at_ = place; }

    // A Text token is refused even when its characters match, so a quoted text cannot pass for a
    // keyword or a sign.
    bool Accept(std::string_view text) {
        if (AtEnd() || tokens_[at_].text != text || tokens_[at_].kind == YaraTokenKind::Text) {
            return false;
        }
        ++at_;
        return true;
    }
    bool Accept(YaraTokenKind kind, std::string& text) {
        if (AtEnd() || tokens_[at_].kind != kind) {
            return false;
        }
        text = tokens_[at_++].text;
        return true;
    }
    bool AcceptNumber(std::uint64_t& value) {
        std::string text;
        const std::size_t place = at_;
        if (!Accept(YaraTokenKind::Number, text)) {
            return false;
        }
        const std::optional<std::uint64_t> number = NumberValue(text);
        // A float is a Number token without a whole value; it was already consumed, so the place
        // is put back.
        if (!number) {
            Return(place);
            return false;
        }
        value = *number;
        return true;
    }
    bool AcceptEntryPoint() {
        // The second spelling reaches the reader as three tokens, since the lexer splits at the
        // dot.
        return Accept("entrypoint") || AcceptAll({"pe", ".", "entry_point"});
    }
    // Takes the whole sequence or nothing: a mismatch partway goes back to where it began.
    bool AcceptAll(std::initializer_list<std::string_view> texts) {
        const std::size_t place = at_;
        for (const std::string_view text : texts) {
            if (!Accept(text)) {
                Return(place);
                return false;
            }
        }
        return true;
    }

private:
    const std::vector<YaraConditionToken>& tokens_;
    std::size_t at_ = 0;
};

// Gives the first string with this id, or null when the rule has none; callers turn null into the
// form's `undefined` name.
const YaraString* StringNamed(const YaraRule& rule, const std::string& id) {
    for (const YaraString& string : rule.strings) {
        if (string.id == id) {
            return &string;
        }
    }
    return nullptr;
}

// What the condition asks of the strings it names.
struct ConditionForm {
    // The rule's strings it names (anonymous ones "$" by place, through
    // `them` or a list), and a name it gives that the rule does not define.
    std::vector<const YaraString*> strings;
    std::string undefined;
    bool epOnly = false;
    std::uint64_t lead = 0;  // "??" before the bytes
    // The bytes from the match's start to the end the condition asks for,
    // or 0 when it asks for none.
    std::uint64_t reach = 0;
};

// `$s at EP [+ N] [and EP + M <= filesize]`, the reader after `$s`.
bool ReadAtEntryPoint(ConditionReader& reader, ConditionForm& form) {
    if (!reader.Accept("at") || !reader.AcceptEntryPoint()) {
        return false;
    }
    form.epOnly = true;
    // The "+ N" is optional, but a "+" without a whole number after it fails the form.
    if (reader.Accept("+") && !reader.AcceptNumber(form.lead)) {
        return false;
    }
    if (reader.AtEnd()) {
        return true;
    }
    std::uint64_t end = 0;
    if (!reader.Accept("and") || !reader.AcceptEntryPoint() || !reader.Accept("+") ||
        !reader.AcceptNumber(end) || !reader.AcceptAll({"<=", "filesize"}) || !reader.AtEnd()) {
        return false;
    }
    // EP + M is counted from the entry point, while reach is counted from the match, so the lead
    // is taken off. "$s at EP + 2 and EP + 10 <= filesize" gives lead 2 and reach 8. An M no
    // larger than the lead asks for nothing and must not wrap below zero.
    form.reach = end > form.lead ? end - form.lead : 0;
    return true;
}

// `@s[i] >= N` or `@s[i] + M <= filesize`, the loop's variable being `i`.
bool ReadOffsetBound(ConditionReader& reader, const std::string& offset, const std::string& i,
                     ConditionForm& form) {
    if (!reader.AcceptAll({offset, "[", i, "]"})) {
        return false;
    }
    if (reader.Accept(">=")) {
        return reader.AcceptNumber(form.lead);
    }
    // M is counted from the match itself here, so it is the reach as it stands, with no lead to
    // take off.
    return reader.Accept("+") && reader.AcceptNumber(form.reach) &&
           reader.AcceptAll({"<=", "filesize"});
}

// `for any i in (1..#s) : (BOUND [and BOUND])`.
bool ReadForAny(ConditionReader& reader, const YaraRule& rule, ConditionForm& form) {
    std::string i;
    std::string count;
    // The range must begin with the token "1" as written; another spelling of one, such as 0x1,
    // does not match.
    if (!reader.AcceptAll({"for", "any"}) || !reader.Accept(YaraTokenKind::Identifier, i) ||
        !reader.AcceptAll({"in", "(", "1", ".."}) ||
        !reader.Accept(YaraTokenKind::StringCount, count) || !reader.AcceptAll({")", ":", "("})) {
        return false;
    }
    // From "#s" come the bare name "s", then "@s" for the bounds and "$s" for the lookup, so the
    // count, the offsets and the string must all share one name.
    const std::string name = count.substr(1);
    const std::string offset = "@" + name;
    if (!ReadOffsetBound(reader, offset, i, form)) {
        return false;
    }
    if (reader.Accept("and") && !ReadOffsetBound(reader, offset, i, form)) {
        return false;
    }
    // An undefined name leaves a null pointer in the list, which is why `undefined` has to be
    // checked before the strings are used.
    form.strings = {StringNamed(rule, "$" + name)};
    if (form.strings[0] == nullptr) {
        form.undefined = "$" + name;
    }
    return reader.Accept(")") && reader.AtEnd();
}

// The names of `them` or of a list such as ($a, $b*), from the rule's strings.
bool ReadStringSet(ConditionReader& reader, const YaraRule& rule, ConditionForm& form) {
    if (reader.Accept("them")) {
        for (const YaraString& string : rule.strings) {
            form.strings.push_back(&string);
        }
        return true;
    }
    if (!reader.Accept("(")) {
        return false;
    }
    // Each entry is matched against all the rule's strings: "$b*" becomes the stem "$b" and takes
    // every id that starts with it, while "$" takes every anonymous string.
    do {
        std::string id;
        if (!reader.Accept(YaraTokenKind::StringId, id)) {
            return false;
        }
        const bool prefix = id.back() == '*';
        const std::string_view stem = std::string_view(id).substr(0, id.size() - (prefix ? 1 : 0));
        for (const YaraString& string : rule.strings) {
            if (prefix ? string.id.starts_with(stem) : string.id == stem) {
                form.strings.push_back(&string);
            }
        }
    } while (reader.Accept(","));
    return reader.Accept(")");
}

// `any of SET`, `all of SET` or `N of SET`, N from 1 to the set's size.
bool ReadOfSet(ConditionReader& reader, const YaraRule& rule, ConditionForm& form) {
    // For `any` and `all` this stays 1, so the range test below then only asks that the set is not
    // empty. The number itself is not passed on, since each string gives its own record whichever
    // was asked.
    std::uint64_t needed = 1;
    if (!reader.Accept("any") && !reader.Accept("all") && !reader.AcceptNumber(needed)) {
        return false;
    }
    return reader.Accept("of") && ReadStringSet(reader, rule, form) && reader.AtEnd() &&
           needed >= 1 && needed <= form.strings.size();
}

// Tries the shapes one after another from the first token. An undefined name still counts as a
// readable condition, so the caller can name it in the refusal.
std::optional<ConditionForm> ReadCondition(const YaraRule& rule) {
    ConditionReader reader(rule.condition);
    ConditionForm form;
    std::string id;
    if (reader.Accept(YaraTokenKind::StringId, id) && id.back() != '*' && id != "$") {
        form.strings = {StringNamed(rule, id)};
        if (form.strings[0] == nullptr) {
            form.undefined = id;
        }
        if (reader.AtEnd() || ReadAtEntryPoint(reader, form)) {
            return form;
        }
        return std::nullopt;
    }
    // The Accept above may have consumed a "$" or "$a*" that was then turned down.
    reader.Return(0);
    if (ReadForAny(reader, rule, form)) {
        return form;
    }
    reader.Return(0);
    // A failed ReadForAny can leave bounds or strings behind, which would leak into the next
    // shape's result.
    form = {};
    if (ReadOfSet(reader, rule, form)) {
        return form;
    }
    return std::nullopt;
}

// A hex string's cells ("8B", "4?", "??"), or why a record cannot hold it.
struct HexCells {
    std::vector<std::string> cells;
    std::string refusal;
};

void SkipHexComment(std::string_view hex, std::size_t& at) {
    if (hex.compare(at, 2, "//") == 0) {
        const std::size_t end = hex.find('\n', at);
        at = end == std::string_view::npos ? hex.size() : end;
    } else {
        const std::size_t end = hex.find("*/", at + 2);
        at = end == std::string_view::npos ? hex.size() : end + 2;
    }
}

// A jump "[n]" (or "[n-n]") as n wildcards; `at` is past the "[".
bool ReadJump(std::string_view hex, std::size_t& at, HexCells& out) {
    const std::size_t close = hex.find(']', at);
    if (close == std::string_view::npos) {
        // False with `refusal` still empty means that no "]" was found; CellsOf supplies the words
        // for that case.
        return false;
    }
    std::string_view inside = hex.substr(at, close - at);
    at = close + 1;
    std::string compact;
    for (const char c : inside) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            compact.push_back(c);
        }
    }
    const std::size_t dash = compact.find('-');
    // Without a dash, substr takes the whole text and both ends are the same number, so "[4]" is
    // handled as "[4-4]".
    const std::optional<std::uint64_t> low = NumberValue(compact.substr(0, dash));
    const std::optional<std::uint64_t> high =
        dash == std::string::npos ? low : NumberValue(compact.substr(dash + 1));
    // NumberValue reads an empty text as 0, so "[]" and "[-]" would pass for jumps of no bytes
    // without this test.
    const bool open = compact.substr(0, dash).empty() ||
                      (dash != std::string::npos && compact.substr(dash + 1).empty());
    if (open || !low || !high || *low != *high) {
        out.refusal = "holds a jump of varying length [" + std::string(inside) + "]";
        return false;
    }
    // Checked before the insert, because the number can be as large as kNumberCap and would ask
    // for that many cells.
    if (out.cells.size() + *low > static_cast<std::uint64_t>(kMaxSignatureBytes)) {
        out.refusal = "is longer than a record holds";
        return false;
    }
    out.cells.insert(out.cells.end(), *low, "??");
    return true;
}

// Works on the text between the braces, as a brace itself would be refused. It stops at the first
// thing it cannot hold, with the cells read so far still in place, so the caller must look at
// `refusal` first.
HexCells CellsOf(std::string_view hex) {
    HexCells out;
    std::size_t at = 0;
    while (at < hex.size()) {
        const char c = hex[at];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++at;
        } else if (c == '/' && at + 1 < hex.size() && (hex[at + 1] == '/' || hex[at + 1] == '*')) {
            SkipHexComment(hex, at);
        } else if ((IsYaraHexDigit(c) || c == '?') && at + 1 < hex.size() &&
                   (IsYaraHexDigit(hex[at + 1]) || hex[at + 1] == '?')) {
            // Two characters make one cell, in upper case: "8b" becomes "8B" and "4?" keeps its
            // wildcard half. A single digit left over falls through to the refusal below.
            out.cells.push_back({AnsiToUpper(c), AnsiToUpper(hex[at + 1])});
            at += 2;
        } else if (c == '[') {
            ++at;
            if (!ReadJump(hex, at, out)) {
                if (out.refusal.empty()) {
                    out.refusal = "holds a jump that is not closed";
                }
                return out;
            }
        } else {
            out.refusal = c == '(' || c == '|' ? "holds alternatives ( | )"
                          : c == '~'           ? "holds a negated byte (~)"
                                               : "holds what is not a byte";
            return out;
        }
    }
    if (out.cells.empty()) {
        out.refusal = "holds no byte";
    }
    return out;
}

std::string Title(const YaraRule& rule) {
    // The outer loop runs over the keys, so a "title" wins over a "name" that stands before it in
    // the rule. Empty values and values that are not texts are passed over.
    for (const std::string_view key : {"title", "name", "description"}) {
        for (const YaraMeta& meta : rule.meta) {
            if (meta.isText && meta.key == key && !meta.value.empty()) {
                return meta.value.front() == '[' ? meta.value : "[" + meta.value + "]";
            }
        }
    }
    return "[" + rule.name + "]";
}

std::string TitleRefusal(const std::string& title) {
    // The length is given because the list starts with a NUL; taken as a plain C string it would
    // be empty.
    if (title.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos) {
        return "its title holds a NUL byte or a line break";
    }
    if (title.size() > SignatureRecord::kMaxTitle) {
        return "its title is longer than " + std::to_string(SignatureRecord::kMaxTitle) +
               " characters";
    }
    return "";
}

// The record of one string under the condition's bounds, or the refusal.
std::string RecordOf(const YaraString& string, const ConditionForm& form, YaraRecord& record) {
    if (string.kind != YaraString::Kind::Hex) {
        return string.id + (string.kind == YaraString::Kind::Text ? " is a text string"
                                                                  : " is a regular expression");
    }
    const HexCells hex = CellsOf(string.hex);
    if (!hex.refusal.empty()) {
        return string.id + " " + hex.refusal;
    }
    const std::uint64_t trail = form.reach > hex.cells.size() ? form.reach - hex.cells.size() : 0;
    // Lead and trail are each at most kNumberCap, so the sum cannot overflow. Testing it here also
    // keeps the loops below short.
    if (form.lead + hex.cells.size() + trail > static_cast<std::uint64_t>(kMaxSignatureBytes)) {
        return string.id + " is longer than a record holds, with the bytes its condition adds";
    }
    std::string& signature = record.signature;
    signature.clear();
    const auto append = [&signature](std::string_view cell) {
        if (!signature.empty()) {
            signature.push_back(' ');
        }
        signature.append(cell);
    };
    for (std::uint64_t i = 0; i < form.lead; ++i) {
        append("??");
    }
    for (const std::string& cell : hex.cells) {
        append(cell);
    }
    for (std::uint64_t i = 0; i < trail; ++i) {
        append("??");
    }
    // The finished signature goes through the pattern parser as well, so a record is given only
    // for one that it accepts.
    const PatternFault fault = ParseBytePattern(signature).fault;
    if (fault != PatternFault::None) {
        return string.id + " gives a signature with " + std::string(PatternFaultText(fault));
    }
    record.epOnly = form.epOnly;
    return "";
}

}  // namespace

YaraRuleRecords RecordsOfYaraRule(const YaraRule& rule) {
    YaraRuleRecords out;
    if (rule.global) {
        // Refused before its condition is read, whatever shape that has.
        out.refusal = "a global rule: every other rule takes on its condition";
        return out;
    }
    const std::optional<ConditionForm> form = ReadCondition(rule);
    // A list whose names match no string of the rule ends here too, as an empty set never
    // satisfies ReadOfSet.
    if (!form || form->strings.empty()) {
        out.refusal =
            "its condition is not one a record can hold ($s, $s at pe.entry_point, or any, all or "
            "N of them)";
        return out;
    }
    // Must come before the loop: an undefined name stands in `strings` as a null pointer, which
    // the loop would dereference.
    if (!form->undefined.empty()) {
        out.refusal = "its condition names " + form->undefined + ", which it does not define";
        return out;
    }
    const std::string title = Title(rule);
    out.refusal = TitleRefusal(title);
    for (const YaraString* string : form->strings) {
        // Stops at a bad title before the first string is read, and at the first refused string
        // afterwards.
        if (!out.refusal.empty()) {
            break;
        }
        YaraRecord record;
        record.title = title;
        out.refusal = RecordOf(*string, *form, record);
        out.records.push_back(std::move(record));
    }
    // The refused string's unfinished record was pushed as well, and a rule with a refusal gives
    // no records at all.
    if (!out.refusal.empty()) {
        out.records.clear();
    }
    return out;
}
