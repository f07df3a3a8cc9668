/*
 * Finds matching signatures by direct comparison, with no index or shortcut beyond stopping at a
 * record's first match. ReferenceMatches works out the entry point once per file, then parses each
 * record's text and tries it with MatchesAt at that offset or at successive positions.
 */
#include "support/ReferenceMatcher.h"

#include <climits>
#include <optional>

#include "pe/PEHeader.h"
#include "text/BytePattern.h"

namespace {

bool MatchesAt(const BytePattern& pattern, std::span<const std::uint8_t> file, std::size_t start) {
    // The first test keeps the subtraction from wrapping. In a 10-byte file a 3-byte pattern at 8
    // has 2 bytes left and fails.
    if (start > file.size() || file.size() - start < pattern.Size()) {
        return false;
    }
    for (std::size_t i = 0; i < pattern.Size(); ++i) {
        // Only the file's byte is masked, so a pattern's value must have zeros in its wildcard
        // bits.
        if ((file[start + i] & pattern.mask[i]) != pattern.value[i]) {
            return false;
        }
    }
    return true;
}

std::optional<std::size_t> EntryPoint(std::span<const std::uint8_t> file) {
    CPEHeader header;
    if (!header.Attach(file.data(), file.size())) {
        return std::nullopt;
    }
    // Read as signed, an offset with the top bit set, such as 0xFFFFFFFF, turns negative and
    // counts as no entry point.
    const auto offset = static_cast<std::int32_t>(header.GetEntryPointOffset());
    if (offset < 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(offset);
}

}  // namespace

std::vector<int> ReferenceMatches(const SignatureStore& store, std::span<const std::uint8_t> file) {
    std::vector<int> matches;
    const std::optional<std::size_t> entryPoint = EntryPoint(file);
    for (int i = 0; i < store.GetCount(); ++i) {
        const SignatureRecord& record = *store.GetAt(i);
        const ParsedPattern parsed = ParseBytePattern(record.Signature());
        if (parsed.fault != PatternFault::None) {
            continue;
        }
        bool found = false;
        if (record.epOnly != 0) {
            // Without an entry point such a record cannot match.
            found = entryPoint && MatchesAt(parsed.pattern, file, *entryPoint);
        } else {
            for (std::size_t start = 0; !found && start < file.size(); ++start) {
                found = MatchesAt(parsed.pattern, file, start);
            }
        }
        if (found) {
            matches.push_back(i);
        }
    }
    return matches;
}
