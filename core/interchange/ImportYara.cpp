/*
 * Imports the records of a YARA rules file in stages: read the whole file, parse it, compile it,
 * turn each rule into records, then commit them as one batch. A failure to read, parse or compile
 * ends the import before a batch exists, with the reason in the result. A single rule that can't
 * be turned into records is only listed as refused, and the others go on. Running out of memory at
 * any stage gives a blank result with just that flag set.
 */
#include "interchange/ImportYara.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "files/FileMapping.h"
#include "interchange/YaraRuleRecords.h"
#include "interchange/YaraSyntax.h"
#include "interchange/YaraValidation.h"
#include "store/RecordDraft.h"
#include "store/StoreBatchAdder.h"

namespace {

// The whole file, or why not.
bool ReadWhole(const std::string& path, std::string& text, std::string& problem) {
    FileMapping file;
    switch (file.Open(path)) {
        case FileMapping::Outcome::NotRegular:
            problem = "is not a regular file";
            return false;
        case FileMapping::Outcome::Failed:
            problem = "cannot be opened (" + std::string(std::strerror(file.Error())) + ")";
            return false;
        case FileMapping::Outcome::Mapped:
            break;
    }
    const std::span<const std::uint8_t> bytes = file.Bytes();
    text.resize(bytes.size());
    // The copy runs inside Read because the file may shrink while it is mapped, and touching a
    // page that is gone raises a signal rather than an error. The string has its full size
    // beforehand, so the copy allocates nothing.
    if (!FileMapping::Read([&] { std::copy(bytes.begin(), bytes.end(), text.begin()); })) {
        problem = "changed while it was read";
        return false;
    }
    return true;
}

// Counts bytes, not characters, up to but not including the offset. In "ab\ncd" offset 4 is the
// "d": the line break moves one line on and sets column 1, and the "c" makes it 2.
YaraPlace PlaceOfOffset(std::string_view text, std::size_t offset) {
    YaraPlace place;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++place.line;
            place.column = 1;
        } else {
            ++place.column;
        }
    }
    return place;
}

// The compiler gives a line alone, that of the token after the fault. When
// its message quotes a name ("undefined string \"$t\""), the place is that
// name's last whole occurrence up to that line; else where the line's text
// starts.
YaraPlace PlaceOfCompilerError(std::string_view text, const YaraCompilerVerdict& verdict) {
    std::size_t lineEnd = 0;
    for (int n = 0; n < verdict.line && lineEnd != std::string_view::npos; ++n) {
        lineEnd = text.find('\n', n == 0 ? 0 : lineEnd + 1);
    }
    if (lineEnd == std::string_view::npos) {
        lineEnd = text.size();
    }
    const std::size_t open = verdict.message.find('"');
    const std::size_t close =
        open == std::string::npos ? std::string::npos : verdict.message.find('"', open + 1);
    // An empty pair of quotes is no name; searching for it would match everywhere.
    if (close != std::string::npos && close > open + 1) {
        const std::string_view name =
            std::string_view(verdict.message).substr(open + 1, close - open - 1);
        std::size_t at = text.substr(0, lineEnd).rfind(name);
        while (at != std::string_view::npos) {
            // A match must not be part of a longer name: "$t" inside "$t1" is passed over. What
            // stands before matters only when the name itself begins with a name character, which
            // a "$" is not.
            const bool startsWhole =
                at == 0 || !IsYaraNameChar(text[at - 1]) || !IsYaraNameChar(name[0]);
            const std::size_t after = at + name.size();
            if (startsWhole && (after >= text.size() || !IsYaraNameChar(text[after]))) {
                return PlaceOfOffset(text, at);
            }
            // Each further search sees only the text before the last match, so the loop moves
            // towards the start and ends at offset 0 at the latest.
            at = at == 0 ? std::string_view::npos : text.substr(0, at).rfind(name);
        }
    }
    std::size_t lineStart = text.substr(0, lineEnd).rfind('\n');
    lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    while (lineStart < lineEnd && (text[lineStart] == ' ' || text[lineStart] == '\t')) {
        ++lineStart;
    }
    return PlaceOfOffset(text, lineStart);
}

// The rules of a text both parsers accept, or the result saying why not.
bool ReadRules(std::string_view text, YaraSource& source, YaraImportResult& result) {
    source = ParseYaraSource(text);
    if (!source.problem.empty()) {
        result.problem = source.problem;
        result.problemAt = source.problemAt;
        return false;
    }
    // The compiler sees only a text that ParseYaraSource could read, so when both would object,
    // the parser's problem and its exact place are the ones reported.
    const YaraCompilerVerdict verdict = CompileWithYara(text);
    if (!verdict.accepted) {
        result.problem = verdict.message;
        result.problemAt = verdict.line > 0 ? PlaceOfCompilerError(text, verdict) : YaraPlace{0, 0};
        return false;
    }
    return true;
}

void AddRecords(const YaraSource& source, StoreBatchAdder& batch, YaraImportResult& result) {
    RecordDraft draft;
    for (const YaraRule& rule : source.rules) {
        const YaraRuleRecords made = RecordsOfYaraRule(rule);
        if (!made.refusal.empty()) {
            result.refused.push_back({rule.name, rule.at, made.refusal});
            continue;
        }
        // Counted before the batch has judged the records, so a rule whose records all turn out to
        // be duplicates still counts as imported.
        ++result.rulesImported;
        for (const YaraRecord& record : made.records) {
            draft.Open(record.title);
            draft.SetSignature(record.signature);
            batch.Add(draft.Finish(record.epOnly ? 1 : 0, 0));
        }
    }
}

}  // namespace

YaraImportResult ImportYaraRules(SignatureStore& store, std::int32_t& recordCounter,
                                 const std::string& path) {
    YaraImportResult result;
    try {
        std::string text;
        YaraSource source;
        if (!ReadWhole(path, text, result.problem) || !ReadRules(text, source, result)) {
            return result;
        }
        StoreBatchAdder batch(store, recordCounter);
        try {
            AddRecords(source, batch, result);
        } catch (const std::bad_alloc&) {
            // The batch is given up while it is still in scope; the outer handler, which has no
            // access to it, then sets the result.
            batch.Abandon();
            throw;
        }
        const StoreBatchAdder::Outcome outcome = batch.Commit();
        result.outOfMemory = outcome.dropped > 0;
        result.added = outcome.added;
        result.duplicates = outcome.refused;
    } catch (const std::bad_alloc&) {
        // Clears the counts and refusals gathered so far, which would otherwise describe rules of
        // which nothing was stored.
        result = {};
        result.outOfMemory = true;
    }
    return result;
}

std::string YaraImportSummary(const YaraImportResult& result) {
    return std::to_string(result.rulesImported) + " rules imported, " +
           std::to_string(result.refused.size()) + " refused; " + std::to_string(result.added) +
           " records added, " + std::to_string(result.duplicates) + " duplicates dropped";
}
