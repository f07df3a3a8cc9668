/*
 * Tests the Make dialog, which reads a folder of sample programs, merges their bytes into one
 * signature, cuts it against clean files, splits mixed samples into families and appends the
 * result to the main window's store. Samples are small PE files built in memory with chosen bytes
 * at the entry point, so each merged pattern can be worked out by hand. Runs go on in the
 * background: the MakeDialog helpers click and then wait, and tests of stopping act while a run's
 * message box is up. Results are compared with the core functions and with the command line tool.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <filesystem>
#include <memory>
#include <regex>
#include <thread>

#include "dialogs/MakeSignatureDlg.h"
#include "gui/OrganizerFixture.h"
#include "platform/AnsiCodec.h"
#include "platform/Win32Constants.h"
#include "quality/ActiveCodeModel.h"
#include "quality/ShortestSignature.h"
#include "quality/SignatureStrength.h"
#include "scan/ScanTargets.h"
#include "store/DatabaseFormat.h"
#include "support/PeBuilder.h"
#include "support/ProcessRunner.h"
#include "text/BytePattern.h"
#include "text/SignatureDump.h"
#include "widgets/CleanHitsPlot.h"

namespace {

// A PE32 file whose entry point (RVA 0x1010, file offset 0x410) holds `code`
// and whose bytes from offset 0x400 on count up.
std::string PeWithCode(const std::string& code, std::uint32_t entry = 0x1010) {
    // The cast keeps the low byte, so the 0x200 bytes are 00 to FF twice over.
    std::string counting;
    for (int i = 0; i < 0x200; ++i) {
        counting.push_back(static_cast<char>(i));
    }
    // The code is laid over the counting bytes and so must come after them. Its offset is the
    // entry's distance into the section plus the section's file offset: 0x400 + 0x1010 - 0x1000 =
    // 0x410. The minimum size 0x600 is just the end of the counting bytes.
    return PeBuilder()
        .EntryPoint(entry)
        .Section(0x1000, 0x1000, 0x400)
        .Bytes(0x400, counting)
        .Bytes(0x400 + entry - 0x1000, HexBytes(code))
        .MinimumSize(0x600)
        .Build();
}

// The Make dialog over the main window, which owns the store it appends to.
class MakeDialog : public OrganizerWindow {
protected:
    // The window is shown because the tests send it keys and ask whether its progress line is
    // visible, which is false for a child of a hidden window.
    MakeDialog() {
        EXPECT_TRUE(make_.Create());
        make_.Window()->show();
        std::filesystem::create_directory(Samples());
    }

    std::string Samples() { return dir_.File("samples"); }
    void Sample(const std::string& name, const std::string& bytes) {
        WriteFile(Samples() + "/" + name, bytes);
    }
    // A click, and whatever it started (a run, Shortest, a split) over.
    void MakeClick(int id) {
        // The click only starts the work. Without the wait the checks that follow would read the
        // dialog while the run is still going on.
        ClickButton(make_, id);
        FinishMakeWork(make_);
    }
    void Set(int id, const std::string& text) { make_.SetDlgItemText(id, text); }
    std::string Get(int id) { return make_.GetDlgItemText(id); }
    bool On(int id) { return make_.IsWindowEnabled(id); }
    // The list has nine entries, 0 to 8; the tests use 2 for $EP_WIN and 7 for $HDR_START. Until
    // one is picked the index is -1.
    void SelectAnchor(int index) {
        ControlOf<QComboBox>(make_, IDC_ANCHOR)->setCurrentIndex(index);
    }
    // Captions come in the order the boxes were shown, and they add up over the whole test.
    std::vector<std::string> Captions() {
        std::vector<std::string> captions;
        for (const auto& message : platform_->messages) {
            captions.push_back(message.caption);
        }
        return captions;
    }
    // Offset runs from 0x400 with a typed length.
    void ChooseOffsetRuns() {
        // Both boxes are checked when the dialog opens, so one click each clears them and enables
        // the start and length fields. A second call in the same test would check them again.
        MakeClick(IDC_EP_ONLY);
        MakeClick(IDC_AUTO_LENGTH);
        MakeClick(IDC_START_OFFSET);
        Set(IDC_START, "400");
        Set(IDC_FOLDER, Samples());
    }
    // The radix is the control id of the hexadecimal or decimal radio button, not a number base.
    void MakeWithLength(const std::string& length, int radix) {
        MakeClick(radix);
        Set(IDC_LENGTH, length);
        MakeClick(IDC_RUN_MAKE);
    }
    // Needs the entry point box still checked, as it is when the dialog opens.
    void MakeAtEntryPoint() {
        Set(IDC_FOLDER, Samples());
        MakeClick(IDC_RUN_MAKE);
    }

    // Three builds of a packer and one program of a compiler, twice, mixed.
    void SampleMixedFamilies() {
        // a, b and d differ only in the tenth byte, B0 or A0, and the twelfth, FF or 57; c and e
        // are identical. The names interleave the two families, so neighbouring files do not give
        // the grouping away.
        Sample("a.exe", PeWithCode("60 BE 00 60 40 00 8D BE 00 B0 FF FF"));
        Sample("b.exe", PeWithCode("60 BE 00 60 40 00 8D BE 00 B0 FF 57"));
        Sample("c.exe", PeWithCode("55 8B EC 83 EC 44 56 FF 15 58 21 41"));
        Sample("d.exe", PeWithCode("60 BE 00 60 40 00 8D BE 00 A0 FF FF"));
        Sample("e.exe", PeWithCode("55 8B EC 83 EC 44 56 FF 15 58 21 41"));
    }

    // As a member of the derived class, the dialog is built after the window it refers to and
    // destroyed before it.
    CMakeSignatureDlg make_{dialog_};
};

TEST_F(MakeDialog, OpensWithItsBoxesCheckedAndTheRulesApplied) {
    EXPECT_EQ(ToAnsi(make_.Window()->windowTitle()), "Make Sugnature");
    for (int id : {IDC_KV_STYLE, IDC_AUTO_LENGTH, IDC_EP_ONLY, IDC_START_VA, IDC_LENGTH_HEX}) {
        EXPECT_TRUE(IsChecked(make_, id)) << id;
    }
    for (int id : {IDC_START_OFFSET, IDC_LENGTH_DEC}) {
        EXPECT_FALSE(IsChecked(make_, id)) << id;
    }
    EXPECT_TRUE(On(IDC_ANCHOR) && On(IDC_SHIFT));
    for (int id :
         {IDC_LENGTH, IDC_LENGTH_HEX, IDC_LENGTH_DEC, IDC_START, IDC_START_VA, IDC_START_OFFSET}) {
        EXPECT_FALSE(On(id)) << id;
    }
    auto* dump = ControlOf<QPlainTextEdit>(make_, IDC_DUMP);
    EXPECT_TRUE(dump->isReadOnly());
    EXPECT_EQ(dump->font().family(), "Courier New");
    EXPECT_EQ(dump->font().pointSize(), 10);
    EXPECT_EQ(ControlOf<QComboBox>(make_, IDC_ANCHOR)->currentIndex(), -1);
    EXPECT_EQ(ControlOf<QComboBox>(make_, IDC_ANCHOR)->count(), 9);

    // Each click clears one box: KV Style governs the anchor and shift, automatic length the
    // length fields, and entry point only the start fields.
    MakeClick(IDC_KV_STYLE);
    EXPECT_FALSE(On(IDC_ANCHOR) || On(IDC_SHIFT));
    MakeClick(IDC_AUTO_LENGTH);
    EXPECT_TRUE(On(IDC_LENGTH) && On(IDC_LENGTH_HEX) && On(IDC_LENGTH_DEC));
    MakeClick(IDC_EP_ONLY);
    EXPECT_TRUE(On(IDC_START) && On(IDC_START_VA) && On(IDC_START_OFFSET));
}

TEST_F(MakeDialog, EmptyInputsAreReportedAndChangeNothing) {
    // The inputs are filled in one at a time. At the first Make both length and path are missing
    // and only the length is reported, so it is checked before the path.
    MakeClick(IDOK);
    MakeClick(IDC_AUTO_LENGTH);
    MakeClick(IDC_RUN_MAKE);
    Set(IDC_LENGTH, "10");
    MakeClick(IDC_RUN_MAKE);
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{"Empty signature !", "Empty length !", "Empty path !"}));
    EXPECT_EQ(platform_->messages[0].text, "Nothing to do ...");
    EXPECT_EQ(platform_->messages[1].text, "Gimme a length, plz ...");
    EXPECT_EQ(platform_->messages[2].text, "Gimme a path, plz ...");
    for (const auto& message : platform_->messages) {
        EXPECT_EQ(message.flags, MB_ICONERROR | MB_OK);
    }
    EXPECT_EQ(make_.CurrentText(), "");
    EXPECT_FALSE(make_.IsEnded());
}

TEST_F(MakeDialog, AnEntryPointRunReportsEachNonPeFileAndSwitchesToOffset) {
    Sample("first.exe", PeWithCode("60 E8 00 00 00 00 5D 81 ED", 0x1010));
    Sample("notes.txt", "not a program");
    // The text file is reported but does not end the run: the signature still comes from
    // first.exe. RVA 0x1010 lies at file offset 0x410, which is why the start reads 00000410 and
    // the offset radio becomes the checked one.
    MakeAtEntryPoint();
    EXPECT_EQ(Captions(), std::vector<std::string>{"Is NOT PE !"});
    EXPECT_EQ(platform_->messages[0].text, "notes.txt");
    // Each byte takes three characters, two digits and a space, so 27 characters are the nine
    // bytes of the sample.
    EXPECT_EQ(make_.CurrentText().substr(0, 27), "60 E8 00 00 00 00 5D 81 ED ");
    EXPECT_EQ(Get(IDC_START), "00000410");
    EXPECT_TRUE(IsChecked(make_, IDC_START_OFFSET));
    EXPECT_FALSE(IsChecked(make_, IDC_START_VA));
    EXPECT_NE(Get(IDC_DUMP).find("60 E8 00 00"), std::string::npos);

    MakeClick(IDC_EP_ONLY);
    EXPECT_TRUE(On(IDC_START));
    EXPECT_EQ(Get(IDC_START), "00000410") << "the last accepted file's offset stays";

    // A run at a typed start finds no entry point: the start stays as typed.
    MakeClick(IDC_START_VA);
    Set(IDC_START, "401010");
    MakeClick(IDC_RUN_MAKE);
    EXPECT_EQ(Get(IDC_START), "401010");
    EXPECT_TRUE(IsChecked(make_, IDC_START_VA));
}

TEST_F(MakeDialog, TheLengthIsReadInTheChosenRadix) {
    Sample("a.bin", PeWithCode("90"));
    ChooseOffsetRuns();
    // The same "100" means 256 bytes in hexadecimal and 100 in decimal, at three characters a
    // byte. The run starts at offset 0x400, where the counting bytes begin, hence 00 01 02 03.
    MakeWithLength("100", IDC_LENGTH_HEX);
    EXPECT_EQ(make_.CurrentText().size(), 256u * 3);
    MakeWithLength("100", IDC_LENGTH_DEC);
    EXPECT_EQ(make_.CurrentText().size(), 100u * 3);
    EXPECT_EQ(make_.CurrentText().substr(0, 12), "00 01 02 03 ");
}

TEST_F(MakeDialog, AppendBuildsTheRecordAndEndsWithOk) {
    AddRecord("[Held]", "77 77");
    // Sorts by title first, so that the sort by signature seen at the end is the append's work.
    ClickHeader(3);
    Sample("a.exe", PeWithCode("60 E8 00 00 00 00 5D 81 ED"));
    MakeClick(IDC_AUTO_LENGTH);
    Set(IDC_LENGTH, "5");
    MakeAtEntryPoint();
    ASSERT_EQ(make_.CurrentText(), "60 E8 00 00 00 ");
    // A title of spaces is accepted and trimmed to "[]"; only an empty one is refused, as the
    // duplicate test shows.
    Set(IDC_TITLE, "   ");
    SelectAnchor(2);
    Set(IDC_SHIFT, "10");
    // Clearing KV Style disables the anchor and shift fields but does not drop their values from
    // the record.
    MakeClick(IDC_KV_STYLE);
    MakeClick(IDOK);
    EXPECT_TRUE(make_.IsEnded());
    EXPECT_EQ(make_.Result(), IDOK);
    ASSERT_EQ(dialog_.Store().GetCount(), 2);
    // The new record is at index 0 because the store is sorted by signature again and 60 comes
    // before the 77 of the held one. Its number is 1, the count before it was added.
    const SignatureRecord& made = *dialog_.Store().GetAt(0);
    EXPECT_EQ(made.Title(), "[] // Hint = $EP_WIN + $10") << "the anchor stays without KV Style";
    EXPECT_EQ(made.Signature(), "60 E8 00 00 00") << "stored as a file would give it";
    EXPECT_EQ(made.byteCount, 5);
    EXPECT_EQ(made.epOnly, 1);
    EXPECT_EQ(made.number, 1) << "the store's count when it was made";
    EXPECT_EQ(made.stored, 0);
    EXPECT_EQ(dialog_.RecordList().GetHeaderItemImage(4), 0) << "sorted by signature again";
}

TEST_F(MakeDialog, GeneraliseMakesTheChangingOperandsWild) {
    Sample("a.exe", PeWithCode("E8 10 00 00 00 8B 45 08 68 00 20 40 00"));
    MakeClick(IDC_AUTO_LENGTH);
    // D is read as hexadecimal, so the run takes all 13 bytes of the sample.
    Set(IDC_LENGTH, "D");
    MakeAtEntryPoint();
    EXPECT_EQ(make_.CurrentText(), "E8 10 00 00 00 8B 45 08 68 00 20 40 00 ");
    // With a single sample no byte can differ between files, so the wildcards come from
    // generalising alone. The four operand bytes after E8 and after 68 become wild, while 8B 45 08
    // stays.
    MakeClick(IDC_GENERALIZE);
    MakeAtEntryPoint();
    EXPECT_EQ(make_.CurrentText(), "E8 ?? ?? ?? ?? 8B 45 08 68 ?? ?? ?? ?? ");
}

TEST_F(MakeDialog, AppendRefusesASignatureOfWildcardsOnly) {
    // The two files differ in both digits of each of the four bytes: 01 against FE, 23 against DC,
    // 45 against BA, 67 against 98. A shared digit would be kept, as in ?0, and the signature
    // would not be all wildcards.
    Sample("a.exe", PeWithCode("01 23 45 67"));
    Sample("b.exe", PeWithCode("FE DC BA 98"));
    MakeClick(IDC_AUTO_LENGTH);
    Set(IDC_LENGTH, "4");
    MakeAtEntryPoint();
    ASSERT_EQ(make_.CurrentText(), "?? ?? ?? ?? ");
    Set(IDC_TITLE, "Anything");
    MakeClick(IDOK);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Useless signature !"});
    EXPECT_FALSE(make_.IsEnded());
    EXPECT_EQ(dialog_.Store().GetCount(), 0);
}

TEST_F(MakeDialog, TheSamePatternIsRefusedWhateverTheTitle) {
    // The held signature is in lower case, so the comparison must go by the bytes and not by the
    // text.
    AddRecord("[Old]", "60 e8 00 00 00");
    Sample("a.exe", PeWithCode("60 E8 00 00 00 00"));
    MakeClick(IDC_AUTO_LENGTH);
    Set(IDC_LENGTH, "5");
    MakeAtEntryPoint();
    Set(IDC_TITLE, "New");
    MakeClick(IDOK);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Duplicate entry !"});
    EXPECT_FALSE(make_.IsEnded());
    EXPECT_EQ(dialog_.Store().GetCount(), 1);
    // The signature is still a duplicate, yet the box complains of the title: an empty title is
    // checked for first.
    Set(IDC_TITLE, "");
    MakeClick(IDOK);
    EXPECT_EQ(Captions().back(), "Empty title !");
}

TEST_F(MakeDialog, EscStopsARunAndTheRunChangesNothing) {
    Sample("a.exe", PeWithCode("60 E8"));
    MakeAtEntryPoint();
    // The finished run's signature and dump are kept to show that a stopped run replaces neither.
    const std::string before = make_.CurrentText();
    const std::string dump = Get(IDC_DUMP);
    ASSERT_FALSE(before.empty());
    for (const char* name : {"b.txt", "c.txt", "d.txt"}) {
        Sample(name, "text");
    }
    // The callback runs while the message box is up and the run is waiting for it, which is the
    // moment to press Esc.
    platform_->onMessage = [this](const ScriptedPlatformService::Message&) {
        EXPECT_TRUE(make_.IsRunning());
        EXPECT_FALSE(On(IDC_RUN_MAKE)) << "no second run while one goes on";
        QTest::keyClick(make_.Window(), Qt::Key_Escape);
    };
    MakeAtEntryPoint();
    EXPECT_EQ(Captions().size(), 1u) << "the run stopped after the first box";
    EXPECT_EQ(make_.CurrentText(), before);
    EXPECT_EQ(Get(IDC_DUMP), dump);
    EXPECT_FALSE(make_.IsEnded()) << "Esc stopped the run, not the dialog";
    EXPECT_TRUE(On(IDC_RUN_MAKE));
    auto* progress = ControlOf<QLabel>(make_, IDC_PROGRESS);
    EXPECT_TRUE(progress->isVisible()) << "the dump is the old run's: the line says so";
    // The folder holds four files. How many were read before the stop took effect depends on
    // timing, so any count from 1 to 4 will do.
    EXPECT_TRUE(std::regex_match(Get(IDC_PROGRESS), std::regex("Stopped after [1-4] files\\.")))
        << Get(IDC_PROGRESS);

    // The callback must go before the next run, or Esc would be pressed again at any box.
    platform_->onMessage = nullptr;
    for (const char* name : {"b.txt", "c.txt", "d.txt"}) {
        std::filesystem::remove(Samples() + "/" + name);
    }
    MakeAtEntryPoint();
    EXPECT_FALSE(progress->isVisible()) << "until the next run";

    // With no run going on, the same key now cancels the dialog.
    QTest::keyClick(make_.Window(), Qt::Key_Escape);
    EXPECT_TRUE(make_.IsEnded());
    EXPECT_EQ(make_.Result(), IDCANCEL);
    EXPECT_EQ(dialog_.Store().GetCount(), 0);
}

// Esc during the last file's box comes after the run has read everything:
// the run is whole, and the window shows what it made.
TEST_F(MakeDialog, AStopAfterTheLastFileKeepsTheFinishedRun) {
    Sample("a.exe", PeWithCode("60 E8"));
    MakeAtEntryPoint();
    const std::string before = make_.CurrentText();
    ASSERT_FALSE(before.empty());
    // The text file must be the only one left, so that its box comes with nothing more to read.
    std::filesystem::remove(Samples() + "/a.exe");
    Sample("b.txt", "text");
    platform_->onMessage = [this](const ScriptedPlatformService::Message&) {
        QTest::keyClick(make_.Window(), Qt::Key_Escape);
    };
    MakeAtEntryPoint();
    EXPECT_EQ(Captions(), std::vector<std::string>{"Is NOT PE !"});
    // The finished run accepted no file, so the earlier signature must have gone.
    EXPECT_NE(make_.CurrentText(), before);
    EXPECT_EQ(Get(IDC_DUMP), FormatSignatureDump(make_.CurrentText()))
        << "the dump is the pattern an Append would add";
    EXPECT_FALSE(ControlOf<QLabel>(make_, IDC_PROGRESS)->isVisible());
    EXPECT_FALSE(make_.IsEnded());
}

// A window that goes while its run waits for a box the window never showed:
// the run gives the box up and stops, and the window's going does not hang.
TEST_F(MakeDialog, AWindowClosedDuringARunEndsIt) {
    // Each of these files calls for a box, so the run cannot finish while none is answered.
    for (int i = 0; i < 50; ++i) {
        Sample("note" + std::to_string(i) + ".txt", "not a program");
    }
    // Held by pointer, so that the test can destroy the dialog in the middle of its run.
    auto make = std::make_unique<CMakeSignatureDlg>(dialog_);
    ASSERT_TRUE(make->Create());
    make->SetDlgItemText(IDC_FOLDER, Samples());
    // MakeClick is not used here: it would wait for the run to end.
    ClickButton(*make, IDC_RUN_MAKE);
    ASSERT_TRUE(make->IsRunning());
    // No event is handled meanwhile: the run's first box waits for this thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The pause has given the run time to reach its first box. Destroying the window must release
    // that wait, and handling events afterwards would bring up a box still queued.
    make.reset();
    QApplication::processEvents();
    EXPECT_TRUE(platform_->messages.empty()) << "no box of a window that is gone";
}

TEST_F(MakeDialog, FileNamesShowAsTheFileSystemSpellsThem) {
    // The name is given as UTF-8 bytes, while the box's text is in the ANSI code page; FromAnsi
    // turns it back so that the characters are compared and not the encodings.
    Sample("caf\xC3\xA9.txt", "not a program");
    MakeAtEntryPoint();
    ASSERT_EQ(Captions(), std::vector<std::string>{"Is NOT PE !"});
    EXPECT_EQ(FromAnsi(platform_->messages[0].text), QString::fromUtf8("caf\u00E9.txt"));
}

TEST_F(MakeDialog, TheRecordIsTheOneTheCommandLineMakes) {
    // The entry points differ, 0x1010 and 0x1020, so both programs must find each file's own. FF
    // against FE keeps the digit they share, and the title has spaces at both ends to be handled
    // alike.
    Sample("a.exe", PeWithCode("55 8B EC 6A FF 68 00 00 00 00"));
    Sample("b.exe", PeWithCode("55 8B EC 6A FE 68 10 20 30 40", 0x1020));
    MakeAtEntryPoint();
    Set(IDC_TITLE, " Tiny C ");
    SelectAnchor(7);
    Set(IDC_SHIFT, "-20");
    MakeClick(IDOK);
    ASSERT_EQ(dialog_.Store().GetCount(), 1);
    // The record is written out as a database block, because that is what the command line tool
    // prints for the same settings.
    std::string block;
    AppendRecordBlock(block, *dialog_.Store().GetAt(0));
    const ProcessResult cli = RunProcess(RUVO_SIG_PATH,
                                         {"make", "--ep", "--auto", "--title", " Tiny C ",
                                          "--anchor", "$HDR_START", "--shift", "-20", Samples()},
                                         dir_.Path());
    EXPECT_EQ(cli.status, 0) << cli.err;
    EXPECT_EQ(cli.out, block);
}

TEST_F(MakeDialog, ShortestCutsTheSignatureAsTheCoreDoesAndAppendTakesTheCut) {
    // FF against 0F merges to ?F. The clean c.exe has 1F there and then 11, so it matches the
    // first six bytes and parts from the samples at the seventh, 00 against 22. d.exe drops out at
    // the fourth byte already.
    Sample("a.exe", PeWithCode("55 8B EC 6A FF 11 22 33 44"));
    Sample("b.exe", PeWithCode("55 8B EC 6A 0F 11 22 33 44"));
    const std::string clean = dir_.File("clean");
    std::filesystem::create_directory(clean);
    WriteFile(clean + "/c.exe", PeWithCode("55 8B EC 6A 1F 11 00"));
    WriteFile(clean + "/d.exe", PeWithCode("55 8B EC 00"));

    // Nothing has been made yet, so this is refused before the missing clean folder is even looked
    // at.
    MakeClick(IDC_SHORTEST);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Nothing to cut !"});
    MakeAtEntryPoint();
    MakeClick(IDC_SHORTEST);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Nothing to cut !", "Empty clean path !"}));

    Set(IDC_CLEAN_FOLDER, clean);
    MakeClick(IDC_SHORTEST);
    // The core is called with the dialog's settings: entry point only, the files of the clean
    // folder, and the minimum of bits that goes with entry point signatures.
    const ShortestSignature expected =
        FindShortestSignature(make_.CurrentText(), true, ExpandScanTargets({clean}, true),
                              MinimumBits(true), ActiveCodeModel());
    ASSERT_TRUE(expected.unique);
    EXPECT_EQ(make_.AppendedSignature(), expected.signature);
    EXPECT_LT(expected.signature.size(), make_.CurrentText().size());
    EXPECT_EQ(ToAnsi(ControlOf<QPlainTextEdit>(make_, IDC_DUMP)->toPlainText()),
              FormatSignatureDump(expected.signature));
    const auto* plot = dynamic_cast<CleanHitsPlot*>(make_.GetDlgItem(IDC_CLEAN_PLOT));
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->Hits(), expected.cleanHitsByLength);
    // The plot marks the chosen length in bytes, while the signature is text, so the text's size
    // is converted first.
    EXPECT_EQ(plot->Chosen(), SignatureRecord::ByteCountOf(expected.signature.size()));
    // Said rounded down, so a cut short of the bits wanted never reads as enough.
    char bits[16];
    // Going down to a tenth by hand matters: 12.96 must show as 12.9, where the format alone would
    // round it up to 13.0.
    std::snprintf(bits, sizeof bits, "%.1f", std::floor(expected.bits * 10) / 10);
    EXPECT_EQ(Get(IDC_PROGRESS), "The shortest signature that matches no clean file: " +
                                     std::string(bits) + " bits, 0 clean files");
    EXPECT_EQ(platform_->settings["make/clean"], clean);

    Set(IDC_TITLE, "Cut");
    MakeClick(IDOK);
    ASSERT_EQ(dialog_.Store().GetCount(), 1);
    EXPECT_EQ(dialog_.Store().GetAt(0)->Signature(), expected.signature);
}

// The window refuses a cut as ruvo-sig make --shortest does: a clean file
// not read is one the cut was not checked against.
TEST_F(MakeDialog, ShortestAndSplitRefuseACutSomeCleanFileWasNotReadFor) {
    Sample("a.exe", PeWithCode("55 8B EC 6A FF 11 22 33 44"));
    MakeAtEntryPoint();
    const std::string before = make_.AppendedSignature();
    ASSERT_FALSE(before.empty());
    // A folder that does not exist counts as one clean file that could not be read. Shortest and
    // Split must both refuse, and the signature already made must survive.
    Set(IDC_CLEAN_FOLDER, dir_.File("no-such"));
    MakeClick(IDC_SHORTEST);
    MakeClick(IDC_SPLIT);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Not cut !", "Not cut !"}));
    EXPECT_EQ(platform_->messages[0].text,
              "1 clean file could not be read, so the signature was not cut; make it readable "
              "or leave it out ...");
    EXPECT_EQ(make_.AppendedSignature(), before);
    EXPECT_TRUE(platform_->modalCaptions.empty()) << "no list of families";
}

TEST_F(MakeDialog, AnotherMakeForgetsTheCut) {
    Sample("a.exe", PeWithCode("55 8B EC 6A FF 11 22 33 44"));
    const std::string clean = dir_.File("clean");
    std::filesystem::create_directory(clean);
    WriteFile(clean + "/c.exe", PeWithCode("55 8B EC 00"));
    MakeAtEntryPoint();
    Set(IDC_CLEAN_FOLDER, clean);
    MakeClick(IDC_SHORTEST);
    // The cut has to differ from the made signature here, or the equality after the next Make
    // would show nothing.
    ASSERT_NE(make_.AppendedSignature(), make_.CurrentText());
    MakeClick(IDC_RUN_MAKE);
    EXPECT_EQ(make_.AppendedSignature(), make_.CurrentText());
    EXPECT_TRUE(dynamic_cast<CleanHitsPlot*>(make_.GetDlgItem(IDC_CLEAN_PLOT))->Hits().empty());
}

TEST_F(MakeDialog, SplitListsTheFamiliesCutAgainstTheCleanFilesAndAppendsTheChosen) {
    SampleMixedFamilies();
    const std::string clean = dir_.File("clean");
    std::filesystem::create_directory(clean);
    WriteFile(clean + "/c.exe", PeWithCode("55 8B EC 83 EC 44 56 FF 15 00"));
    Set(IDC_CLEAN_FOLDER, clean);
    MakeClick(IDC_AUTO_LENGTH);
    // Twelve in decimal covers the whole code of each sample, so the counting bytes behind it stay
    // out of the signatures.
    MakeClick(IDC_LENGTH_DEC);
    Set(IDC_LENGTH, "12");
    Set(IDC_FOLDER, Samples());
    MakeClick(IDC_KV_STYLE);

    // Cuts a merged pattern exactly as the dialog should, so the table can be compared cell by
    // cell.
    const auto cut = [&](const std::string& pattern) {
        return FindShortestSignature(pattern, true, ExpandScanTargets({clean}, true),
                                     MinimumBits(true), ActiveCodeModel());
    };
    const ShortestSignature packer = cut("60 BE 00 60 40 00 8D BE 00 ?0 FF ??");
    const ShortestSignature compiler = cut("55 8B EC 83 EC 44 56 FF 15 58 21 41");
    ASSERT_TRUE(packer.unique && compiler.unique);
    // The clean file has 00 where the compiler's tenth byte is 58, so a cut of nine bytes or fewer
    // would still match it.
    ASSERT_GT(compiler.signature.size(), std::string("55 8B EC 83 EC 44 56 FF 15").size())
        << "the clean file holds the compiler's first nine bytes";
    // Rounded down, and marked when short of the bits a record wants.
    const auto worth = [](const std::string& signature) {
        // The minimum is compared with the exact value and not the rounded one, so a record is
        // called weak only when it really falls short.
        const double bits =
            StrengthOf(ParseBytePattern(signature).pattern, true, ActiveCodeModel()).Worth();
        return std::to_string(static_cast<int>(std::floor(bits))) +
               (bits < MinimumBits(true) ? ", weak" : "");
    };

    bool ended = false;
    platform_->modalScripts.push_back([&](CDialog& split) {
        auto& table = *ControlOf<ReportListView>(split, IDC_SPLIT_GROUPS);
        EXPECT_EQ(split.GetDlgItemText(IDC_SPLIT_SUMMARY),
                  "5 files in 2 families; each record cut against 1 clean file; 1 record is "
                  "weak.")
            << "the compiler's entry code is common";
        // Rows are the families, the larger first. The columns checked are the number or state,
        // the files, the signature, its bits, the clean files it hits and the files of other
        // families it hits.
        EXPECT_EQ(TableCell(table, 0, 1), "3: a.exe, b.exe, d.exe");
        EXPECT_EQ(TableCell(table, 0, 2), packer.signature);
        EXPECT_EQ(TableCell(table, 0, 3), worth(packer.signature));
        EXPECT_EQ(TableCell(table, 0, 4), "0");
        EXPECT_EQ(TableCell(table, 1, 1), "2: c.exe, e.exe");
        EXPECT_EQ(TableCell(table, 1, 2), compiler.signature);
        EXPECT_EQ(TableCell(table, 1, 3), worth(compiler.signature));
        EXPECT_EQ(TableCell(table, 0, 5), "0") << "the packer's record leaves the compiler's files";
        EXPECT_EQ(TableCell(table, 1, 5), "0");

        // Three tries in turn: no row selected, a row but no title, then both. The first two each
        // give a box, and the captions are checked once the list has closed.
        table.clearSelection();
        ClickButton(split, IDOK);
        SelectRows(table, {1});
        ClickButton(split, IDOK);
        TypeInto(split, IDC_TITLE, "Pack");
        ClickButton(split, IDOK);
        EXPECT_EQ(TableCell(table, 1, 0), "2, appended");
        EXPECT_EQ(TableCell(table, 0, 0), "1");
        EXPECT_FALSE(split.IsEnded()) << "a group is left to append";
        // Only group 1 is left to append. With it done the list ends by itself, with no further
        // click.
        ClickButton(split, IDC_APPEND_ALL);
        ended = split.IsEnded() && split.Result() == IDOK;
    });
    MakeClick(IDC_SPLIT);
    EXPECT_EQ(platform_->modalCaptions, std::vector<std::string>{"Families of the samples"});
    EXPECT_EQ(Captions(), (std::vector<std::string>{"No entry selected !", "Empty title !"}));
    EXPECT_TRUE(ended) << "every group appended ends the list";
    ASSERT_EQ(Titles(), (std::vector<std::string>{"[Pack (group 2)]", "[Pack (group 1)]"}));
    EXPECT_EQ(dialog_.Store().GetAt(0)->Signature(), StoredSignature(compiler.signature));
    EXPECT_EQ(dialog_.Store().GetAt(1)->Signature(), StoredSignature(packer.signature));
    EXPECT_EQ(dialog_.Store().GetAt(1)->epOnly, 1);
    EXPECT_EQ(List()->model()->rowCount(), 2) << "the list shows them while Make is open";
    EXPECT_EQ(make_.CurrentText(), "") << "the split leaves Make's own signature alone";
    EXPECT_FALSE(make_.IsEnded());
}

TEST_F(MakeDialog, SplitGoesOnPastADuplicateAndLeavesTheMadeSignature) {
    MakeClick(IDC_SPLIT);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Empty path !"});
    // The samples folder exists but is still empty, which is a different complaint from no path at
    // all.
    Set(IDC_FOLDER, Samples());
    MakeClick(IDC_SPLIT);
    EXPECT_EQ(Captions().back(), "Nothing to split !");
    std::filesystem::create_directory(dir_.File("empty"));
    Set(IDC_CLEAN_FOLDER, dir_.File("empty"));
    MakeClick(IDC_SPLIT);
    EXPECT_EQ(Captions().back(), "No clean files !");
    // An empty clean path is allowed and means that the records are not cut, whereas a folder
    // without files was refused just above.
    Set(IDC_CLEAN_FOLDER, "");

    SampleMixedFamilies();
    // This is the merged pattern of a, b and d, so the packer's group will turn out to be a
    // duplicate.
    AddRecord("[Old]", "60 BE 00 60 40 00 8D BE 00 ?0 FF ??");
    MakeClick(IDC_AUTO_LENGTH);
    MakeClick(IDC_LENGTH_DEC);
    Set(IDC_LENGTH, "12");
    // Made from all five samples together, where 60 against 55 already leaves no digit in common.
    // The split must not replace this signature.
    MakeClick(IDC_RUN_MAKE);
    const std::string made = make_.CurrentText();
    ASSERT_NE(made.find("??"), std::string::npos) << "the families blur into one";
    Set(IDC_TITLE, "Pack");
    platform_->modalScripts.push_back([&](CDialog& split) {
        auto& table = *ControlOf<ReportListView>(split, IDC_SPLIT_GROUPS);
        EXPECT_EQ(split.GetDlgItemText(IDC_SPLIT_SUMMARY),
                  "5 files in 2 families; no clean folder was given, so the records are not "
                  "cut; 1 record is weak.");
        // The cell is blank and not 0, because no clean file was looked at.
        EXPECT_EQ(TableCell(table, 0, 4), "");
        ClickButton(split, IDC_APPEND_ALL);
        EXPECT_FALSE(split.IsEnded()) << "the duplicate group is still to append";
        EXPECT_EQ(TableCell(table, 0, 0), "1");
        EXPECT_EQ(TableCell(table, 1, 0), "2, appended");
    });
    MakeClick(IDC_SPLIT);
    EXPECT_EQ(Captions().back(), "Duplicate entry !");
    // Group 2 stands before the older record since the store is sorted by signature and 55 comes
    // before 60.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"[Pack (group 2)]", "[Old]"}));
    EXPECT_EQ(make_.CurrentText(), made);
}

TEST_F(OrganizerWindow, TheMakeButtonOpensTheDialogAndShowsTheNewRecord) {
    std::filesystem::create_directory(dir_.File("samples"));
    WriteFile(dir_.File("samples/a.exe"), PeWithCode("60 E8 00 00 00 00"));
    // The script plays the user: folder, Make, title, Append. It waits for the run before the
    // Append, which would otherwise find no signature.
    platform_->modalScripts.push_back([this](CDialog& make) {
        make.SetDlgItemText(IDC_FOLDER, dir_.File("samples"));
        ClickButton(make, IDC_RUN_MAKE);
        FinishMakeWork(make);
        make.SetDlgItemText(IDC_TITLE, "Made");
        ClickButton(make, IDOK);
    });
    Click(IDC_MAKE);
    EXPECT_EQ(platform_->modalCaptions, std::vector<std::string>{"Make Sugnature"});
    EXPECT_EQ(List()->model()->rowCount(), 1);
    EXPECT_EQ(Cell(0, 3), "[Made]");
}

TEST(CleanHitsPlotTest, TheTipSaysTheExactCountUnderTheCursor) {
    CleanHitsPlot plot;
    plot.resize(400, 200);
    // The counts belong to the lengths 1 to 6 in turn, so the third value, 7, is for three bytes;
    // 5 is the chosen length.
    plot.SetCurve({12, 12, 7, 1, 0, 0}, 5);
    std::vector<std::size_t> seen;
    for (int x = 0; x < plot.width(); ++x) {
        if (const std::optional<std::size_t> length = plot.LengthAt(x)) {
            // Neighbouring columns map to the same length, so a length is noted only when it
            // changes. A step backwards would be noted too and spoil the order.
            if (seen.empty() || seen.back() != *length) {
                seen.push_back(*length);
            }
        }
    }
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6})) << "every length, in order";
    int x = 0;
    // Finds the leftmost column for length 3; the loop needs such a column to exist, which the
    // scan above expects.
    while (plot.LengthAt(x) != std::optional<std::size_t>(3)) {
        ++x;
    }
    EXPECT_EQ(plot.TipAt(x).toStdString(), "3 bytes: 7 clean files");
    EXPECT_TRUE(plot.TipAt(0).isEmpty()) << "left of the axis";
}

}  // namespace
