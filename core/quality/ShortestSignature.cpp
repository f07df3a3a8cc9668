#include "quality/ShortestSignature.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "files/BusErrorGuard.h"
#include "files/FileMapping.h"
#include "pe/SearchPlace.h"
#include "tasks/SharedWork.h"
#include "text/BytePattern.h"

namespace {

// How many bytes of the pattern, from its start, stand at `at`.
std::size_t MatchedFrom(const BytePattern& pattern, std::span<const std::uint8_t> bytes,
                        std::size_t at) {
    std::size_t length = 0;
    while (length < pattern.Size() && at + length < bytes.size() &&
           (bytes[at + length] & pattern.mask[length]) == pattern.value[length]) {
        ++length;
    }
    return length;
}

// The longest beginning of the pattern the file holds where the record
// would be looked for.
std::size_t LongestHeld(const BytePattern& pattern, std::span<const std::uint8_t> bytes,
                        SearchPlace place) {
    if (place == SearchPlace::EntryPoint) {
        const std::optional<std::size_t> entry = EntryPointToSearch(bytes);
        return entry ? MatchedFrom(pattern, bytes, *entry) : 0;
    }
    std::size_t longest = 0;
    const bool firstFixed = pattern.Size() > 0 && pattern.mask[0] == 0xFF;
    for (std::size_t at = 0; at < bytes.size() && longest < pattern.Size(); ++at) {
        if (firstFixed) {
            // Straight to the next place the first byte stands.
            const void* found = std::memchr(bytes.data() + at, pattern.value[0], bytes.size() - at);
            if (found == nullptr) {
                break;
            }
            at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes.data());
        }
        longest = std::max(longest, MatchedFrom(pattern, bytes, at));
    }
    return longest;
}

// How long a beginning of the pattern one clean file holds, into `held`, or
// why it could not be read, into `unread`; returns the bytes read.
std::size_t ReadHeld(const BytePattern& pattern, const ScanTarget& target, bool epOnly,
                     FileScan& unread, std::size_t& held) {
    if (target.error != 0) {
        unread.error = target.error;
        return 0;
    }
    FileMapping file;
    const FileMapping::Outcome outcome = file.Open(target.path);
    if (outcome != FileMapping::Outcome::Mapped) {
        unread.notRegular = outcome == FileMapping::Outcome::NotRegular;
        unread.error = unread.notRegular ? 0 : file.Error();
        return 0;
    }
    if (!FileMapping::Read(
            [&] { held = LongestHeld(pattern, file.Bytes(), SearchPlaceOf(epOnly)); })) {
        held = 0;
        unread.error = EIO;
    }
    return file.Bytes().size();
}

// The first `count` groups of a signature text.
std::string Groups(std::string_view signature, std::size_t count) {
    std::string text;
    std::size_t taken = 0;
    for (std::size_t at = signature.find_first_not_of(" \t");
         at != std::string_view::npos && taken < count;
         at = signature.find_first_not_of(" \t", at)) {
        const std::size_t end = std::min(signature.find_first_of(" \t", at), signature.size());
        text.append(text.empty() ? "" : " ").append(signature.substr(at, end - at));
        ++taken;
        at = end;
    }
    return text;
}

// The bits a cut must carry: the model's figures stop at its cap, so no
// more is asked of them.
double BitsWanted(int minimumBits) {
    return std::min<double>(minimumBits, CodeModel::kBitsCap);
}

}  // namespace

ShortestSignature FindShortestSignature(std::string_view signature, bool epOnly,
                                        const std::vector<ScanTarget>& clean, int minimumBits,
                                        const CodeModel& model, TaskProgress* progress) {
    ShortestSignature result;
    const ParsedPattern parsed = ParseBytePattern(signature);
    if (parsed.fault != PatternFault::None) {
        // Nothing to cut (no byte it fixes): the signature stays as it is.
        result.signature = std::string(signature);
        return result;
    }
    const BytePattern& pattern = parsed.pattern;
    const std::size_t size = pattern.Size();

    // How long a beginning each clean file holds, read on every core.
    std::vector<std::size_t> held(clean.size(), 0);
    std::vector<FileScan> unread(clean.size());
    const BusErrorGuard guard;
    if (progress != nullptr) {
        progress->AddToTotal(clean.size());
    }
    std::atomic<bool> stopped{false};
    ForEachShared(clean.size(), 1, 0, [&](std::size_t i) {
        unread[i].path = clean[i].path;
        if (progress != nullptr) {
            if (progress->Stopping()) {
                stopped = true;
                return;
            }
            progress->Starting(clean[i].path);
        }
        const std::size_t bytes = ReadHeld(pattern, clean[i], epOnly, unread[i], held[i]);
        if (progress != nullptr) {
            progress->Finished(bytes);
        }
    });
    if (stopped) {
        result.signature = std::string(signature);
        result.stopped = true;
        return result;
    }
    for (FileScan& scan : unread) {
        if (scan.Unread()) {
            result.unreadable.push_back(std::move(scan));
        }
    }

    result.cleanHitsByLength.assign(size, 0);
    for (const std::size_t length : held) {
        for (std::size_t l = 0; l < length; ++l) {
            ++result.cleanHitsByLength[l];
        }
    }
    // The shortest length that ends in a byte it fixes, is clean and strong
    // enough; else the whole signature without its trailing "??".
    // Each beginning is worth the lesser of its model's and its uniform bits.
    std::vector<double> bits = model.PrefixBits(pattern, SearchPlaceOf(epOnly));
    for (std::size_t length = 1, uniform = 0; length <= size; ++length) {
        uniform += static_cast<std::size_t>(FixedBits(pattern.mask[length - 1]));
        bits[length - 1] = std::min(bits[length - 1], double(uniform));
    }
    std::size_t chosen = 0;
    std::size_t whole = 0;
    for (std::size_t length = 1; length <= size; ++length) {
        if (pattern.mask[length - 1] == 0) {
            continue;
        }
        whole = length;
        if (chosen == 0 && result.cleanHitsByLength[length - 1] == 0 &&
            bits[length - 1] >= BitsWanted(minimumBits)) {
            chosen = length;
        }
    }
    if (chosen == 0) {
        chosen = whole;
    }
    result.bits = chosen == 0 ? 0 : bits[chosen - 1];
    result.signature = Groups(signature, chosen);
    result.cleanHits = chosen == 0 ? 0 : result.cleanHitsByLength[chosen - 1];
    result.unique = chosen != 0 && result.cleanHits == 0;
    return result;
}

std::string UnreadCleanText(std::size_t unreadable) {
    return std::to_string(unreadable) + (unreadable == 1 ? " clean file" : " clean files") +
           " could not be read, so the signature was not cut; make " +
           (unreadable == 1 ? "it" : "them") + " readable or leave " +
           (unreadable == 1 ? "it" : "them") + " out";
}

std::string ShortestOutcomeText(const ShortestSignature& found, int minimumBits) {
    if (found.cleanHitsByLength.empty()) {
        return "the signature fixes no byte, so it was not cut";
    }
    char figures[96];
    // Rounded down, so a cut short of the bits wanted never reads as enough.
    std::snprintf(figures, sizeof figures, "%.1f bits, %d clean files",
                  std::floor(found.bits * 10) / 10, found.cleanHits);
    if (found.unique && found.bits >= BitsWanted(minimumBits)) {
        return std::string("the shortest signature that matches no clean file: ") + figures;
    }
    return "no beginning of the signature both carries " + std::to_string(minimumBits) +
           " bits and matches no clean file; the whole signature: " + figures;
}
