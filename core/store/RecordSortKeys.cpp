#include "store/RecordSortKeys.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "store/RecordComparators.h"
#include "store/SignatureRecord.h"
#include "text/AnsiText.h"

namespace {

// A record under its numeric key.
struct NumericKey {
    std::uint32_t key;
    SignatureRecord* record;
};

// A stable sort by the keys, a byte at a time from the lowest (a radix
// sort): equal records stay in their old order. Bytes every key shares
// cost no pass.
void SortByNumber(SignatureRecord** elements, std::size_t count,
                  std::uint32_t (*keyOf)(const SignatureRecord&)) {
    LargeVector<NumericKey> keys(count);
    std::array<std::array<std::size_t, 256>, 4> counts{};
    for (std::size_t i = 0; i < count; ++i) {
        keys[i] = {keyOf(*elements[i]), elements[i]};
        for (std::size_t byte = 0; byte < 4; ++byte) {
            ++counts[byte][keys[i].key >> (8 * byte) & 0xFF];
        }
    }
    LargeVector<NumericKey> sorted(count);
    for (std::size_t byte = 0; byte < 4; ++byte) {
        std::array<std::size_t, 256>& at = counts[byte];
        if (count == 0 || at[keys[0].key >> (8 * byte) & 0xFF] == count) {
            continue;
        }
        std::size_t start = 0;
        for (std::size_t& bucket : at) {
            start += std::exchange(bucket, start);
        }
        for (const NumericKey& key : keys) {
            sorted[at[key.key >> (8 * byte) & 0xFF]++] = key;
        }
        keys.swap(sorted);
    }
    for (std::size_t i = 0; i < count; ++i) {
        elements[i] = keys[i].record;
    }
}

constexpr std::size_t kWords = 4;
constexpr std::size_t kPrefix = kWords * 8;

// The first 32 case-folded bytes of a text, as big-endian words (zeros past
// its end, which sort before every byte as the text's NUL does): titles and
// signatures that share a long beginning still part without reaching the text.
struct TextKey {
    std::array<std::uint64_t, kWords> words;
    std::uint32_t index;
    std::uint32_t length;
    SignatureRecord* record;
    const char* text;

    std::string_view Rest() const { return {text + kPrefix, length - kPrefix}; }
};

std::uint64_t FoldedWord(const char* text, std::size_t length, std::size_t from) {
    if (from + 8 <= length) {
        std::uint64_t word;
        std::memcpy(&word, text + from, sizeof word);
        // The first byte the highest, as the byte loop below makes it.
        if constexpr (std::endian::native == std::endian::little) {
            word = __builtin_bswap64(word);
        }
        return AnsiLowerBytes(word);
    }
    std::uint64_t word = 0;
    for (std::size_t i = from; i < from + 8; ++i) {
        const unsigned char byte =
            i < length ? static_cast<unsigned char>(AnsiToLower(text[i])) : 0;
        word = word << 8 | byte;
    }
    return word;
}

// The records' keys in the order of a stable sort of the records by text.
LargeVector<TextKey> SortedTextKeys(SignatureRecord* const* elements, std::size_t count,
                                    std::string_view (*textOf)(const SignatureRecord&)) {
    LargeVector<TextKey> keys(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view text = textOf(*elements[i]);
        TextKey& key = keys[i];
        for (std::size_t word = 0; word < kWords; ++word) {
            key.words[word] = FoldedWord(text.data(), text.size(), word * 8);
        }
        key.index = static_cast<std::uint32_t>(i);
        key.record = elements[i];
        key.text = text.data();
        key.length = static_cast<std::uint32_t>(text.size());
    }
    std::sort(keys.begin(), keys.end(), [](const TextKey& a, const TextKey& b) {
        // Word by word: most keys part at the first.
        for (std::size_t word = 0; word < kWords; ++word) {
            if (a.words[word] != b.words[word]) {
                return a.words[word] < b.words[word];
            }
        }
        // Equal prefixes of full length: the rest decides, then the old order.
        if ((a.words.back() & 0xFF) != 0) {
            const int rest = AnsiCompareNoCase(a.Rest(), b.Rest());
            if (rest != 0) {
                return rest < 0;
            }
        }
        return a.index < b.index;
    });
    return keys;
}

void SortByText(SignatureRecord** elements, std::size_t count,
                std::string_view (*textOf)(const SignatureRecord&)) {
    const LargeVector<TextKey> keys = SortedTextKeys(elements, count, textOf);
    for (std::size_t i = 0; i < count; ++i) {
        elements[i] = keys[i].record;
    }
}

// Offset so that the signed numbers sort as unsigned keys.
std::uint32_t NumberKey(const SignatureRecord& record) {
    return static_cast<std::uint32_t>(record.number) ^ 0x80000000u;
}

std::uint32_t EpOnlyKey(const SignatureRecord& record) {
    return record.epOnly;
}

std::uint32_t SizeKey(const SignatureRecord& record) {
    return record.byteCount;
}

std::string_view TitleKey(const SignatureRecord& record) {
    return record.Title();
}

std::string_view SignatureKey(const SignatureRecord& record) {
    return record.Signature();
}

constexpr std::array<RecordSortKeyEntry, kRecordSortKeyCount> kEntries = {{
    {RecordSortKey::Number, "number", CompareByNumber, NumberKey, nullptr},
    {RecordSortKey::EpOnly, "ep", CompareByEpOnly, EpOnlyKey, nullptr},
    {RecordSortKey::Size, "size", CompareBySize, SizeKey, nullptr},
    {RecordSortKey::Title, "title", CompareByTitle, nullptr, TitleKey},
    {RecordSortKey::Signature, "signature", CompareBySignature, nullptr, SignatureKey},
}};

}  // namespace

const std::array<RecordSortKeyEntry, kRecordSortKeyCount>& RecordSortKeys() {
    return kEntries;
}

const RecordSortKeyEntry& SortKeyEntry(RecordSortKey key) {
    return kEntries[static_cast<std::size_t>(key)];
}

std::optional<RecordSortKey> SortKeyNamed(std::string_view name) {
    for (const RecordSortKeyEntry& entry : kEntries) {
        if (entry.name == name) {
            return entry.key;
        }
    }
    return std::nullopt;
}

void SortRecords(SignatureRecord** records, std::size_t count, RecordSortKey key) {
    const RecordSortKeyEntry& entry = SortKeyEntry(key);
    if (entry.numberKey != nullptr) {
        SortByNumber(records, count, entry.numberKey);
    } else {
        SortByText(records, count, entry.textKey);
    }
}

SignatureOrder OrderBySignature(SignatureRecord* const* records, std::size_t count) {
    const LargeVector<TextKey> keys = SortedTextKeys(records, count, SignatureKey);
    SignatureOrder order;
    order.records.reserve(count);
    order.prefixes.reserve(count);
    order.places.reserve(count);
    for (const TextKey& key : keys) {
        order.records.push_back(key.record);
        order.prefixes.push_back(key.words[0]);
        order.places.push_back(key.index);
    }
    return order;
}

void SortStore(SignatureStore& store, RecordSortKey key) {
    store.SortWith(SortKeyEntry(key).compare, [key](SignatureRecord** records, std::size_t count) {
        SortRecords(records, count, key);
    });
}
