// Work asked to stop through its TaskProgress ends early, says so, and
// changes nothing it would have changed.
#include <gtest/gtest.h>

#include "authoring/SampleFolderRun.h"
#include "quality/ActiveCodeModel.h"
#include "quality/Lint.h"
#include "quality/ShortestSignature.h"
#include "store/OwningStore.h"
#include "support/PeBuilder.h"
#include "support/TempDir.h"

namespace {

// Entry address 0x1010 lies 0x10 into a section stored at file offset 0x400, so the code bytes go
// to 0x410.
std::string Program() {
    return PeBuilder()
        .EntryPoint(0x1010)
        .Section(0x1000, 0x1000, 0x400)
        .Bytes(0x410, HexBytes("60 E8 00 00 00 00"))
        .MinimumSize(0x600)
        .Build();
}

TEST(StoppedTasks, EachStopsAndCountsWhatItDid) {
    TempDir dir;
    for (const char* name : {"a.exe", "b.exe", "c.exe"}) {
        WriteFile(dir.File(name), Program());
    }
    OwningStore store;
    for (const char* signature : {"60 E8", "55 8B EC"}) {
        auto* record = new SignatureRecord;
        record->SetTitle("[R]");
        record->SetSignature(signature);
        store.Add(record);
    }
    const std::vector<ScanTarget> clean = ExpandScanTargets({dir.Path()}, true);

    // Whole, the work counts every item.
    TaskProgress whole;
    EXPECT_FALSE(LintStore(store, ActiveCodeModel(), 64, &whole).stopped);
    EXPECT_EQ(whole.Done(), 2u);
    TaskProgress reading;
    // The files hold "60 E8 00 00 00 00" at the entry point. A cut of up to five bytes therefore
    // hits, and just the full six miss.
    const ShortestSignature cut =
        FindShortestSignature("60 E8 00 00 00 01", true, clean, 8, ActiveCodeModel(), &reading);
    EXPECT_FALSE(cut.stopped);
    EXPECT_EQ(reading.Done(), 3u);
    EXPECT_EQ(reading.Total(), 3u);
    SignatureSampler sampler;
    SampleRunRequest request;
    request.folder = dir.Path();
    TaskProgress sampling;
    // This run must succeed, since it leaves the pattern that the stopped run below is compared
    // with.
    ASSERT_FALSE(RunSampleFolder(sampler, request, {}, &sampling).stopped);
    EXPECT_EQ(sampling.Done(), 3u);
    const std::string made = sampler.CurrentText();
    ASSERT_FALSE(made.empty());

    // Stopped before it starts, it does nothing and says so.
    TaskProgress stopped;
    // One stopped progress is passed to the three calls below, so the zero count at the end speaks
    // for them together.
    stopped.Stop();
    const LintReport report = LintStore(store, ActiveCodeModel(), 64, &stopped);
    EXPECT_TRUE(report.stopped);
    EXPECT_TRUE(report.findings.empty());
    const ShortestSignature uncut =
        FindShortestSignature("60 E8 00 00 00 01", true, clean, 8, ActiveCodeModel(), &stopped);
    EXPECT_TRUE(uncut.stopped);
    EXPECT_EQ(uncut.signature, "60 E8 00 00 00 01") << "nothing is cut on files not read";
    // The settings are changed first, so that an unchanged pattern cannot come from sampling the
    // same way again.
    request.length = 2;
    request.autoLength = false;
    const SampleRunResult run = RunSampleFolder(sampler, request, {}, &stopped);
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(run.sampled, 0);
    EXPECT_EQ(sampler.CurrentText(), made) << "a stopped run leaves the last pattern";
    EXPECT_EQ(stopped.Done(), 0u);
}

}  // namespace
