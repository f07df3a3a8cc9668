/*
 * Types and pastes into the organizer's find box and checks which record gets selected, what text
 * is left and how often the program beeps. Each change of the text runs a search in the chosen
 * mode, which sorts the list by the searched column and selects the first match in that order.
 * Text that matches nothing is shortened from the end, one beep per character, until it matches or
 * is empty. The last tests cover jumping to a record number and resetting the window.
 */
#include <QApplication>
#include <QLineEdit>

#include "gui/OrganizerFixture.h"
#include "platform/Win32Constants.h"

namespace {

class Search : public OrganizerWindow {
protected:
    // The titles are added out of order and sort differently by title and by signature, so a test
    // can tell which sort is in force.
    Search() {
        AddRecord("[Beta]", "60 E8 ?? ?? 5D");
        AddRecord("[Alpha] // Hint = $PREV", "55 8B EC");
        AddRecord("[Gamma_x]", "E8 ?? 00 ?? ?? 90");
        AddRecord("[Gammax]", "60 E9 ?? 41");
        find_ = Control<QLineEdit>(IDC_FIND);
    }

    void Type(const char* text) { QTest::keyClicks(find_, text); }
    // Inserts the whole text as one change, while Type makes one change per key.
    void Paste(const std::string& text) { find_->insert(QString::fromStdString(text)); }
    std::string FindText() { return find_->text().toStdString(); }
    std::string SelectedTitle() {
        const std::vector<int> rows = Selected();
        // Gives an empty string for several selected rows as well as for none.
        return rows.size() == 1 ? std::string(dialog_.Store().GetAt(rows[0])->Title()) : "";
    }
    void Mode(int id) { Click(id); }

    QLineEdit* find_ = nullptr;
};

TEST_F(Search, ByNameSelectsAndRefusesACharacterThatMatchesNothing) {
    Type("b");
    EXPECT_EQ(SelectedTitle(), "[Beta]");
    EXPECT_TRUE(platform_->beeps.empty());
    Type("x");
    EXPECT_EQ(platform_->beeps, std::vector<unsigned>{MB_ICONEXCLAMATION});
    EXPECT_EQ(FindText(), "b");
    EXPECT_EQ(SelectedTitle(), "[Beta]");
}

TEST_F(Search, FirstKeystrokeSortsByTitleAndMovesTheMarker) {
    ASSERT_EQ(Titles(), (std::vector<std::string>{"[Alpha] // Hint = $PREV", "[Beta]", "[Gammax]",
                                                  "[Gamma_x]"}))
        << "in signature order";
    Type("g");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"[Alpha] // Hint = $PREV", "[Beta]", "[Gamma_x]",
                                                  "[Gammax]"}));
    // Image 0 marks the sorted column and image 1 is its absence: column 3 holds the titles,
    // column 4 the signatures.
    EXPECT_EQ(dialog_.RecordList().GetHeaderItemImage(3), 0);
    EXPECT_EQ(dialog_.RecordList().GetHeaderItemImage(4), 1);
    EXPECT_EQ(SelectedTitle(), "[Gamma_x]") << "the first match in the order shown";
    // Case is ignored. The box now reads gAMMAX, which fits [Gammax] but fails on [Gamma_x] at the
    // underscore.
    Type("AMMAX");
    EXPECT_EQ(SelectedTitle(), "[Gammax]");
    find_->clear();
    EXPECT_TRUE(Selected().empty()) << "an emptied box selects nothing";
    Paste("hint = $prev");
    EXPECT_EQ(SelectedTitle(), "[Alpha] // Hint = $PREV") << "the whole title line takes part";
}

TEST_F(Search, StartHexComparesCharacterByCharacter) {
    Mode(IDC_START_HEX);
    Type("60 e8");
    EXPECT_EQ(SelectedTitle(), "[Beta]");
    find_->clear();
    // Signatures are stored with blanks, so 60e8 fails at its third character, where the record
    // has a blank. Two characters are removed, with two beeps.
    Paste("60e8");
    EXPECT_EQ(FindText(), "60");
    EXPECT_EQ(platform_->beeps.size(), 2u);
    EXPECT_EQ(dialog_.RecordList().GetHeaderItemImage(4), 0);
}

TEST_F(Search, ContainHexFindsLiteralWildcards) {
    Mode(IDC_CONTAIN_HEX);
    // The question marks are compared as plain characters. Taken as wildcards, they would also fit
    // 55 8B EC, which sorts first, and [Alpha] would be selected.
    Type("?? ??");
    EXPECT_EQ(SelectedTitle(), "[Beta]");
    Type(" 9");
    EXPECT_EQ(SelectedTitle(), "[Gamma_x]");
}

TEST_F(Search, APasteThatMatchesNothingIsWornDown) {
    const std::string paste = "Gam" + std::string(297, 'q');
    Paste(paste);
    EXPECT_EQ(FindText(), "Gam");
    EXPECT_EQ(platform_->beeps.size(), 297u) << "one beep per removed character";
    EXPECT_EQ(SelectedTitle(), "[Gamma_x]");
}

TEST_F(Search, AVeryLongPasteIsWornDownWithoutNesting) {
    // Each removal changes the box again. A search that called itself for every change would be
    // 12000 calls deep here.
    Paste(std::string(12000, 'q'));
    EXPECT_EQ(FindText(), "");
    EXPECT_EQ(platform_->beeps.size(), 12000u);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(Search, ChoosingAModeRunsNoSearch) {
    Type("beta");
    dialog_.ClearSelection();
    // No signature contains beta, so a search run at this point would beep and shorten the text.
    Mode(IDC_CONTAIN_HEX);
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(platform_->beeps.empty());
}

TEST_F(Search, OnlyTheFirst260CharactersTakePart) {
    std::string tokens = "41";
    for (int i = 1; i < 1700; ++i) {
        tokens += " 41";
    }
    // The record holds 900 characters and the pasted text 5099, so the full text cannot occur in
    // it; only its first 260 characters can.
    AddRecord("[Long]", tokens.substr(0, 900));
    Mode(IDC_CONTAIN_HEX);
    Paste(tokens);
    EXPECT_EQ(SelectedTitle(), "[Long]") << "found by the first 260 characters at once";
    EXPECT_TRUE(platform_->beeps.empty());
    EXPECT_EQ(FindText().size(), tokens.size());
}

TEST_F(Search, GettingTheFocusSearchesAgain) {
    Type("gamma");
    dialog_.ClearSelection();
    ASSERT_TRUE(Selected().empty());
    // The focus has to be elsewhere first, or setting it on the find box would be no change and
    // raise nothing.
    Control<QLineEdit>(IDC_DATABASE_PATH)->setFocus();
    QApplication::setActiveWindow(dialog_.Window());
    find_->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(SelectedTitle(), "[Gamma_x]");
}

TEST_F(Search, GoToANumber) {
    // Leading blanks and trailing letters are tolerated, and anything below 1, including no number
    // at all, goes to record 1. A number above the four records selects nothing, nor does one too
    // large to hold.
    const struct {
        const char* typed;
        int number;  // 0: nothing selected
    } cases[] = {
        {"3", 3}, {"0", 1}, {"", 1}, {"-7", 1}, {"  2x", 2}, {"99999999999999999999", 0}, {"9", 0},
    };
    for (const auto& c : cases) {
        Control<QLineEdit>(IDC_RECORD_NUMBER)->setText(c.typed);
        Click(IDC_GO);
        for (int i = 1; i < dialog_.Store().GetCount(); ++i) {
            // Going to a number also sorts the list by number, whether or not a record is found.
            EXPECT_LE(dialog_.Store().GetAt(i - 1)->number, dialog_.Store().GetAt(i)->number);
        }
        EXPECT_EQ(dialog_.RecordList().GetHeaderItemImage(0), 0);
        const std::vector<int> rows = Selected();
        if (c.number == 0) {
            EXPECT_TRUE(rows.empty()) << c.typed;
        } else {
            ASSERT_EQ(rows.size(), 1u) << c.typed;
            EXPECT_EQ(dialog_.Store().GetAt(rows[0])->number, c.number) << c.typed;
            EXPECT_EQ(Cell(rows[0], 0), "    " + std::to_string(c.number));
        }
    }
}

TEST_F(Search, ResetEmptiesEverythingWithoutAQuestion) {
    LoadPath(WriteDatabase("userdb.txt", 3));
    Click(IDC_RESET);
    EXPECT_TRUE(platform_->messages.empty());
    EXPECT_EQ(Text(IDC_DATABASE_PATH), "");
    EXPECT_EQ(dialog_.Store().GetCount(), 0);
    EXPECT_EQ(List()->model()->rowCount(), 0);
    EXPECT_FALSE(Enabled(IDC_SAVE));
    Click(IDC_SAVE);
    EXPECT_TRUE(platform_->fileRequests.empty()) << "Save does nothing";
    // Reset empties the window and the store but leaves the database file on disk.
    EXPECT_TRUE(FileExists(dir_.File("userdb.txt")));
}

}  // namespace
