/*
 * Checks the main window through clicks, key presses and direct calls, then compares the list, the
 * store, the control states and what the scripted platform service recorded. That service hands
 * out queued file choices, so a test must queue its answer before the click that asks for it. The
 * fixture opens a new dialog for each test, so records and sort order do not carry over. The list
 * and the store are checked separately because a failed read can empty one and leave the other
 * filled.
 */
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <filesystem>
#include <optional>

#include "dialogs/RecordAppend.h"
#include "gui/OrganizerFixture.h"
#include "platform/Menu.h"
#include "platform/Win32Constants.h"
#include "store/DatabaseWriter.h"
#include "store/RecordSortKeys.h"
#include "support/AllocationLimit.h"

namespace {

// These controls are off while the store is empty and come on with a loaded database. A clear
// followed by a refresh turns them off again.
const int kStoreControls[] = {IDC_FIRST,   IDC_LAST,      IDC_PREVIOUS,    IDC_NEXT,
                              IDC_BY_NAME, IDC_START_HEX, IDC_CONTAIN_HEX, IDC_GO,
                              IDC_FIND,    IDC_RESET,     IDC_EXPORT,      IDC_SAVE};

using MainWindow = OrganizerWindow;

TEST_F(MainWindow, StartsEmptyWithItsControlsDisabled) {
    EXPECT_EQ(Text(IDC_COUNTER), "[   0 /   0 ]");
    for (int id : kStoreControls) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    // These need a current record, not just a filled store; the navigation test finds them enabled
    // after First.
    for (int id : {IDC_RECORD_NUMBER, IDC_RECORD_SPIN, IDC_DIFF, IDC_KILL}) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    for (int id : {IDC_DATABASE_PATH, IDC_PICK_DATABASE, IDC_MAKE, IDC_IMPORT}) {
        EXPECT_TRUE(Enabled(id)) << id;
    }
    EXPECT_EQ(dialog_.IsDlgButtonChecked(IDC_BY_NAME), 1);
    EXPECT_EQ(dialog_.Window()->windowTitle().toStdString(),
              std::string("Ruvo Signature Organizer ") + RUVO_VERSION);

    QHeaderView* header = List()->horizontalHeader();
    const char* headers[] = {"##", "EP", "Size", "Title",
                             "Signature (Limited to 512 chrs due M$ Fuck)"};
    const int widths[] = {50, 50, 70, 300, 2100};
    ASSERT_EQ(header->count(), 5);
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(List()->model()->headerData(column, Qt::Horizontal).toString().toStdString(),
                  headers[column]);
        EXPECT_EQ(header->sectionSize(column), widths[column]);
        // Image 0 marks the column the store is sorted by and image 1 the others. Signature,
        // column 4, carries the mark from the start.
        EXPECT_EQ(dialog_.RecordList().GetHeaderItemImage(column), column == 4 ? 0 : 1);
    }
    EXPECT_EQ(List()->font().family().toStdString(), "Courier New");

    CMenu* systemMenu = dialog_.GetSystemMenu();
    ASSERT_NE(systemMenu, nullptr);
    ASSERT_EQ(systemMenu->Items().size(), 3u);
    EXPECT_EQ(systemMenu->Items()[0].command, 0) << "a separator";
    EXPECT_EQ(systemMenu->Items()[1].command, IDM_SIGNATURE_CONVERTER);
    EXPECT_EQ(systemMenu->Items()[1].text, "Signature convertor");
    EXPECT_EQ(systemMenu->Items()[2].command, IDM_CHECK_SIGNATURES);
    EXPECT_EQ(systemMenu->Items()[2].text, "Check signatures...");
}

TEST_F(MainWindow, TypingAPathLoadsItOnceComplete) {
    const std::string path = WriteDatabase("userdb.txt", 12);
    auto* edit = Control<QLineEdit>(IDC_DATABASE_PATH);
    // No button or Enter is involved: the box is read as its text changes, so the records are
    // there once the last character is typed.
    QTest::keyClicks(edit, QString::fromStdString(path));
    EXPECT_EQ(dialog_.Store().GetCount(), 12);
    EXPECT_EQ(List()->model()->rowCount(), 12);
    EXPECT_EQ(Text(IDC_COUNTER), "[   0 /  12 ]");
    EXPECT_TRUE(FileExists(dir_.File("userdb.BAK")));
    for (int id : kStoreControls) {
        EXPECT_TRUE(Enabled(id)) << id;
    }

    // The longer path names no file. RefreshList below fills the rows again from the store, which
    // shows that the failed read emptied the list alone.
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(List()->model()->rowCount(), 0) << "the next character empties the list";
    EXPECT_EQ(dialog_.Store().GetCount(), 12) << "but the store keeps its records";
    dialog_.RefreshList();
    EXPECT_EQ(List()->model()->rowCount(), 12);
}

TEST_F(MainWindow, QuotedPathLoads) {
    const std::string path = WriteDatabase("quoted db.txt", 3);
    // The quotes must be taken off before the file is opened, and the space in the name must not
    // cut the path short.
    LoadPath("\"" + path + "\"");
    EXPECT_EQ(dialog_.DatabasePath(), path);
    EXPECT_EQ(dialog_.Store().GetCount(), 3);
}

TEST_F(MainWindow, PickedFileIsReadOnce) {
    const std::string path = dir_.File("picked.txt");
    // [Incomplete] has no ep_only line, so it is rejected while [Good] is kept. Putting the chosen
    // path into the box could start a read of its own; a second read would reject the record again
    // and show a second box, so the single message proves a single read.
    WriteFile(path, "[Good]\nsignature = 60\nep_only = true\n[Incomplete]\nsignature = 61\n");
    platform_->fileAnswers.push_back(path);
    Click(IDC_PICK_DATABASE);
    ASSERT_EQ(platform_->fileRequests.size(), 1u);
    EXPECT_TRUE(platform_->fileRequests[0].open);
    EXPECT_EQ(platform_->fileRequests[0].initialName, "userdb.txt");
    EXPECT_EQ(platform_->fileRequests[0].filter,
              "TXT (userdb.txt)|userdb.txt|TXT (*.txt)|*.txt|ALL (*.*)|*.*||");
    EXPECT_EQ(Text(IDC_DATABASE_PATH), path);
    EXPECT_EQ(dialog_.Store().GetCount(), 1);
    ASSERT_EQ(platform_->messages.size(), 1u) << "one read, one reject message";
    EXPECT_EQ(platform_->messages[0].caption, "Fetch Info");
    EXPECT_EQ(platform_->messages[0].text,
              "Some incomplet records was rejected.\nSee [reject.lst] file for more detailes.");
    EXPECT_EQ(platform_->messages[0].flags, MB_ICONERROR);
    // The rejected record is written with CR LF line ends and a blank line after it, although the
    // input used plain LF.
    EXPECT_EQ(ReadFile("reject.lst"), "[Incomplete]\r\nsignature = 61\r\n\r\n");

    // The one queued answer is used up, so this request counts as cancelled.
    Click(IDC_PICK_DATABASE);
    EXPECT_EQ(platform_->messages.size(), 1u) << "a cancelled choice reads nothing";
}

TEST_F(MainWindow, ALoadThatRunsOutOfMemorySaysSoAndKeepsTheStore) {
    LoadPath(WriteDatabase("userdb.txt", 3));
    const std::vector<std::string> before = Titles();
    // The old list must survive. The big file ends in an incomplete record, so a read that got as
    // far as writing its rejects would replace this text.
    WriteFile("reject.lst", "old list");
    std::string big;
    // The loop builds about 6.8 million bytes, far above the 1 << 20 (1048576) given to
    // AllocationLimit, so reading them calls for a block that is refused. The file is written
    // before the limit starts, and the limit ends with its scope, so the checks afterwards can
    // allocate freely.
    for (int i = 0; i < 150000; ++i) {
        big += "[Big " + std::to_string(i) + "]\nsignature = " + std::to_string(i) +
               "\nep_only = true\n";
    }
    big += "[Incomplete]\nsignature = 61\n";
    WriteFile(dir_.File("big.txt"), big);
    {
        // Only large blocks are refused, so that the window itself can go on.
        const AllocationLimit limit(0, 1 << 20);
        LoadPath(dir_.File("big.txt"));
        ASSERT_TRUE(limit.Refused()) << "the read must need a large block";
    }
    EXPECT_EQ(Titles(), before);
    EXPECT_EQ(ReadFile("reject.lst"), "old list");
    ASSERT_EQ(platform_->messages.size(), 1u);
    EXPECT_EQ(platform_->messages[0].caption, "Not loaded !");
    EXPECT_EQ(platform_->messages[0].text, "Not enough memory to read [" + dir_.File("big.txt") +
                                               "].\nNothing was added, the list is as it was.");
}

TEST_F(MainWindow, SaveWritesTheStoreAndReportsAFailedWrite) {
    LoadPath(WriteDatabase("userdb.txt", 2));
    // The target already exists, so the comparison below also shows that its old content is gone.
    WriteFile(dir_.File("saved.txt"), "an older database");
    platform_->fileAnswers.push_back(dir_.File("saved.txt"));
    Click(IDC_SAVE);
    ASSERT_EQ(platform_->fileRequests.size(), 1u);
    EXPECT_FALSE(platform_->fileRequests[0].open);
    EXPECT_EQ(platform_->fileRequests[0].defaultExtension, "txt");
    // Saving leaves the current folder alone, whereas picking a database moves to the folder of
    // the file.
    EXPECT_TRUE(platform_->fileRequests[0].flags & OFN_NOCHANGEDIR);
    // The expected bytes come from SaveDatabase on the same store, so this test checks that the
    // button writes that output without fixing the format itself.
    ASSERT_TRUE(SaveDatabase(dir_.File("expected.txt"), dialog_.Store()));
    EXPECT_EQ(ReadFile(dir_.File("saved.txt")), ReadFile(dir_.File("expected.txt")));
    EXPECT_TRUE(platform_->messages.empty());

    // A folder cannot be opened as a file for writing, which makes the save fail. It must still be
    // a folder afterwards.
    std::filesystem::create_directory(dir_.File("a folder"));
    platform_->fileAnswers.push_back(dir_.File("a folder"));
    Click(IDC_SAVE);
    ASSERT_EQ(platform_->messages.size(), 1u);
    const auto& box = platform_->messages[0];
    EXPECT_EQ(box.flags, MB_ICONERROR | MB_OK);
    EXPECT_EQ(box.caption.substr(box.caption.size() - 2), " !");
    EXPECT_TRUE(std::filesystem::is_directory(dir_.File("a folder")));
}

TEST_F(MainWindow, HeaderClicksSortTheStoreAndMoveTheMarker) {
    LoadPath(WriteDatabase("userdb.txt", 10));
    ClickHeader(2);
    for (int row = 1; row < 10; ++row) {
        // Neighbours may be equal: ten records give each size from 2 to 6 twice, for example
        // records 0 and 5 with 2 bytes.
        EXPECT_LE(dialog_.Store().GetAt(row - 1)->byteCount, dialog_.Store().GetAt(row)->byteCount);
    }
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(dialog_.RecordList().GetHeaderItemImage(column), column == 2 ? 0 : 1);
    }
    // Ten records stop at [Title 9], where text order and number order agree. [Title 10] would
    // sort before [Title 1], since '0' comes before ']'.
    ClickHeader(3);
    EXPECT_EQ(Cell(0, 3), "[Title 0]");
    EXPECT_EQ(Cell(1, 3), "[Title 1]");
    EXPECT_EQ(Cell(2, 3), "[Title 2]") << "sorted as text: no [Title 10]";
    ClickHeader(0);
    // Numbers are padded on the left to five places, so they line up in the column.
    EXPECT_EQ(Cell(0, 0), "    1");
    EXPECT_EQ(Cell(9, 0), "   10");
    EXPECT_EQ(Cell(0, 1), " ") << "epOnly 0 shows a blank";
    // Row 1 is the record with index 1: odd, so EP is set, and with one wildcard, which counts
    // towards its size of 3.
    EXPECT_EQ(Cell(1, 1), "X");
    EXPECT_EQ(Cell(1, 2), "3");
    EXPECT_EQ(Cell(1, 4), "00 01 ??");
}

TEST_F(MainWindow, EachHeaderSortsInTheOrderTheCommandLineNamesAfterIt) {
    const struct {
        std::string header;
        std::string sortName;
    } columns[] = {{"##", "number"},
                   {"EP", "ep"},
                   {"Size", "size"},
                   {"Title", "title"},
                   {"Signature (Limited to 512 chrs due M$ Fuck)", "signature"}};
    ASSERT_EQ(std::size(columns), static_cast<std::size_t>(kRecordColumnCount));
    LoadPath(WriteDatabase("userdb.txt", 10));
    // The store is already in signature order after the load. Signature is clicked last, after
    // Title, so its click has to change the order too.
    for (int column = 0; column < kRecordColumnCount; ++column) {
        EXPECT_EQ(List()->model()->headerData(column, Qt::Horizontal).toString().toStdString(),
                  columns[column].header);
        const std::optional<RecordSortKey> key = SortKeyNamed(columns[column].sortName);
        ASSERT_TRUE(key.has_value()) << columns[column].sortName;
        ClickHeader(column);
        // Comparing the compare function itself, not the resulting rows, ties each header to the
        // entry that its sort name selects.
        EXPECT_EQ(dialog_.Store().GetCompare(), SortKeyEntry(*key).compare)
            << columns[column].header;
    }
}

TEST_F(MainWindow, EmptyStoreIgnoresHeaderNavigationAndClicks) {
    ClickHeader(2);
    // The buttons are disabled; their handlers must still do nothing if reached.
    for (int id : {IDC_FIRST, IDC_LAST, IDC_PREVIOUS, IDC_NEXT, IDC_KILL, IDC_RESET}) {
        NotifyInfo info;
        dialog_.Dispatch(Notification::ButtonClicked, id, info);
    }
    // Item 0 would be the first row, which an empty list does not have, so the handler must check
    // before it fetches a record.
    NotifyInfo click;
    click.item = 0;
    dialog_.Dispatch(Notification::ListClick, IDC_RECORD_LIST, click);
    // With an empty store the index stays at 0; the value -1 appears after a click beside existing
    // rows.
    EXPECT_EQ(dialog_.CurrentIndex(), 0);
    EXPECT_TRUE(platform_->messages.empty());
    EXPECT_EQ(dialog_.RecordList().GetHeaderItemImage(4), 0);
    EXPECT_TRUE(platform_->beeps.empty());
    EXPECT_EQ(Text(IDC_COUNTER), "[   0 /   0 ]");
}

TEST_F(MainWindow, NavigationSelectsAccumulatesAndBeepsAtTheEnds) {
    LoadPath(WriteDatabase("userdb.txt", 6));
    Click(IDC_FIRST);
    EXPECT_EQ(dialog_.RecordList().GetSelectedItems(), std::vector<int>{0});
    // The counter and the number box show the number stored in the record, not its row, so the
    // expected value is taken from the store.
    const int firstNumber = dialog_.Store().GetAt(0)->number;
    EXPECT_EQ(Text(IDC_COUNTER), std::to_string(firstNumber) + " / 6");
    EXPECT_EQ(Text(IDC_RECORD_NUMBER), std::to_string(firstNumber));
    for (int id : {IDC_RECORD_NUMBER, IDC_RECORD_SPIN, IDC_DIFF, IDC_KILL}) {
        EXPECT_TRUE(Enabled(id)) << id;
    }
    // The first record is current, so there is nothing before it: the window beeps and stays.
    Click(IDC_PREVIOUS);
    EXPECT_EQ(platform_->beeps, std::vector<unsigned>{MB_OK});
    for (int i = 0; i < 3; ++i) {
        Click(IDC_NEXT);
    }
    // Next adds the new row to the selection instead of moving it, so three steps from row 0 leave
    // rows 0 to 3 selected.
    EXPECT_EQ(dialog_.RecordList().GetSelectedItems(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(dialog_.CurrentIndex(), 3);
    Click(IDC_LAST);
    Click(IDC_NEXT);
    // One beep came from Previous at the first record, the other from Next at the last. The index
    // stays at 5, the last of six rows.
    EXPECT_EQ(platform_->beeps.size(), 2u);
    EXPECT_EQ(dialog_.CurrentIndex(), 5);
    EXPECT_EQ(dialog_.RecordList().GetSelectionMark(), 5);
}

TEST_F(MainWindow, MouseClicksFollowTheListButKeyboardMovesDoNot) {
    LoadPath(WriteDatabase("userdb.txt", 5));
    ClickRow(2);
    EXPECT_EQ(dialog_.CurrentIndex(), 2);
    const std::string counter = Text(IDC_COUNTER);
    EXPECT_EQ(counter, std::to_string(dialog_.Store().GetAt(2)->number) + " / 5");
    // The Down key goes to the list alone; the dialog's current record and its counter change on a
    // mouse click but not here.
    QTest::keyClick(List(), Qt::Key_Down);
    EXPECT_EQ(dialog_.CurrentIndex(), 2);
    EXPECT_EQ(Text(IDC_COUNTER), counter);
}

TEST_F(MainWindow, ClearingTheStoreDisablesItsControls) {
    LoadPath(WriteDatabase("userdb.txt", 4));
    Click(IDC_FIRST);
    dialog_.ClearStore();
    // The refresh brings the rows, the control states and the sort marker into line with the
    // emptied store.
    dialog_.RefreshList();
    EXPECT_EQ(List()->model()->rowCount(), 0);
    for (int id : kStoreControls) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    EXPECT_EQ(dialog_.RecordList().GetHeaderItemImage(4), 0) << "the marker is back on Signature";
}

TEST_F(MainWindow, PathsThatAreNoDatabase) {
    // The array starts with a zero byte and has another inside, so the length must be passed: a
    // string built from the bare pointer would be empty. The - 1 leaves out the terminator.
    static const char noise[] = "\x00\x01[\xff\nsignature\n\0ep_only = 1";
    WriteFile(dir_.File("noise.bin"), std::string(noise, sizeof noise - 1));
    for (const std::string& path :
         {dir_.Path(), std::string("/dev/zero"), dir_.File("missing"), dir_.File("noise.bin")}) {
        LoadPath(path);
        EXPECT_TRUE(dialog_.Window()->isVisible()) << path;
    }
    EXPECT_EQ(dialog_.Store().GetCount(), 0);
}

TEST_F(MainWindow, CellTextsAreCutToTheListBuffer) {
    // The record goes straight into the store because AddRecord would number it by the count, and
    // a six-digit number is wanted to show that the five-place padding does not cut it.
    SignatureRecord* record = new SignatureRecord;
    record->SetTitle("[" + std::string(259, 'T'));
    record->SetSignature(std::string(300, 'A'));
    record->number = 123456;
    dialog_.Store().Add(record);
    dialog_.RefreshList();
    EXPECT_EQ(Cell(0, 0), "123456");
    EXPECT_EQ(Cell(0, 3), "[" + std::string(259, 'T')) << "a whole title shows";
    // The same 260-character limit just fits the title, one bracket and 259 letters, but drops the
    // last 40 of the 300 signature characters.
    EXPECT_EQ(Cell(0, 4), std::string(260, 'A')) << "a signature shows its first 260 characters";
}

TEST_F(MainWindow, OpensAtItsTemplateSize) {
    EXPECT_GE(dialog_.Window()->width(), 700);
    EXPECT_GE(dialog_.Window()->height(), 500);
    EXPECT_GE(List()->height(), 300);
}

TEST_F(MainWindow, ClosingAsksNothingAndFreesTheRecords) {
    LoadPath(WriteDatabase("userdb.txt", 5));
    dialog_.Window()->close();
    EXPECT_TRUE(dialog_.IsEnded());
    EXPECT_EQ(dialog_.Result(), IDCANCEL);
    EXPECT_EQ(dialog_.Store().GetCount(), 0);
    EXPECT_TRUE(platform_->messages.empty());
    // A refresh of an emptied store normally puts the marker back on Signature. During closing
    // that step must not create the header images.
    EXPECT_FALSE(dialog_.RecordList().HasHeaderImages()) << "no marker is made while closing";
}

TEST_F(MainWindow, AReadAfterAHeaderSortReturnsToSignatureOrder) {
    LoadPath(WriteDatabase("userdb.txt", 6));
    ClickHeader(3);
    ASSERT_EQ(dialog_.RecordList().GetHeaderItemImage(3), 0);
    LoadPath(WriteDatabase("more.txt", 8));
    EXPECT_EQ(dialog_.RecordList().GetHeaderItemImage(4), 0);
    EXPECT_EQ(dialog_.RecordList().GetHeaderItemImage(3), 1);
    // The first six signatures in more.txt repeat those of userdb.txt, so the count ends at 8, not
    // 14.
    EXPECT_EQ(dialog_.Store().GetCount(), 8);
    // Record 0 has the lowest signature and no wildcards, so it leads in signature order.
    EXPECT_EQ(Cell(0, 4), "00 00");
}

TEST_F(MainWindow, ARecordlessReadDisablesTheSelectionControls) {
    LoadPath(WriteDatabase("userdb.txt", 3));
    Click(IDC_FIRST);
    ASSERT_TRUE(Enabled(IDC_KILL));
    // The typing test shows that the store keeps its records after a read that finds no file, so
    // the record count alone cannot decide these states. Reset is off here too, although it
    // belongs to the store controls.
    LoadPath(dir_.File("missing.txt"));
    for (int id : {IDC_RESET, IDC_RECORD_NUMBER, IDC_RECORD_SPIN, IDC_DIFF, IDC_KILL}) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
}

TEST_F(MainWindow, AClickBesideTheRowsMarksNoRecord) {
    LoadPath(WriteDatabase("userdb.txt", 2));
    ClickRow(1);
    ASSERT_EQ(dialog_.CurrentIndex(), 1);
    // Two rows fill only the top of the list, so a point 5 pixels above the bottom edge lies below
    // them. Such a click clears the selection as well as the current record.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(10, List()->viewport()->height() - 5));
    EXPECT_EQ(dialog_.CurrentIndex(), -1);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(MainWindow, PickingAFileMakesItsFolderCurrent) {
    std::filesystem::create_directory(dir_.File("elsewhere"));
    const std::string path = dir_.File("elsewhere/picked.txt");
    // The incomplete record makes the read write a reject.lst, and the place where that file lands
    // shows which folder is current.
    WriteFile(path, "[Incomplete]\nsignature = 61\n");
    platform_->fileAnswers.push_back(path);
    Click(IDC_PICK_DATABASE);
    EXPECT_TRUE(FileExists(dir_.File("elsewhere/reject.lst")));
    EXPECT_FALSE(FileExists(dir_.File("reject.lst")));
}

TEST_F(MainWindow, SaveProposesUserdbAndAsksBeforeOverwriting) {
    LoadPath(WriteDatabase("userdb.txt", 1));
    // No answer is queued, so the request is recorded but the save goes no further.
    Click(IDC_SAVE);
    ASSERT_EQ(platform_->fileRequests.size(), 1u);
    EXPECT_EQ(platform_->fileRequests[0].initialName, "userdb.txt");
    EXPECT_TRUE(platform_->fileRequests[0].flags & OFN_OVERWRITEPROMPT);
    EXPECT_FALSE(FileExists(dir_.File("userdb.BAK.txt")));
}

TEST_F(MainWindow, RecordNumberBoxTakesDigitsAndTheSpinStepsFromIt) {
    LoadPath(WriteDatabase("userdb.txt", 9));
    Click(IDC_FIRST);
    auto* number = Control<QLineEdit>(IDC_RECORD_NUMBER);
    number->clear();
    // Only the 4 gets through, as letters and the minus sign are refused. Up then gives 5: the
    // step starts from the typed text, not from the record that First made current.
    QTest::keyClicks(number, "a4-b");
    EXPECT_EQ(number->text().toStdString(), "4");
    QTest::keyClick(number, Qt::Key_Up);
    EXPECT_EQ(number->text().toStdString(), "5");
    number->setText("9");
    QTest::keyClick(number, Qt::Key_Up);
    EXPECT_EQ(number->text().toStdString(), "9") << "the range ends at the record count";
}

}  // namespace

namespace {

// Unlike AddRecord, this sets no number and does not touch the store; the caller owns the record
// until it hands it to AddNewRecord.
std::unique_ptr<SignatureRecord> MadeRecord(const std::string& title,
                                            const std::string& signature) {
    auto record = std::make_unique<SignatureRecord>();
    record->SetTitle(title);
    record->SetSignature(signature);
    return record;
}

TEST_F(MainWindow, ANewRecordGoesInBySignatureAndADuplicateIsRefusedWithABox) {
    AddRecord("[B]", "20");
    AddRecord("[A]", "30");
    // Sorting by title takes the store out of signature order, so adding "10 AB" has to restore
    // that order first: 10, 20, 30 gives [C], [B], [A].
    ClickHeader(3);
    ASSERT_EQ(Titles(), (std::vector<std::string>{"[A]", "[B]"}));

    EXPECT_TRUE(AddNewRecord(dialog_.Session(), MadeRecord("[C]", "10 AB"), dialog_));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"[C]", "[B]", "[A]"}))
        << "the store is sorted by signature again before the record goes in";
    for (int column = 0; column < kRecordColumnCount; ++column) {
        EXPECT_EQ(dialog_.RecordList().GetHeaderItemImage(column), column == 4 ? 0 : 1);
    }
    EXPECT_TRUE(platform_->messages.empty());

    // The store is now sorted by number. The refused add still leaves it in signature order, with
    // the three records unchanged.
    ClickHeader(0);
    EXPECT_FALSE(AddNewRecord(dialog_.Session(), MadeRecord("[D]", "10 ab"), dialog_))
        << "signatures equal apart from letter case";
    EXPECT_EQ(Titles(), (std::vector<std::string>{"[C]", "[B]", "[A]"}));
    ASSERT_EQ(platform_->messages.size(), 1u);
    EXPECT_EQ(platform_->messages[0].text, "Signature already recorded ...");
    EXPECT_EQ(platform_->messages[0].caption, "Duplicate entry !");
    EXPECT_EQ(platform_->messages[0].flags, MB_ICONERROR | MB_OK);
}

}  // namespace
