/*
 * Exercises the dialog layer over Qt from both sides: a test calls the dialog's own methods, such
 * as SetDlgItemText, or acts on the Qt widget as a user would, then checks the text, focus, result
 * or notifications that come out. Small dialogs built in SetupTemplate name their widgets after
 * resource ids, and that name is how a control is found later. KindsDlg logs its notifications, so
 * tests clear the log just before the step they measure. The tests without a fixture cover the id
 * lookup, text encoding, file filters and stored settings on their own.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <filesystem>
#include <vector>

#include "gui/DialogFixture.h"
#include "platform/AnsiCodec.h"
#include "platform/ControlMap.h"
#include "platform/Controls.h"
#include "platform/QtPlatformService.h"
#include "platform/ResourceNames.h"
#include "platform/Win32Constants.h"
#include "res/resource.h"

namespace {

// A dialog with one control of every kind the templates use, recording the
// notifications its message map receives.
class KindsDlg : public CDialog {
public:
    // The defaulted comparison lets a test check a whole log against an expected vector, so order
    // and count matter as well as content.
    struct Received {
        Notification code;
        int id;
        bool operator==(const Received&) const = default;
    };

    std::vector<Received> received;
    CComboBoxEx anchors;
    CComboBoxEx shift;

protected:
    void SetupTemplate(QDialog& window) override {
        auto* layout = new QVBoxLayout(&window);
        // Returns the widget with its own type, so a property or state can be chained onto the
        // call.
        auto add = [&](QWidget* widget, const char* name) {
            widget->setObjectName(name);
            layout->addWidget(widget);
            return widget;
        };
        add(new QLineEdit, "IDC_FIND");
        // Dynamic properties stand in for the template's edit styles. They are in place before
        // SetupTemplate returns.
        add(new QLineEdit, "IDC_TITLE")->setProperty("upperCase", true);
        add(new QLineEdit, "IDC_START")->setProperty("centred", true);
        add(new QLineEdit, "IDC_LENGTH_DEC")->setProperty("digitsOnly", true);
        add(new QPlainTextEdit, "IDC_DUMP");
        add(new QLabel, "IDC_COUNTER");
        add(new QComboBox, "IDC_ANCHOR");
        auto* editable = new QComboBox;
        editable->setEditable(true);
        add(editable, "IDC_SHIFT");
        add(new QRadioButton("VA"), "IDC_START_VA");
        add(new QRadioButton("Offset"), "IDC_START_OFFSET");
        add(new QPushButton("Never"), "IDC_RECALC")->setEnabled(false);
    }
    void DoDataExchange() override {
        // Ties the members to their combo boxes, so tests can call anchors and shift directly once
        // the dialog is open.
        DDX_Control(IDC_ANCHOR, anchors);
        DDX_Control(IDC_SHIFT, shift);
    }
    bool OnMessage(Notification code, int id, NotifyInfo&) override {
        received.push_back({code, id});
        return true;
    }
};

using ControlKinds = DialogFixture<KindsDlg>;

TEST_F(ControlKinds, EditsRaiseTheirChangeWhenSetAndApplyTheTemplatesProperties) {
    KindsDlg& dialog = Open();
    // Drops whatever opening the dialog raised, so the comparison below sees exactly one change.
    dialog.received.clear();
    dialog.SetDlgItemText(IDC_FIND, "abc");
    EXPECT_EQ(Text(IDC_FIND), "abc");
    EXPECT_EQ(dialog.received,
              (std::vector<KindsDlg::Received>{{Notification::EditChange, IDC_FIND}}));

    Type(IDC_TITLE, "upx 0.8x");
    EXPECT_EQ(Text(IDC_TITLE), "UPX 0.8X") << "typed letters become capitals";
    dialog.SetDlgItemText(IDC_TITLE, "set low");
    EXPECT_EQ(Text(IDC_TITLE), "SET LOW") << "so do letters set by the program";

    EXPECT_TRUE(Control<QLineEdit>(IDC_START)->alignment() & Qt::AlignHCenter);
    // The letter is dropped on its own: the digits on both sides of it still arrive, giving 12.
    Type(IDC_LENGTH_DEC, "1a2");
    EXPECT_EQ(Text(IDC_LENGTH_DEC), "12") << "a digits-only edit takes digits only";

    // Qt keeps a bare LF between the lines; the CR is added when the text is read through the
    // dialog.
    dialog.SetDlgItemText(IDC_DUMP, "line 1\nline 2");
    EXPECT_EQ(Text(IDC_DUMP), "line 1\r\nline 2") << "a text box reads back CR LF";

    dialog.received.clear();
    dialog.SetDlgItemText(IDC_COUNTER, "1 / 2");
    EXPECT_EQ(Text(IDC_COUNTER), "1 / 2");
    EXPECT_TRUE(dialog.received.empty()) << "a label raises nothing";
    EXPECT_FALSE(Enabled(IDC_RECALC)) << "a button the template disables stays so";
}

TEST_F(ControlKinds, ComboItemsCarryDataAndOnlyTypingRaisesTheEditChange) {
    KindsDlg& dialog = Open();
    // Position -1 appends and the new index is returned. Inserting at 0 then pushes the others
    // down, so the order becomes 30, 10, 20 by data and index 2 holds 20. Position 9 lies beyond
    // the three items, so it gives -1 and adds nothing.
    EXPECT_EQ(dialog.anchors.InsertItem(-1, "$EP_WIN", 10), 0);
    EXPECT_EQ(dialog.anchors.InsertItem(-1, "$PREV", 20), 1);
    EXPECT_EQ(dialog.anchors.InsertItem(0, "\xA7 first", 30), 0);
    EXPECT_EQ(dialog.anchors.InsertItem(9, "beyond", 40), -1);
    EXPECT_EQ(dialog.anchors.GetCount(), 3);
    EXPECT_EQ(dialog.anchors.GetItemText(0), "\xA7 first");
    EXPECT_EQ(dialog.anchors.GetItemData(2), 20);
    // Reading outside the list gives empty text or 0 instead of failing, at either end.
    EXPECT_EQ(dialog.anchors.GetItemText(3), "");
    EXPECT_EQ(dialog.anchors.GetItemData(-1), 0);
    dialog.anchors.SetCurSel(2);
    EXPECT_EQ(dialog.anchors.GetCurSel(), 2);
    // An index past the end clears the selection, including the valid one made just before.
    dialog.anchors.SetCurSel(7);
    EXPECT_EQ(dialog.anchors.GetCurSel(), -1);

    dialog.received.clear();
    // Unlike a plain edit, which raises EditChange for text set by the program, a combo box must
    // stay silent here. Code that fills the field can therefore do so without setting off its own
    // handler.
    dialog.SetDlgItemText(IDC_SHIFT, "10");
    EXPECT_EQ(Text(IDC_SHIFT), "10");
    EXPECT_TRUE(dialog.received.empty()) << "text set by the program raises nothing";
    auto* field = Control<QComboBox>(IDC_SHIFT)->lineEdit();
    field->setFocus();
    QTest::keyClicks(field, "2");
    EXPECT_EQ(Text(IDC_SHIFT), "102");
    // Just the last notification is compared, so one raised by the focus change would not matter.
    EXPECT_EQ(dialog.received.back(),
              (KindsDlg::Received{Notification::ComboEditChange, IDC_SHIFT}));
}

TEST_F(ControlKinds, AnEditKeepsTheFirstLineOfWhatIsPasted) {
    Open();
    for (const int id : {IDC_FIND, IDC_TITLE}) {
        // The leading line break is skipped: the first line with text in it is kept, not the empty
        // one before it. On IDC_TITLE the paste must also pass through the capitals rule.
        QApplication::clipboard()->setText("\r\nfirst line\r\nsecond line\n");
        auto* edit = Control<QLineEdit>(id);
        edit->setFocus();
        edit->paste();
        EXPECT_EQ(Text(id), id == IDC_TITLE ? "FIRST LINE" : "first line") << id;
    }
    QApplication::clipboard()->setText("one\ntwo");
    Control<QComboBox>(IDC_SHIFT)->lineEdit()->paste();
    EXPECT_EQ(Text(IDC_SHIFT), "one") << "a combo box's edit field too";
    auto* find = Control<QLineEdit>(IDC_FIND);
    find->setText("abcd");
    // With the cursor between b and c, only XY goes in, and the cursor moves from 2 to 4, behind
    // the inserted text.
    find->setCursorPosition(2);
    QApplication::clipboard()->setText("XY\nZ");
    find->paste();
    EXPECT_EQ(Text(IDC_FIND), "abXYcd") << "the rest of the field stays";
    EXPECT_EQ(find->cursorPosition(), 4);
}

// A dialog with a multi-line edit, a one-line edit and a default button.
class EditorDlg : public CDialog {
protected:
    void SetupTemplate(QDialog& window) override {
        auto* layout = new QVBoxLayout(&window);
        auto* editor = new QPlainTextEdit;
        editor->setObjectName("IDC_EDITOR");
        editor->setProperty("upperCase", true);
        // Widgets join the window in the order editor, title, button, and Tab follows that order.
        // The focus test relies on the title coming right after the editor.
        layout->addWidget(editor);
        auto* title = new QLineEdit;
        title->setObjectName("IDC_TITLE");
        layout->addWidget(title);
        auto* ok = new QPushButton("&Append");
        ok->setObjectName("IDOK");
        ok->setDefault(true);
        layout->addWidget(ok);
    }
    // Handles nothing, so a dialog that ends with IDOK after the button press was ended by the
    // base class.
    bool OnMessage(Notification, int, NotifyInfo&) override { return false; }
};

// Opens the dialog with the cursor already in the editor. The window has to be made active first,
// because Key sends to the application's focus widget, and there is none while no window is
// active.
class MultiLineEdit : public DialogFixture<EditorDlg> {
protected:
    MultiLineEdit() {
        Open();
        QApplication::setActiveWindow(Dlg().Window());
        Editor()->setFocus();
    }
    QPlainTextEdit* Editor() { return Control<QPlainTextEdit>(IDC_EDITOR); }
    // Aims at whichever widget has the focus now, not at the editor, so a key pressed after Tab
    // goes where a user's would.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    }
};

TEST_F(MultiLineEdit, TypedAndPastedLettersBecomeCapitals) {
    QTest::keyClicks(Editor(), "60e8....5d");
    EXPECT_EQ(Text(IDC_EDITOR), "60E8....5D");
    QApplication::clipboard()->setText("eb fe");
    Editor()->paste();
    EXPECT_EQ(Text(IDC_EDITOR), "60E8....5DEB FE");
    // If turning the text into capitals rewrote it and lost the cursor, this letter would land
    // somewhere other than the end.
    QTest::keyClicks(Editor(), "x");
    EXPECT_EQ(Text(IDC_EDITOR), "60E8....5DEB FEX") << "the cursor stays at the end";
    Dlg().SetDlgItemText(IDC_EDITOR, "set\nlow");
    EXPECT_EQ(Text(IDC_EDITOR), "SET\r\nLOW");
}

TEST_F(MultiLineEdit, UndoTakesBackWhatWasTypedCapitalsAndAll) {
    QTest::keyClicks(Editor(), "ab");
    ASSERT_EQ(Text(IDC_EDITOR), "AB");
    // One undo must go from AB to empty. Capitals applied as a separate undo step would bring back
    // ab instead.
    Editor()->undo();
    EXPECT_EQ(Text(IDC_EDITOR), "") << "not back to the letters as typed";
    Editor()->redo();
    EXPECT_EQ(Text(IDC_EDITOR), "AB");
}

TEST_F(MultiLineEdit, EnterPressesTheDefaultButton) {
    QTest::keyClicks(Editor(), "90");
    Key(Qt::Key_Return);
    EXPECT_TRUE(Dlg().IsEnded());
    EXPECT_EQ(Dlg().Result(), IDOK);
    EXPECT_EQ(Text(IDC_EDITOR), "90") << "no line break typed";
}

TEST_F(MultiLineEdit, CtrlEnterBreaksTheLine) {
    QTest::keyClicks(Editor(), "90");
    // With Ctrl held, Enter goes into the text instead of to the default button, so the dialog
    // stays open.
    Key(Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(Editor(), "c3");
    EXPECT_EQ(Text(IDC_EDITOR), "90\r\nC3");
    EXPECT_FALSE(Dlg().IsEnded());
}

TEST_F(MultiLineEdit, TabMovesTheFocusAndCtrlTabTypesATab) {
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Control<QLineEdit>(IDC_TITLE));
    // Qt reports Shift+Tab as Key_Backtab, so that is the key sent to go back.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Editor());
    Key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), Editor());
    EXPECT_EQ(Text(IDC_EDITOR), "\t");
}

TEST_F(ControlKinds, RadioGroups) {
    KindsDlg& dialog = Open();
    // The arguments are the first and last id of the group, then the one to check. The others in
    // that range end up unchecked.
    dialog.CheckRadioButton(IDC_START_VA, IDC_START_OFFSET, IDC_START_OFFSET);
    EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_START_VA, IDC_START_OFFSET), IDC_START_OFFSET);
    Click(IDC_START_VA);
    EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_START_VA, IDC_START_OFFSET), IDC_START_VA);
    EXPECT_FALSE(Checked(IDC_START_OFFSET));
    EXPECT_EQ(dialog.received.back(),
              (KindsDlg::Received{Notification::ButtonClicked, IDC_START_VA}));
}

TEST(ControlMapTest, TwoControlsWithOneIdAreRefused) {
    QWidget root;
    auto* first = new QPushButton(&root);
    first->setObjectName("IDC_FIRST");
    auto* find = new QLineEdit(&root);
    find->setObjectName("IDC_FIND");
    auto* unnamed = new QLabel(&root);
    // A name that is no resource name is passed over, so Qt's own inner widgets do not make Build
    // fail.
    unnamed->setObjectName("qt_internal_child");
    ControlMap map;
    std::string error;
    ASSERT_TRUE(map.Build(root, error));
    EXPECT_EQ(map.Find(IDC_FIRST), first);
    EXPECT_EQ(map.Find(IDC_FIND), find);
    EXPECT_EQ(map.Find(IDC_SAVE), nullptr);

    // IDC_SET_TO_FIRST is the diff dialog's name for the id of IDC_FIRST.
    (new QPushButton(&root))->setObjectName("IDC_SET_TO_FIRST");
    EXPECT_FALSE(map.Build(root, error));
    EXPECT_NE(error.find("1003"), std::string::npos) << error;
    // A failed build keeps nothing, not even the entries of the earlier successful one.
    EXPECT_EQ(map.Find(IDC_FIRST), nullptr);
}

// Its two widgets have different names that resolve to one id, so the clash shows up only after
// the names are looked up.
class TwinIdsDlg : public CDialog {
protected:
    void SetupTemplate(QDialog& window) override {
        (new QPushButton(&window))->setObjectName("IDC_FIND");
        (new QLineEdit(&window))->setObjectName("IDC_LENGTH");
    }
    bool OnMessage(Notification, int, NotifyInfo&) override { return false; }
};

TEST(ControlMapTest, ADialogWithTwinIdsIsNotMade) {
    TwinIdsDlg dialog;
    // Creation fails as a whole: no window is left behind, and DoModal reports -1, which is
    // distinct from IDOK and IDCANCEL.
    EXPECT_FALSE(dialog.Create());
    EXPECT_EQ(dialog.Window(), nullptr);
    EXPECT_EQ(dialog.DoModal(), -1);
}

// The match is exact, so a change of case or a trailing blank makes a name unknown, and unknown
// names give 0. Two names may share one id.
TEST(ResourceNamesTest, NamesAndIds) {
    EXPECT_EQ(ResourceIdOf("IDC_GO"), IDC_GO);
    EXPECT_EQ(ResourceIdOf("IDC_SET_TO_FIRST"), IDC_FIRST);
    for (const char* unknown : {"", "IDC_go", "IDC_GO ", "systemMenuButton"}) {
        EXPECT_EQ(ResourceIdOf(unknown), 0) << unknown;
    }
}

// The bytes are read as UTF-8 only if the whole string is valid UTF-8; otherwise each byte is read
// as Windows-1252. In C3 A9 E9 the first two bytes would make one letter, but the lone E9 spoils
// the string, so three characters are shown.
TEST(AnsiCodecTest, TitlesTypedAsUtf8ShowAsWritten) {
    const struct {
        std::string bytes;
        QString shown;
    } cases[] = {
        {"[\xE5\x8A\xA0\xE5\xA3\xB3]", QString::fromUtf8("[\u52A0\u58F3]")},
        {"caf\xC3\xA9", QString::fromUtf8("caf\u00E9")},
        {"caf\xE9", QString::fromUtf8("caf\u00E9")},                // Windows-1252
        {"\xC3\xA9\xE9", QString::fromUtf8("\u00C3\u00A9\u00E9")},  // not all UTF-8
        {"\xC0\xAF", QString::fromUtf8("\u00C0\u00AF")},            // an overlong form is no UTF-8
        {"\xED\xA0\x80", QString::fromUtf8("\u00ED\u00A0\u20AC")},  // nor is a surrogate
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromAnsi(c.bytes), c.shown) << c.bytes;
    }
}

TEST_F(ControlKinds, AnItemGivesBackTheBytesItWasMadeFrom) {
    KindsDlg& dialog = Open();
    const std::string utf8Title = "[\xE5\x8A\xA0\xE5\xA3\xB3]";
    dialog.anchors.InsertItem(-1, utf8Title, 0);
    EXPECT_EQ(Control<QComboBox>(IDC_ANCHOR)->itemText(0), QString::fromUtf8("[\u52A0\u58F3]"));
    EXPECT_EQ(dialog.anchors.GetItemText(0), utf8Title);
}

// Bytes 81 and 8D have no character in Windows-1252. They map to the control characters of the
// same number, so they still survive the way there and back.
TEST(AnsiCodecTest, Windows1252BothWays) {
    struct Case {
        std::string ansi;
        QString unicode;
    };
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"\x80\x85\x99\x9F", QString::fromUtf8("\u20AC\u2026\u2122\u0178")},
        {"\xA0\xE9\xFF", QString::fromUtf8("\u00A0\u00E9\u00FF")},
        {"\x81\x8D", QString(QChar(0x81)) + QChar(0x8D)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromAnsi(c.ansi), c.unicode) << c.ansi;
        EXPECT_EQ(ToAnsi(c.unicode), c.ansi) << c.ansi;
    }
    // What Windows-1252 cannot hold stays, as UTF-8, and shows again as typed.
    for (const QString& typed :
         {QString::fromUtf8("a\u0416b\U0001F600c"), QString::fromUtf8("\u03A9mega \u4E2D\u6587"),
          QString::fromUtf8("caf\u00E9 \u4E2D")}) {
        // One character outside Windows-1252 switches the whole string to UTF-8. In the last case
        // the é is therefore stored as C3 A9 and not E9; a mix of both encodings would not decode
        // back to the typed text.
        EXPECT_EQ(ToAnsi(typed), typed.toUtf8().toStdString()) << typed.toStdString();
        EXPECT_EQ(FromAnsi(ToAnsi(typed)), typed) << typed.toStdString();
    }
}

// Each filter is its shown name and its patterns in the last parentheses,
// which the chooser hides.
TEST(FileFilterTest, MfcFiltersBecomeQtFilters) {
    // Names and patterns alternate between the bars, and a double bar ends the list. The pattern
    // *.* becomes *, since in Qt *.* would miss files without a dot, and semicolons become blanks.
    EXPECT_EQ(QtNameFilters("TXT (*.txt)|*.txt|ALL (*.*)|*.*||"),
              (QStringList{"TXT (*.txt) (*.txt)", "ALL (*.*) (*)"}));
    EXPECT_EQ(QtNameFilters("TXT (userdb.txt)|userdb.txt|Pages|*.htm;*.html||"),
              (QStringList{"TXT (userdb.txt) (userdb.txt)", "Pages (*.htm *.html)"}));
    EXPECT_TRUE(QtNameFilters("").isEmpty());
}

TEST_F(ControlKinds, ModalScriptsDriveNestedDialogsAndNothingWaits) {
    KindsDlg& outer = Open();
    std::string seen;
    // Each DoModal takes the next script from the queue instead of waiting for a user. The first
    // dialog uses up this one, so the second finds none.
    platform_->modalScripts.push_back([&](CDialog& modal) {
        seen = modal.GetDlgItemText(IDC_COUNTER);
        modal.EndDialog(IDOK);
    });
    KindsDlg first;
    EXPECT_EQ(first.DoModal(), IDOK);
    EXPECT_EQ(seen, "");
    KindsDlg unscripted;
    EXPECT_EQ(unscripted.DoModal(), IDCANCEL) << "a dialog without a script is cancelled";
    EXPECT_EQ(platform_->modalCaptions.size(), 2u);
    EXPECT_FALSE(outer.IsEnded());
}

TEST(QtPlatformServiceTest, SettingsAreKeptInTheUsersConfigFolderAsBytes) {
    const TempDir config;
    // The path applies to the whole process, so it is put back at the end for the tests that run
    // later.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(config.Path()));
    const std::string path = "/samples/caf\xC3\xA9 \xFF";
    {
        // This service is destroyed before the next one is made, so the value has to come back
        // from the file and not from memory. The FF byte is not valid UTF-8 and shows that the
        // bytes are kept unchanged.
        QtPlatformService service;
        EXPECT_EQ(service.Setting("check/samples"), "");
        service.SetSetting("check/samples", path);
    }
    QtPlatformService later;
    EXPECT_EQ(later.Setting("check/samples"), path);
    EXPECT_TRUE(std::filesystem::exists(config.File("ruvo/ruvo-organizer.conf")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

}  // namespace
