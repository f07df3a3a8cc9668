/*
 * Types signatures into the converter dialog, converts them and appends the result to the main
 * window's store. Convert turns compact text into spaced byte pairs and, on success, hands over to
 * the append button, so a test has to press Convert before IDOK. The fixture opens the converter
 * directly over the main window, while the last test reaches it through the window menu and a
 * modal script. Refusals are read from the recorded message captions or from the reason text in
 * the dialog.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "dialogs/SignatureConverterDlg.h"
#include "gui/OrganizerFixture.h"
#include "platform/Win32Constants.h"

namespace {

// The converter over the main window, whose store it appends to.
class Converter : public OrganizerWindow {
protected:
    Converter() { Reopen(); }

    // Replaces any earlier converter with a fresh one over the same main window, so the store
    // keeps its records between the two. As a member of this derived class, converter_ is
    // destroyed before the base's dialog_ it was built on.
    void Reopen() {
        converter_.emplace(dialog_);
        EXPECT_TRUE(converter_->Create());
        converter_->Window()->show();
    }
    CSignatureConverterDlg& Dlg() { return *converter_; }
    void Press(int id) { ClickButton(Dlg(), id); }
    // Selecting everything first makes the typed keys replace the old text. An empty string types
    // nothing and so leaves the old text in place.
    void Source(const std::string& text) {
        auto* editor = ControlOf<QPlainTextEdit>(Dlg(), IDC_EDITOR);
        editor->setFocus();
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(text.c_str()));
    }
    std::string Editor() { return Dlg().GetDlgItemText(IDC_EDITOR); }
    bool On(int id) { return Dlg().IsWindowEnabled(id); }
    // at() throws when fewer messages were recorded, which fails the test instead of reading past
    // the end.
    std::string Caption(std::size_t i) { return platform_->messages.at(i).caption; }

    std::optional<CSignatureConverterDlg> converter_;
};

TEST_F(Converter, ConvertsTheCompactTextAndSwitchesTheButtons) {
    EXPECT_EQ(Dlg().Window()->windowTitle().toStdString(), "Signature Converter");
    EXPECT_FALSE(On(IDOK));
    EXPECT_TRUE(On(IDC_CONVERT));
    EXPECT_EQ(ControlOf<QComboBox>(Dlg(), IDC_SOURCE_STYLE)->currentIndex(), 0);
    EXPECT_EQ(ControlOf<QComboBox>(Dlg(), IDC_ANCHOR)->currentIndex(), -1);
    Source("60E8....5D");
    Press(IDC_CONVERT);
    EXPECT_EQ(Editor(), "60 E8 ?? ?? 5D ");
    EXPECT_FALSE(On(IDC_CONVERT));
    EXPECT_TRUE(On(IDOK));

    Press(IDC_RESET);
    EXPECT_EQ(Editor(), "");
    EXPECT_TRUE(On(IDC_CONVERT));
    EXPECT_FALSE(On(IDOK));
    // With an odd number of digits the last byte lacks its low half, which is filled with a
    // wildcard: 8B, then 4?.
    Source("8B4");
    Press(IDC_CONVERT);
    EXPECT_EQ(Editor(), "8B 4? ");
    EXPECT_TRUE(platform_->messages.empty());
}

TEST_F(Converter, WhiteSpaceIsDroppedAndOtherCharactersKeepAppendOff) {
    // Positions in the reasons count from 1 and include white space: in "60 E8 G0" the G is
    // character 7. Refused text stays exactly as typed.
    const struct {
        std::string typed;
        std::string shown;  // after Convert
        bool appendable;
        std::string reason;
    } cases[] = {
        {"E8 00 00 00 00 5D", "E8 00 00 00 00 5D ", true, ""},
        {"60\tE8 ..5D", "60 E8 ?? 5D ", true, ""},
        {"60 E8 G0", "60 E8 G0", false,
         "'G' at character 7 is neither a hexadecimal digit nor a wildcard (? . :)"},
        {"60-E8", "60-E8", false,
         "'-' at character 3 is neither a hexadecimal digit nor a wildcard (? . :)"},
    };
    for (const auto& c : cases) {
        // A successful case leaves Convert disabled, and a click on a disabled button does
        // nothing, so each case starts from Reset.
        Press(IDC_RESET);
        Source(c.typed);
        Press(IDC_CONVERT);
        EXPECT_EQ(Editor(), c.shown) << c.typed;
        EXPECT_EQ(On(IDOK), c.appendable) << c.typed;
        EXPECT_EQ(On(IDC_CONVERT), !c.appendable) << c.typed << ": mend it and convert again";
        EXPECT_EQ(Dlg().GetDlgItemText(IDC_CONVERT_REASON), c.reason) << c.typed;
    }
    EXPECT_TRUE(platform_->messages.empty());
}

TEST_F(Converter, EnterConvertsFirstThenAppends) {
    Dlg().SetDlgItemText(IDC_TITLE, "Typed");
    Source("60E8");
    auto* editor = ControlOf<QPlainTextEdit>(Dlg(), IDC_EDITOR);
    // The same key does two jobs: the first Return converts and leaves the dialog open, the second
    // appends and ends it.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Editor(), "60 E8 ");
    EXPECT_FALSE(Dlg().IsEnded());
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(Dlg().IsEnded());
    ASSERT_EQ(dialog_.Store().GetCount(), 1);
    EXPECT_EQ(dialog_.Store().GetAt(0)->Signature(), "60 E8");
}

TEST_F(Converter, ATitleWindows1252CannotHoldIsKeptAsTyped) {
    const QString typed = QString::fromUtf8("\u03A9mega \u4E2D\u6587");
    ControlOf<QLineEdit>(Dlg(), IDC_TITLE)->setText(typed);
    Source("60E8");
    Press(IDC_CONVERT);
    Press(IDOK);
    ASSERT_EQ(dialog_.Store().GetCount(), 1);
    EXPECT_EQ(dialog_.Store().GetAt(0)->Title(), "[" + typed.toUtf8().toStdString() + "]");
    // The converter was opened by the test and not by the main window's menu command, so the list
    // is refreshed by hand before its cell is read.
    dialog_.RefreshList();
    EXPECT_EQ(QString::fromStdString(Cell(0, 3)), "[" + typed + "]") << "shown as typed";
}

TEST_F(Converter, ASignatureThatIsOnlyWildcardsOnceCutToItsFieldIsRefused) {
    Dlg().SetDlgItemText(IDC_TITLE, "Long");
    // The 5462 question marks make 2731 wildcard bytes ahead of 90, the one byte with a value.
    // Once the cut removes it, nothing but wildcards is left.
    Dlg().SetDlgItemText(IDC_EDITOR, std::string(5462, '?') + "90");
    Press(IDC_CONVERT);
    Press(IDOK);
    EXPECT_EQ(Caption(0), "Useless signature !") << "its last byte falls past the field";
    EXPECT_EQ(dialog_.Store().GetCount(), 0);
}

TEST_F(Converter, AnEmptySourceIsSaidAndStillSwitches) {
    Press(IDC_CONVERT);
    ASSERT_EQ(platform_->messages.size(), 1u);
    EXPECT_EQ(Caption(0), "Empty signature !");
    EXPECT_FALSE(On(IDC_CONVERT));
    // The title is empty too, yet the signature is what gets reported, so the signature is checked
    // before the title.
    Press(IDOK);
    EXPECT_EQ(Caption(1), "Empty signature !");
    EXPECT_FALSE(Dlg().IsEnded());
}

TEST_F(Converter, AppendStoresTheTitleLineWithItsHint) {
    // A record already in the store puts the new one at index 1 and gives it number 1.
    AddRecord("[Held]", "10");
    Source("60E8....5D");
    Press(IDC_CONVERT);
    Press(IDOK);
    EXPECT_EQ(Caption(0), "Empty title !");
    Dlg().SetDlgItemText(IDC_TITLE, "Foo");
    ControlOf<QComboBox>(Dlg(), IDC_ANCHOR)->setCurrentIndex(2);
    // The shift goes into the title as typed, "$10", without padding to four digits.
    Dlg().SetDlgItemText(IDC_SHIFT, "10");
    Press(IDC_EP_ONLY);
    Press(IDOK);
    ASSERT_TRUE(Dlg().IsEnded());
    EXPECT_EQ(Dlg().Result(), IDOK);
    ASSERT_EQ(dialog_.Store().GetCount(), 2);
    const SignatureRecord& made = *dialog_.Store().GetAt(1);
    EXPECT_EQ(made.Title(), "[Foo] // Hint = $EP_WIN + $10");
    EXPECT_EQ(made.Signature(), "60 E8 ?? ?? 5D") << "stored as a file would give it";
    EXPECT_EQ(made.byteCount, 5);
    EXPECT_EQ(made.epOnly, 1);
    EXPECT_EQ(made.number, 1) << "the count before it went in";
}

TEST_F(Converter, ABlankTitleGivesBracketsAndTheSameTextTwiceIsRefused) {
    Source("EB??");
    Press(IDC_CONVERT);
    // Blanks pass as a title here and are trimmed to "[]", whereas a title box left empty is
    // refused.
    Dlg().SetDlgItemText(IDC_TITLE, "   ");
    Press(IDOK);
    ASSERT_EQ(dialog_.Store().GetCount(), 1);
    EXPECT_EQ(dialog_.Store().GetAt(0)->Title(), "[]");

    Reopen();
    Source("eb??");
    Press(IDC_CONVERT);
    Dlg().SetDlgItemText(IDC_TITLE, "Other");
    Press(IDOK);
    ASSERT_EQ(platform_->messages.size(), 1u);
    EXPECT_EQ(Caption(0), "Duplicate entry !");
    EXPECT_FALSE(Dlg().IsEnded());
    EXPECT_EQ(dialog_.Store().GetCount(), 1);
}

TEST_F(OrganizerWindow, TheWindowMenuOpensTheConverterAndShowsTheNewRecord) {
    // The script is queued first because the modal dialog opens, runs it and closes within the
    // OnSysCommand call.
    platform_->modalScripts.push_back([](CDialog& converter) {
        converter.SetDlgItemText(IDC_EDITOR, "90");
        ClickButton(converter, IDC_CONVERT);
        converter.SetDlgItemText(IDC_TITLE, "Nop");
        ClickButton(converter, IDOK);
    });
    dialog_.OnSysCommand(IDM_SIGNATURE_CONVERTER);
    EXPECT_EQ(platform_->modalCaptions, std::vector<std::string>{"Signature Converter"});
    EXPECT_EQ(List()->model()->rowCount(), 1);
    EXPECT_EQ(Cell(0, 3), "[Nop]");
}

}  // namespace
