#include "store/RecordSearch.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <bit>
#include <cstring>
#include <string>

#include "text/AnsiText.h"
#include "text/Limits.h"

namespace {

// Whether `pattern` (upper case, NUL-free) occurs in `text` upper-cased.
// Candidates are the places where the first letter stands in either case,
// sixteen bytes looked at a time.
bool ContainsUpperCased(std::string_view text, std::string_view pattern) {
    // An empty pattern is found in every text.
    if (pattern.empty()) {
        return true;
    }
    if (pattern.size() > text.size()) {
        return false;
    }
    const char first = pattern.front();
    const char other = AnsiToLower(first);
    const std::size_t last = text.size() - pattern.size();
    const auto matchesAt = [&](std::size_t at) {
        std::size_t matched = 1;
        while (matched < pattern.size() && AnsiToUpper(text[at + matched]) == pattern[matched]) {
            ++matched;
        }
        return matched == pattern.size();
    };
    std::size_t at = 0;
#ifdef __SSE2__
    const __m128i firsts = _mm_set1_epi8(first);
    const __m128i others = _mm_set1_epi8(other);
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        auto marks = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, firsts), _mm_cmpeq_epi8(bytes, others))));
        for (; marks != 0; marks &= marks - 1) {
            const std::size_t candidate = at + static_cast<std::size_t>(std::countr_zero(marks));
            if (candidate > last) {
                return false;
            }
            if (matchesAt(candidate)) {
                return true;
            }
        }
    }
#endif
    for (; at <= last; ++at) {
        if ((text[at] == first || text[at] == other) && matchesAt(at)) {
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
