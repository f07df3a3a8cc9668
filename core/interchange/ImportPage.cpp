/*
 * Turns saved HTML pages of signature records back into records and adds them to a signature
 * store. Each page is read line by line: a title line opens a draft, a signature line fills it,
 * and an ep_only line hands it to a batch. The batch is shared by all pages of one import and is
 * settled once at the end, committed, or abandoned when memory ran out while reading. Counts and
 * the memory flag travel in one ImportResult.
 */
#include "interchange/ImportPage.h"

#include <memory>
#include <new>

#include "files/DirectoryWalker.h"
#include "files/TextLineReader.h"
#include "files/UniqueFd.h"
#include "store/NormalizeLine.h"
#include "store/RecordDraft.h"
#include "text/AnsiText.h"
#include "text/BytePattern.h"
#include "text/Limits.h"

namespace {

// Reads one page into the batch, keeping at most one record open.
class PageReader {
public:
    PageReader(StoreBatchAdder& batch, ImportResult& result) : batch_(batch), result_(result) {}

    // A line without its LF, or its first kMaxReadLine bytes when it is `overlong`.
    void Line(std::string_view read, bool overlong) {
        bool nul = false;
        const std::string_view line = ReadableLine(read, line_, nul);
        // A blank line drops a draft that no ep_only line has completed. A line reported with a
        // NUL does not count as blank, so the draft stays open.
        if (line.empty() && !nul) {
            draft_.Close();
            return;
        }
        // A NUL or a cut would lose bytes of a title or signature unseen.
        const bool lost = nul || overlong;
        // "&#91;" is the escaped "[" that starts a title. The draft is opened before MarkLost,
        // which marks only an open one.
        if (line.compare(0, 5, "&#91;") == 0) {
            draft_.Open(DecodePageTitle(line));
            MarkLost(lost);
        } else if (AnsiStartsWithNoCase(line, "signature = ")) {
            Signature(std::string_view(line).substr(12));
            MarkLost(lost);
        } else if (AnsiStartsWithNoCase(line, "signature =")) {
            Signature(std::string_view(line).substr(11));
            MarkLost(lost);
        } else if (AnsiStartsWithNoCase(line, "ep_only = true")) {
            Complete(1);
        } else if (AnsiStartsWithNoCase(line, "ep_only = false")) {
            Complete(0);
        }
    }

private:
    void Signature(std::string_view text) {
        if (!draft_.IsOpen()) {
            return;
        }
        draft_.SetSignature(StoredSignature(DecodePageSignature(text)));
    }

    void MarkLost(bool lost) {
        if (lost && draft_.IsOpen()) {
            draft_.SetFault("a NUL byte or a line longer than 65536 bytes");
        }
    }

    // Only this step passes a record on, so a title and signature with no ep_only line after them
    // add nothing. A faulty draft is counted as malformed instead.
    void Complete(std::uint8_t epOnly) {
        if (!draft_.IsOpen()) {
            return;
        }
        // Stored, it would not be the record the page holds.
        if (draft_.IsFaulty()) {
            ++result_.malformed;
            draft_.Close();
            return;
        }
        batch_.Add(draft_.Finish(epOnly, 0));
    }

    StoreBatchAdder& batch_;
    ImportResult& result_;
    RecordDraft draft_;
    std::string line_;
};

UniqueFd OpenPage(const std::string& path) {
    return path.empty() ? UniqueFd() : OpenRegularFileForReading(path.c_str());
}

void ReadPage(StoreBatchAdder& batch, const UniqueFd& file, ImportResult& result) {
    ++result.pages;
    // A new reader for each page keeps an unfinished record from running on into the next page.
    PageReader page(batch, result);
    try {
        TextLineReader reader(file.Get());
        std::string_view line;
        bool overlong = false;
        while (reader.NextLine(line, overlong)) {
            page.Line(line, overlong);
        }
    } catch (const std::bad_alloc&) {
        result.outOfMemory = true;
    }
}

ImportResult Finish(StoreBatchAdder& batch, ImportResult result) {
    // A page read only in part would add fewer records than it holds, unseen.
    if (result.outOfMemory) {
        // Abandoning covers the whole batch, so in a folder import the pages read before the
        // failure are given up too.
        batch.Abandon();
        return result;
    }
    const StoreBatchAdder::Outcome outcome = batch.Commit();
    // Memory can also run out in the commit; the counts of what was added are still reported then.
    result.outOfMemory = outcome.dropped > 0;
    result.added = outcome.added;
    result.duplicates = outcome.refused;
    return result;
}

}  // namespace

// Undoes the page's escapes from left to right: "&#91;A --&gt; B&#93;" becomes "[A -> B]".
std::string DecodePageTitle(std::string_view line) {
    std::string title;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::string_view rest = line.substr(at);
        if (rest.compare(0, 2, "--") == 0) {
            title.push_back('-');
            at += 2;
        } else if (rest.size() >= 5 && rest.compare(0, 2, "&#") == 0 && rest[4] == ';') {
            int code = 0;
            // Reads at most two digits, so "&#91;" gives 91. Without a leading digit the code
            // stays 0, which ends the title below.
            for (std::size_t i = 2; i < 4 && rest[i] >= '0' && rest[i] <= '9'; ++i) {
                code = code * 10 + (rest[i] - '0');
            }
            if (code == 0 || code == '\n' || code == '\r') {
                break;  // a NUL or a line break ends the title
            }
            title.push_back(static_cast<char>(code));
            at += 5;
        } else if (rest.compare(0, 4, "&gt;") == 0) {
            title.push_back('>');
            at += 4;
        } else {
            title.push_back(rest[0]);
            ++at;
        }
    }
    return title;
}

std::string DecodePageSignature(std::string_view text) {
    std::string signature;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text.compare(at, 6, "&nbsp;") == 0) {
            signature.push_back(' ');
            // Steps over the six characters of "&nbsp;" and the one after it, so "60&nbsp; E8"
            // gives "60 E8" with a single blank.
            at = std::min(at + 7, text.size());
        } else {
            signature.push_back(text[at++]);
        }
    }
    return signature;
}

// A page that cannot be opened returns the untouched result, before any batch is made.
ImportResult ImportPage(SignatureStore& store, std::int32_t& recordCounter,
                        const std::string& path) {
    ImportResult result;
    const UniqueFd file = OpenPage(path);
    if (!file.IsValid()) {
        return result;
    }
    StoreBatchAdder batch(store, recordCounter);
    ReadPage(batch, file, result);
    return Finish(batch, result);
}

ImportResult ImportSavedSite(SignatureStore& store, std::int32_t& recordCounter,
                             const std::string& folder, const PageObserver& observer) {
    ImportResult result;
    StoreBatchAdder batch(store, recordCounter);
    try {
        CDirectoryWalker walker;
        walker.SetPattern(folder + "/*.*");
        while (!result.outOfMemory && walker.Next()) {
            if ((walker.Current().attributes & kFileAttributeDirectory) != 0) {
                continue;
            }
            // The observer hears of each file before it is opened, so also of those that then fail
            // to open and are skipped.
            if (observer) {
                observer(walker.Current().name);
            }
            const UniqueFd file = OpenPage(folder + "/" + walker.Current().name);
            if (file.IsValid()) {
                ReadPage(batch, file, result);
            }
        }
    } catch (const std::bad_alloc&) {
        result.outOfMemory = true;
    }
    return Finish(batch, result);
}
