/*
 * Checks how the main window and its dialogs behave under keyboard input, focus changes, scrolling
 * and placement. Most tests run on a window made active with 40 records loaded; those on the
 * MainWindow alias start from an empty one and load what they need. Key presses go to real widgets
 * through QTest, and the effects are read from the list's selection, the sort marks and the focus
 * widget.
 */
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include "dialogs/SignatureConverterDlg.h"
#include "gui/OrganizerFixture.h"
#include "platform/Win32Constants.h"

namespace {

using MainWindow = OrganizerWindow;

class KeyboardAndFocus : public OrganizerWindow {
protected:
    // QApplication::focusWidget reports focus only within the active window, so the window is
    // activated before any test sets focus.
    KeyboardAndFocus() {
        QApplication::setActiveWindow(dialog_.Window());
        LoadPath(WriteDatabase("userdb.txt", 40));
    }
};

TEST_F(KeyboardAndFocus, TabLeavesTheListWithoutMovingTheSelection) {
    ClickRow(3);
    ASSERT_EQ(Selected(), std::vector<int>{3});
    // The counter text is kept because a moved selection would change it even if the selected row
    // were put back.
    const std::string counter = Text(IDC_COUNTER);
    List()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(List(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), List()) << "the list is one tab stop";
    EXPECT_EQ(Selected(), std::vector<int>{3});
    EXPECT_EQ(dialog_.RecordList().GetSelectionMark(), 3);
    EXPECT_EQ(Text(IDC_COUNTER), counter);
}

TEST_F(MainWindow, FocusAloneMarksNoRecord) {
    QApplication::setActiveWindow(dialog_.Window());
    // Three records leave the lower part of the list blank, which the clicks below need.
    LoadPath(WriteDatabase("userdb.txt", 3));
    List()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), List());
    EXPECT_EQ(dialog_.RecordList().GetSelectionMark(), -1);
    // Five pixels above the bottom edge lies below the last of the three rows, so neither click
    // hits a record.
    const QPoint blank(10, List()->viewport()->height() - 5);
    QTest::mouseClick(List()->viewport(), Qt::RightButton, Qt::NoModifier, blank);
    EXPECT_TRUE(platform_->menus.empty()) << "no popup menu without a mark";
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, blank);
    EXPECT_FALSE(Enabled(IDC_KILL));
    EXPECT_FALSE(Enabled(IDC_DIFF));
    // rfind with position 0 tests that the text starts with "[ ".
    EXPECT_EQ(Text(IDC_COUNTER).rfind("[ ", 0), 0u) << Text(IDC_COUNTER);
}

TEST_F(MainWindow, TheKeyboardStartsAtTheFirstTabStopThatTakesIt) {
    ASSERT_NE(dialog_.Window()->focusWidget(), nullptr);
    EXPECT_EQ(dialog_.Window()->focusWidget()->objectName(), "IDC_RECORD_LIST");
    QString importFocus;
    platform_->modalScripts.push_back([&importFocus](CDialog& importer) {
        if (QWidget* focus = importer.Window()->focusWidget()) {
            importFocus = focus->objectName();
        }
        importer.EndDialog(IDCANCEL);
    });
    Click(IDC_IMPORT);
    // The four detector radios before it are disabled.
    EXPECT_EQ(importFocus, "IDC_SOURCE_PAGE");
}

TEST_F(KeyboardAndFocus, EnterPressesTheFocusedPushButtonElseTheDefaultOne) {
    ClickRow(0);
    // Return on a focused button must press that button and not the default Go. A header image of
    // 0 marks the sorted column and Go sorts by column 0, so the value 1 shows that Go did not
    // run.
    Control<QPushButton>(IDC_LAST)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog_.CurrentIndex(), 39) << ">| ran";
    EXPECT_EQ(dialog_.RecordList().GetHeaderItemImage(0), 1) << "Go ! did not run";

    dialog_.SetDlgItemText(IDC_RECORD_NUMBER, "7");
    Control<QLineEdit>(IDC_RECORD_NUMBER)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog_.RecordList().GetHeaderItemImage(0), 0) << "Go ! ran from the number box";
    EXPECT_EQ(dialog_.Store().GetAt(dialog_.CurrentIndex())->number, 7);
}

TEST_F(KeyboardAndFocus, TheNumberBoxKeepsWithinItsRange) {
    EXPECT_EQ(Text(IDC_RECORD_NUMBER), "1") << "position 0 shown as the range's start";
    Click(IDC_GO);
    dialog_.SetDlgItemText(IDC_RECORD_NUMBER, "40");
    Click(IDC_GO);
    ASSERT_EQ(dialog_.Store().GetAt(dialog_.CurrentIndex())->number, 40);
    // The answer to the confirmation box is queued before Kill asks for it.
    platform_->messageAnswers.push_back(IDYES);
    dialog_.SetDlgItemText(IDC_RECORD_NUMBER, "1");
    Click(IDC_GO);
    Click(IDC_KILL);
    ASSERT_EQ(dialog_.Store().GetCount(), 39);
    // Killing record 1 does not renumber the others, so the last row, index 38, still holds number
    // 40 while the box only goes up to 39.
    ClickRow(38);
    ASSERT_EQ(dialog_.Store().GetAt(38)->number, 40);
    EXPECT_EQ(Text(IDC_RECORD_NUMBER), "39") << "record 40 of 39 is shown at the range's end";
}

TEST_F(KeyboardAndFocus, MovingToARecordScrollsOnlyVertically) {
    QScrollBar* across = List()->horizontalScrollBar();
    // The range must exceed 200, or setValue would clamp and the later comparisons would prove
    // nothing.
    ASSERT_GT(across->maximum(), 200);
    across->setValue(200);
    Click(IDC_LAST);
    EXPECT_EQ(across->value(), 200);
    dialog_.SetDlgItemText(IDC_FIND, "Title 2");
    EXPECT_EQ(across->value(), 200);
    EXPECT_GT(List()->verticalScrollBar()->value(), 0) << "the row was scrolled into view";
}

TEST_F(KeyboardAndFocus, TheWindowFitsA1024By768ScreenAndOpensCentred) {
    // The limits leave 24 pixels of width and 68 of height on a 1024 by 768 screen for the frame
    // and a taskbar.
    const QSize smallest = dialog_.Window()->minimumSizeHint();
    EXPECT_LE(smallest.width(), 1000);
    EXPECT_LE(smallest.height(), 700);
    const QRect area = dialog_.Window()->screen()->availableGeometry();
    const QRect frame = dialog_.Window()->frameGeometry();
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 4);
    EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 4);
    dialog_.Window()->resize(smallest);
    EXPECT_EQ(dialog_.Window()->size(), smallest) << "it can be made that small";
}

TEST_F(KeyboardAndFocus, TheWindowMenuOpensFromTheKeyboardWithItsFirstItemHighlighted) {
    auto* button = dialog_.Window()->findChild<QToolButton*>("systemMenuButton");
    ASSERT_NE(button, nullptr);
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        // Captions pile up across both passes, and each pass expects exactly one.
        platform_->modalCaptions.clear();
        button->setFocus(Qt::TabFocusReason);
        QString highlighted;
        bool opened = false;
        // Runs in the menu's own loop once it is open; the menu ends either way.
        QObject::connect(
            button->menu(), &QMenu::aboutToShow, button,
            [&] {
                // aboutToShow comes before the menu is on screen, so the check waits for the next
                // turn of the event loop. It must be set up beforehand because the key press below
                // may not return until the menu closes.
                QTimer::singleShot(0, button->menu(), [&] {
                    opened = true;
                    QAction* active = button->menu()->activeAction();
                    highlighted = active != nullptr ? active->text() : QString();
                    QTest::keyClick(button->menu(), Qt::Key_Return);
                    // Closes the menu even when no item was highlighted and Return did nothing;
                    // otherwise its loop would go on.
                    button->menu()->close();
                });
            },
            Qt::SingleShotConnection);
        QTest::keyClick(button, key);
        EXPECT_TRUE(opened) << key;
        EXPECT_EQ(highlighted.toStdString(), "Signature convertor") << key;
        EXPECT_EQ(platform_->modalCaptions, std::vector<std::string>{"Signature Converter"})
            << "Return chose it";
    }
}

TEST_F(KeyboardAndFocus, DialogsMadeWithoutAParentOpenOverTheActiveWindow) {
    // Moved away from the middle of the screen, the window has a centre that cannot be mistaken
    // for the screen's.
    dialog_.Window()->move(40, 30);
    CSignatureConverterDlg converter(dialog_);
    ASSERT_TRUE(converter.Create());
    EXPECT_EQ(converter.Window()->parentWidget(), dialog_.Window());
    const QPoint owner = dialog_.Window()->geometry().center();
    const QPoint centre = converter.Window()->geometry().center();
    EXPECT_LE(std::abs(centre.x() - owner.x()), 4);
    EXPECT_LE(std::abs(centre.y() - owner.y()), 4);
}

}  // namespace
