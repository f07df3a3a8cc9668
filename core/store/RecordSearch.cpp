#include "store/RecordSearch.h"

#include <cstring>
#include <string>

#include "text/AnsiText.h"
#include "text/ByteScan.h"
#include "text/Limits.h"

namespace {

// Whether `pattern` (upper case, NUL-free) occurs in `text` upper-cased.
// Candidates are the places where the first letter stands in either case,
// found by a vector scan.
bool ContainsUpperCased(std::string_view text, std::string_view pattern) {
    // An empty pattern is found in every text.
    if (pattern.empty()) {
        return true;
    }
    if (pattern.size() > text.size()) {
        return false;
    }
    const char stops[] = {pattern.front(), AnsiToLower(pattern.front()), '\0'};
    const std::size_t last = text.size() - pattern.size();
    for (std::size_t at = FindFirstByteOf(text, stops); at <= last;
         at += 1 + FindFirstByteOf(text.substr(at + 1), stops)) {
        std::size_t matched = 1;
        while (matched < pattern.size() && AnsiToUpper(text[at + matched]) == pattern[matched]) {
            ++matched;
        }
        if (matched == pattern.size()) {
            return true;
        }
    }
    return false;
}

template <class Matches>
int FindFirst(const SignatureStore& store, Matches matches) {
    for (int i = 0; i < store.GetCount(); ++i) {
        const SignatureRecord* record = store.GetAt(i);
        if (record != nullptr && matches(*record)) {
            return i;
        }
    }
    return -1;
}

}  // namespace

int FindTitleContaining(const SignatureStore& store, std::string_view pattern) {
    // Titles hold at most the 260 characters the search looks at.
    static_assert(SignatureRecord::kMaxTitle <= kMaxShownText);
    // Texts hold no NUL, so a pattern holding one is found nowhere.
    if (pattern.find('\0') != std::string_view::npos) {
        return -1;
    }
    return FindFirst(store, [pattern](const SignatureRecord& record) {
        return ContainsUpperCased(record.Title(), pattern);
    });
}

int FindSignatureStartingWith(const SignatureStore& store, std::string_view pattern) {
    return FindFirst(store, [pattern](const SignatureRecord& record) {
        return std::string_view(record.Signature()).starts_with(pattern);
    });
}

int FindSignatureContaining(const SignatureStore& store, std::string_view pattern) {
    // Texts hold no NUL, so a pattern holding one is found nowhere.
    if (pattern.find('\0') != std::string_view::npos) {
        return -1;
    }
    return FindFirst(store, [pattern](const SignatureRecord& record) {
        return record.Signature().find(pattern) != std::string_view::npos;
    });
}
