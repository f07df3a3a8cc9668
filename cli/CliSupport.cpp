/*
 * Gives the commands their shared path from option text to written output. Validators refuse
 * malformed numbers and sort keys while the command line is parsed; LoadSortedStore then fills one
 * store from all the databases and sorts it once at the end, and WriteDatabaseOutput sends it to a
 * file or to standard output. Failures are reported where they occur, through Fail, and travel up
 * as an exit status, false or null, so callers need not print them again. Messages and progress go
 * to standard error, which keeps standard output free for data.
 */
#include "cli/CliSupport.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "store/DatabaseFormat.h"
#include "store/DatabaseReader.h"
#include "store/DatabaseWriter.h"
#include "store/OwningStore.h"
#include "store/RecordComparators.h"

namespace {

// Checks the form and not the size, so a number too long for its target type still passes.
// "0x401000" and "401000" are accepted.
bool IsHexText(const std::string& text) {
    std::string_view digits = text;
    // More than two characters are required, so a bare "0x" keeps its x and is refused by the
    // digit test.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
    }
    return !digits.empty() &&
           digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

bool IsDecimalText(const std::string& text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        digits.remove_prefix(1);
    }
    // A sign with nothing after it leaves no digits and is refused, as is an empty text.
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

int Fail(int status, const std::string& sentence) {
    std::cerr << "ruvo-sig: " << sentence << std::endl;
    return status;
}

// `error` is an errno value, which the caller must save before another call can change it.
int CannotWrite(const std::string& what, int error) {
    return Fail(kExitFailure, "cannot write " + what + ": " + std::strerror(error));
}

std::unique_ptr<SignatureStore> NewStore() {
    auto store = std::make_unique<OwningStore>();
    return store;
}

const CLI::Validator& HexNumber() {
    // CLI11 takes an empty string as acceptance and any other as the error to show. The validator
    // is static, so the reference returned stays valid.
    static const CLI::Validator validator(
        [](std::string& value) {
            return IsHexText(value)
                       ? std::string()
                       : "'" + value + "' is no hexadecimal number; write one such as 401000";
        },
        "HEX");
    return validator;
}

const CLI::Validator& DecimalNumber() {
    static const CLI::Validator validator(
        [](std::string& value) {
            return IsDecimalText(value)
                       ? std::string()
                       : "'" + value + "' is no decimal number; write one such as 64";
        },
        "N");
    return validator;
}

namespace {

const std::vector<std::string>& SortKeys() {
    static const std::vector<std::string> keys = {"number", "ep", "size", "title", "signature"};
    return keys;
}

void SortStore(SignatureStore& store, const std::string& key) {
    // Matched to SortKeys() by position, so a new key needs its comparator at the same place in
    // this list. A key not found leaves the order alone.
    static const PointerCompareFn comparators[] = {CompareByNumber, CompareByEpOnly, CompareBySize,
                                                   CompareByTitle, CompareBySignature};
    for (std::size_t i = 0; i < SortKeys().size(); ++i) {
        if (SortKeys()[i] == key) {
            store.SetCompare(comparators[i]);
            store.Sort();
        }
    }
}

}  // namespace

void AddSortOption(CLI::App& command, std::string& key) {
    // The option keeps a reference to `key`, which must live until parsing is done. If --sort is
    // not given it stays as it was, and an empty key means no sorting.
    command.add_option("--sort", key, "Re-sort the records before writing")
        ->check(CLI::IsMember(SortKeys()));
}

bool LoadDatabases(const std::vector<std::string>& paths, SignatureStore& store, LoadCounts& counts,
                   std::string& rejectText) {
    DatabaseReadOptions options;
    options.rejectSink = [&rejectText](std::string_view block) { rejectText.append(block); };
    for (const std::string& path : paths) {
        // Numbering goes on across files: with 100 records already in the store, the next file
        // starts from 100.
        std::int32_t recordCounter = store.GetCount();
        const DatabaseReadResult result = ReadDatabase(path, store, recordCounter, options);
        // Records and counts from the files before the failed one stay in place; LoadSortedStore
        // discards its store in that case.
        if (!result.opened) {
            Fail(kExitFailure,
                 "cannot read the database '" + path + "'; check that it names a readable file.");
            return false;
        }
        counts.added += result.added;
        counts.duplicates += result.duplicates;
        counts.rejected += result.rejected;
    }
    return true;
}

int PrintOutput(const std::string& text) {
    // Cleared so that an old error is not reported as the reason. If the write fails without
    // setting errno, EIO stands in.
    errno = 0;
    // fwrite may merely fill the buffer, so a full disk or closed pipe can first show up in
    // fflush. Both must succeed.
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
        std::fflush(stdout) == 0) {
        return 0;
    }
    return CannotWrite("to standard output", errno != 0 ? errno : EIO);
}

int WriteDatabaseOutput(const SignatureStore& store, const std::string& outPath) {
    if (!outPath.empty()) {
        if (!SaveDatabase(outPath, store)) {
            // Copied at once, since building the message allocates memory and may change errno.
            const int error = errno;
            return CannotWrite("'" + outPath + "'", error);
        }
        return 0;
    }
    std::string text;
    for (int i = 0; i < store.GetCount(); ++i) {
        AppendRecordBlock(text, *store.GetAt(i));
    }
    return PrintOutput(text);
}

Progress::Progress(std::string what)
    : what_(std::move(what)), shown_(::isatty(STDERR_FILENO) != 0) {}

Progress::~Progress() {
    // Wipes the progress line so that the next output starts on a clean one. Nothing is sent if no
    // step was shown.
    if (shown_ && count_ > 0) {
        std::fprintf(stderr, "\r\033[K");
    }
}

void Progress::Step(const std::string& item) {
    ++count_;
    if (shown_) {
        // Returns to the start of the line and erases it before writing the new item. The item is
        // cut to 60 bytes because a line that wraps could not be erased this way.
        std::fprintf(stderr, "\r\033[K%s: %ld %s", what_.c_str(), count_,
                     item.substr(0, 60).c_str());
        std::fflush(stderr);
    }
}

std::unique_ptr<SignatureStore> LoadSortedStore(const std::vector<std::string>& paths,
                                                const std::string& sortKey, LoadCounts& counts,
                                                std::string& rejectText) {
    auto store = NewStore();
    if (!LoadDatabases(paths, *store, counts, rejectText)) {
        return nullptr;
    }
    if (!sortKey.empty()) {
        SortStore(*store, sortKey);
    }
    return store;
}
