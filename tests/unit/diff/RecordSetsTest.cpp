/*
 * Checks the comparison of two record stores and the merge of three. Records are written as short
 * lines, turned into database text and read by ReadDatabaseBytes, so the stores hold what the real
 * reader makes of them. CompareRecordSets then sorts the differences into added, removed, changed
 * and resigned, while MergeThreeWays gives a list of records and the conflicts among them. In
 * both, a record is matched by its signature, and the title is something that can change. Results
 * are turned into strings so that a failed check shows readable text.
 */
#include "diff/RecordSets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diff/ThreeWayMerge.h"
#include "store/DatabaseReader.h"
#include "store/OwningStore.h"
#include "store/RecordSortKeys.h"

namespace {

// A store read from records written "title|signature|ep" a line, numbered in that order.
class Records {
public:
    // Cuts a line at its two bars and writes it as a database entry. In "[Same]|60 E8|true" the
    // bars stand at 6 and 12, so the signature is the 12 - 6 - 1 = 5 characters from 7. Both bars
    // must be there, since the result of find is used unchecked. The blank line ends the entry.
    explicit Records(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) {
            const std::size_t bar = line.find('|');
            const std::size_t second = line.find('|', bar + 1);
            text += line.substr(0, bar) +
                    "\nsignature = " + line.substr(bar + 1, second - bar - 1) +
                    "\nep_only = " + line.substr(second + 1) + "\n\n";
        }
        std::int32_t counter = 0;
        ReadDatabaseBytes(text, store_, counter);
    }
    const SignatureStore& Store() const { return store_; }

private:
    OwningStore store_;
};

std::vector<std::string> Titles(const std::vector<const SignatureRecord*>& records) {
    std::vector<std::string> titles;
    for (const SignatureRecord* record : records) {
        titles.emplace_back(record->Title());
    }
    return titles;
}

// Gives title and signature of both sides, so one text shows a new title as well as a new
// signature. A pair that differs only in its entry-point flag reads the same on both sides, as
// "[Flag] 62 -> [Flag] 62" does.
std::vector<std::string> Pairs(const std::vector<RecordPair>& pairs) {
    std::vector<std::string> texts;
    for (const RecordPair& pair : pairs) {
        texts.push_back(
            std::string(pair.before->Title()) + " " + std::string(pair.before->Signature()) +
            " -> " + std::string(pair.after->Title()) + " " + std::string(pair.after->Signature()));
    }
    return texts;
}

TEST(CompareRecordSets, RecordsAreKnownByTheirSignatureApartFromCase) {
    const Records older({"[Same]|60 E8|true", "[Renamed]|61|false", "[Flag]|62|false",
                         "[Gone]|63|true", "[Moved]|64 00|true", "[Twin]|65|true",
                         "[Twin]|66|true"});
    Records newer({"[Flag]|62|true", "[Same]|60 e8|true", "[Renamed again]|61|false",
                   "[Moved]|64 01|true", "[New]|70|false", "[Twin]|67|true"});
    const RecordSetComparison comparison = CompareRecordSets(older.Store(), newer.Store());
    // The lists come in signature order, not in that of the store: 64 01, 67, 70, although the
    // newer side holds [New] before [Twin]. [Same] is in no list, since E8 and e8 count as equal.
    EXPECT_EQ(Titles(comparison.added), (std::vector<std::string>{"[Moved]", "[Twin]", "[New]"}));
    EXPECT_EQ(Titles(comparison.removed),
              (std::vector<std::string>{"[Gone]", "[Moved]", "[Twin]", "[Twin]"}));
    // The same signature on both sides with another title (61) or another entry-point flag (62) is
    // a change, not a removal and an addition.
    EXPECT_EQ(
        Pairs(comparison.changed),
        (std::vector<std::string>{"[Renamed] 61 -> [Renamed again] 61", "[Flag] 62 -> [Flag] 62"}));
    // A resigned pair is one title with two signatures. [Moved] is also listed as added and as
    // removed, so the lists overlap and their sizes must not be summed. [Twin] stands twice on the
    // older side, so nothing tells which of the two became 67.
    EXPECT_EQ(Pairs(comparison.resigned),
              (std::vector<std::string>{"[Moved] 64 00 -> [Moved] 64 01"}))
        << "a title twice on one side pairs nothing";
    EXPECT_FALSE(comparison.Same());
    EXPECT_TRUE(CompareRecordSets(older.Store(), older.Store()).Same());
}

TEST(CompareRecordSets, AStoreInAnotherOrderComparesTheSame) {
    const Records older({"[A]|10|true", "[B]|20|true", "[C]|30|true", "[E]|1A|true"});
    Records newer({"[C]|30|true", "[B]|20|false", "[D]|40|true"});
    OwningStore resorted;
    for (int i = 0; i < newer.Store().GetCount(); ++i) {
        // Copies are added, as the new store takes over what it is given and must not share
        // records with the first one.
        resorted.Add(new SignatureRecord(*newer.Store().GetAt(i)));
    }
    // Made in the window rather than read: its letters are as typed.
    auto* typed = new SignatureRecord;
    typed->SetTexts("[E]", "1a", "");
    // Equal to the "true" of the older [E]; with 0 the pair would be listed as changed.
    typed->epOnly = 1;
    resorted.Add(typed);
    // By title the signatures run 20, 30, 40, 1a, which is not signature order, so a comparison
    // that trusted the order of the store would miss matches. [E] must turn up in no list, as 1A
    // and 1a differ only in case.
    SortStore(resorted, RecordSortKey::Title);
    const RecordSetComparison comparison = CompareRecordSets(older.Store(), resorted);
    EXPECT_EQ(Titles(comparison.added), std::vector<std::string>{"[D]"});
    EXPECT_EQ(Titles(comparison.removed), std::vector<std::string>{"[A]"});
    EXPECT_EQ(Pairs(comparison.changed), std::vector<std::string>{"[B] 20 -> [B] 20"});
}

// Each side's records, merged; the result's title lines in order and the conflicts' count.
struct MergeCase {
    const char* what;
    std::vector<std::string> base;
    std::vector<std::string> ours;
    std::vector<std::string> theirs;
    // Expected titles in order, with the conflict mark the merge puts before a title.
    std::vector<std::string> merged;
    // Counts clashes and not records: two changes apart are one conflict that leaves two records,
    // while a change against a removal is one conflict that leaves one.
    std::size_t conflicts;
};

TEST(MergeThreeWays, EachSidesAdditionsRemovalsAndChangesAreTakenAndClashesMarked) {
    // The base decides what a difference means. In the removal case [A] is missing from ours and
    // [C] from theirs; both were in the base, so both are removals and only [B] stays. A record
    // missing from the base is an addition instead. In the last case each side changes the record
    // the other removes, which gives two conflicts, and the changed record is kept in both.
    const MergeCase cases[] = {
        {"additions on both sides: ours' order, theirs' new ones after",
         {"[A]|10|true"},
         {"[O2]|21|true", "[A]|10|true", "[O1]|20|true"},
         {"[T1]|30|true", "[A]|10|true"},
         {"[O2]", "[A]", "[O1]", "[T1]"},
         0},
        {"a change on one side is taken, from either",
         {"[A]|10|true", "[B]|20|true"},
         {"[A ours]|10|true", "[B]|20|true"},
         {"[A]|10|true", "[B]|20|false"},
         {"[A ours]", "[B]"},
         0},
        {"a removal on either side is taken",
         {"[A]|10|true", "[B]|20|true", "[C]|30|true"},
         {"[B]|20|true", "[C]|30|true"},
         {"[A]|10|true", "[B]|20|true"},
         {"[B]"},
         0},
        {"the same change, or the same addition, on both sides is one",
         {"[A]|10|true"},
         {"[A new]|10|true", "[N]|40|false"},
         {"[N]|40|false", "[A new]|10|true"},
         {"[A new]", "[N]"},
         0},
        {"two changes apart are a conflict, both kept",
         {"[A]|10|true"},
         {"[A ours]|10|true"},
         {"[A theirs]|10|true"},
         {"[CONFLICT ours] [A ours]", "[CONFLICT theirs] [A theirs]"},
         1},
        {"two additions apart of one signature are a conflict",
         {},
         {"[X]|50|true"},
         {"[Y]|50|true"},
         {"[CONFLICT ours] [X]", "[CONFLICT theirs] [Y]"},
         1},
        {"a change here against a removal there, and the other way round",
         {"[A]|10|true", "[B]|20|true"},
         {"[A changed]|10|true"},
         {"[B]|20|false"},
         {"[CONFLICT ours, removed by theirs] [A changed]",
          "[CONFLICT theirs, removed by ours] [B]"},
         2},
    };
    for (const MergeCase& c : cases) {
        const Records base(c.base);
        const Records ours(c.ours);
        const Records theirs(c.theirs);
        const ThreeWayMergeResult result =
            MergeThreeWays(base.Store(), ours.Store(), theirs.Store());
        std::vector<std::string> titles;
        for (const auto& record : result.records) {
            titles.emplace_back(record->Title());
        }
        EXPECT_EQ(titles, c.merged) << c.what;
        EXPECT_EQ(result.conflicts.size(), c.conflicts) << c.what;
    }
}

}  // namespace
