/*
 * Feeds line breaks into five ways of making a record: reading a database, making from samples,
 * converting, merging and importing a page. The helpers all fill the one store of the organizer
 * window, and the single test then compares its rows, saves them, and reads the file back twice,
 * once into an empty store and once into the same one. A break left inside a title or signature
 * would split a line of the saved file, so the rows read back would differ.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "dialogs/MakeSignatureDlg.h"
#include "dialogs/SignatureConverterDlg.h"
#include "gui/OrganizerFixture.h"
#include "interchange/ImportPage.h"
#include "platform/Win32Constants.h"
#include "store/DatabaseReader.h"
#include "store/DatabaseWriter.h"
#include "store/NormalizeLine.h"
#include "support/PeBuilder.h"

namespace {

using Row = std::tuple<std::string, std::string, int>;

std::vector<Row> Rows(const SignatureStore& store) {
    std::vector<Row> rows;
    for (int i = 0; i < store.GetCount(); ++i) {
        const SignatureRecord& record = *store.GetAt(i);
        rows.emplace_back(record.Title(), record.Signature(), record.epOnly);
    }
    // Sorting makes the comparison independent of the order in which the store holds its records.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Text typed into a box past the layer's own line handling, as a program
// setting it could: the line breaks reach the dialog.
void Offer(CDialog& dialog, int id, const char* text) {
    ControlOf<QLineEdit>(dialog, id)->setText(text);
}

// Every way a record is made, each offered a line break in every text it
// takes: no record holds one, and a save reads back as the same records.
class RecordLineBreaks : public OrganizerWindow {
protected:
    void ReadDatabaseWithBreaks() {
        const std::string path = dir_.File("db.txt");
        // The lone CR ends the value just as CR LF would, so the signature is 10 and the 20 after
        // it is lost.
        WriteFile(path, "[Read]\r\nsignature = 10\r20\r\nep_only = true\r\n");
        LoadPath(path);
    }

    void MakeFromSamples() {
        std::filesystem::create_directory(dir_.File("samples"));
        // The entry point lies at the start of the section, whose bytes begin at file offset
        // 0x400. The five bytes placed there are therefore the signature that is made with length
        // 5.
        WriteFile(dir_.File("samples/a.exe"), PeBuilder()
                                                  .EntryPoint(0x1000)
                                                  .Section(0x1000, 0x1000, 0x400)
                                                  .Bytes(0x400, HexBytes("55 8B EC 6A FF"))
                                                  .MinimumSize(0x600)
                                                  .Build());
        CMakeSignatureDlg make(dialog_);
        ASSERT_TRUE(make.Create());
        make.SetDlgItemPath(IDC_FOLDER, dir_.File("samples"));
        ClickButton(make, IDC_AUTO_LENGTH);
        make.SetDlgItemText(IDC_LENGTH, "5");
        ClickButton(make, IDC_RUN_MAKE);
        FinishMakeWork(make);
        // The empty first line is skipped and the text after Made is cut, which leaves [Made]. The
        // shift 1, break, 0 becomes $1 and not $10.
        Offer(make, IDC_TITLE, "\r\nMade\r\nBy Make");
        ControlOf<QComboBox>(make, IDC_ANCHOR)->setCurrentIndex(2);
        Offer(make, IDC_SHIFT, "1\n0");
        ClickButton(make, IDOK);
        EXPECT_TRUE(make.IsEnded());
    }

    void Convert() {
        CSignatureConverterDlg converter(dialog_);
        ASSERT_TRUE(converter.Create());
        auto* editor = ControlOf<QPlainTextEdit>(converter, IDC_EDITOR);
        editor->setPlainText("60E8..\r\n..5D");
        ClickButton(converter, IDC_CONVERT);
        EXPECT_EQ(converter.GetDlgItemText(IDC_EDITOR), "60 E8 ?? ?? 5D ");
        editor->setPlainText("60 E8 ??\n ?? 5D ");  // broken again before Append
        Offer(converter, IDC_TITLE, "Conv\nerted");
        ClickButton(converter, IDOK);
        EXPECT_TRUE(converter.IsEnded());
    }

    void MergeWithTypedTitle() {
        AddRecord("[A]", "70 71");
        AddRecord("[B]", "70 72");
        int rowA = -1;
        int rowB = -1;
        // The rows are looked up by title because the position of a new record in the store is not
        // assumed.
        for (int i = 0; i < dialog_.Store().GetCount(); ++i) {
            const std::string_view title = dialog_.Store().GetAt(i)->Title();
            rowA = title == "[A]" ? i : rowA;
            rowB = title == "[B]" ? i : rowB;
        }
        for (int row : {rowA, rowB}) {
            dialog_.RecordList().SetItemSelected(row, true);
            dialog_.RecordList().SetSelectionMark(row);
        }
        dialog_.UpdateSelectionStatus();
        platform_->messageAnswers.push_back(IDYES);
        // The answers are queued before the click, since the click runs both dialogs to their end.
        // They are taken in order: first the diff dialog, then the one that asks for the merged
        // title.
        platform_->modalScripts.push_back([](CDialog& diff) { ClickButton(diff, IDOK); });
        platform_->modalScripts.push_back([](CDialog& info) {
            auto* titles = ControlOf<QComboBox>(info, IDC_MERGED_TITLE);
            // Clears the chosen item first, so the title comes from the typed text and not from an
            // entry in the list.
            titles->setCurrentIndex(-1);
            titles->setEditText("Merged\r\nTitle");
            info.SetDlgItemText(IDC_SHIFT, "2\r\n0");
            ClickButton(info, IDOK);
        });
        // The two signatures share 70 and the digit 7, and only the last digit differs, so the
        // merged one is 70 7?. The sources [A] and [B] are no longer among the expected rows.
        Click(IDC_DIFF);
    }

    void ImportPageWithBreaks() {
        const std::string page = dir_.File("page.htm");
        // The brackets and the break are written as character references, so the break appears
        // only once the page is decoded. The title is cut there and loses its closing bracket,
        // giving [Imp.
        WriteFile(page, "&#91;Imp&#13;&#10;orted&#93;\nsignature = 80 81\nep_only = true\n");
        std::int32_t counter = dialog_.Store().GetCount();
        ImportPage(dialog_.Store(), counter, page);
    }
};

TEST_F(RecordLineBreaks, NoRecordHoldsOneAndASaveReadsBackTheSame) {
    ReadDatabaseWithBreaks();
    MakeFromSamples();
    Convert();
    MergeWithTypedTitle();
    ImportPageWithBreaks();
    const std::vector<Row> made = Rows(dialog_.Store());
    EXPECT_EQ(made, (std::vector<Row>{
                        {"[Conv]", "60 E8 ?? ?? 5D", 0},
                        {"[Imp", "80 81", 1},
                        {"[Made] // Hint = $EP_WIN + $1", "55 8B EC 6A FF", 1},
                        {"[Merged] // Hint =  + $0002", "70 7?", 0},
                        {"[Read]", "10", 1},
                    }));
    for (const auto& [title, signature, epOnly] : made) {
        EXPECT_EQ((title + signature).find_first_of("\r\n"), std::string::npos) << title;
    }

    ASSERT_TRUE(SaveDatabase(dir_.File("saved.txt"), dialog_.Store()));
    SignatureStore copy;
    std::int32_t counter = 0;
    DatabaseReadOptions options;
    ReadDatabase(dir_.File("saved.txt"), copy, counter, options);
    // The same records, as a database line carries them: without blanks at the end or twice.
    std::vector<Row> carried;
    for (const auto& [title, signature, epOnly] : made) {
        // The merged title has two blanks before its plus sign, because no anchor stands there.
        // Its line in the file has one, so the rows read back are compared with the normalized
        // text.
        carried.emplace_back(NormalizeLine(title), NormalizeLine(signature), epOnly);
    }
    EXPECT_EQ(Rows(copy), carried);
    for (int i = 0; i < copy.GetCount(); ++i) {
        // The records are freed by hand, so the pointers in copy must not be used after this loop.
        delete copy.GetAt(i);
    }

    // Read back into the same store, every record is one it holds already.
    std::int32_t sameCounter = dialog_.Store().GetCount();
    const DatabaseReadResult again =
        ReadDatabase(dir_.File("saved.txt"), dialog_.Store(), sameCounter, options);
    // The merged record still counts as a duplicate although its title in the file has one blank
    // fewer, and the stored rows keep their own spelling.
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.duplicates, static_cast<int>(made.size()));
    EXPECT_EQ(Rows(dialog_.Store()), made);
}

}  // namespace
