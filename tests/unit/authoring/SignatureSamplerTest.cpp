/*
 * Checks how a signature pattern is sampled from the files of a folder, and how automatic length
 * cuts it. The fixture writes files into a temporary folder, runs the sampler over them and
 * records what the run reports for each file. The pattern keeps a hex digit where all sampled
 * files agree and puts a question mark where they do not. One sampler serves all the runs of a
 * test, so a run must leave nothing behind for the next.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "authoring/SampleFolderRun.h"
#include "authoring/SignatureSampler.h"
#include "support/PeBuilder.h"
#include "support/TempDir.h"

namespace {

// The fixture's runs turn automatic length off, so the lengths in these tests are exact.
class SampleFolder : public ::testing::Test {
protected:
    void Sample(const std::string& name, const std::string& bytes) {
        WriteFile(dir_.File(name), bytes);
    }

    // A PE32 file whose entry point (RVA 0x1010, file offset 0x410) holds `code`.
    static std::string PeWithCode(const std::string& code) {
        return PeBuilder()
            .EntryPoint(0x1010)
            .Section(0x1000, 0x1000, 0x400)
            .Bytes(0x410, HexBytes(code))
            .MinimumSize(0x600)
            .Build();
    }

    SampleRunResult Run(SampleMode mode, std::int32_t length, std::int32_t startOffset = 0,
                        std::uint32_t virtualAddress = 0) {
        SampleRunRequest request;
        request.folder = dir_.Path();
        request.mode = mode;
        request.length = length;
        request.autoLength = false;
        request.startOffset = startOffset;
        request.virtualAddress = virtualAddress;
        // Only the outcomes start afresh; entryPoints_ keeps what earlier runs of the same test
        // stored.
        outcomes_.clear();
        return RunSampleFolder(sampler_, request, [this](const SampledFile& file) {
            outcomes_[file.name] = file.outcome;
            // Files without a reported entry point get no entry in the map, so a test can compare
            // the whole map.
            if (file.entryPointOffset) {
                entryPoints_[file.name] = *file.entryPointOffset;
            }
        });
    }

    TempDir dir_;
    SignatureSampler sampler_;
    std::map<std::string, SampleOutcome> outcomes_;
    std::map<std::string, std::int32_t> entryPoints_;
};

TEST_F(SampleFolder, DisagreeingNibblesBecomeWild) {
    Sample("a", HexBytes("60 E8 41 8B 00"));
    Sample("b", HexBytes("60 E8 47 8B 01"));
    Sample("c", HexBytes("60 E9 4A 8B 02"));
    Sample("d", HexBytes("60 E8 43 8B 03"));
    // Four of the five bytes are asked for, so the last one, different in every file, plays no
    // part.
    const SampleRunResult result = Run(SampleMode::Offset, 4);
    EXPECT_EQ(result.sampled, 4);
    // The second bytes E8 and E9 share only their high digit, as do 41, 47, 4A and 43; the other
    // two bytes agree in full.
    EXPECT_EQ(sampler_.CurrentText(), "60 E? 4? 8B ");

    Sample("e", HexBytes("00 00 00 00"));
    Run(SampleMode::Offset, 4);
    // All five files are sampled again. 60 and 00 share the low digit 0, and nothing else survives
    // the zeros.
    EXPECT_EQ(sampler_.CurrentText(), "?0 ?? ?? ?? ");
}

TEST_F(SampleFolder, EntryPointRunReportsOffsetsAndFilesThatAreNotPe) {
    Sample("one.exe", PeWithCode("55 8B EC 6A FF"));
    Sample("two.exe", PeWithCode("55 8B EC 6A 0F"));
    Sample("readme.txt", "not a program at all");
    Sample("empty.bin", "");
    std::filesystem::create_directory(dir_.File("sub"));
    // Had this file been sampled, its zeros would have turned the whole pattern wild.
    WriteFile(dir_.File("sub/three.exe"), PeWithCode("00 00 00 00 00"));

    const SampleRunResult result = Run(SampleMode::EntryPoint, 5);
    // The last bytes FF and 0F agree only in their low digit.
    EXPECT_EQ(sampler_.CurrentText(), "55 8B EC 6A ?F ");
    EXPECT_EQ(result.sampled, 2);
    EXPECT_EQ(result.notPe, 1);
    // The empty file counts as skipped, not as a file that is no PE.
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(outcomes_.at("readme.txt"), SampleOutcome::NotPe);
    EXPECT_EQ(outcomes_.at("empty.bin"), SampleOutcome::Skipped);
    EXPECT_EQ(outcomes_.count("sub"), 0u) << "folders are passed over, not entered";
    EXPECT_EQ(entryPoints_,
              (std::map<std::string, std::int32_t>{{"one.exe", 0x410}, {"two.exe", 0x410}}));
}

TEST_F(SampleFolder, VirtualAddressRun) {
    Sample("one.exe", PeWithCode("11 22 33 44 55"));
    // 0x401012 is two bytes past the entry point at 0x401010, so the sample starts at the third
    // byte of the code, file offset 0x412.
    Run(SampleMode::Va, 3, 0, 0x401012);
    EXPECT_EQ(sampler_.CurrentText(), "33 44 55 ");
    EXPECT_EQ(sampler_.StartOffset(), 0x412);
}

TEST_F(SampleFolder, EntryPointInTheHeadersSamplesThereAndOutsideEverythingFromTheStart) {
    // At 0x3C lies e_lfanew, 0x80.
    Sample("head.exe", PeBuilder().EntryPoint(0x3C).Section(0x1000, 0x1000, 0x400).Build());
    Run(SampleMode::EntryPoint, 2);
    EXPECT_EQ(sampler_.CurrentText(), "80 00 ");
    // Removed so that its bytes do not mix with those of the next file.
    std::filesystem::remove(dir_.File("head.exe"));
    // The section ends at RVA 0x1100, before the entry point. The file is long enough to have an
    // offset 0x1800, yet sampling starts at 0, where the MZ mark lies.
    Sample(
        "gap.exe",
        PeBuilder().EntryPoint(0x1800).Section(0x1000, 0x100, 0x400).MinimumSize(0x2000).Build());
    Run(SampleMode::EntryPoint, 2);
    EXPECT_EQ(sampler_.CurrentText(), "4D 5A ");
}

TEST_F(SampleFolder, AFileThatShrinksWhileItIsReadIsLeftOutAndTheRunGoesOn) {
    Sample("a.exe", PeWithCode("55 8B EC 6A FF"));
    Sample("b.exe", PeWithCode("55 8B EC 6A 0F"));
    Sample("c.exe", PeWithCode("00 00 00 00 00"));
    SampleRunRequest request;
    request.folder = dir_.Path();
    request.mode = SampleMode::EntryPoint;
    request.length = 5;
    request.autoLength = false;
    std::map<std::string, SampleOutcome> outcomes;
    // Another process cuts c.exe once it is mapped, before its bytes are read.
    const SampleRunResult result = RunSampleFolder(
        sampler_, request, [&](const SampledFile& file) { outcomes[file.name] = file.outcome; },
        nullptr,
        [this](const std::string& name) {
            // Touching a mapped page beyond the new end of a file raises SIGBUS, so the sampler
            // has to turn that into an outcome for this one file.
            if (name == "c.exe") {
                std::filesystem::resize_file(dir_.File(name), 0);
            }
            return true;
        });
    EXPECT_EQ(outcomes.at("c.exe"), SampleOutcome::Unreadable);
    EXPECT_EQ(result.unreadable, 1);
    EXPECT_EQ(result.sampled, 2);
    // The zeros of c.exe would have made every digit wild except the 0s they share.
    EXPECT_EQ(sampler_.CurrentText(), "55 8B EC 6A ?F ") << "nothing of c.exe in the pattern";
}

TEST_F(SampleFolder, AShortFileShortensTheWholeRun) {
    Sample("long", HexBytes("10 20 30 40 50 60"));
    Sample("short", HexBytes("10 21 30"));
    // From offset 1 the short file has two bytes left, which sets the length for both files: 20
    // and 21 give 2?, and 30 agrees.
    Run(SampleMode::Offset, 6, 1);
    EXPECT_EQ(sampler_.CurrentText(), "2? 30 ");
    EXPECT_EQ(sampler_.Length(), 2);
}

TEST_F(SampleFolder, FilesThatEndAtOrBeforeTheStart) {
    Sample("a", HexBytes("10 20 30 40"));
    Run(SampleMode::Offset, 4, 4);
    EXPECT_EQ(sampler_.CurrentText(), "") << "a file ending at the start leaves nothing";

    Sample("b", HexBytes("10 20"));
    const SampleRunResult result = Run(SampleMode::Offset, 4, 3);
    EXPECT_EQ(sampler_.CurrentText(), "");
    EXPECT_GE(result.skipped, 1);
    // The second file ends one byte before the start, and the length goes below zero; code that
    // uses Length() must treat that as empty, too.
    EXPECT_LT(sampler_.Length(), 0);
}

TEST_F(SampleFolder, NegativeStartOffsetIsSkipped) {
    Sample("a", HexBytes("10 20 30 40"));
    // The cast gives the smallest 32-bit value, the furthest a start can lie before the file.
    const SampleRunResult result =
        Run(SampleMode::Offset, 4, static_cast<std::int32_t>(0x80000000u));
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(sampler_.CurrentText(), "");
}

TEST_F(SampleFolder, NoSampledFileGivesAnEmptyPattern) {
    Sample("a", HexBytes("10 20 30 40"));
    Run(SampleMode::Offset, 4);
    ASSERT_EQ(sampler_.CurrentText(), "10 20 30 40 ");
    std::filesystem::remove(dir_.File("a"));
    // In entry point mode plain text is no PE, so this run has a file to look at but nothing to
    // sample.
    Sample("text", "plain text");
    const SampleRunResult result = Run(SampleMode::EntryPoint, 4);
    EXPECT_EQ(result.sampled, 0);
    EXPECT_EQ(sampler_.CurrentText(), "") << "no cells are left over from the last run";
}

TEST_F(SampleFolder, LengthIsCutToTheCells) {
    Sample("big", std::string(9000, 'A'));
    // The file could supply all 9000 bytes; only the number of cells limits the length.
    Run(SampleMode::Offset, 9000);
    EXPECT_EQ(sampler_.Length(), SignatureSampler::kMaxCells);
    EXPECT_EQ(sampler_.CurrentText().size(), 3u * SignatureSampler::kMaxCells);
}

TEST_F(SampleFolder, UnreadableEntriesAreSkipped) {
    std::filesystem::create_symlink(dir_.File("nowhere"), dir_.File("broken-link"));
    // A plain open for reading on a pipe without a writer would wait for one, so this also shows
    // that the run does not hang.
    ASSERT_EQ(::mkfifo(dir_.File("pipe").c_str(), 0600), 0);
    Sample("empty", "");
    const SampleRunResult result = Run(SampleMode::EntryPoint, 4);
    EXPECT_EQ(result.skipped, 3);
    EXPECT_EQ(result.sampled, 0);
}

TEST_F(SampleFolder, AutoLengthCutsThePattern) {
    Sample("a", HexBytes("55 8B EC CC CC CC CC 00"));
    SampleRunRequest request;
    request.folder = dir_.Path();
    request.mode = SampleMode::Offset;
    request.autoLength = true;
    RunSampleFolder(sampler_, request);
    // Four CC bytes in a row end the pattern, and the cut falls before the first of them.
    EXPECT_EQ(sampler_.CurrentText(), "55 8B EC ");
}

// The rows fix the run lengths that cut: 12 zeros, 8 full wildcards or 4 CC bytes. One fewer of
// any leaves the text whole, and a half-wild E? does not count towards the eight. Dropping three
// characters with substr removes exactly one cell.
TEST(CutAutoLength, CutsBeforeTheEarliestRun) {
    const std::string zeros = "00 00 00 00 00 00 00 00 00 00 00 00 ";
    const std::string wild8 = "?? ?? ?? ?? ?? ?? ?? ?? ";
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {zeros + "55 ", ""},
        {"55 " + zeros, "55 "},
        {"55 " + wild8 + "CC CC CC CC ", "55 "},
        {"55 " + wild8.substr(3) + "8B ", "55 " + wild8.substr(3) + "8B "},
        {"55 CC CC CC CC " + zeros, "55 "},
        {"55 " + zeros.substr(3) + "CC CC CC CC ", "55 " + zeros.substr(3)},
        {"E? ?? ?? ?? ?? ?? ?? ?? 90 ", "E? ?? ?? ?? ?? ?? ?? ?? 90 "},
        {"CC CC CC 90 ", "CC CC CC 90 "},
        {"", ""},
    };
    for (const auto& c : cases) {
        // With several runs, the earliest decides: 11 zeros before four CC bytes stay, and the cut
        // falls at the CC bytes.
        EXPECT_EQ(CutAutoLength(c.in), c.out) << '"' << c.in << '"';
    }
}

}  // namespace

namespace {

// Sampled whole, as samples to be split are, a file that ends early cuts
// the pattern but not the samples of the files after it.
TEST(SignatureSampler, SampledWholeAShortFileCutsOnlyThePattern) {
    SignatureSampler sampler;
    // Sampling starts at offset 2 and takes up to 4 bytes.
    sampler.Begin(2, 4, false, true);
    const std::string shorter = HexBytes("00 00 60 BE 00");
    const std::string longer = HexBytes("00 00 60 BE 11 22 33");
    const auto sample = [&sampler](const std::string& bytes) {
        EXPECT_EQ(sampler.SampleBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      bytes.size(), SampleMode::Offset, 0),
                  SampleOutcome::Sampled);
        return std::string(sampler.LastSample().begin(), sampler.LastSample().end());
    };
    EXPECT_EQ(sample(shorter), HexBytes("60 BE 00"));
    // Four bytes, though the first file gave only three; the fifth, 33, lies past the length asked
    // for.
    EXPECT_EQ(sample(longer), HexBytes("60 BE 11 22"));
    // Only three cells are common to both files, and 00 against 11 leaves the last one wild.
    EXPECT_EQ(sampler.BuildPattern(), "60 BE ?? ");
}

}  // namespace
