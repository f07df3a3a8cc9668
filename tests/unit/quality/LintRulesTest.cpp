/*
 * Tests the lint rules from single signatures up to a whole store. SignatureFindings judges one
 * pattern, UnreadHintPart reads the hint in a title, and Shadows and FindShadowed decide which
 * records already match all that another matches. LintStore then brings findings and strengths
 * together for the records of the fixture's store. A model without counts is used wherever a
 * strength is needed, so the expected bits can be counted from the pattern text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "quality/HintCheck.h"
#include "quality/Lint.h"
#include "quality/PatternRules.h"
#include "quality/Shadowing.h"
#include "quality/SignatureStrength.h"
#include "support/RandomSignatures.h"
#include "support/StoreFixture.h"
#include "text/BytePattern.h"

namespace {

// A model with no counts prices every byte at the bits it fixes.
const CodeModel kUniform;

// Returns the rule names in the order they were found, which the callers compare as well, and
// passes the fixed bits back through the last parameter.
std::vector<std::string> RulesOf(std::string_view signature, bool epOnly, int& bits) {
    std::vector<std::string> rules;
    PatternStrength strength;
    for (const LintFinding& finding :
         SignatureFindings(0, ParseBytePattern(signature), epOnly, kUniform, strength)) {
        rules.push_back(finding.rule);
    }
    bits = strength.bits;
    // Without counts the model must agree with the plain count of fixed bits, also at 0 for a
    // malformed signature.
    EXPECT_EQ(strength.modelBits, strength.bits) << signature;
    return rules;
}

TEST(LintRules, EachSignatureRuleFlagsWhatItMustAndNothingElse) {
    using Rules = std::vector<std::string>;
    const struct {
        std::string signature;
        bool epOnly;
        int bits;
        Rules rules;
    } cases[] = {
        // 32 bits are enough at the entry point, 34 anywhere.
        {"60 E8 00 00", true, 32, {}},
        {"60 E8 00 00", false, 32, {"weak"}},
        {"60 E8 00 00 4?", false, 36, {}},
        {"60 E8 00", true, 24, {"weak"}},
        // Half-fixed bytes count four bits.
        {"6? ?8 00 00 11", true, 32, {}},
        // Eight "??" in a row are allowed between fixed bytes, nine are not.
        {"60 E8 00 00 ?? ?? ?? ?? ?? ?? ?? ?? 11 22 33 44 55 66 77 88", true, 96, {}},
        {"60 E8 00 00 ?? ?? ?? ?? ?? ?? ?? ?? ?? 11 22 33 44 55 66 77 88",
         true,
         96,
         {"wildcard-run"}},
        // More "??" than fixed bytes, not as many.
        {"60 E8 00 00 ?? ?? ?? ?? ?? 11", true, 40, {}},
        {"60 E8 00 00 ?? ?? ?? ?? ?? ?? 11", true, 40, {"mostly-wildcards"}},
        // Leading "??" only cost a record matched anywhere; trailing ones always.
        {"?? 60 E8 00 00 11", true, 40, {}},
        {"?? 60 E8 00 00 11", false, 40, {"leading-wildcards"}},
        {"60 E8 00 00 11 ??", true, 40, {"trailing-wildcards"}},
        {"60 E", true, 0, {"malformed"}},
        {"60 XY", true, 0, {"malformed"}},
        {"?? ??", false, 0, {"malformed"}},
        {"", false, 0, {"malformed"}},
    };
    for (const auto& c : cases) {
        // No case expects -1, so the 0 of the malformed signatures has to come from the call.
        int bits = -1;
        EXPECT_EQ(RulesOf(c.signature, c.epOnly, bits), c.rules) << c.signature;
        EXPECT_EQ(bits, c.bits) << c.signature;
    }
    // At the entry point there is one place to match, so the chance is 2^-32. Anywhere is reckoned
    // over 2^30 places, a GiB: 34 bits give 2^(30 - 34) = 0.0625.
    EXPECT_DOUBLE_EQ(ChanceMatches(32, true), 1.0 / 4294967296.0);
    EXPECT_DOUBLE_EQ(ChanceMatches(34, false), 0.0625);
    EXPECT_DOUBLE_EQ(ChanceMatches(18.5, true), std::exp2(-18.5)) << "bits need not be whole";
}

TEST(LintRules, TheModelsFiguresAreSaidInRoundNumbers) {
    const struct {
        double bits;
        bool epOnly;
        std::string text;
    } cases[] = {
        {std::log2(40), true,
         "the entry code of common compilers begins so in about one program in 40"},
        {19, true, "the entry code of common compilers begins so in about one program in 520,000"},
        {0, true, "the entry code of common compilers begins so in about every program"},
        {30 - std::log2(3), false, "real code holds it about 3 times a GiB"},
        {30 + 1, false, "real code holds it about 0.5 times a GiB"},
        {30 - std::log2(66000), false, "real code holds it about 66,000 times a GiB"},
    };
    // Bits are turned back into counts with two significant digits: 2^19 = 524,288 is said as
    // 520,000. For a match anywhere the figure is 2^(30 - bits), so 31 bits give 0.5 a GiB.
    for (const auto& c : cases) {
        EXPECT_EQ(RealCodeChanceText(c.bits, c.epOnly), c.text) << c.bits;
    }
}

TEST(LintRules, AHintThatDoesNotReadBackIsNamed) {
    const struct {
        std::string title;
        std::optional<std::string> unread;
    } cases[] = {
        {"[No hint]", std::nullopt},
        {"[T] // Hint = $EP_WIN + $0010", std::nullopt},
        {"[T] // Hint = $ep_win", std::nullopt},
        {"[T] // Hint = - $00FF", std::nullopt},
        {"[T] // Hint = $FILE_START 16", std::nullopt},
        {"[T] // Hint = $EP_WIN+$10", std::nullopt},
        {"[T] // Hint = $EP_WIN\t+ $10", std::nullopt},
        {"[T] // Hint = 16 $EP_WIN", std::nullopt},
        {"[T] // Hint = $EP_WIN + 10 + 2", "+"},
        {"[T] // Hint = $10", "$10"},
        {"[T] // Hint = $EP_WN + $10", "$EP_WN"},
        {"[T] // Hint = $EP_WIN + $1G", "$1G"},
        {"[T] // Hint = $EP_WIN $HDR_START", "$HDR_START"},
        {"[T] // Hint = $EP_WIN +", "a sign with no shift after it"},
        {"[T] // Hint = ", "an empty hint"},
        {"[T] // Hint = about here", "about"},
    };
    // No value means that the title has no hint or that all of it was read. Otherwise the first
    // part that does not fit is returned: in "+ 10 + 2" the second sign, and in "about here" just
    // "about". Names are read in either case, and a shift may stand without its sign beside a
    // name, but not alone.
    for (const auto& c : cases) {
        EXPECT_EQ(UnreadHintPart(c.title), c.unread) << c.title;
    }
}

// Drops the fault, so it suits only texts known to be well formed.
BytePattern PatternOf(const std::string& text) {
    return ParseBytePattern(text).pattern;
}

TEST(Shadowing, ACaseForEveryReason) {
    const struct {
        std::string a;
        bool aEpOnly;
        std::string b;
        bool bEpOnly;
        bool shadows;
    } cases[] = {
        {"55 8B", true, "55 8B EC", true, true},
        {"55 8B EC", true, "55 8B", true, false},  // needs bytes b does not fix
        {"8B EC", true, "55 8B EC", true, false},  // ep_only: only at the same place
        {"8B EC", false, "55 8B EC", true, true},  // anywhere: at any place inside
        {"8B EC", false, "55 8B EC", false, true},
        {"55 8B", true, "55 8B EC", false, false},  // b matches where a cannot
        {"55 ??", true, "55 8B", true, true},
        {"55 8?", true, "55 8B", true, true},
        {"55 8B", true, "55 8?", true, false},  // b lets 80 through, a does not
        {"55 ?B", true, "55 8?", true, false},
        {"55 8B", true, "55 8C", true, false},
    };
    for (const auto& c : cases) {
        const BytePattern a = PatternOf(c.a);
        const BytePattern b = PatternOf(c.b);
        // The first argument is the record that would hide the second: the result is true when it
        // matches wherever the second does. So "55 8?" shadows "55 8B", but not the other way
        // round, since the second would also accept 55 80.
        EXPECT_EQ(Shadows({&a, SearchPlaceOf(c.aEpOnly)}, {&b, SearchPlaceOf(c.bEpOnly)}),
                  c.shadows)
            << c.a << " / " << c.b;
    }
}

// The indexed search finds exactly the pairs that comparing all pairs finds.
TEST(Shadowing, FindsWhatComparingEveryPairFinds) {
    // The fixed seed makes every run test the same patterns, so a failing round can be repeated.
    std::mt19937 random(12);
    std::size_t found = 0;
    for (int round = 0; round < 100; ++round) {
        std::vector<BytePattern> patterns;
        std::vector<ShadowRecord> records;
        const int count = 1 + static_cast<int>(random() % 40);
        // The records keep pointers into this vector. Without the reserve a later push_back could
        // move the patterns and leave those pointers dangling.
        patterns.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const ParsedPattern parsed =
                ParseBytePattern(RandomSignatureText(random, 1 + static_cast<int>(random() % 5)));
            patterns.push_back(parsed.pattern);
            // A pattern that did not parse becomes a null pointer instead of being left out, so
            // positions in records and patterns stay the same. About one record in three is
            // matched at the entry point only.
            records.push_back({parsed.fault == PatternFault::None ? &patterns.back() : nullptr,
                               SearchPlaceOf(random() % 3 == 0)});
        }
        std::vector<ShadowedPair> expected;
        // The shadowed record is the outer loop because the results are compared in order: sorted
        // by shadowed record, then by the one that shadows it.
        for (int b = 0; b < count; ++b) {
            for (int a = 0; a < count; ++a) {
                // Only a record paired with itself is skipped. Two equal patterns in the same
                // place shadow each other and give two pairs.
                if (a != b && Shadows(records[a], records[b])) {
                    expected.push_back({a, b});
                }
            }
        }
        EXPECT_EQ(FindShadowed(records), expected) << "round " << round;
        // Kept to one a shadowed record, with the count of all.
        std::vector<ShadowedPair> first;
        std::vector<int> counts(records.size(), 0);
        for (const ShadowedPair& pair : expected) {
            // The increment runs for every pair but the test sees the old count, so the first pair
            // of each shadowed record is kept while all of them are counted.
            if (counts[static_cast<std::size_t>(pair.shadowed)]++ == 0) {
                first.push_back(pair);
            }
        }
        std::vector<int> totals;
        // The limit cuts the pairs returned, not the totals: a record with five shadowing ones
        // gives one pair and a total of 5.
        EXPECT_EQ(FindShadowed(records, 1, &totals), first) << "round " << round;
        EXPECT_EQ(totals, counts) << "round " << round;
        found += expected.size();
    }
    // Guards against passing on nothing: if the random patterns seldom shadowed each other, both
    // searches would agree on empty lists.
    EXPECT_GT(found, 100u);
}

class Lint : public StoreFixture {};

TEST_F(Lint, OverlapsNameTheOtherRecordAndTellAmbiguityFromRedundancy) {
    Add("[Packer A]", "55 8B EC 6A FF 68", true);
    Add("[Packer A] // Hint = $EP_WIN", "55 8B EC 6A FF 68 ?? ?? 11 22", true);
    Add("[Packer B]", "55 8B EC 6A FF 68 ?? ?? 33 44", true);
    const LintReport report = LintStore(store_, kUniform);
    std::vector<std::string> seen;
    for (const LintFinding& finding : report.findings) {
        // The records may break other rules too; those findings are not part of this test.
        if (finding.rule == "redundant" || finding.rule == "ambiguous") {
            seen.push_back(finding.rule + " " + std::string(store_.GetAt(finding.record)->Title()) +
                           ": " + finding.reason);
        }
    }
    std::sort(seen.begin(), seen.end());
    // The title decides between the two rules, and the hint does not count as part of it: the
    // second record is redundant beside #1, while [Packer B] has another title and is ambiguous.
    // Neither longer record shadows the other, as 11 22 and 33 44 differ.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "ambiguous [Packer B]: every file it matches is also identified as #1 "
                        "[Packer A]",
                        "redundant [Packer A] // Hint = $EP_WIN: #1 [Packer A] with the same "
                        "title matches every file this one matches"}));
    std::vector<int> bits;
    for (const PatternStrength& strength : report.strength) {
        bits.push_back(strength.bits);
    }
    // Wildcards add nothing: six fixed bytes give 48 bits and eight give 64.
    EXPECT_EQ(bits, (std::vector<int>{48, 64, 64}));
}

// Records many others shadow name a few of them and say how many there are;
// records whose signature another holds too are linted, not hidden.
TEST_F(Lint, ManyShadowingRecordsAreCountedAndEqualSignaturesSeen) {
    store_.unique = false;
    Add("[Long]", "55 8B EC 6A FF 68", false);
    // Each pair is two neighbouring bytes of [Long], and all records are matched anywhere, so each
    // part matches wherever [Long] does.
    for (const char* pair : {"55 8B", "8B EC", "EC 6A", "6A FF", "FF 68"}) {
        Add(std::string("[Part ") + pair + "]", pair, false);
    }
    Add("[Twin]", "55 8B EC 6A FF 68", false);
    const LintReport report = LintStore(store_, kUniform);
    std::vector<std::string> about;
    for (const LintFinding& finding : report.findings) {
        if (finding.rule == "ambiguous" &&
            store_.GetAt(finding.record)->Title().starts_with("[Long]")) {
            about.push_back(finding.reason);
        }
    }
    // The six shadowing records, five parts and the twin, are gathered in one finding. Each record
    // named carries a '#', so three of them mean that three of the six are named.
    ASSERT_EQ(about.size(), 1u);
    EXPECT_NE(about[0].find("(6 records in all)"), std::string::npos) << about[0];
    EXPECT_EQ(std::count(about[0].begin(), about[0].end(), '#'), 3) << about[0];
}

}  // namespace
