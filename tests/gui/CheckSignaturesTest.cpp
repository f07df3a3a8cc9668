/*
 * Drives the window that checks a signature database against a folder of sample files and a folder
 * of clean ones, with real files on disk and real mouse clicks. The fixture writes small PE files
 * whose entry-point bytes decide which record matches them, loads the database into the main
 * window and opens the check window from there. A test then starts a run, pumps the event loop
 * until run and lint are over, and reads the rows, the summary and the table. Scripted answers for
 * choosers and message boxes have to be queued before the click that brings the box up.
 */
#include <QLabel>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <QHeaderView>

#include "dialogs/CheckSignaturesDlg.h"
#include "gui/OrganizerFixture.h"
#include "organizer/RecordColumns.h"
#include "platform/Win32Constants.h"
#include "support/PeBuilder.h"
#include "support/ProcessRunner.h"

namespace {

// A PE32 file whose entry point (file offset 0x410) holds `code`, with
// `tail` at offset 0x500.
std::string Pe(const std::string& code, const std::string& tail = "") {
    // The entry point lands at file offset 0x410 because 0x1010 lies 0x10 into the section at
    // 0x1000, whose data begins at 0x400 in the file. Moving one of these numbers means moving the
    // Bytes offset too, or entry-point records stop matching.
    PeBuilder builder;
    builder.EntryPoint(0x1010).Section(0x1000, 0x1000, 0x400).Bytes(0x410, HexBytes(code));
    if (!tail.empty()) {
        builder.Bytes(0x500, tail);
    }
    return builder.MinimumSize(0x600).Build();
}

// Reads in binary so that reports can be compared byte for byte. A file that cannot be opened
// gives an empty string and no error, so a report that was not written shows up as a failed
// comparison.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The main window with a database of four records, folders of samples and
// clean files built against them, and the Check window opened from the
// window menu.
class CheckWindow : public OrganizerWindow {
protected:
    // Lays out files whose matches are known beforehand: s1 is hit by [Pack A], s2 by [Pack B], s3
    // and c1 by nothing, and c2 by [Anywhere] through its tail at 0x500. The counts and summaries
    // in the tests follow from these bytes, so a changed byte here changes expectations further
    // down.
    CheckWindow() {
        std::filesystem::create_directories(Samples());
        std::filesystem::create_directories(Clean());
        WriteFile(Samples() + "/s1.exe", Pe("60 E8 00 00 00 00 5D 81 ED"));
        WriteFile(Samples() + "/s2.exe", Pe("EB 01 68 60 E8 00 00 00 00"));
        WriteFile(Samples() + "/s3.exe", Pe("90 90 90 90 90 90"));
        WriteFile(Clean() + "/c1.exe", Pe("55 8B EC 6A FF 68 00 00"));
        // Hit on purpose by the record matched anywhere.
        WriteFile(Clean() + "/c2.exe", Pe("55 8B EC 83 EC 10", HexBytes("DE AD BE EF 01 02 03")));
        // [Pack A]'s first bytes also occur in s2, three bytes after its entry point. With ep_only
        // set that is no match, which keeps [Pack A] at one sample.
        WriteFile(Database(),
                  "[Pack A]\nsignature = 60 E8 00 00 00 00\nep_only = true\n\n"
                  "[Pack B]\nsignature = EB 01 68 60\nep_only = true\n\n"
                  "[Anywhere]\nsignature = DE AD BE EF 01 02\nep_only = false\n\n"
                  "[Nothing]\nsignature = 11 22 33 44 55 66\nep_only = true\n\n");
        LoadPath(Database());
    }

    std::string Samples() { return dir_.File("samples"); }
    // Samples that keep the search busy a while each, however fast it is:
    // 64 MiB, all but the first bytes a hole the file system reads as
    // zeros (no room taken on disk). Each is identified by [Pack A].
    void WriteBusySamples(int count) {
        // Clears out s1 to s3 first, so that a test's expected counts depend on the number it asks
        // for and not on the small samples.
        std::filesystem::remove_all(Samples());
        std::filesystem::create_directories(Samples());
        const auto writeBusy = [](const std::string& path) {
            WriteFile(path, Pe("60 E8 00 00 00 00"));
            // Growing a file this way fills the new part with zeros and leaves the header and
            // entry-point bytes as written, so the file still matches [Pack A].
            std::filesystem::resize_file(path, 64 << 20);
        };
        writeBusy(dir_.File("samples-busy.exe"));
        for (int i = 0; i < count; ++i) {
            writeBusy(Samples() + "/s" + std::to_string(i) + ".exe");
        }
    }
    std::string Clean() { return dir_.File("clean"); }
    std::string Database() { return dir_.File("db.txt"); }

    CCheckSignaturesDlg& OpenCheck() {
        dialog_.OnSysCommand(IDM_CHECK_SIGNATURES);
        CCheckSignaturesDlg* check = dialog_.CheckWindow();
        EXPECT_NE(check, nullptr);
        EXPECT_TRUE(check->Window()->isVisible());
        return *check;
    }
    // Waits for the run and the lint together, since either may still change the rows. The wait
    // keeps the event loop going, which lets the window take in results. A timeout after 60
    // seconds fails the test, but the ASSERT leaves just this helper and the caller carries on.
    static void WaitIdle(CCheckSignaturesDlg& check) {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !check.IsRunning() && !check.IsLinting(); }, 60000));
    }
    // Does a complete run over both folders and returns once the window is idle, so the caller can
    // read final figures straight away.
    void Run(CCheckSignaturesDlg& check) {
        check.SetDlgItemPath(IDC_SAMPLES_FOLDER, Samples());
        check.SetDlgItemPath(IDC_CLEAN_FOLDER, Clean());
        ClickButton(check, IDC_CHECK_RUN);
        WaitIdle(check);
    }
    // Looks a row up by title because its position changes with sorting. A missing title fails the
    // test yet still returns a blank static row, so the caller's next checks have something to
    // read.
    static const CheckRow& RowTitled(CCheckSignaturesDlg& check, const std::string& title) {
        for (const CheckRow& row : check.Rows()) {
            if (row.title == title) {
                return row;
            }
        }
        ADD_FAILURE() << "no row " << title;
        static const CheckRow none;
        return none;
    }
    // Scrolls first, because the click goes to a point in the viewport and a row outside the
    // visible part would not be under it.
    static void DoubleClickRow(CCheckSignaturesDlg& check, int row) {
        auto* table = ControlOf<ReportListView>(check, IDC_CHECK_TABLE);
        const QModelIndex index = table->model()->index(row, 0);
        table->scrollTo(index);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                           table->visualRect(index).center());
    }
    // The index serves both as a position in Rows() and as a table row, which relies on the two
    // having the same order. It holds until the next sort, so look it up again after one. Gives -1
    // for an unknown title.
    static int RowOf(CCheckSignaturesDlg& check, const std::string& title) {
        for (std::size_t i = 0; i < check.Rows().size(); ++i) {
            if (check.Rows()[i].title == title) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

// Checks one run in three places: the row figures, the table and summary, and the saved report,
// which must equal the command-line tool's JSON output byte for byte.
TEST_F(CheckWindow, TheRunGivesWhatRuvoSigTestReportsAndMarksTheCleanHit) {
    // The list's order is the user's; the report's is not.
    ClickHeader(static_cast<int>(RecordColumn::Title));
    // Opened from the active main window, as a user opens it.
    dialog_.Window()->activateWindow();
    // Activation is granted asynchronously, so the test waits for it. Otherwise the parent checks
    // below would not cover opening from an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.Window()));
    CCheckSignaturesDlg& check = OpenCheck();
    EXPECT_EQ(check.Window()->parentWidget(), nullptr);
    EXPECT_EQ(check.Window()->windowType(), Qt::Window);
    EXPECT_EQ(check.Window()->windowHandle()->transientParent(), nullptr)
        << "a window of its own, which the main window may be raised over";
    Run(check);

    const CheckRow& packA = RowTitled(check, "[Pack A]");
    EXPECT_EQ(packA.samples, 1);
    EXPECT_EQ(packA.clean, 0);
    EXPECT_FALSE(packA.Marked());
    const CheckRow& anywhere = RowTitled(check, "[Anywhere]");
    EXPECT_EQ(anywhere.samples, 0);
    EXPECT_EQ(anywhere.clean, 1);
    EXPECT_TRUE(anywhere.Marked()) << "a record with clean hits is marked";
    const CheckRow& nothing = RowTitled(check, "[Nothing]");
    EXPECT_EQ(nothing.samples, 0);
    EXPECT_EQ(nothing.clean, 0);
    // Lists samples alone: c1 matches no record either, but as a clean file that is what it should
    // do.
    EXPECT_EQ(check.Unidentified(), std::vector<std::string>{Samples() + "/s3.exe"});
    // Two of three are s1 and s2, the record with a clean hit is [Anywhere], and the one that hit
    // nothing is [Nothing]. [Anywhere] has no sample hits but does not count as hitting nothing,
    // because of c2.
    EXPECT_EQ(check.GetDlgItemText(IDC_CHECK_SUMMARY),
              "Samples identified: 2 of 3. Records that hit clean files: 1. Records that hit "
              "nothing: 1.");
    // The table shows the rows: the marked one on its warning background.
    auto* table = ControlOf<ReportListView>(check, IDC_CHECK_TABLE);
    const int marked = RowOf(check, "[Anywhere]");
    EXPECT_EQ(table->model()->index(marked, 3).data().toString(), "1");
    EXPECT_TRUE(table->model()->index(marked, 1).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(
        table->model()->index(RowOf(check, "[Pack A]"), 1).data(Qt::BackgroundRole).isValid());

    const std::string report = dir_.File("report.json");
    // The save button asks for a file name, and this queued answer is what it gets.
    platform_->fileAnswers.push_back(report);
    ClickButton(check, IDC_SAVE_REPORT);
    const ProcessResult cli = RunProcess(
        RUVO_SIG_PATH, {"test", "--json", "--samples", Samples(), "--clean", Clean(), Database()},
        dir_.Path());
    // Status 0 is expected although a clean file was hit, so the tool does not report such a hit
    // through its exit status.
    ASSERT_EQ(cli.status, 0) << cli.err;
    EXPECT_EQ(ReadAll(report), cli.out);
}

TEST_F(CheckWindow, LintFindingsShowWithoutARunAndFollowTheStore) {
    CCheckSignaturesDlg& check = OpenCheck();
    WaitIdle(check);
    ASSERT_EQ(check.Rows().size(), 4u);
    // The figure is an optional, so this checks that there is none. A run that found nothing would
    // give 0 instead, which is a value.
    EXPECT_FALSE(RowTitled(check, "[Pack B]").samples) << "no run yet";
    EXPECT_EQ(RowTitled(check, "[Pack A]").rules, "");

    // Three fixed bytes around ten wildcards, 13 in total: one pattern that sets off three rules
    // at once, and the row joins their names with commas.
    AddRecord("[Weak]", "60 E8 ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? 5D", true);
    // The second byte has one digit, so the pattern cannot be parsed.
    AddRecord("[Broken]", "60 E", true);
    WaitIdle(check);
    ASSERT_EQ(check.Rows().size(), 6u);
    const CheckRow& weak = RowTitled(check, "[Weak]");
    EXPECT_EQ(weak.rules, "weak, wildcard-run, mostly-wildcards");
    EXPECT_EQ(weak.worst, LintLevel::Warning);
    // A warning alone does not mark a row. The marks seen in these tests come from an error or
    // from clean hits.
    EXPECT_FALSE(weak.Marked());
    const CheckRow& broken = RowTitled(check, "[Broken]");
    EXPECT_EQ(broken.rules, "malformed");
    EXPECT_TRUE(broken.Marked()) << "an error is marked";
}

TEST_F(CheckWindow, StopEndsARunWithTheFilesReadSoFar) {
    // Large enough that the run cannot get through the samples between the first finished file and
    // the click on Stop.
    constexpr int kFiles = 400;
    WriteBusySamples(kFiles);
    CCheckSignaturesDlg& check = OpenCheck();
    WaitIdle(check);
    check.SetDlgItemPath(IDC_SAMPLES_FOLDER, Samples());
    check.SetDlgItemPath(IDC_CLEAN_FOLDER, Clean());
    ClickButton(check, IDC_CHECK_RUN);
    EXPECT_TRUE(check.IsWindowEnabled(IDC_STOP));
    EXPECT_FALSE(check.IsWindowEnabled(IDC_CHECK_RUN));
    EXPECT_FALSE(check.IsWindowEnabled(IDC_SAVE_REPORT)) << "no report until the run ends";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits until one file is done, so that Stop interrupts a run already under way. Events have
    // to be pumped by hand here, and the deadline keeps a stalled run from hanging the test.
    while (check.RunProgress()->Done() == 0 && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
    }
    ClickButton(check, IDC_STOP);
    WaitIdle(check);

    const std::string summary = check.GetDlgItemText(IDC_CHECK_SUMMARY);
    std::smatch stopped;
    // 402 is the 400 busy samples plus c1 and c2. This has to be an ASSERT, as the captured number
    // is converted right after.
    ASSERT_TRUE(
        std::regex_search(summary, stopped, std::regex("Stopped after (\\d+) of 402 files")))
        << summary;
    // How far the run got depends on the machine, so the count is taken from the summary and the
    // row, the progress line and the report are checked against it.
    const int read = std::stoi(stopped[1]);
    // Fewer than 400 means samples were still left, which is why the clean column has no figure
    // below.
    EXPECT_LT(read, kFiles);
    EXPECT_EQ(RowTitled(check, "[Pack A]").samples, read) << "each file read is one hit";
    EXPECT_FALSE(RowTitled(check, "[Pack A]").clean) << "stopped before the clean files";
    EXPECT_NE(summary.find("Clean files not reached."), std::string::npos) << summary;
    EXPECT_EQ(check.GetDlgItemText(IDC_PROGRESS),
              "Stopped after " + std::to_string(read) + " files.");
    EXPECT_TRUE(check.IsWindowEnabled(IDC_CHECK_RUN));
    EXPECT_FALSE(check.IsWindowEnabled(IDC_STOP));

    const std::string report = dir_.File("stopped.json");
    platform_->fileAnswers.push_back(report);
    ClickButton(check, IDC_SAVE_REPORT);
    // A stopped run can still be saved, but its report says that it is incomplete and how far it
    // came.
    EXPECT_NE(ReadAll(report).find("\"complete\": false, \"files_read\": " + std::to_string(read) +
                                   ", \"files_listed\": 402}"),
              std::string::npos)
        << ReadAll(report);
}

TEST_F(CheckWindow, ALongPathInTheProgressLineNeverWidensTheWindow) {
    // Asks for no samples, just to empty the folder before the deep path is built in it.
    WriteBusySamples(0);
    std::string folder = Samples();
    for (int depth = 0; depth < 6; ++depth) {
        // Six names of 200 characters make a path of over 1200, while each name stays below the
        // usual 255-character limit of file systems.
        folder += "/" + std::string(200, static_cast<char>('a' + depth));
    }
    std::filesystem::create_directories(folder);
    // Long enough to read (sparse, so cheap to make) that the progress shows
    // however fast the machine: the run is stopped once it has.
    for (int i = 0; i < 300; ++i) {
        const std::string path = folder + "/" + std::to_string(i) + ".exe";
        WriteFile(path, Pe("60 E8 00 00 00 00"));
        std::filesystem::resize_file(path, 64 << 20);
    }
    CCheckSignaturesDlg& check = OpenCheck();
    WaitIdle(check);
    // Measured while idle, before a path has appeared in the progress line, as the width to
    // compare with.
    const int width = check.Window()->width();
    check.SetDlgItemPath(IDC_SAMPLES_FOLDER, Samples());
    ClickButton(check, IDC_CHECK_RUN);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return check.GetDlgItemText(IDC_PROGRESS).find(" files, reading ") != std::string::npos;
        },
        60000));
    // Qt carries out layout changes through posted events. Without this the width could be read
    // before the window had a chance to grow.
    QCoreApplication::processEvents();
    EXPECT_EQ(check.Window()->width(), width) << check.GetDlgItemText(IDC_PROGRESS);
    EXPECT_NE(check.GetDlgItemText(IDC_PROGRESS).find('\x85'), std::string::npos)
        << "the path is cut in the middle";
    ClickButton(check, IDC_STOP);
    WaitIdle(check);
}

// Sorts by title twice through real header clicks and checks the marker images, 0 for ascending, 1
// for blank and 2 for descending, then that the selection moved along with its record.
TEST_F(CheckWindow, TheMarkerPointsTheWayASortGoesAndTheSelectionFollowsItsRecord) {
    CCheckSignaturesDlg& check = OpenCheck();
    Run(check);
    auto* view = ControlOf<ReportListView>(check, IDC_CHECK_TABLE);
    const int title = static_cast<int>(CheckColumn::Title);
    QHeaderView* header = view->horizontalHeader();
    const auto clickHeader = [&] {
        const int x = header->sectionViewportPosition(title) + header->sectionSize(title) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(x, header->height() / 2));
    };
    clickHeader();
    EXPECT_EQ(view->Header().SectionImage(title), 0) << "ascending";
    EXPECT_EQ(view->Header().SectionImage(static_cast<int>(CheckColumn::Number)), 1)
        << "blank where the table is not sorted";
    // Ascending by title, [Anywhere] is row 0 of four; after the next click it is row 3. A
    // selection that stuck to the row number would end up on [Pack B].
    view->selectRow(RowOf(check, "[Anywhere]"));
    clickHeader();
    EXPECT_EQ(view->Header().SectionImage(title), 2) << "descending";
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(check.Rows()[static_cast<std::size_t>(selected[0].row())].title, "[Anywhere]");
}

// A clean count of 0 would claim that clean files were searched, so without a folder the row has
// no value and the cell is empty.
TEST_F(CheckWindow, WithoutACleanFolderTheCleanColumnIsBlank) {
    CCheckSignaturesDlg& check = OpenCheck();
    check.SetDlgItemPath(IDC_SAMPLES_FOLDER, Samples());
    check.SetDlgItemPath(IDC_CLEAN_FOLDER, "");
    ClickButton(check, IDC_CHECK_RUN);
    WaitIdle(check);
    EXPECT_EQ(RowTitled(check, "[Pack A]").samples, 1);
    EXPECT_FALSE(RowTitled(check, "[Pack A]").clean.has_value());
    EXPECT_EQ(ControlOf<ReportListView>(check, IDC_CHECK_TABLE)
                  ->model()
                  ->index(RowOf(check, "[Pack A]"), static_cast<int>(CheckColumn::Clean))
                  .data()
                  .toString(),
              "");
}

// Follows one record from the check window to the main list, through its removal, and back to the
// row that outlives it.
TEST_F(CheckWindow, DoubleClickShowsTheRecordAndAKilledRecordsRowSaysItIsGone) {
    CCheckSignaturesDlg& check = OpenCheck();
    Run(check);
    DoubleClickRow(check, RowOf(check, "[Pack B]"));
    ASSERT_EQ(Selected().size(), 1u);
    const SignatureRecord& shown = *dialog_.Store().GetAt(Selected()[0]);
    EXPECT_EQ(shown.Title(), "[Pack B]");
    EXPECT_EQ(dialog_.RecordList().GetHeaderItemImage(0), 0) << "sorted by number, as Go sorts";

    // The kill asks for confirmation, and this is the answer. It removes [Pack B], which the
    // double-click has just selected.
    platform_->messageAnswers.push_back(IDYES);
    Click(IDC_KILL);
    ASSERT_EQ(dialog_.Store().GetCount(), 3);
    WaitIdle(check);
    const CheckRow& gone = RowTitled(check, "[Pack B]");
    EXPECT_TRUE(gone.gone);
    EXPECT_EQ(gone.samples, 1) << "the run's figures stay";
    const int goneRow = RowOf(check, "[Pack B]");
    EXPECT_EQ(ControlOf<ReportListView>(check, IDC_CHECK_TABLE)
                  ->model()
                  ->index(goneRow, 1)
                  .data()
                  .toString(),
              "(gone) [Pack B]");
    // Empties the selection so that the last check shows the double-click on the gone row selected
    // nothing. Beeps are compared with the count before it, since earlier steps may have added
    // some.
    dialog_.ClearSelection();
    const std::size_t beeps = platform_->beeps.size();
    DoubleClickRow(check, goneRow);
    EXPECT_EQ(platform_->beeps.size(), beeps + 1);
    EXPECT_TRUE(Selected().empty());
}

// Removes a record while the search is still busy. The run keeps the four records it started with,
// so the killed one gets its figures too and its row stays, flagged as gone.
TEST_F(CheckWindow, AKillDuringARunLeavesTheRunOnItsCopy) {
    WriteBusySamples(100);
    CCheckSignaturesDlg& check = OpenCheck();
    WaitIdle(check);
    check.SetDlgItemPath(IDC_SAMPLES_FOLDER, Samples());
    check.SetDlgItemPath(IDC_CLEAN_FOLDER, Clean());
    ClickButton(check, IDC_CHECK_RUN);
    ASSERT_TRUE(check.IsRunning());
    ClickRow(0);
    platform_->messageAnswers.push_back(IDYES);
    Click(IDC_KILL);
    ASSERT_EQ(dialog_.Store().GetCount(), 3);
    WaitIdle(check);
    EXPECT_EQ(check.Rows().size(), 4u) << "three records and the killed one's row";
    int gone = 0;
    for (const CheckRow& row : check.Rows()) {
        gone += row.gone ? 1 : 0;
        EXPECT_TRUE(row.samples.has_value()) << row.title;
    }
    EXPECT_EQ(gone, 1);
    // Each of the 100 busy samples carries [Pack A]'s bytes at its entry point, so a lower count
    // would mean the kill had disturbed the run.
    EXPECT_EQ(RowTitled(check, "[Pack A]").samples, 100);
}

TEST_F(CheckWindow, TheMainWindowMayCloseDuringARun) {
    WriteBusySamples(100);
    // A second main window, held by pointer so that the test can destroy it in the middle of a run
    // while the fixture's own stays alive.
    auto main = std::make_unique<COrganizerDlg>();
    ASSERT_TRUE(main->Create());
    main->SetDlgItemPath(IDC_DATABASE_PATH, Database());
    main->OnSysCommand(IDM_CHECK_SIGNATURES);
    CCheckSignaturesDlg& check = *main->CheckWindow();
    check.SetDlgItemPath(IDC_SAMPLES_FOLDER, Samples());
    ClickButton(check, IDC_CHECK_RUN);
    ASSERT_TRUE(check.IsRunning());
    // The reference to the check window must not be used from here on.
    main.reset();
    // What the run and the lint would have handed back is dropped.
    QCoreApplication::processEvents();
}

// Closing hides the window and keeps its rows, while the folders also go to the settings, where a
// newly made window picks them up.
TEST_F(CheckWindow, TheFoldersAreRememberedAndCloseOnlyHides) {
    CCheckSignaturesDlg& check = OpenCheck();
    Run(check);
    ClickButton(check, IDCANCEL);
    EXPECT_FALSE(check.Window()->isVisible());
    EXPECT_EQ(platform_->settings["check/samples"], Samples());
    EXPECT_EQ(platform_->settings["check/clean"], Clean());
    EXPECT_EQ(&OpenCheck(), &check) << "the same window comes back, with its rows";
    EXPECT_EQ(RowTitled(check, "[Pack A]").samples, 1);

    CCheckSignaturesDlg another(dialog_);
    ASSERT_TRUE(another.Create());
    EXPECT_EQ(another.GetDlgItemPath(IDC_SAMPLES_FOLDER), Samples());
    EXPECT_EQ(another.GetDlgItemPath(IDC_CLEAN_FOLDER), Clean());
    WaitIdle(another);
}

// An empty samples path ends in a message box, and no run starts.
TEST_F(CheckWindow, RunWithoutSamplesAsksForThem) {
    CCheckSignaturesDlg& check = OpenCheck();
    check.SetDlgItemPath(IDC_SAMPLES_FOLDER, "");
    ClickButton(check, IDC_CHECK_RUN);
    ASSERT_EQ(platform_->messages.size(), 1u);
    EXPECT_EQ(platform_->messages[0].caption, "No samples !");
    EXPECT_FALSE(check.IsRunning());
    WaitIdle(check);
}

}  // namespace
