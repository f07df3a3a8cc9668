#include "store/DatabaseReader.h"

#include <unistd.h>

#include <memory>
#include <new>

#include "files/AtomicFileWriter.h"
#include "files/FileIdentity.h"
#include "files/TextLineReader.h"
#include "files/UniqueFd.h"
#include "store/DatabaseBackup.h"
#include "store/DatabaseFormat.h"
#include "store/NormalizeLine.h"
#include "store/RecordDraft.h"
#include "store/StoreBatchAdder.h"
#include "text/AnsiText.h"

namespace {

enum class EpOnlyValue { True, False, Invalid };

EpOnlyValue ParseEpOnly(std::string_view line) {
    std::string text;
    for (char c : line) {
        if (c != ' ') {
            text.push_back(AnsiToUpper(c));
        }
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        return EpOnlyValue::Invalid;
    }
    const std::string_view value = std::string_view(text).substr(equals + 1);
    if (value.find("TRUE") != std::string_view::npos || value.find('1') != std::string_view::npos) {
        return EpOnlyValue::True;
    }
    if (value.find("FALSE") != std::string_view::npos ||
        value.find('0') != std::string_view::npos) {
        return EpOnlyValue::False;
    }
    return EpOnlyValue::Invalid;
}

// Turns lines into records and hands complete ones to the batch.
class DatabaseParser {
public:
    // `rejectList` gathers the reject-list text, when there is one to write.
    DatabaseParser(StoreBatchAdder& batch, std::string* rejectList,
                   const DatabaseReadOptions& options, DatabaseReadResult& result)
        : batch_(batch), rejectList_(rejectList), options_(options), result_(result) {}
    DatabaseParser(const DatabaseParser&) = delete;
    DatabaseParser& operator=(const DatabaseParser&) = delete;

    void Line(std::string_view piece) {
        piece = LineBeforeBreak(piece);
        if (piece.empty()) {
            return;
        }
        const std::string_view line = NormalizedLine(piece, line_);
        if (line[0] == '[') {
            Title(line);
        } else if (AnsiStartsWithNoCase(line, "signature")) {
            Signature(line);
        } else if (AnsiStartsWithNoCase(line, "ep_only")) {
            EpOnly(line);
        } else if (draft_.IsOpen()) {
            draft_.AppendComment(line);
        }
    }

    void End() {
        if (draft_.IsOpen()) {
            Reject();
        }
    }

private:
    void Title(std::string_view line) {
        if (draft_.IsOpen()) {
            Reject();
        }
        draft_.Open(line);
    }

    void Signature(std::string_view line) {
        if (!draft_.IsOpen()) {
            return;
        }
        std::size_t value = line.find('=');
        if (value == std::string::npos) {
            Discard();
            return;
        }
        value = line.find_first_not_of(' ', value + 1);
        if (value == std::string::npos) {
            Discard();
            return;
        }
        draft_.SetSignature(line.substr(value));
    }

    void EpOnly(std::string_view line) {
        if (!draft_.IsOpen()) {
            return;
        }
        const EpOnlyValue value = ParseEpOnly(line);
        if (value == EpOnlyValue::Invalid) {
            Discard();
            return;
        }
        batch_.Add(draft_.Finish(value == EpOnlyValue::True ? 1 : 0, 1));
    }

    void Discard() {
        ++result_.discarded;
        draft_.Close();
    }

    void Reject() {
        result_.anyRejected = true;
        ++result_.rejected;
        std::string block;
        AppendRejectBlock(block, draft_.Current());
        if (rejectList_ != nullptr) {
            rejectList_->append(block);
        }
        if (options_.rejectSink) {
            options_.rejectSink(block);
        }
        draft_.Close();
    }

    StoreBatchAdder& batch_;
    std::string* rejectList_;
    const DatabaseReadOptions& options_;
    DatabaseReadResult& result_;
    RecordDraft draft_;
    std::string line_;
};

// Reads the lines into the store, listing rejects when `listRejects`.
DatabaseReadResult ReadLines(TextLineReader& reader, SignatureStore& store,
                             std::int32_t& recordCounter, const DatabaseReadOptions& options,
                             bool listRejects) {
    DatabaseReadResult result;
    result.opened = true;
    StoreBatchAdder batch(store, recordCounter);
    std::string rejectList;
    {
        DatabaseParser parser(batch, listRejects ? &rejectList : nullptr, options, result);
        try {
            std::string piece;
            while (reader.Next(piece)) {
                parser.Line(piece);
            }
            parser.End();
        } catch (const std::bad_alloc&) {
            // Out of memory: keep what was read so far.
        }
    }
    const StoreBatchAdder::Outcome outcome = batch.Commit();
    result.added = outcome.added;
    result.duplicates = outcome.refused;
    if (listRejects) {
        if (result.anyRejected) {
            // The list replaces the old one whole, once the read is over.
            AtomicFileWriter rejects(options.rejectListPath);
            if (rejects.Open()) {
                rejects.Write(rejectList);
                rejects.Commit();
            }
        } else {
            ::unlink(options.rejectListPath.c_str());
        }
    }
    return result;
}

}  // namespace

DatabaseReadResult ReadDatabase(const std::string& path, SignatureStore& store,
                                std::int32_t& recordCounter, const DatabaseReadOptions& options) {
    if (path.empty()) {
        return {};
    }
    if (options.makeBackup) {
        CopyToBackup(path);
    }
    const UniqueFd file = OpenRegularFileForReading(path.c_str());
    if (!file.IsValid()) {
        return {};
    }
    TextLineReader reader(file.Get());
    // A list named as the database being read would replace it, or remove it when nothing is
    // rejected.
    return ReadLines(reader, store, recordCounter, options,
                     !options.rejectListPath.empty() && !SameFile(options.rejectListPath, path));
}

DatabaseReadResult ReadDatabaseBytes(std::string_view bytes, SignatureStore& store,
                                     std::int32_t& recordCounter,
                                     const DatabaseReadOptions& options) {
    TextLineReader reader(bytes);
    return ReadLines(reader, store, recordCounter, options, !options.rejectListPath.empty());
}
