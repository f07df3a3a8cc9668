/*
 * Exports a store as rule text, has YARA compile that text, and checks the compiled rules against
 * the records they came from. Format fills counts_ and returns the text, and the "number" meta
 * value leads from a compiled rule back to its record. The tests cover the facts stored as meta,
 * the uniqueness of identifiers, and whether the rules find the same records in random files as a
 * plain reference matcher does.
 */
#include "interchange/YaraRules.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>
#include <set>
#include <span>

#include "support/PeBuilder.h"
#include "support/RandomSignatures.h"
#include "support/ReferenceMatcher.h"
#include "support/StoreFixture.h"
#include "support/YaraRuntime.h"

namespace {

// The span only points into the text and copies nothing, so the string has to outlive it and stay
// unchanged meanwhile.
std::span<const std::uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class YaraRulesTest : public StoreFixture {
protected:
    std::string Format() {
        // Cleared first, so that the counts describe this export alone.
        counts_ = {};
        return FormatYaraRules(store_, &counts_);
    }

    // The rules compiled, without a single error (warnings are allowed).
    std::vector<CompiledYara::Rule> CompiledRules(const std::string& source) {
        const CompiledYara yara(source);
        // A compile error is reported together with YARA's messages, but the test goes on; callers
        // that depend on the rules check their number themselves.
        EXPECT_EQ(yara.Errors(), 0) << ::testing::PrintToString(yara.Messages());
        return yara.Rules();
    }

    YaraExportCounts counts_;
};

TEST_F(YaraRulesTest, EveryKindOfRecordCompilesWithItsFactsAsMeta) {
    const std::string longTitle = "[" + std::string(258, 'L') + "]";
    // The spaces after \x01 and \x7F are needed: a hex escape takes in every hex digit that
    // follows, so the 'd' of "del" and the 'e' would otherwise become part of it.
    const std::string oddTitle = std::string("[Quote \" back \\ tab\x01 del\x7F e\xE9]");
    std::string longSignature;
    for (int i = 0; i < 2730; ++i) {
        longSignature += (i == 0 ? "" : " ") + std::string(i % 7 == 0 ? "??" : "8B");
    }
    struct Made {
        std::string title;
        std::string signature;
        bool epOnly;
    };
    // Each entry must become a rule. The title [Wrapped] occurs twice, so an identifier built from
    // the title alone would clash.
    const std::vector<Made> valid = {
        {"[Nibbles]", "4? ?B 60", false},
        {"[Wrapped]", "?? ?? 60 E8 ?? ??", true},
        {"[Wrapped]", "?? 60 E8 00 ??", false},
        {"[Hinted] // Hint = $EP_WIN + $0010", "60 E9", true},
        {"[Back] // Hint = $FILE_START - $0020", "60 EA", false},
        {oddTitle, "60 EB", false},
        {longTitle, "60 EC", true},
        {"[Long signature]", longSignature, false},
        {"[Only nibbles]", "4? ?4", false},
    };
    for (const Made& made : valid) {
        ASSERT_NE(Add(made.title, made.signature, made.epOnly), nullptr) << made.title;
    }
    // Three signatures that cannot be rules: half a byte, letters that are no hex digits, and
    // wildcards only. The number -7 makes the comment left in the export for the first one easy to
    // find, and shows that a negative number is written as it is.
    Add("[Odd]", "60 E", false)->number = -7;
    Add("[Not hex]", "60 XY", false);
    Add("[Wild]", "?? ??", true);

    const std::string source = Format();
    EXPECT_EQ(counts_.rules, static_cast<int>(valid.size()));
    EXPECT_EQ(counts_.skipped, 3);
    EXPECT_NE(source.find("// record -7 \"[Odd]\" is not a rule"), std::string::npos);
    const std::vector<CompiledYara::Rule> rules = CompiledRules(source);
    ASSERT_EQ(rules.size(), valid.size());

    // The identifier starts with 'r' and digits and may not end in an underscore. The 128 checked
    // below is YARA's own limit on the length of an identifier.
    const std::regex identifier("r[0-9]+_[A-Za-z0-9_]*[A-Za-z0-9]");
    std::set<std::string> identifiers;
    std::map<std::string, CompiledYara::Rule> byNumber;
    for (const CompiledYara::Rule& rule : rules) {
        EXPECT_TRUE(std::regex_match(rule.identifier, identifier)) << rule.identifier;
        EXPECT_LE(rule.identifier.size(), 128u);
        identifiers.insert(rule.identifier);
        // A rule without a "number" makes at() throw, which fails the test.
        byNumber[rule.meta.at("number")] = rule;
    }
    EXPECT_EQ(identifiers.size(), rules.size());
    for (int i = 0; i < store_.GetCount(); ++i) {
        const SignatureRecord& record = *store_.GetAt(i);
        const auto rule = byNumber.find(std::to_string(record.number));
        // The skipped records have no rule; the size check above has already made sure that none
        // of the valid ones is missing.
        if (rule == byNumber.end()) {
            continue;
        }
        // The title comes back byte for byte through the escapes.
        EXPECT_EQ(rule->second.meta.at("title"), record.Title());
        EXPECT_EQ(rule->second.meta.at("ep_only"), record.epOnly ? "true" : "false");
        if (record.Title() == "[Hinted] // Hint = $EP_WIN + $0010") {
            EXPECT_EQ(rule->second.meta.at("anchor"), "$EP_WIN");
            // The hint's offset is hexadecimal and the meta value decimal: $0010 gives 16, and "-
            // $0020" gives -32.
            EXPECT_EQ(rule->second.meta.at("shift"), "16");
        }
        if (record.Title() == "[Back] // Hint = $FILE_START - $0020") {
            EXPECT_EQ(rule->second.meta.at("anchor"), "$FILE_START");
            EXPECT_EQ(rule->second.meta.at("shift"), "-32");
        }
    }
}

TEST_F(YaraRulesTest, TenThousandRecordsOfOneTitleGetDistinctIdentifiers) {
    for (int i = 0; i < 10000; ++i) {
        char signature[16];
        // The low byte comes before the high byte, so 9999 (0x270F) gives "E8 0F 27" and no two
        // signatures are alike. Title and number are the same throughout, so these two cannot be
        // what tells the identifiers apart.
        std::snprintf(signature, sizeof signature, "E8 %02X %02X", i & 0xFF, i >> 8);
        Add("[Same]", signature)->number = 1;
    }
    const std::vector<CompiledYara::Rule> rules = CompiledRules(Format());
    std::set<std::string> identifiers;
    for (const CompiledYara::Rule& rule : rules) {
        identifiers.insert(rule.identifier);
    }
    EXPECT_EQ(identifiers.size(), 10000u);
}

// Compiled by YARA, the rules match exactly the files the byte-by-byte
// reference matches, ep_only records included (on PE files).
TEST_F(YaraRulesTest, RulesMatchWhatTheReferenceMatcherMatches) {
    std::mt19937 random(29);
    std::size_t anywhere = 0;
    std::size_t atEntry = 0;
    for (int round = 0; round < 12; ++round) {
        ResetStore(store_);
        std::vector<std::string> signatures;
        for (int i = 0; i < 30; ++i) {
            signatures.push_back(RandomSignatureText(random, 6));
            // Indexes 0, 3, 6 up to 27 become entry point records, ten of the thirty.
            Add("[Record " + std::to_string(i) + "]", signatures.back(), i % 3 == 0);
        }
        const CompiledYara yara(Format());
        ASSERT_EQ(yara.Errors(), 0) << ::testing::PrintToString(yara.Messages());
        std::map<std::string, int> numberOfRule;
        for (const CompiledYara::Rule& rule : yara.Rules()) {
            numberOfRule[rule.identifier] = std::stoi(rule.meta.at("number"));
        }
        for (int file = 0; file < 10; ++file) {
            std::string bytes = RandomFileWith(signatures, random() % 200, random);
            // Even files stay raw random bytes and odd ones become PE images: 1, 5 and 9 as PE32,
            // 3 and 7 as PE32+ with the raw pointer 0x5FF, which is rounded down to 0x400.
            if (file % 2 == 1) {
                // PE32 and PE32+, and a raw pointer the loader rounds down: both
                // readers find the entry point at 0x400.
                PeBuilder pe;
                if (file % 4 == 3) {
                    pe.Pe32Plus(0x140000000).FileAlignment(0x200);
                }
                // random() % 10 * 3 groups as (random() % 10) * 3, so it picks just the signatures
                // of entry point records. Their matching bytes go at 0x400, where the entry point
                // lies, with the random bytes behind them.
                bytes =
                    pe.EntryPoint(0x1000)
                        .Section(0x1000, 0x1000, file % 4 == 3 ? 0x5FF : 0x400)
                        .Bytes(0x400, BytesMatching(signatures[random() % 10 * 3], random) + bytes)
                        .Build();
            }
            std::set<int> expected;
            for (const int i : ReferenceMatches(store_, BytesOf(bytes))) {
                // The reference gives store indexes and YARA gives rule identifiers; both are
                // turned into record numbers so that the sets can be compared.
                expected.insert(store_.GetAt(i)->number);
                ++(store_.GetAt(i)->epOnly != 0 ? atEntry : anywhere);
            }
            std::set<int> found;
            for (const std::string& rule : yara.Matching(BytesOf(bytes))) {
                found.insert(numberOfRule.at(rule));
            }
            EXPECT_EQ(found, expected) << "round " << round << " file " << file;
        }
    }
    // The inputs must give matches of both kinds for the comparison to mean anything.
    EXPECT_GT(anywhere, 50u);
    EXPECT_GT(atEntry, 10u);
}

}  // namespace
