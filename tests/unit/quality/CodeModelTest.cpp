/*
 * Tests a model that prices a pattern in bits, from how often its bytes were counted in entry code
 * and in code at large. A trainer collects the counts and Finish turns them into a model;
 * PrefixBits then gives a running total after each pattern byte, for a match at the entry point or
 * anywhere. Models also go through Serialize and Parse, which must keep their figures and refuse
 * damaged bytes with a reason. The last tests use a model through StrengthOf and
 * FindShortestSignature, where its bits decide what is weak and where a signature is cut.
 */
#include "quality/CodeModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "quality/ActiveCodeModel.h"
#include "quality/ShortestSignature.h"
#include "quality/SignatureStrength.h"
#include "text/BytePattern.h"

namespace {

// Uses EXPECT because ASSERT works only in functions that return void; after a fault the caller
// still gets the parsed pattern, and the test is marked as failed.
BytePattern Pattern(std::string_view text) {
    const ParsedPattern parsed = ParseBytePattern(text);
    EXPECT_EQ(parsed.fault, PatternFault::None) << text;
    return parsed.pattern;
}

// A literal passed straight in ends at its first zero byte, so data that holds one needs a string
// built with an explicit length.
std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::optional<CodeModel> Reread(const std::string& written, std::string& error) {
    return CodeModel::Parse(Bytes(written), error);
}

TEST(CodeModel, WithNoCountsEveryByteIsWorthTheBitsItFixes) {
    const CodeModel uniform;
    for (const SearchPlace place : {SearchPlace::EntryPoint, SearchPlace::Anywhere}) {
        EXPECT_EQ(uniform.PrefixBits(Pattern("55 8B ?? 6? ?0 EC"), place),
                  (std::vector<double>{8, 16, 16, 20, 24, 32}));
    }
}

// Entry points [41 42] twice and [41 43] once; code [01 02 01 02]; contexts
// of one byte. Each figure below is worked out from the counts by hand.
TEST(CodeModel, CountsGiveTheProbabilitiesWorkedOutByHand) {
    CodeModelTrainer trainer(1, 1);
    for (const char* entry : {"\x41\x42", "\x41\x43", "\x41\x42"}) {
        trainer.AddEntry(Bytes(entry));
    }
    trainer.AddCode(Bytes(std::string("\x01\x02\x01\x02", 4)));
    const CodeModel counted = trainer.Finish({1, 1}, {1, 1});

    // Code: the empty context saw 01 twice and 02 twice; (01) saw 02 twice.
    const double code01 = (2 + 2 / 256.0) / 6;
    // Each estimate is (count + kinds * estimate of the shorter context) / (total + kinds). After
    // 01 there are 2 counts of one kind, hence the 3. code01 also serves as the shorter context's
    // figure for 02, since 01 and 02 were each counted twice.
    const double code02 = (2 + code01 * 1) / 3;
    // Entry, first byte: every program began with 41 (3 of 3, one kind);
    // entry bytes at large: 41 three times, 42 twice, 43 once. What entry
    // code never saw escapes to code, which never saw 41 or 42 after nothing.
    const double below41 = (0 + 2 * (1 / 256.0)) / 6;
    // Three estimates are nested here: 3 first bytes of one kind give the 4, and 6 entry bytes of
    // three kinds give the 9. Inside them is the code estimate, 4 bytes of two kinds with no 41
    // among them.
    const double entry41 = (3 + 1 * ((3 + 3 * below41) / 9)) / 4;
    // Second byte: after 41, at the entry point and anywhere in entry code
    // alike, 42 twice and 43 once.
    const double below42 = (0 + 2 * (1 / 256.0)) / 6;
    const double atLarge42 = (2 + 3 * below42) / 9;
    // After 41 there are 3 counts of two kinds, which gives the 5. The fraction appears twice
    // because the entry point's context falls back on the same context anywhere in entry code, and
    // that one on the bytes at large.
    const double entry42 = (2 + 2 * ((2 + 2 * atLarge42) / 5)) / 5;

    std::string error;
    const std::optional<CodeModel> reread = Reread(counted.Serialize(), error);
    ASSERT_TRUE(reread) << error;
    // The trained model and the one read back must give the same figures, so a count lost in
    // writing shows up here.
    for (const CodeModel* model : {&counted, &*reread}) {
        const std::vector<double> code = model->PrefixBits(Pattern("01 02"), SearchPlace::Anywhere);
        ASSERT_EQ(code.size(), 2u);
        EXPECT_NEAR(code[0], -std::log2(code01), 1e-9);
        EXPECT_NEAR(code[1], -std::log2(code01 * code02), 1e-9);
        const std::vector<double> entry =
            model->PrefixBits(Pattern("41 42"), SearchPlace::EntryPoint);
        ASSERT_EQ(entry.size(), 2u);
        EXPECT_NEAR(entry[0], -std::log2(entry41), 1e-9);
        EXPECT_NEAR(entry[1], -std::log2(entry41 * entry42), 1e-9);
    }
    EXPECT_EQ(reread->Serialize(), counted.Serialize());
}

TEST(CodeModel, TheCurveMapsTheCountsBitsToRealOnes) {
    // Straight lines join the points, starting at zero: 15 lies halfway between 10 and 20 and
    // gives 5 + 3 / 2 = 6.5. Past the last point the slope is 1, so 30 gives 8 + 10 = 18.
    const CodeModel::Curve curve{{{10, 5}, {20, 8}}};
    EXPECT_DOUBLE_EQ(curve.Apply(5), 2.5) << "from nothing to the first point";
    EXPECT_DOUBLE_EQ(curve.Apply(15), 6.5);
    EXPECT_DOUBLE_EQ(curve.Apply(30), 18) << "past the last point every bit counts";
    const CodeModel curved = CodeModel().WithCurves(curve, {});
    // The curve is applied to the running total, not to each byte: 8 maps to 4, and 16 maps to 5 +
    // 6 * 0.3 = 6.8, where mapping byte by byte would give 4 + 4. The second curve is empty and
    // leaves the bits for Anywhere as they were.
    EXPECT_EQ(curved.PrefixBits(Pattern("11 22"), SearchPlace::EntryPoint),
              (std::vector<double>{4, 6.8}));
    EXPECT_EQ(curved.PrefixBits(Pattern("11 22"), SearchPlace::Anywhere),
              (std::vector<double>{8, 16}));
    std::string error;
    const auto reread = Reread(curved.Serialize(), error);
    ASSERT_TRUE(reread) << error;
    EXPECT_EQ(reread->Serialize(), curved.Serialize());
}

// The bytes with their last four made the right check again.
std::string Checked(std::string bytes) {
    // The check covers all bytes but the last four, which hold it with the lowest byte first. The
    // input needs at least four bytes, or the unsigned subtraction wraps around.
    const std::uint32_t check = CodeModel::Checksum(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() - 4});
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[bytes.size() - 4 + i] = static_cast<char>(check >> (8 * i));
    }
    return bytes;
}

TEST(CodeModel, DamagedFilesAreRefusedWithTheReason) {
    CodeModelTrainer trainer(2, 2);
    trainer.AddEntry(Bytes("\x55\x8B\xEC"));
    trainer.AddCode(Bytes("\x8B\x45\x08\x8B\x45\x0C"));
    const std::string good = trainer.Finish({1, 1}, {1, 1}).Serialize();
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x10;
    std::string version = good;
    version[16] = 2;
    // Drops the one byte before the check, so the last table ends a byte too soon.
    const std::string cut = good.substr(0, good.size() - 5) + good.substr(good.size() - 4);
    std::string longer = good;
    // The explicit length is needed: as a plain C string, "\x00" would be empty and nothing would
    // be inserted.
    longer.insert(good.size() - 4, "\x00", 1);
    const struct {
        std::string bytes;
        std::string why;
    } cases[] = {
        {"", "it is not a code model"},
        {"[Packer]\nsignature = 60 E8\n", "it is not a code model"},
        {Checked(version), "it is a code model of version 2, not of version 1"},
        {flipped, "its checksum does not match: the file is damaged"},
        {Checked(cut), "curve"},
        {Checked(longer), "bytes follow its last table"},
    };
    // The version, cut and longer cases pass through Checked so that they get past the checksum
    // and reach the later tests; the flipped one keeps its old check to fail exactly there. The
    // reason is searched for as part of the message, so the wording around it may change.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(CodeModel::Parse(Bytes(c.bytes), error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

// The model the programs carry knows compilers' entry code from packers'.
TEST(CodeModel, TheBuiltInModelFlagsCompilersEntryCodeAndNotAPackers) {
    const struct {
        const char* signature;
        bool weak;
    } cases[] = {
        {"55 8B EC 6A FF 68 ?? ?? ?? ?? 68", true},
        {"55 89 E5 83 EC 18", true},
        {"48 83 EC 28 E8 ?? ?? ?? ?? 48 83 C4 28 E9", true},
        {"60 BE ?? ?? ?? ?? 8D BE ?? ?? ?? ?? 57 83 CD FF EB", false},
    };
    for (const auto& c : cases) {
        const PatternStrength strength = StrengthOf(Pattern(c.signature), true, ActiveCodeModel());
        // Without this, a weak verdict could come from too few fixed bytes instead of from the
        // model. 55 89 E5 83 EC 18, for example, fixes 48 bits.
        EXPECT_GE(strength.bits, MinimumBits(true)) << c.signature << ": strong by its bytes alone";
        EXPECT_EQ(strength.Worth() < MinimumBits(true), c.weak)
            << c.signature << ": " << strength.modelBits << " bits";
    }
}

// Beginnings a model finds common are worth less, so Shortest keeps more.
TEST(CodeModel, ShortestCutsWhereTheModelsBitsAreEnough) {
    CodeModelTrainer trainer(4, 1);
    for (int program = 0; program < 10; ++program) {
        trainer.AddEntry(Bytes("\x55\x8B\xEC"));
    }
    const CodeModel model = trainer.Finish({1, 1}, {1, 1});
    const std::string signature = "55 8B EC 11 22 33 44 55";
    // With no counts three bytes are worth exactly the 24 bits asked for. The trained model saw
    // all ten programs begin with these three, so they add little and the cut moves to six bytes.
    EXPECT_EQ(FindShortestSignature(signature, true, {}, 24, CodeModel()).signature, "55 8B EC");
    const ShortestSignature found = FindShortestSignature(signature, true, {}, 24, model);
    EXPECT_EQ(found.signature, "55 8B EC 11 22 33");
    EXPECT_GE(found.bits, 24);
    // Index 4 is the total after five bytes, which shows that the result is the shortest and not
    // merely long enough.
    EXPECT_LT(model.PrefixBits(Pattern(signature), SearchPlace::EntryPoint)[4], 24)
        << "one byte fewer is not enough";
}

}  // namespace
