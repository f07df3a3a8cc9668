/*
 * Exercises the commands that act on selected list rows: kill, view, copy to the clipboard and the
 * popup menu that offers the first two. The main window tests start from eight numbered records,
 * select rows through the list or the mouse, and queue the answers before the command runs. Rows
 * are matched to the store by position, so several tests check what happens when the two no longer
 * agree. The last fixture opens the view dialog on its own and checks how it splits a record into
 * its controls.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>

#include <cstdio>

#include "dialogs/ViewSignatureDlg.h"
#include "gui/OrganizerFixture.h"
#include "platform/Win32Constants.h"

namespace {

class EntryCommands : public OrganizerWindow {
protected:
    // Record i gets the one-byte signature 0x10 + i, so [Record 3] holds 13. Two hex digits and
    // the terminator fit easily in the buffer.
    EntryCommands() {
        for (int i = 0; i < 8; ++i) {
            char signature[8];
            std::snprintf(signature, sizeof signature, "%02X", 0x10 + i);
            AddRecord("[Record " + std::to_string(i) + "]", signature);
        }
    }

    // Adds rows to the selection and leaves the mark on the last one given, so the order of the
    // arguments decides where the mark ends up.
    void Select(std::initializer_list<int> rows) {
        for (int row : rows) {
            dialog_.RecordList().SetItemSelected(row, true);
            dialog_.RecordList().SetSelectionMark(row);
        }
        dialog_.UpdateSelectionStatus();
    }

    // visualRect gives viewport coordinates, so the click must go to the viewport and not to the
    // list widget itself.
    void RightClickRow(int row) {
        const QRect cell = List()->visualRect(List()->model()->index(row, 0));
        QTest::mouseClick(List()->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
    }
};

TEST_F(EntryCommands, KillRemovesExactlyTheSelectedRecords) {
    Select({2, 5});
    platform_->messageAnswers.push_back(IDYES);
    Click(IDC_KILL);
    ASSERT_EQ(platform_->messages.size(), 1u);
    EXPECT_EQ(platform_->messages[0].text, "Do you confirm deletion of 2 selected item(s) ?");
    EXPECT_EQ(platform_->messages[0].caption, "Last chance !");
    EXPECT_EQ(platform_->messages[0].flags, MB_ICONQUESTION | MB_YESNO);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"[Record 0]", "[Record 1]", "[Record 3]",
                                                  "[Record 4]", "[Record 6]", "[Record 7]"}));
    EXPECT_EQ(List()->model()->rowCount(), 6);
    // Selection belongs to positions, not to records: rows 2 and 5 now hold [Record 3] and [Record
    // 7].
    EXPECT_EQ(Selected(), (std::vector<int>{2, 5})) << "the row positions stay selected";
}

TEST_F(EntryCommands, KillTheLastTwoRows) {
    Select({6, 7});
    platform_->messageAnswers.push_back(IDYES);
    Click(IDC_KILL);
    EXPECT_EQ(dialog_.Store().GetCount(), 6);
    EXPECT_EQ(Titles().back(), "[Record 5]");
    // Rows 6 and 7 no longer exist, so nothing is left selected among the six remaining.
    EXPECT_EQ(Text(IDC_COUNTER), "[   0 /   6 ]");
}

TEST_F(EntryCommands, KillAnsweredNoOrWithoutSelection) {
    Select({1});
    platform_->messageAnswers.push_back(IDNO);
    Click(IDC_KILL);
    EXPECT_EQ(dialog_.Store().GetCount(), 8);

    // With records in the list but none selected, kill reports an error and asks for no
    // confirmation.
    dialog_.ClearSelection();
    Click(IDC_KILL);
    ASSERT_EQ(platform_->messages.size(), 2u);
    EXPECT_EQ(platform_->messages[1].text, "Nothing to do ...");
    EXPECT_EQ(platform_->messages[1].caption, "No entry selected !");
    EXPECT_EQ(platform_->messages[1].flags, MB_ICONERROR | MB_OK);
    EXPECT_EQ(dialog_.Store().GetCount(), 8);
}

TEST_F(EntryCommands, RowsBeyondTheStoresEndAreSkipped) {
    Select({4, 6, 7});
    // Shortens the store to five records while the list's selection stays as it was. Going from
    // the end keeps the lower indexes valid, and each record is deleted before its slot is
    // removed, since afterwards GetAt(i) would no longer give it.
    for (int i = 7; i >= 5; --i) {
        delete dialog_.Store().GetAt(i);
        dialog_.Store().RemoveAt(i);
    }
    platform_->messageAnswers.push_back(IDYES);
    // Of the selected rows 4, 6 and 7 just row 4 still has a record, so one record goes and four
    // remain.
    Click(IDC_KILL);
    EXPECT_EQ(Titles(),
              (std::vector<std::string>{"[Record 0]", "[Record 1]", "[Record 2]", "[Record 3]"}));
    dialog_.ClearSelection();
    Select({3});
    // Row 3 stays selected but now lies one past the end of the three records left.
    delete dialog_.Store().GetAt(3);
    dialog_.Store().RemoveAt(3);
    dialog_.OnCommand(ID_ENTRY_VIEW);
    EXPECT_EQ(platform_->messages.size(), 1u) << "no dialog and no message for a row past the end";
}

TEST_F(EntryCommands, PopupMenuOnlyOnceASelectionMarkExists) {
    // A mark of -1 means no row, and a right click then opens no menu.
    dialog_.RecordList().SetSelectionMark(-1);
    NotifyInfo info;
    dialog_.Dispatch(Notification::ListRightClick, IDC_RECORD_LIST, info);
    EXPECT_TRUE(platform_->menus.empty());

    // One right click uses both answers: the menu returns Kill, and Kill then asks for its
    // confirmation.
    platform_->menuAnswers.push_back(ID_ENTRY_KILL);
    platform_->messageAnswers.push_back(IDYES);
    // The click also selects the row, since no Select call comes before it and [Record 3] is the
    // one removed.
    RightClickRow(3);
    ASSERT_EQ(platform_->menus.size(), 1u);
    const std::vector<MenuItem>& menu = platform_->menus[0];
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].command, ID_ENTRY_VIEW);
    EXPECT_EQ(menu[0].text, "View");
    EXPECT_EQ(menu[1].command, 0);
    EXPECT_EQ(menu[2].command, ID_ENTRY_KILL);
    EXPECT_EQ(menu[2].text, "Kill");
    EXPECT_EQ(dialog_.Store().GetCount(), 7) << "Kill from the menu";
    EXPECT_EQ(Titles()[3], "[Record 4]");
}

TEST_F(EntryCommands, ViewWithoutSelectionSaysSo) {
    dialog_.OnCommand(ID_ENTRY_VIEW);
    ASSERT_EQ(platform_->messages.size(), 1u);
    EXPECT_EQ(platform_->messages[0].caption, "No entry selected !");
}

TEST_F(EntryCommands, ViewOpensTheFirstSelectedRecord) {
    Select({4, 2});
    std::string shownTitle;
    // The script runs inside OnCommand, so capturing the local string by reference is enough to
    // bring the title out.
    platform_->modalScripts.push_back([&](CDialog& view) {
        shownTitle = view.GetDlgItemText(IDC_TITLE);
        view.Window()->close();
    });
    dialog_.OnCommand(ID_ENTRY_VIEW);
    EXPECT_EQ(shownTitle, "[Record 2]");
    // An empty queue shows that the dialog really opened and used the script.
    EXPECT_TRUE(platform_->modalScripts.empty());
    EXPECT_EQ(dialog_.Store().GetCount(), 8);
}

TEST_F(EntryCommands, DoubleClickCopiesARecordAsThreeLines) {
    // This ninth record sits at index 8. The pointer stays the store's, and the comment set
    // through it must not appear in the copied text.
    SignatureRecord* record = AddRecord("[Foo] // Hint = $EP_WIN + $10", "60 E8 ?? ?? ?? ??", true);
    record->SetComment("not copied ");
    const QRect cell = List()->visualRect(List()->model()->index(8, 0));
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_EQ(platform_->clipboard.size(), 1u);
    EXPECT_EQ(platform_->clipboard[0],
              "[Foo] // Hint = $EP_WIN + $10\r\n60 E8 ?? ?? ?? ??\r\nep_only = true\r\n");
    ASSERT_EQ(platform_->messages.size(), 1u);
    EXPECT_EQ(platform_->messages[0].text, "Record copied to clipboard.");
    EXPECT_EQ(platform_->messages[0].caption, "Copy to Clipboard");
    EXPECT_EQ(platform_->messages[0].flags, MB_ICONINFORMATION);
}

TEST_F(EntryCommands, CopyTakesTheLowestSelectedRowOnly) {
    // The mark ends on row 7 and row 5 was selected first, yet row 3 is copied, so the lowest
    // position decides.
    Select({5, 3, 7});
    NotifyInfo info;
    dialog_.Dispatch(Notification::ListDoubleClick, IDC_RECORD_LIST, info);
    ASSERT_EQ(platform_->clipboard.size(), 1u);
    EXPECT_EQ(platform_->clipboard[0], "[Record 3]\r\n13\r\nep_only = false\r\n");
}

TEST_F(EntryCommands, ClipboardThatCannotBeTaken) {
    Select({1});
    // When the clipboard cannot be taken, no success message appears, and a direct call returns
    // false.
    platform_->clipboardAvailable = false;
    NotifyInfo info;
    dialog_.Dispatch(Notification::ListDoubleClick, IDC_RECORD_LIST, info);
    EXPECT_TRUE(platform_->messages.empty());
    EXPECT_FALSE(dialog_.CopyEntryToClipboard());
}

using EmptyWindow = OrganizerWindow;

// The alias gives these tests a suite name of their own on the plain fixture, whose store starts
// empty. Unlike kill on a filled list without a selection, kill on an empty list says nothing.
TEST_F(EmptyWindow, DoubleClickAndKillDoNothing) {
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton);
    NotifyInfo info;
    dialog_.Dispatch(Notification::ListDoubleClick, IDC_RECORD_LIST, info);
    dialog_.OnCommand(ID_ENTRY_KILL);
    EXPECT_TRUE(platform_->messages.empty());
    EXPECT_TRUE(platform_->clipboard.empty());
}

class ViewSignature : public ::testing::Test {
protected:
    // The record is filled in before Create, because creating the window is what copies it into
    // the controls. The window is never shown, as the tests just read the state of its controls.
    void Open(const std::string& title, const std::string& signature, int epOnly) {
        dialog_.record.SetTitle(title);
        dialog_.record.SetSignature(signature);
        dialog_.record.epOnly = static_cast<std::uint8_t>(epOnly);
        dialog_.Create();
    }
    template <class Widget>
    Widget* Control(int id) {
        // Gives null when the control is missing or of another class. Callers use the result at
        // once, so Widget must match the control's type.
        return qobject_cast<Widget*>(dialog_.GetDlgItem(id));
    }

    CViewSignatureDlg dialog_;
};

TEST_F(ViewSignature, RecordWithAHint) {
    // The hint is cut from the title and divided between two controls: $EP_WIN becomes anchor
    // index 2, and $10 is padded to $0010.
    Open("[Foo] // Hint = $EP_WIN + $10", "4D 5A", 1);
    EXPECT_EQ(dialog_.GetDlgItemText(IDC_TITLE), "[Foo]");
    EXPECT_EQ(dialog_.GetDlgItemText(IDC_SHIFT), "$0010");
    EXPECT_EQ(Control<QComboBox>(IDC_ANCHOR)->currentIndex(), 2);
    EXPECT_EQ(Control<QComboBox>(IDC_ANCHOR)->currentText().toStdString(), "$EP_WIN");
    EXPECT_TRUE(Control<QCheckBox>(IDC_EP_ONLY)->isChecked());
    // A combo box and a check box have no read-only mode, so they are disabled, while the edits
    // stay enabled and read-only.
    EXPECT_FALSE(Control<QComboBox>(IDC_ANCHOR)->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(IDC_EP_ONLY)->isEnabled());
    EXPECT_TRUE(Control<QLineEdit>(IDC_TITLE)->isReadOnly());
    EXPECT_TRUE(Control<QLineEdit>(IDC_SHIFT)->isReadOnly());
    EXPECT_TRUE(Control<QPlainTextEdit>(IDC_DUMP)->isReadOnly());
    EXPECT_EQ(Control<QComboBox>(IDC_ANCHOR)->count(), 9);
}

// A dump line holds 16 bytes, so 17 bytes need a second line for the last one.
TEST_F(ViewSignature, RecordWithoutAHintAndADumpOfTwoLines) {
    std::string signature = "41";
    for (int i = 1; i < 17; ++i) {
        signature += " 42";
    }
    Open("[Plain title]", signature, 0);
    EXPECT_EQ(dialog_.GetDlgItemText(IDC_TITLE), "[Plain title]");
    EXPECT_EQ(dialog_.GetDlgItemText(IDC_SHIFT), "");
    EXPECT_EQ(Control<QComboBox>(IDC_ANCHOR)->currentIndex(), -1);
    EXPECT_FALSE(Control<QCheckBox>(IDC_EP_ONLY)->isChecked());
    const std::string dump = Control<QPlainTextEdit>(IDC_DUMP)->toPlainText().toStdString();
    // Sixteen bytes of two digits and a space fill 48 columns, then come two spaces and the
    // characters, with 41 as A and 42 as B. The second line pads its single byte with 46 spaces to
    // the same 48 columns, so both character parts line up.
    EXPECT_EQ(dump,
              signature.substr(0, 48) + "  ABBBBBBBBBBBBBBB\n42" + std::string(46, ' ') + "  B\n");
    EXPECT_TRUE(Control<QPlainTextEdit>(IDC_DUMP)->font().fixedPitch());
}

}  // namespace
