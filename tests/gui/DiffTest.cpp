/*
 * Tests the comparison of two signature records and the dialog that names their merge. DiffWindow
 * and InfoWindow each show one dialog alone, filling in its records or its diff before the window
 * is created. DiffCommand runs the whole path from the main window: two selected records open the
 * diff, its OK asks for confirmation and opens the info dialog, and that dialog's OK puts the
 * merge in place of both sources. On that path the modal scripts are nested, since the second runs
 * inside the first one's click on OK.
 */
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "dialogs/DiffDlg.h"
#include "dialogs/SignatureInfoDlg.h"
#include "gui/OrganizerFixture.h"
#include "platform/AnsiCodec.h"
#include "platform/Win32Constants.h"
#include "store/DatabaseWriter.h"

namespace {

// The flag is stored as 0 or 1, the form in which the tests later read it from the merge.
SignatureRecord Record(const std::string& title, const std::string& signature,
                       bool epOnly = false) {
    SignatureRecord record;
    record.SetTitle(title);
    record.SetSignature(signature);
    record.epOnly = epOnly ? 1 : 0;
    return record;
}

class DiffWindow : public DialogFixture<CDiffDlg> {
protected:
    DiffWindow() {
        Make().SetRecords(Record("[One]", "41 8B 42 00"), Record("[Two]", "41 8D 43 00 90 90"));
        Show();
    }
    ReportListView& Table() { return *Control<ReportListView>(IDC_DIFF_TABLE); }
    // Returns a copy, so a value taken before a click can be compared with the merge after it.
    std::string MergeText() { return std::string(Dlg().Diff().Merge().Signature()); }
};

TEST_F(DiffWindow, ShowsBothRecordsByteByByte) {
    EXPECT_EQ(ToAnsi(Dlg().Window()->windowTitle()), "DIFF");
    EXPECT_EQ(Text(IDC_FIRST_TITLE), "[One]");
    EXPECT_EQ(Text(IDC_SECOND_TITLE), "[Two]");
    const char* headers[] = {"Dec",     "Hex",     "First", "Second", "*",
                             "ASCII 1", "ASCII 2", "Merge", "ASCII 3"};
    ASSERT_EQ(Table().model()->columnCount(), static_cast<int>(std::size(headers)));
    for (int column = 0; column < Table().model()->columnCount(); ++column) {
        EXPECT_EQ(ToAnsi(Table().model()->headerData(column, Qt::Horizontal).toString()),
                  headers[column]);
    }
    // The table is as long as the longer record, six rows, although the first record has just four
    // bytes.
    EXPECT_EQ(Table().model()->rowCount(), 6);
    EXPECT_EQ(Table().font().family(), "Courier New");
    // 8B and 8D share the high half alone, hence 8?.
    EXPECT_EQ(TableCell(Table(), 1, 7), "8?");
    // The first record has no byte in this row, which counts as a difference.
    EXPECT_EQ(TableCell(Table(), 5, 4), "*");
    // The decimal position starts at 1, one more than the row index, and is padded to five
    // characters.
    EXPECT_EQ(TableCell(Table(), 0, 0), "    1");
    for (int id : {IDC_SET_HIGH_NIBBLE, IDC_SET_LOW_NIBBLE, IDC_UNSET, IDC_CROP}) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    EXPECT_TRUE(Control<QPushButton>(IDCANCEL)->isDefault()) << "Enter is Exit";
}

TEST_F(DiffWindow, HeadersAreAlignedAsTheirColumnsAndTakeNoClicks) {
    for (int column = 0; column < 9; ++column) {
        const auto alignment = Table()
                                   .model()
                                   ->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole)
                                   .value<Qt::Alignment>();
        // The mask drops the vertical part of the alignment, which would otherwise make the
        // comparison fail.
        EXPECT_EQ(alignment & Qt::AlignHorizontal_Mask,
                  column == 0 ? Qt::AlignLeft : Qt::AlignHCenter)
            << column;
    }
    EXPECT_FALSE(Table().horizontalHeader()->sectionsClickable());
    // Positions are mapped to the window, so they can be compared even if the boxes sit in
    // different parent widgets.
    const QPoint first = Control<QLineEdit>(IDC_FIRST_TITLE)->mapTo(Dlg().Window(), QPoint());
    const QPoint second = Control<QLineEdit>(IDC_SECOND_TITLE)->mapTo(Dlg().Window(), QPoint());
    EXPECT_EQ(first.x(), second.x()) << "the title boxes line up";
    EXPECT_EQ(Control<QLineEdit>(IDC_FIRST_TITLE)->width(),
              Control<QLineEdit>(IDC_SECOND_TITLE)->width());
}

TEST_F(DiffWindow, SetOperationsFollowTheSelectionAndRecalcUndoesThem) {
    const std::string automatic = MergeText();
    // Nothing is selected yet, so the click reports that and leaves the merge alone.
    Click(IDC_SET_TO_FIRST);
    ASSERT_EQ(platform_->messages.size(), 1u);
    EXPECT_EQ(platform_->messages[0].caption, "No entry selected !");
    EXPECT_EQ(MergeText(), automatic);

    SelectRows(Table(), {1, 2, 4});
    Click(IDC_SET_TO_SECOND);
    EXPECT_EQ(MergeText(), "41 8D 43 00 90 ??");
    EXPECT_EQ(TableCell(Table(), 1, 7), "8D") << "the table shows the change";
    // Rows 1 and 2 go back to 8B and 42. Row 4 has no byte in the first record, so it keeps the 90
    // it got from the second.
    Click(IDC_SET_TO_FIRST);
    EXPECT_EQ(MergeText(), "41 8B 42 00 90 ??") << "row 5 exists only in Second";
    Click(IDC_RECALC);
    EXPECT_EQ(MergeText(), automatic);
}

TEST_F(DiffWindow, RefusingEitherConfirmationKeepsTheManualChoices) {
    SelectRows(Table(), {1});
    Click(IDC_SET_TO_SECOND);
    const std::string chosen = MergeText();
    // No answer is queued for this box, and the result is not taken as a Yes: the info dialog does
    // not open.
    Click(IDOK);
    ASSERT_EQ(platform_->messages.size(), 1u);
    EXPECT_EQ(platform_->messages[0].text, "Selection will be replaced with merge.\n\nAgree ?");
    EXPECT_EQ(platform_->messages[0].caption, "Last chance !");
    EXPECT_EQ(platform_->messages[0].flags, MB_ICONQUESTION | MB_YESNO);
    EXPECT_TRUE(platform_->modalCaptions.empty());

    platform_->messageAnswers.push_back(IDYES);
    // Closing the info dialog without OK returns to the diff, which stays open with the manual
    // choice still in its merge.
    platform_->modalScripts.push_back([](CDialog& info) { info.Window()->close(); });
    Click(IDOK);
    EXPECT_EQ(platform_->modalCaptions, std::vector<std::string>{"Signature Info"});
    EXPECT_FALSE(Dlg().IsEnded());
    EXPECT_EQ(MergeText(), chosen);

    Click(IDCANCEL);
    EXPECT_TRUE(Dlg().IsEnded());
    EXPECT_EQ(Dlg().Result(), IDCANCEL);
}

class InfoWindow : public DialogFixture<CSignatureInfoDlg> {
protected:
    // The first record carries a hint and the entry point flag and the second has neither, so a
    // test can tell which record a value came from.
    InfoWindow() : diff_(Record("[A] // Hint = $PREV", "41 42", true), Record("[B]", "41 43")) {
        // The merge is computed before the dialog opens, because the dialog displays it at once as
        // 41 4?.
        diff_.Recalc();
        // The dialog works on the fixture's own diff through this pointer, so tests can read its
        // results from diff_ after OK. It has to be set before Show.
        Make().diff = &diff_;
        Show();
    }
    QComboBox& Titles() { return *Control<QComboBox>(IDC_MERGED_TITLE); }
    QComboBox& Anchors() { return *Control<QComboBox>(IDC_ANCHOR); }

    SignatureDiff diff_;
};

TEST_F(InfoWindow, OpensOnTheFirstTitleWithItsHint) {
    ASSERT_EQ(Titles().count(), 2);
    EXPECT_EQ(ToAnsi(Titles().itemText(1)), "[B]");
    EXPECT_EQ(Text(IDC_MERGED_TITLE), "[A] // Hint = $PREV");
    EXPECT_EQ(ToAnsi(Anchors().currentText()), "$PREV");
    EXPECT_EQ(Text(IDC_SHIFT), "");
    EXPECT_TRUE(Checked(IDC_EP_ONLY));
    // Opening the dialog already writes the title into the merge, before any button is pressed.
    EXPECT_EQ(diff_.Merge().Title(), "[A] // Hint = $PREV");
    EXPECT_NE(Text(IDC_EDITOR).find("41 4?"), std::string::npos);
}

TEST_F(InfoWindow, ApplyUntouchedWritesTheFirstTitleWithItsHint) {
    Click(IDOK);
    EXPECT_TRUE(Dlg().IsEnded());
    EXPECT_EQ(diff_.Merge().Title(), "[A] // Hint = $PREV");
}

TEST_F(InfoWindow, TheSecondTitleTakesTheHintTheBoxesHold) {
    // [B] has no hint of its own. The anchor box keeps $PREV from the first title, and the shift
    // 20 is padded to four digits, giving $0020.
    Titles().setCurrentIndex(1);
    Dlg().SetDlgItemText(IDC_SHIFT, "20");
    // The box starts checked from the first record, so one click clears it.
    Click(IDC_EP_ONLY);
    Click(IDOK);
    EXPECT_EQ(diff_.Merge().Title(), "[B] // Hint = $PREV + $0020");
    EXPECT_EQ(diff_.Merge().epOnly, 0) << "the toggled box is the merge's flag";
}

TEST_F(InfoWindow, ATypedTitleIsBracketed) {
    Titles().lineEdit()->setFocus();
    Titles().lineEdit()->selectAll();
    QTest::keyClicks(Titles().lineEdit(), "Foo");
    EXPECT_EQ(Titles().currentIndex(), -1) << "typing leaves no item selected";
    Click(IDOK);
    EXPECT_EQ(diff_.Merge().Title(), "[Foo] // Hint = $PREV");
}

TEST_F(InfoWindow, ATitleOfBlanksOrAnEmptyMergeIsRefused) {
    Titles().lineEdit()->selectAll();
    QTest::keyClicks(Titles().lineEdit(), "   ");
    Click(IDOK);
    // The blank title is still in place, yet the second click reports the signature, which is
    // therefore checked first.
    diff_.Merge().SetSignature("");
    Click(IDOK);
    ASSERT_EQ(platform_->messages.size(), 2u);
    EXPECT_EQ(platform_->messages[0].caption, "Empty title !");
    EXPECT_EQ(platform_->messages[1].caption, "Empty signature !");
    EXPECT_FALSE(Dlg().IsEnded());
}

class DiffCommand : public OrganizerWindow {
protected:
    DiffCommand() {
        AddRecord("[First]", "60 E8 00 00");
        AddRecord("[Second]", "60 E9 00 01");
        AddRecord("[Third]", "61 00");
    }
    // Adds to the current selection without clearing it, and leaves the selection mark on the last
    // row given. The status is updated once, after the loop.
    void Select(const std::vector<int>& rows) {
        for (int row : rows) {
            dialog_.RecordList().SetItemSelected(row, true);
            dialog_.RecordList().SetSelectionMark(row);
        }
        dialog_.UpdateSelectionStatus();
    }
};

TEST_F(DiffCommand, NeedsExactlyTwoSelectedRecords) {
    Select({0, 1, 2});
    NotifyInfo info;
    dialog_.Dispatch(Notification::ButtonClicked, IDC_DIFF, info);
    ASSERT_EQ(platform_->messages.size(), 1u);
    EXPECT_EQ(platform_->messages[0].caption, "Invalid entries count !");
    EXPECT_EQ(platform_->messages[0].text,
              "Exactly TWO entries should be selected for this operation.\n\nTip: Use 'Ctrl' or "
              "'Shift' key.");
    EXPECT_TRUE(platform_->modalCaptions.empty());
    EXPECT_EQ(dialog_.Store().GetCount(), 3);
}

TEST_F(DiffCommand, NothingSelectedIsSaid) {
    NotifyInfo info;
    dialog_.Dispatch(Notification::ButtonClicked, IDC_DIFF, info);
    ASSERT_EQ(platform_->messages.size(), 1u);
    EXPECT_EQ(platform_->messages[0].caption, "No entries selected !");
}

// Follows one merge from selection to saved file. 60 E8 00 00 and 60 E9 00 01 merge to 60 E? 00
// 0?, and setting row 3 to the second record turns the last byte into 01.
TEST_F(DiffCommand, TheMergeReplacesBothRecords) {
    Select({0, 1});
    platform_->messageAnswers.push_back(IDYES);
    platform_->modalScripts.push_back([](CDialog& diff) {
        auto* table = ControlOf<ReportListView>(diff, IDC_DIFF_TABLE);
        SelectRows(*table, {3});
        ClickButton(diff, IDC_SET_TO_SECOND);
        ClickButton(diff, IDOK);
    });
    // Runs while the first script is still inside its click on OK, so the order in which the two
    // are queued matters.
    platform_->modalScripts.push_back([](CDialog& info) {
        ControlOf<QComboBox>(info, IDC_ANCHOR)->setCurrentIndex(2);
        info.SetDlgItemText(IDC_SHIFT, "10");
        ClickButton(info, IDOK);
    });
    Click(IDC_DIFF);
    EXPECT_EQ(platform_->modalCaptions, (std::vector<std::string>{"DIFF", "Signature Info"}));
    ASSERT_EQ(Titles(), (std::vector<std::string>{"[First] // Hint = $EP_WIN + $0010", "[Third]"}));
    const SignatureRecord& merged = *dialog_.Store().GetAt(0);
    EXPECT_EQ(merged.Signature(), "60 E? 00 01");
    EXPECT_EQ(merged.byteCount, 4);
    // Both sources were already out of the store, leaving [Third] alone, so the merge got number 1
    // although it is listed first.
    EXPECT_EQ(merged.number, 1) << "the store's count when it went in";
    EXPECT_EQ(List()->model()->rowCount(), 2);
    ASSERT_TRUE(SaveDatabase(dir_.File("merged.txt"), dialog_.Store()));
    EXPECT_EQ(ReadFile(dir_.File("merged.txt")),
              "[First] // Hint = $EP_WIN + $0010\r\nsignature = 60 E? 00 01\r\nep_only = "
              "false\r\n\r\n[Third]\r\nsignature = 61 00\r\nep_only = false\r\n\r\n");
}

TEST_F(DiffCommand, InfoOpensOverTheDiffWindow) {
    QApplication::setActiveWindow(dialog_.Window());
    Select({0, 1});
    platform_->messageAnswers.push_back(IDYES);
    QWidget* diffWindow = nullptr;
    QPoint diffCentre;
    QPoint infoCentre;
    platform_->modalScripts.push_back([&](CDialog& diff) {
        diffWindow = diff.Window();
        // Moves the diff away from where it opened, so that an info dialog centred on the main
        // window would miss the position checked below.
        diff.Window()->move(diff.Window()->pos() + QPoint(37, 23));
        QApplication::setActiveWindow(diff.Window());
        diffCentre = diff.Window()->geometry().center();
        ClickButton(diff, IDOK);
    });
    platform_->modalScripts.push_back([&](CDialog& info) {
        EXPECT_EQ(info.Window()->parentWidget(), diffWindow);
        // Taken inside the script, while the info window is open. The variables captured by
        // reference outlive both scripts, which run during the Click below.
        infoCentre = info.Window()->geometry().center();
    });
    Click(IDC_DIFF);
    EXPECT_LE(std::abs(infoCentre.x() - diffCentre.x()), 4);
    EXPECT_LE(std::abs(infoCentre.y() - diffCentre.y()), 4);
}

TEST_F(DiffCommand, AMergeEqualToAThirdRecordLeavesNeitherSource) {
    // Equal to the automatic merge of the first two records, so adding that merge is refused as a
    // duplicate. The sources are gone by then, and two records remain of four.
    AddRecord("[Fourth]", "60 E? 00 0?");
    Select({0, 1});
    platform_->messageAnswers.push_back(IDYES);
    platform_->modalScripts.push_back([](CDialog& diff) { ClickButton(diff, IDOK); });
    platform_->modalScripts.push_back([](CDialog& info) { ClickButton(info, IDOK); });
    Click(IDC_DIFF);
    // The confirmation is recorded first, so the refusal is looked up at the back.
    EXPECT_EQ(platform_->messages.back().caption, "Duplicate entry !");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"[Fourth]", "[Third]"}));
    EXPECT_EQ(List()->model()->rowCount(), 2);
}

}  // namespace
