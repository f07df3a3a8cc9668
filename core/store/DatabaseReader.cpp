#include "store/DatabaseReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "files/LeasedFileBytes.h"
#include "files/TextLineReader.h"
#include "files/UniqueFd.h"
#include "store/DatabaseFormat.h"
#include "store/NormalizeLine.h"
#include "store/RecordDraft.h"
#include "store/StoreBatchAdder.h"
#include "tasks/SharedWork.h"
#include "text/AnsiText.h"
#include "text/Limits.h"

namespace {

static_assert(kMaxReadLine == 65536, "the reason given for an overlong line names the limit");

// A database is read in pieces of at least this many bytes, one a core.
constexpr std::uint64_t kBytesAPiece = 2 << 20;

enum class EpOnlyValue { True, False, Invalid };

EpOnlyValue ParseEpOnly(std::string_view line) {
    // The lines saved databases hold, read as the rules below read them.
    if (line.size() == 14 && AnsiStartsWithNoCase(line, "ep_only = true")) {
        return EpOnlyValue::True;
    }
    if (line.size() == 15 && AnsiStartsWithNoCase(line, "ep_only = false")) {
        return EpOnlyValue::False;
    }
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

// What one piece of a database gave: its complete records in reading order
// (owned here until handed to the store's batch), their sort by signature,
// its counts and its rejected records in the reject-list form.
struct ReadPiece {
    ReadPiece() = default;
    ReadPiece(const ReadPiece&) = delete;
    ReadPiece& operator=(const ReadPiece&) = delete;
    ReadPiece(ReadPiece&&) = default;
    ReadPiece& operator=(ReadPiece&&) = default;
    ~ReadPiece() {
        for (SignatureRecord* record : records) {
            delete record;
        }
    }

    LargeVector<SignatureRecord*> records;
    // How many of them keep their texts in the file's leased bytes.
    std::size_t inFile = 0;
    SignatureOrder bySignature;
    DatabaseReadResult counts;
    std::vector<std::string> rejects;
    std::vector<std::string> faults;
    bool outOfMemory = false;
    bool stopped = false;
};

// Turns lines into records and gathers complete ones in the piece. With
// `file`, the lines are views into its bytes, which records may keep.
class DatabaseParser {
public:
    DatabaseParser(ReadPiece& piece, LeasedFileBytes* file) : piece_(piece), file_(file) {}
    DatabaseParser(const DatabaseParser&) = delete;
    DatabaseParser& operator=(const DatabaseParser&) = delete;

    // A line without its LF, or its first kMaxReadLine bytes when it is `overlong`.
    void Line(std::string_view read, bool overlong) {
        // A NUL ends a comment or ep_only line; a title or signature would lose bytes unseen.
        bool nul = false;
        const std::string_view line = ReadableLine(read, line_, nul);
        if (line.empty()) {
            return;
        }
        // A line that needed no change is still the file's own bytes.
        const bool stays = file_ != nullptr && line.data() == read.data();
        const char* fault = nul        ? "holds a NUL byte"
                            : overlong ? "line longer than 65536 bytes"
                                       : nullptr;
        // The first letter tells the keywords apart before they are compared.
        const char first = AnsiToLower(line[0]);
        if (first == '[') {
            Title(line, stays);
            Fault("title", fault);
        } else if (first == 's' && AnsiStartsWithNoCase(line, "signature")) {
            Signature(line, stays);
            Fault("signature", fault);
        } else if (first == 'e' && AnsiStartsWithNoCase(line, "ep_only")) {
            EpOnly(line);
        } else if (draft_.IsOpen()) {
            draft_.AppendComment(line);
        }
    }

    void Fault(std::string_view field, const char* fault) {
        if (fault != nullptr && draft_.IsOpen()) {
            draft_.SetFault(std::string(field) + " " + fault);
        }
    }

    void End() {
        if (draft_.IsOpen()) {
            Reject();
        }
    }

private:
    void Title(std::string_view line, bool stays) {
        if (draft_.IsOpen()) {
            Reject();
        }
        draft_.Open(line, stays);
    }

    void Signature(std::string_view line, bool stays) {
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
        draft_.SetSignature(line.substr(value), stays);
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
        // Stored, it would not be the record the file holds.
        if (draft_.IsFaulty()) {
            Reject();
            return;
        }
        // Room first, so that the record is never made without a place to go.
        LargeVector<SignatureRecord*>& records = piece_.records;
        if (records.size() == records.capacity()) {
            records.reserve(2 * records.size() + 64);
        }
        records.push_back(draft_.Finish(value == EpOnlyValue::True ? 1 : 0, 1, file_).release());
        piece_.inFile += records.back()->KeptInFile() ? 1 : 0;
    }

    void Discard() {
        ++piece_.counts.discarded;
        draft_.Close();
    }

    void Reject() {
        piece_.counts.anyRejected = true;
        ++piece_.counts.rejected;
        std::string block;
        draft_.AppendRejectBlock(block);
        piece_.rejects.push_back(std::move(block));
        if (draft_.IsFaulty()) {
            piece_.faults.push_back(draft_.FaultLine());
        }
        draft_.Close();
    }

    ReadPiece& piece_;
    LeasedFileBytes* file_;
    RecordDraft draft_;
    std::string line_;
};

DatabaseReadResult OutOfMemory() {
    DatabaseReadResult result;
    result.opened = true;
    result.outOfMemory = true;
    return result;
}

// Lines read between two looks at whether the read is to stop.
constexpr unsigned kLinesBetweenStopChecks = 4096;

// Turns the piece's lines into its records; false when asked to stop.
bool ParseLines(TextLineReader& reader, ReadPiece& piece, const TaskProgress* progress,
                LeasedFileBytes* file) {
    DatabaseParser parser(piece, file);
    std::string_view line;
    bool overlong = false;
    unsigned untilStopCheck = kLinesBetweenStopChecks;
    while (reader.NextLine(line, overlong)) {
        parser.Line(line, overlong);
        if (progress != nullptr && --untilStopCheck == 0) {
            untilStopCheck = kLinesBetweenStopChecks;
            if (progress->Stopping()) {
                return false;
            }
        }
    }
    parser.End();
    return true;
}

// Parses one piece and sorts its records by signature. Out of memory or
// stopped, it says so; the caller then takes nothing from it. With `file`,
// the reader's lines are views into its bytes.
void ParsePiece(TextLineReader& reader, ReadPiece& piece, const TaskProgress* progress,
                LeasedFileBytes* file) {
    {
        // One hold for all the piece's records that keep their texts in the
        // file, taken however the parse ends, before any of them can be freed.
        struct HoldsForRecords {
            ~HoldsForRecords() {
                if (file != nullptr) {
                    file->Hold(piece.inFile);
                }
            }
            LeasedFileBytes* file;
            const ReadPiece& piece;
        } holds{file, piece};
        try {
            piece.stopped = !ParseLines(reader, piece, progress, file);
        } catch (const std::bad_alloc&) {
            piece.outOfMemory = true;
        }
    }
    if (piece.stopped) {
        return;
    }
    try {
        piece.bySignature = OrderBySignature(piece.records.data(), piece.records.size());
    } catch (const std::bad_alloc&) {
        piece.bySignature = {};
    }
}

// Runs `read`, which changes the store only once it has read everything;
// should memory run out on the way, the store is as it was.
template <class Read>
DatabaseReadResult UnlessOutOfMemory(const Read& read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

// Reads the pieces, each on a thread of its own when there are several,
// into the store in reading order.
DatabaseReadResult ReadPieces(std::vector<TextLineReader>& readers, SignatureStore& store,
                              std::int32_t& recordCounter, const DatabaseReadOptions& options,
                              LeasedFileBytes* file = nullptr) {
    std::vector<ReadPiece> pieces(readers.size());
    {
        // This thread reads the first piece, and any whose thread could not
        // start. The others are threads of the read's own, not shared ones:
        // each gives back the rest of its record chunk when it ends.
        std::vector<std::jthread> workers;
        std::size_t started = 1;
        try {
            workers.reserve(readers.size());
            for (; started < readers.size(); ++started) {
                workers.emplace_back([&readers, &pieces, &options, file, i = started] {
                    ParsePiece(readers[i], pieces[i], options.progress, file);
                });
            }
        } catch (const std::exception&) {
            // No more threads (a limit on processes, or memory): the rest is read here.
        }
        ParsePiece(readers[0], pieces[0], options.progress, file);
        for (std::size_t i = started; i < readers.size(); ++i) {
            ParsePiece(readers[i], pieces[i], options.progress, file);
        }
    }
    if (std::any_of(pieces.begin(), pieces.end(),
                    [](const ReadPiece& piece) { return piece.stopped; }) ||
        (options.progress != nullptr && options.progress->Stopping())) {
        DatabaseReadResult result;
        result.opened = true;
        result.stopped = true;
        return result;
    }
    // A piece read only in part would leave a smaller store that looks whole.
    if (std::any_of(pieces.begin(), pieces.end(),
                    [](const ReadPiece& piece) { return piece.outOfMemory; })) {
        return OutOfMemory();
    }
    DatabaseReadResult result;
    result.opened = true;
    StoreBatchAdder batch(store, recordCounter);
    try {
        for (ReadPiece& piece : pieces) {
            batch.AddRead(piece.records, std::move(piece.bySignature));
            result.anyRejected = result.anyRejected || piece.counts.anyRejected;
            result.rejected += piece.counts.rejected;
            result.discarded += piece.counts.discarded;
            std::move(piece.faults.begin(), piece.faults.end(), std::back_inserter(result.faults));
            if (options.rejectSink) {
                for (const std::string& block : piece.rejects) {
                    options.rejectSink(block);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        batch.Abandon();
        return OutOfMemory();
    }
    const StoreBatchAdder::Outcome outcome = batch.Commit();
    if (outcome.dropped > 0) {
        return OutOfMemory();
    }
    result.added = outcome.added;
    result.duplicates = outcome.refused;
    return result;
}

// The read as one item of `progress`, when given.
template <class Read>
DatabaseReadResult AsTaskItem(TaskProgress* progress, const std::string& name, std::uint64_t bytes,
                              const Read& read) {
    if (progress != nullptr) {
        progress->Starting(name);
    }
    DatabaseReadResult result = read();
    if (progress != nullptr && !result.stopped) {
        progress->Finished(bytes);
    }
    return result;
}

// How many pieces to read a database of `size` bytes in.
std::size_t PieceCount(std::uint64_t size, const DatabaseReadOptions& options) {
    if (options.pieces != 0) {
        return options.pieces;
    }
    const std::uint64_t bySize = size / kBytesAPiece;
    const std::uint64_t cores = UsableCores();
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(std::min(bySize, cores), 1, 16));
}

// Where the pieces start: the first of them at 0, each other at the first
// title line ("[" just after a line feed, where one reader would start a new
// record too) at or after its share of the bytes. `titleFrom(at)` gives the
// first such place at or after `at`, or `size` when there is none.
template <class TitleFrom>
std::vector<std::uint64_t> PieceStarts(std::uint64_t size, std::size_t count, TitleFrom titleFrom) {
    std::vector<std::uint64_t> starts = {0};
    for (std::size_t i = 1; i < count; ++i) {
        const std::uint64_t at = titleFrom(std::max(starts.back() + 1, size / count * i));
        if (at >= size) {
            break;
        }
        starts.push_back(at);
    }
    return starts;
}

std::uint64_t TitleInBytes(std::string_view bytes, std::uint64_t from) {
    for (std::size_t at = bytes.find("\n[", static_cast<std::size_t>(from - 1));
         at != std::string_view::npos; at = bytes.find("\n[", at + 1)) {
        if (at + 1 >= from) {
            return at + 1;
        }
    }
    return bytes.size();
}

std::uint64_t TitleInFile(int fd, std::uint64_t size, std::uint64_t from) {
    constexpr std::size_t kWindow = 1 << 16;
    std::string window(kWindow + 1, '\0');
    // Each window starts one byte early, for the line feed before a title.
    for (std::uint64_t start = from - 1; start < size; start += kWindow) {
        const ssize_t got = ::pread(fd, window.data(), window.size(), static_cast<off_t>(start));
        if (got <= 0) {
            break;
        }
        const std::size_t at =
            std::string_view(window.data(), static_cast<std::size_t>(got)).find("\n[");
        if (at != std::string_view::npos) {
            return start + at + 1;
        }
    }
    return size;
}

// Reads bytes in memory; with `file`, they are its bytes, which records may keep.
DatabaseReadResult ReadBytesInPieces(std::string_view bytes, const std::string& name,
                                     SignatureStore& store, std::int32_t& recordCounter,
                                     const DatabaseReadOptions& options, LeasedFileBytes* file) {
    const std::vector<std::uint64_t> starts =
        PieceStarts(bytes.size(), PieceCount(bytes.size(), options),
                    [&](std::uint64_t from) { return TitleInBytes(bytes, from); });
    std::vector<TextLineReader> readers;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::uint64_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
        readers.emplace_back(bytes.substr(static_cast<std::size_t>(starts[i]),
                                          static_cast<std::size_t>(end - starts[i])));
    }
    return AsTaskItem(options.progress, name, bytes.size(),
                      [&] { return ReadPieces(readers, store, recordCounter, options, file); });
}

// The reader's own hold on a file's leased bytes, let go however the read ends.
struct FileHold {
    void operator()(LeasedFileBytes* file) const noexcept { file->Release(); }
};

}  // namespace

DatabaseReadResult ReadDatabase(const std::string& path, SignatureStore& store,
                                std::int32_t& recordCounter, const DatabaseReadOptions& options) {
    if (path.empty()) {
        return {};
    }
    return UnlessOutOfMemory([&]() -> DatabaseReadResult {
        const UniqueFd file = OpenRegularFileForReading(path.c_str());
        struct stat info {};
        if (!file.IsValid() || ::fstat(file.Get(), &info) != 0) {
            return {};
        }
        // Leased, the file's bytes are read where they are, and records keep them.
        if (const std::unique_ptr<LeasedFileBytes, FileHold> leased(
                LeasedFileBytes::Open(file.Get()));
            leased != nullptr) {
            return ReadBytesInPieces(leased->Bytes(), path, store, recordCounter, options,
                                     leased.get());
        }
        const auto size = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
        const std::vector<std::uint64_t> starts =
            PieceStarts(size, PieceCount(size, options),
                        [&](std::uint64_t from) { return TitleInFile(file.Get(), size, from); });
        std::vector<TextLineReader> readers;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            // The last piece reads on to the file's end, wherever that now is.
            readers.emplace_back(
                file.Get(), starts[i],
                i + 1 < starts.size() ? std::optional(starts[i + 1]) : std::nullopt);
        }
        return AsTaskItem(options.progress, path, size,
                          [&] { return ReadPieces(readers, store, recordCounter, options); });
    });
}

DatabaseReadResult ReadDatabaseBytes(std::string_view bytes, SignatureStore& store,
                                     std::int32_t& recordCounter,
                                     const DatabaseReadOptions& options) {
    return UnlessOutOfMemory(
        [&] { return ReadBytesInPieces(bytes, "", store, recordCounter, options, nullptr); });
}
