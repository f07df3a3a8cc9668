/*
 * Tests the step that replaces operands likely to change between builds with wildcards.
 * GeneralizeOperands decodes the code instruction by instruction and marks bytes as wild, and
 * Generalized writes the outcome as signature text. The first two tests call it directly, for
 * single operand kinds and for code that stops decoding. The last builds small PE images in memory
 * and goes through SignatureSampler, where generalising comes before the consensus of several
 * samples.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/SignatureSampler.h"
#include "quality/OperandGeneralizer.h"
#include "support/PeBuilder.h"

namespace {

// The base and size decide which immediates count as addresses: here 0x400000 up to 0x410000, so
// 0x406000 is one and 5 is not.
const CodeImage kImage32{CodeMachine::X86, 0x400000, 0x10000};
const CodeImage kImage64{CodeMachine::X64, 0x140000000, 0x10000};

// The code with its generalised bytes written "??", as a signature shows them.
std::string Generalized(const std::string& hex, const CodeImage& image, std::size_t* decoded) {
    const std::string bytes = HexBytes(hex);
    // The call gets a view of the bytes, so the string has to stay alive in a local variable.
    const OperandGeneralization result = GeneralizeOperands(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, image);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text += i == 0 ? "" : " ";
        text += result.wild[i] ? std::string("??") : std::string{kHex[byte >> 4], kHex[byte & 15]};
    }
    if (decoded != nullptr) {
        *decoded = result.decoded;
    }
    return text;
}

TEST(OperandGeneralizer, EachOperandKind) {
    const struct {
        const char* what;
        std::string code;
        const CodeImage* image;
        std::string generalized;
    } cases[] = {
        {"imm32 address in the image", "BE 00 60 40 00", &kImage32, "BE ?? ?? ?? ??"},
        {"imm32 outside the image", "B8 05 00 00 00", &kImage32, "B8 05 00 00 00"},
        {"push of an address", "68 10 20 40 00", &kImage32, "68 ?? ?? ?? ??"},
        {"disp32", "8D BE 00 B0 FF FF", &kImage32, "8D BE ?? ?? ?? ??"},
        {"absolute memory operand", "FF 15 00 20 40 00", &kImage32, "FF 15 ?? ?? ?? ??"},
        {"disp8 kept", "8B 45 08", &kImage32, "8B 45 08"},
        {"rel32 call", "E8 10 00 00 00", &kImage32, "E8 ?? ?? ?? ??"},
        {"rel32 jmp", "E9 F0 FF FF FF", &kImage32, "E9 ?? ?? ?? ??"},
        {"rel32 jcc", "0F 84 10 01 00 00", &kImage32, "0F 84 ?? ?? ?? ??"},
        {"rel8 jmp kept", "EB 10", &kImage32, "EB 10"},
        {"imm8 kept", "6A FF", &kImage32, "6A FF"},
        {"padding stepped over", "CC 90 00 00 E8 10 00 00 00 00 00 CC", &kImage32,
         "CC 90 00 00 E8 ?? ?? ?? ?? 00 00 CC"},
        {"rip-relative disp32", "48 8B 05 10 00 00 00", &kImage64, "48 8B 05 ?? ?? ?? ??"},
        {"64-bit imm address", "48 B8 00 10 00 40 01 00 00 00", &kImage64,
         "48 B8 ?? ?? ?? ?? ?? ?? ?? ??"},
    };
    // A 32-bit immediate is wild only if its value, lowest byte first, lies in the image. Relative
    // 32-bit targets and 32-bit displacements are wild whatever they hold, as FF FF B0 00 in the
    // disp32 case shows, and 8-bit operands stay.
    for (const auto& c : cases) {
        std::size_t decoded = 0;
        EXPECT_EQ(Generalized(c.code, *c.image, &decoded), c.generalized) << c.what;
        // Decoding must reach the end, so that a kept operand was kept by choice and not because
        // decoding stopped before it.
        EXPECT_EQ(decoded, HexBytes(c.code).size()) << c.what;
    }
}

TEST(OperandGeneralizer, StopsAtTheFirstInstructionThatDoesNotDecode) {
    // push es does not exist in 64-bit code: the bytes from there stay.
    std::size_t decoded = 0;
    // The second call would decode by itself, but it lies behind the byte that does not and stays
    // fixed. The count covers just the first call: one opcode byte and four operand bytes.
    EXPECT_EQ(Generalized("E8 10 00 00 00 06 E8 10 00 00 00", kImage64, &decoded),
              "E8 ?? ?? ?? ?? 06 E8 10 00 00 00");
    EXPECT_EQ(decoded, 5u);
    // A sample cut inside an instruction decodes up to it.
    EXPECT_EQ(Generalized("90 E8 10 00", kImage32, &decoded), "90 E8 10 00");
    EXPECT_EQ(decoded, 1u);
    const OperandGeneralization other =
        GeneralizeOperands(std::vector<std::uint8_t>{0x60, 0xBE}, {CodeMachine::Other, 0, 0});
    EXPECT_FALSE(other.supported);
    EXPECT_EQ(other.decoded, 0u);
}

// A packer's entry whose addresses change with every build: one sample gives
// the signature every build of it shares.
TEST(OperandGeneralizer, OneUpxLikeSampleGivesTheSignatureOfEveryBuild) {
    // The argument is the low half of an address: "00 60" makes BE 00 60 40 00, which loads
    // 0x406000, inside the image. The section maps the entry point at 0x1000 to file offset 0x400,
    // where the code is placed.
    const auto sample = [](const std::string& address) {
        return PeBuilder()
            .ImageBase(0x400000)
            .ImageSize(0x20000)
            .EntryPoint(0x1000)
            .Section(0x1000, 0x1000, 0x400)
            .Bytes(0x400, HexBytes("60 BE " + address + " 40 00 8D BE 00 B0 FF FF 57 83 CD FF"))
            .MinimumSize(0x600)
            .Build();
    };
    for (const bool generalize : {false, true}) {
        SignatureSampler sampler;
        // Thirteen bytes end right after the 57: 1 for 60, 5 for BE and its address, 6 for 8D BE
        // and its displacement, and 1 more. The 83 CD FF behind them stays out.
        sampler.Begin(0, 13, generalize);
        const std::string image = sample("00 60");
        ASSERT_EQ(sampler.SampleBytes(reinterpret_cast<const std::uint8_t*>(image.data()),
                                      image.size(), SampleMode::EntryPoint, 0),
                  SampleOutcome::Sampled);
        EXPECT_EQ(sampler.BuildPattern(), generalize ? "60 BE ?? ?? ?? ?? 8D BE ?? ?? ?? ?? 57 "
                                                     : "60 BE 00 60 40 00 8D BE 00 B0 FF FF 57 ");
    }
    SignatureSampler sampler;
    sampler.Begin(0, 13, true);
    for (const char* address : {"00 60", "00 80", "00 30"}) {
        const std::string image = sample(address);
        sampler.SampleBytes(reinterpret_cast<const std::uint8_t*>(image.data()), image.size(),
                            SampleMode::EntryPoint, 0);
    }
    // The consensus alone would not give this: the three addresses differ in one byte and share
    // 00, 40 and 00, and the displacement is the same in all samples. Those shared bytes are wild
    // because each sample was generalised first.
    EXPECT_EQ(sampler.BuildPattern(), "60 BE ?? ?? ?? ?? 8D BE ?? ?? ?? ?? 57 ")
        << "generalised, then the consensus";
}

}  // namespace
