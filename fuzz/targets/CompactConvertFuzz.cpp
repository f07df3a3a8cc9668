// The compact signature converter over any text: the pairs it writes, with
// their blanks taken out again, are the text without its white space as far
// as it fits, its wild characters written "?" and an odd text ended by one
// more "?"; the fault it names is the first character that is neither white
// space, a hexadecimal digit nor a wildcard.

#include <cstddef>
#include <cstdint>
#include <string>

#include "harness/Require.h"
#include "interchange/ConvertCompactSignature.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> converted = ConvertCompactSignature(text);
    std::string source;
    for (const char c : text) {
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t') {
            source.push_back(c);
        }
    }
    const std::size_t odd = source.find_first_not_of("0123456789ABCDEFabcdef?.:");
    FUZZ_REQUIRE(CompactSignatureFault(text).empty() == (odd == std::string::npos));
    FUZZ_REQUIRE(converted.has_value() == !source.empty());
    if (!converted) {
        return 0;
    }
    FUZZ_REQUIRE(!converted->empty() && converted->size() <= kMaxConvertedLength);
    FUZZ_REQUIRE(converted->size() % 3 == 0);
    std::string pairs;
    for (std::size_t at = 0; at < converted->size(); at += 3) {
        FUZZ_REQUIRE((*converted)[at + 2] == ' ');
        pairs.append(*converted, at, 2);
    }
    // Only a source that did not fit loses characters, and never a whole pair's room.
    const std::size_t kept = std::min(pairs.size(), source.size());
    FUZZ_REQUIRE(pairs.size() >= source.size() || kMaxConvertedLength - converted->size() < 3);
    FUZZ_REQUIRE(pairs.size() <= kept + 1);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const char in = i < kept ? source[i] : '?';
        const char wild = in == '.' || in == ':' ? '?' : in;
        FUZZ_REQUIRE(pairs[i] == wild);
    }
    return 0;
}
