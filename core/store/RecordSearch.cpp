#include "store/RecordSearch.h"

#include <cstring>
#include <string>

#include "text/AnsiText.h"
#include "text/Limits.h"

namespace {

// Whether `pattern` (upper case, NUL-free) occurs in `text` upper-cased.
// Candidates are the places where the first letter stands in either case,
// found by strcspn's vector scan.
bool ContainsUpperCased(const char* text, std::string_view pattern) {
    // An empty pattern is found in every text.
    if (pattern.empty()) {
        return true;
    }
    const char stops[] = {pattern.front(), AnsiToLower(pattern.front()), '\0'};
    for (const char* at = text + std::strcspn(text, stops); *at != '\0';
         at += 1 + std::strcspn(at + 1, stops)) {
        std::size_t matched = 1;
        while (matched < pattern.size() && AnsiToUpper(at[matched]) == pattern[matched]) {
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
        return ContainsUpperCased(record.Title().data(), pattern);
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
    const std::string searched(pattern);
    return FindFirst(store, [&searched](const SignatureRecord& record) {
        return std::strstr(record.Signature().data(), searched.c_str()) != nullptr;
    });
}
