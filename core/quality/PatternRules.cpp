/*
 * Turns one parsed signature into lint findings. A pattern that did not parse gives a single
 * finding and a zeroed strength; otherwise the strength is worked out first, then the mask is
 * walked to count wildcards at the ends and inside, and the later checks read those counts. The
 * checks do not exclude one another, so one signature can collect several findings.
 */
#include "quality/PatternRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "quality/LintRules.h"
#include "quality/SignatureStrength.h"
#include "text/BytePattern.h"

namespace {

std::string Figure(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Words the weak finding around the lower of the two figures, the one Worth() was judged by. A
// model figure of 33.97 shows as 33.9 against 34 wanted.
std::string StrengthReason(const PatternStrength& strength, bool epOnly) {
    const std::string wanted = "at least " + std::to_string(MinimumBits(epOnly)) + " wanted";
    if (strength.modelBits < strength.bits) {
        // Rounded down, so a weak figure never reads as the one wanted.
        return Figure("%.1f", std::floor(strength.modelBits * 10) / 10) +
               " bits by the model of real code (" + std::to_string(strength.bits) +
               " if bytes were random; " + wanted +
               "): " + RealCodeChanceText(strength.modelBits, epOnly);
    }
    // At an entry point the chance is 2^-bits, so 20 bits print as one file in 1048576; anywhere,
    // 30 bits print as 1 time a GiB.
    const double chance = ChanceMatches(strength.bits, epOnly);
    return std::to_string(strength.bits) + " bits of information (" + wanted + "): " +
           (epOnly ? "even random bytes stand so at the entry point of one file in " +
                         Figure("%.0f", 1 / chance)
                   : "even random bytes hold it " + Figure("%.3g", chance) + " times a GiB");
}

}  // namespace

std::vector<LintFinding> SignatureFindings(int record, const ParsedPattern& parsed, bool epOnly,
                                           const CodeModel& model, PatternStrength& strength,
                                           double upTo) {
    std::vector<LintFinding> findings;
    if (parsed.fault != PatternFault::None) {
        strength = {};
        findings.push_back(
            MakeFinding(LintRule::Malformed, record,
                        "the signature has " + std::string(PatternFaultText(parsed.fault))));
        return findings;
    }
    const BytePattern& pattern = parsed.pattern;
    // A low `upTo` is raised to kBitsToJudge: the model's bits stop at that limit, and a limit
    // under the minimum would make strong signatures look weak.
    strength = StrengthOf(pattern, epOnly, model, std::max(upTo, kBitsToJudge));
    if (strength.Worth() < MinimumBits(epOnly)) {
        findings.push_back(MakeFinding(LintRule::Weak, record, StrengthReason(strength, epOnly)));
    }
    const std::size_t size = pattern.Size();
    std::size_t leading = 0;
    while (leading < size && pattern.mask[leading] == 0) {
        ++leading;
    }
    std::size_t trailing = 0;
    // Stops at the leading run, so no wildcard is counted at both ends.
    while (trailing < size - leading && pattern.mask[size - 1 - trailing] == 0) {
        ++trailing;
    }
    std::size_t wildcards = 0;
    std::size_t fixed = 0;
    std::size_t longestRun = 0;
    std::size_t longestAt = 0;
    // Only the middle is walked, so the ends never count as a run. `longestAt` counts from zero:
    // with mask FF 00 00 FF the run of 2 ends at i = 2 and starts at 2 + 1 - 2 = 1. Of equal runs
    // the first is reported.
    for (std::size_t i = leading, run = 0; i < size - trailing; ++i) {
        wildcards += pattern.mask[i] == 0 ? 1 : 0;
        fixed += pattern.mask[i] == 0xFF ? 1 : 0;
        run = pattern.mask[i] == 0 ? run + 1 : 0;
        if (run > longestRun) {
            longestRun = run;
            longestAt = i + 1 - run;
        }
    }
    wildcards += leading + trailing;
    if (longestRun > static_cast<std::size_t>(kMaxWildcardRun)) {
        findings.push_back(MakeFinding(
            LintRule::WildcardRun, record,
            std::to_string(longestRun) + " \"??\" in a row from byte " + std::to_string(longestAt) +
                " (at most " + std::to_string(kMaxWildcardRun) + " keep a signature tight)"));
    }
    // A half-fixed byte is in neither count, so the two need not add up to the size.
    if (wildcards > fixed) {
        findings.push_back(MakeFinding(LintRule::MostlyWildcards, record,
                                       std::to_string(wildcards) + " of its " +
                                           std::to_string(size) + " bytes are \"??\" and only " +
                                           std::to_string(fixed) + " are fixed"));
    }
    // For an ep_only record leading wildcards set how far past the entry point the first fixed
    // byte stands, so they are not reported.
    if (leading > 0 && !epOnly) {
        findings.push_back(
            MakeFinding(LintRule::LeadingWildcards, record,
                        "starts with " + std::to_string(leading) +
                            " \"??\", which a record matched anywhere only pays for"));
    }
    if (trailing > 0) {
        findings.push_back(MakeFinding(
            LintRule::TrailingWildcards, record,
            "ends with " + std::to_string(trailing) +
                " \"??\", which match anything but need the file to be " +
                std::to_string(trailing) + (trailing == 1 ? " byte" : " bytes") + " longer"));
    }
    return findings;
}
