/*
 * Checks how the text boxes of the signature maker become a sampling request, and that requests
 * with odd values still run to an end. ReadMakeInputs either names the first problem it finds or
 * fills the request, which RunSampleFolder then carries out with a sampler. The first two tests
 * stop at the request; the last one runs it against a real temporary folder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "authoring/MakeRequest.h"
#include "authoring/SignatureSampler.h"
#include "support/PeBuilder.h"
#include "support/TempDir.h"

namespace {

// Leading spaces, a sign and a 0x prefix are accepted, reading stops at the first character that
// is no digit, and text without digits gives 0. The start is read as hexadecimal whatever the
// length's radix: 0x10 is 16 even in the row whose length 100 is decimal. Values too large for 32
// bits stop at the nearest limit instead of wrapping.
TEST(ReadMakeInputs, BoxesAreReadAsStrtolReadsThem) {
    const struct {
        std::string start;
        std::string length;
        LengthRadix radix;
        std::int32_t startOffset;
        std::int32_t lengthRead;
    } cases[] = {
        {"  400", "100", LengthRadix::Hex, 0x400, 256},
        {"0x10", "100", LengthRadix::Dec, 0x10, 100},
        {"-8", "+12", LengthRadix::Dec, -8, 12},
        {"zz", "  ", LengthRadix::Hex, 0, 0},
        {"1G", "7fffffffffffffffffff", LengthRadix::Hex, 1, INT32_MAX},
        {"", "-99999999999999999999", LengthRadix::Dec, 0, INT32_MIN},
    };
    for (const auto& c : cases) {
        MakeInputs inputs;
        inputs.folder = "samples";
        inputs.entryPoint = false;
        inputs.autoLength = false;
        inputs.startMode = StartMode::Offset;
        inputs.start = c.start;
        inputs.length = c.length;
        inputs.lengthRadix = c.radix;
        SampleRunRequest request;
        // A length of two spaces is not an empty length: it passes the check and reads as 0.
        ASSERT_EQ(ReadMakeInputs(inputs, request), MakeInputProblem::None) << c.start;
        EXPECT_EQ(request.mode, SampleMode::Offset);
        EXPECT_EQ(request.startOffset, c.startOffset) << c.start;
        EXPECT_EQ(request.length, c.lengthRead) << c.length;
    }
}

TEST(ReadMakeInputs, ModesAndTheChecksInTheirOrder) {
    MakeInputs inputs;
    SampleRunRequest request;
    inputs.start = "401000";
    // No length is asked for yet, because automatic length is on by default; the missing folder is
    // the first problem.
    EXPECT_EQ(ReadMakeInputs(inputs, request), MakeInputProblem::EmptyPath);
    inputs.autoLength = false;
    EXPECT_EQ(ReadMakeInputs(inputs, request), MakeInputProblem::EmptyLength)
        << "the length is checked before the folder";
    inputs.folder = "samples";
    inputs.length = "10";
    ASSERT_EQ(ReadMakeInputs(inputs, request), MakeInputProblem::None);
    EXPECT_EQ(request.mode, SampleMode::EntryPoint);
    // The start text 401000 is still set but has no effect in entry point mode.
    EXPECT_EQ(request.startOffset, 0);
    inputs.entryPoint = false;
    ASSERT_EQ(ReadMakeInputs(inputs, request), MakeInputProblem::None);
    // Clearing entryPoint is enough to get here: the start mode was left at its default, and the
    // same text now becomes an address.
    EXPECT_EQ(request.mode, SampleMode::Va);
    EXPECT_EQ(request.virtualAddress, 0x401000u);
    EXPECT_EQ(request.startOffset, 0) << "a VA run starts where each file maps it";
}

// Lengths of every size and folders of every kind run to an end.
TEST(ReadMakeInputs, OddLengthsAndFoldersRunSafely) {
    TempDir dir;
    WriteFile(dir.File("a.exe"),
              PeBuilder().Section(0x1000, 0x1000, 0x400).MinimumSize(0x600).Build());
    for (const char* length : {"0", "-5", "1FFF", "2000", "FFFFFFFF", "7FFFFFFF"}) {
        // The second folder does not exist and the third path is a file, so neither can be listed.
        for (const std::string& folder : {dir.Path(), dir.File("missing"), dir.File("a.exe")}) {
            MakeInputs inputs;
            inputs.folder = folder;
            inputs.entryPoint = false;
            inputs.autoLength = false;
            inputs.startMode = StartMode::Offset;
            inputs.length = length;
            SampleRunRequest request;
            ASSERT_EQ(ReadMakeInputs(inputs, request), MakeInputProblem::None);
            SignatureSampler sampler;
            const SampleRunResult result = RunSampleFolder(sampler, request);
            // Each cell prints as two characters and a space, so this bound holds the pattern to
            // the sampler's fixed number of cells.
            EXPECT_LE(sampler.CurrentText().size(), 3u * SignatureSampler::kMaxCells)
                << length << " " << folder;
            if (folder != dir.Path()) {
                EXPECT_EQ(result.sampled, 0) << "nothing to list in " << folder;
            }
        }
    }
}

}  // namespace
