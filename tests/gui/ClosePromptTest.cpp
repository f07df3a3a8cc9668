/*
 * Closes the organizer's main window in several states and checks whether it asks about unsaved
 * changes and what each answer then does. The fixture loads a four-record file, and the tests
 * mostly make a change by killing the first record. Answers for boxes and choosers are queued
 * before the click or key that needs them, because the box is answered inside that call. The
 * outcome is then read from the recorded messages, the dialog's ended state, the store and the
 * files on disk.
 */
#include <filesystem>

#include "dialogs/RecordAppend.h"
#include "gui/OrganizerFixture.h"
#include "platform/Win32Constants.h"

namespace {

constexpr char kQuestion[] = "Save changes to the database before closing?";

class ClosePrompt : public OrganizerWindow {
protected:
    ClosePrompt() { LoadPath(WriteDatabase("userdb.txt", 4)); }

    // Makes the unsaved change: four records become three. The recorded messages are cleared
    // afterwards, so a test's messages[0] is the first box after the kill and not the kill's own
    // confirmation.
    void KillFirst() {
        dialog_.RecordList().SetItemSelected(0, true);
        dialog_.RecordList().SetSelectionMark(0);
        dialog_.UpdateSelectionStatus();
        platform_->messageAnswers.push_back(IDYES);
        Click(IDC_KILL);
        ASSERT_EQ(dialog_.Store().GetCount(), 3);
        platform_->messages.clear();
    }
    void PressEsc() { QTest::keyClick(dialog_.Window(), Qt::Key_Escape); }
    // Counts by exact text, so boxes about anything else do not disturb the number.
    int Questions() {
        int count = 0;
        for (const auto& message : platform_->messages) {
            count += message.text == kQuestion ? 1 : 0;
        }
        return count;
    }
};

TEST_F(ClosePrompt, NothingIsAskedWhenEveryRecordIsInAFile) {
    LoadPath(WriteDatabase("second.txt", 6));
    PressEsc();
    EXPECT_TRUE(dialog_.IsEnded()) << "reading databases changes nothing unsaved";
    EXPECT_EQ(Questions(), 0);
}

TEST_F(ClosePrompt, CancelKeepsTheWindowAndItsRecords) {
    KillFirst();
    platform_->messageAnswers.push_back(IDCANCEL);
    PressEsc();
    ASSERT_EQ(platform_->messages.size(), 1u);
    EXPECT_EQ(platform_->messages[0].text, kQuestion);
    EXPECT_EQ(platform_->messages[0].caption, "Last chance !");
    EXPECT_EQ(platform_->messages[0].flags, MB_ICONQUESTION | MB_YESNOCANCEL);
    EXPECT_FALSE(dialog_.IsEnded());
    EXPECT_EQ(dialog_.Store().GetCount(), 3);
}

TEST_F(ClosePrompt, NoClosesAndDropsTheChanges) {
    KillFirst();
    platform_->messageAnswers.push_back(IDNO);
    // Closes through the widget instead of a key press, which must lead to the same question.
    dialog_.Window()->close();
    EXPECT_EQ(Questions(), 1) << "the close box asks as Esc does";
    EXPECT_TRUE(dialog_.IsEnded());
    EXPECT_EQ(dialog_.Store().GetCount(), 0);
}

TEST_F(ClosePrompt, YesSavesThenCloses) {
    KillFirst();
    // The file has to exist already, or the save would first ask whether to create it and need one
    // more answer.
    WriteFile(dir_.File("kept.txt"), "");
    platform_->messageAnswers.push_back(IDYES);
    platform_->fileAnswers.push_back(dir_.File("kept.txt"));
    PressEsc();
    EXPECT_TRUE(dialog_.IsEnded());
    const std::string saved = ReadFile(dir_.File("kept.txt"));
    EXPECT_EQ(saved.find("[Title 0]"), std::string::npos) << "the killed record is gone";
    EXPECT_NE(saved.find("[Title 3]"), std::string::npos);
}

TEST_F(ClosePrompt, AFailedSaveKeepsTheWindow) {
    KillFirst();
    // A directory already holds the chosen name, so it cannot be opened as a file and the save
    // fails after the Yes.
    std::filesystem::create_directory(dir_.File("a folder"));
    platform_->messageAnswers.push_back(IDYES);
    platform_->fileAnswers.push_back(dir_.File("a folder"));
    PressEsc();
    ASSERT_EQ(platform_->messages.size(), 2u);
    EXPECT_EQ(platform_->messages[1].caption, "Not saved !");
    EXPECT_FALSE(dialog_.IsEnded());
    EXPECT_EQ(dialog_.Store().GetCount(), 3);
}

TEST_F(ClosePrompt, ASaveOrAResetLeavesNothingToAsk) {
    KillFirst();
    WriteFile(dir_.File("kept.txt"), "");
    platform_->fileAnswers.push_back(dir_.File("kept.txt"));
    Click(IDC_SAVE);
    EXPECT_FALSE(dialog_.HasUnsavedChanges());

    // The record is moved into the session, so made is empty after the call. It counts as unsaved
    // although the save just before had cleared that state.
    auto made = std::make_unique<SignatureRecord>();
    made->SetSignature("77");
    ASSERT_TRUE(AddNewRecord(dialog_.Session(), std::move(made), dialog_));
    EXPECT_TRUE(dialog_.HasUnsavedChanges()) << "a made record is in no file";
    Click(IDC_RESET);
    PressEsc();
    EXPECT_EQ(Questions(), 0);
    EXPECT_TRUE(dialog_.IsEnded());
}

TEST_F(ClosePrompt, ANewFileNameAsksBeforeItIsCreated) {
    KillFirst();
    // Two rounds are queued: new.txt is answered No and never created, then newer.txt is answered
    // Yes and written.
    platform_->fileAnswers.push_back(dir_.File("new.txt"));
    platform_->fileAnswers.push_back(dir_.File("newer.txt"));
    platform_->messageAnswers.push_back(IDNO);
    platform_->messageAnswers.push_back(IDYES);
    Click(IDC_SAVE);
    ASSERT_EQ(platform_->messages.size(), 2u);
    EXPECT_EQ(platform_->messages[0].text,
              dir_.File("new.txt") + "\nThis file does not exist.\nDo you want to create it?");
    EXPECT_EQ(platform_->messages[0].flags, MB_ICONWARNING | MB_YESNO);
    EXPECT_EQ(platform_->fileRequests.size(), 2u) << "No goes back to the chooser";
    EXPECT_FALSE(FileExists(dir_.File("new.txt")));
    EXPECT_TRUE(FileExists(dir_.File("newer.txt")));
    EXPECT_FALSE(dialog_.HasUnsavedChanges());
}

}  // namespace
