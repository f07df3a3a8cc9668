/*
 * Exercises a session that owns a record store: loading, adding, taking out, sorting, merging,
 * importing, saving and clearing. The fixture registers a listener that appends every reported
 * change to a list, and the tests clear that list before a step so that what remains belongs to
 * that step. Record numbers and the unsaved flag are followed across several calls on one session,
 * so the steps inside a test depend on their order. A separate test without the fixture compares a
 * session with default options to one that keeps twins and writes a backup and a reject list.
 */
#include "session/StoreSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

// Builds complete records, so a loss on loading can only come from a repeated signature: "10"
// becomes the title "[R 10]", the signature line and an ep_only line.
std::string Database(const std::vector<std::string>& signatures) {
    std::string text;
    for (const std::string& signature : signatures) {
        text += "[R " + signature + "]\nsignature = " + signature + "\nep_only = true\n";
    }
    return text;
}

// Sets no number; a test that cares about it assigns one before handing the record over to the
// session.
std::unique_ptr<SignatureRecord> Made(const std::string& signature) {
    auto record = std::make_unique<SignatureRecord>();
    record->SetTitle("[Made]");
    record->SetSignature(signature);
    return record;
}

class StoreSessionTest : public ::testing::Test {
protected:
    StoreSessionTest() {
        session_.SetChangeListener([this](StoreChange change) { changes_.push_back(change); });
    }

    // Numbers come back in the store's current order, not ascending, so an expected list also pins
    // down where a record sits.
    std::vector<std::int32_t> Numbers() const {
        std::vector<std::int32_t> numbers;
        for (int i = 0; i < session_.Store().GetCount(); ++i) {
            numbers.push_back(session_.Store().GetAt(i)->number);
        }
        return numbers;
    }

    TempDir dir_;
    StoreSession session_;
    std::vector<StoreChange> changes_;
};

TEST_F(StoreSessionTest, RecordsAreNumberedOnFromTheCountWhereverTheyComeFrom) {
    // In a.txt the signatures 10 and 20 get 1 and 2 and the second 10 is dropped. In b.txt 30 gets
    // 3, 20 is already held, and 40 gets 4.
    WriteFile(dir_.File("a.txt"), Database({"10", "20", "10"}));
    WriteFile(dir_.File("b.txt"), Database({"30", "20", "40"}));
    ASSERT_TRUE(session_.Load(dir_.File("a.txt")).opened);
    EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{1, 2})) << "a dropped twin uses no number";
    ASSERT_TRUE(session_.Load(dir_.File("b.txt")).opened);
    EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_FALSE(session_.HasUnsavedChanges()) << "what was read is in its file";

    // Made records take the count; after a deletion numbers repeat.
    session_.Take({0});
    auto made = Made("50");
    made->number = session_.NewRecordNumber();
    ASSERT_TRUE(session_.Add(std::move(made)));
    // Taking row 0 left three records, so the made one gets 3, a number that the record with
    // signature 30 already has. It comes last because 50 sorts after 40.
    EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{2, 3, 4, 3}));
    EXPECT_FALSE(session_.Add(Made("50"))) << "held already";

    // The brackets are written as HTML character references, so the title is recognised only if
    // the import decodes them first.
    WriteFile(dir_.File("page.htm"), "&#91;Page&#93;\nsignature = 60 E8\nep_only = true\n");
    const ImportResult imported = session_.ImportPage(dir_.File("page.htm"));
    ASSERT_EQ(imported.added, 1);
    // Four records were held before the import, so the next number is 5; "60 E8" sorts last, which
    // is why back() finds it.
    EXPECT_EQ(Numbers().back(), 5) << "imports count on from the store's count too";
}

TEST_F(StoreSessionTest, EveryChangeIsToldOnceAndUnsavedUntilSavedOrCleared) {
    WriteFile(dir_.File("a.txt"), Database({"10", "20", "30", "40"}));
    session_.Load(dir_.File("a.txt"));
    ASSERT_EQ(changes_, std::vector<StoreChange>{StoreChange::Records});

    changes_.clear();
    // Row indexes are given out of order on purpose. They all refer to the store before the call:
    // without 3, 0 and 2 the row left is 1, signature 20.
    session_.Take({3, 0, 2});
    EXPECT_EQ(changes_, std::vector<StoreChange>{StoreChange::Records}) << "many rows, one change";
    EXPECT_EQ(session_.Store().GetCount(), 1);
    EXPECT_TRUE(session_.HasUnsavedChanges());

    changes_.clear();
    session_.Sort(RecordSortKey::Title);
    EXPECT_EQ(changes_, std::vector<StoreChange>{StoreChange::Order});
    changes_.clear();
    // Signature 20 is the one record left, so this is a twin. Finding it needs signature order,
    // hence the re-sort even though nothing is added.
    EXPECT_FALSE(session_.Add(Made("20")));
    EXPECT_EQ(changes_, std::vector<StoreChange>{StoreChange::Order})
        << "refused, but the store is in signature order now";
    EXPECT_EQ(session_.Store().GetCompare(), SortKeyEntry(RecordSortKey::Signature).compare);

    ASSERT_TRUE(session_.Save(dir_.File("saved.txt")));
    EXPECT_FALSE(session_.HasUnsavedChanges());
    // This empties the store, so the Clear below has no record to remove, yet it still reports a
    // change and resets the unsaved flag.
    session_.Take({0});
    ASSERT_TRUE(session_.HasUnsavedChanges());
    changes_.clear();
    session_.Clear();
    EXPECT_FALSE(session_.HasUnsavedChanges());
    EXPECT_EQ(session_.Store().GetCount(), 0);
    EXPECT_EQ(changes_, std::vector<StoreChange>{StoreChange::Records});
}

TEST_F(StoreSessionTest, AMergeReplacesBothRecordsAsANewRecord) {
    WriteFile(dir_.File("a.txt"), Database({"10", "20", "30", "40"}));
    session_.Load(dir_.File("a.txt"));
    SignatureRecord merge;
    merge.SetTitle("[Merged]");
    merge.SetSignature("10 20");
    // Rows 0 and 1 are 10 and 20. The merged "10 20" sorts before 30, so it is found at row 0
    // again.
    ASSERT_EQ(session_.ReplaceByMerge(0, 1, merge), StoreSession::MergeOutcome::Replaced);
    ASSERT_EQ(session_.Store().GetCount(), 3);
    const SignatureRecord& merged = *session_.Store().GetAt(0);
    EXPECT_EQ(merged.Title(), "[Merged]");
    EXPECT_EQ(merged.number, 2) << "the count once both are out";
    EXPECT_EQ(merged.byteCount, SignatureRecord::ByteCountOf(5));
    EXPECT_TRUE(session_.HasUnsavedChanges());

    merge.SetSignature("40");
    // The rows are now "10 20", 30 and 40. Removing the first two leaves 40, number 4, which is
    // the twin of the merge's signature.
    EXPECT_EQ(session_.ReplaceByMerge(0, 1, merge), StoreSession::MergeOutcome::Duplicate);
    EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{4}))
        << "both went before the merge was refused";
}

TEST(StoreSessionOptionsTest, BackupRejectListAndTwinsAreTheSessionsChoice) {
    TempDir dir;
    // The reject list below is named by a relative path, so the working directory must be the
    // temporary folder for it to land there.
    const CurrentDirectory inDir(dir.Path());
    const std::string text = Database({"10", "10"}) + "[Incomplete]\nsignature = 20\n";
    WriteFile(dir.File("db.txt"), text);

    StoreSession plain;
    std::string rejects;
    ASSERT_EQ(plain.Load(dir.File("db.txt"), &rejects).rejected, 1);
    EXPECT_NE(rejects.find("[Incomplete]"), std::string::npos);
    EXPECT_FALSE(FileExists(dir.File("db.BAK")));
    EXPECT_FALSE(FileExists(dir.File("reject.lst")));
    EXPECT_EQ(plain.Store().GetCount(), 1);

    StoreSessionOptions organizer;
    organizer.backupOnLoad = true;
    organizer.rejectListPath = "reject.lst";
    organizer.keepDuplicates = true;
    StoreSession kept(organizer);
    kept.Load(dir.File("db.txt"));
    EXPECT_EQ(ReadFile(dir.File("db.BAK")), text);
    EXPECT_EQ(ReadFile(dir.File("reject.lst")), rejects);
    EXPECT_EQ(kept.Store().GetCount(), 2) << "twins kept";
}

}  // namespace
