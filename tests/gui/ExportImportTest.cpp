/*
 * Drives the main window's Export and Import buttons and checks the files written and the records
 * read against the core functions WriteExport, ImportPage, ImportSavedSite and ImportYaraRules. A
 * modal dialog blocks the click that opens it, so each test first queues a script and the file or
 * folder answers on the platform double, then clicks. Import tests work out the expected rows on a
 * copy of the store before the click, because the import changes the window's own store. Failures
 * are read back from the recorded message boxes.
 */
#include <QRadioButton>

#include <filesystem>

#include "dialogs/ExportDlg.h"
#include "gui/OrganizerFixture.h"
#include "interchange/ImportPage.h"
#include "interchange/ImportYara.h"
#include "interchange/WriteExport.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"
#include "store/OwningStore.h"
#include "support/StoreFixture.h"

namespace {

// Once its entities are decoded the first title reads "[Alpha -> 1]". Alpha and Beta are complete
// entries; Broken has no ep_only line and adds no record, so a read of this page adds two.
const std::string kPage =
    "<html>\n&#91;Alpha -&gt; 1&#93;\nsignature = 60&nbsp; E8 ?? 5D\nep_only = true\n\n"
    "&#91;Beta]\nsignature = 61 62\nep_only = false\n\n"
    "&#91;Broken]\nsignature = 70\n\n</html>\n";

class ExportImport : public OrganizerWindow {
protected:
    // Both tests of formats and of imports start from these two records, which bring quotes in a
    // title, a hint after the title and a signature that begins with a wildcard.
    ExportImport() {
        AddRecord("[Zed \"quoted\"]", "E8 ?? ?? ?? ??", true);
        AddRecord("[Alpha] // Hint = $EP_WIN + $10", "?? 60 E8");
    }
    // The store as read from the same pages into a fresh store of one record.
    std::vector<std::string> Expected(
        const std::function<void(SignatureStore&, std::int32_t&)>& read) {
        // The reader runs on copies in a separate store, so working out the expected rows leaves
        // the window's records as they were.
        OwningStore store;
        std::int32_t counter = 0;
        for (int i = 0; i < dialog_.Store().GetCount(); ++i) {
            store.Add(new SignatureRecord(*dialog_.Store().GetAt(i)));
        }
        // The counter goes in by reference and starts at the number of records already held, here
        // 2, so that the reader carries on from there.
        counter = store.GetCount();
        read(store, counter);
        return StoreRows(store);
    }
};

TEST_F(ExportImport, GoWritesTheChosenFormatIntoTheCurrentDirectory) {
    // One script is used for each dialog opened, in the order queued. The first leaves the default
    // format alone, the second picks Orvik and the third YARA, which also shows that a choice
    // clears the KV radio.
    platform_->modalScripts.push_back([](CDialog& exporter) {
        EXPECT_TRUE(IsChecked(exporter, IDC_FORMAT_KV));
        EXPECT_FALSE(exporter.IsWindowEnabled(IDC_FORMAT_FENWICK));
        ClickButton(exporter, IDOK);
        EXPECT_EQ(exporter.Result(), IDOK);
    });
    platform_->modalScripts.push_back([](CDialog& exporter) {
        ClickButton(exporter, IDC_FORMAT_ORVIK);
        ClickButton(exporter, IDOK);
    });
    platform_->modalScripts.push_back([](CDialog& exporter) {
        EXPECT_TRUE(exporter.IsWindowEnabled(IDC_FORMAT_YARA));
        ClickButton(exporter, IDC_FORMAT_YARA);
        EXPECT_FALSE(IsChecked(exporter, IDC_FORMAT_KV));
        ClickButton(exporter, IDOK);
    });
    Click(IDC_EXPORT);
    Click(IDC_EXPORT);
    Click(IDC_EXPORT);
    EXPECT_EQ(platform_->modalCaptions, (std::vector<std::string>{"Export", "Export", "Export"}));
    // The reference files have the same names as the exported ones, so they need a folder of their
    // own or they would overwrite what is being compared.
    std::filesystem::create_directory(dir_.File("expected"));
    for (ExportFormat format : {ExportFormat::Kv, ExportFormat::Orvik, ExportFormat::Yara}) {
        ASSERT_TRUE(WriteExport(format, dialog_.Store(), dir_.File("expected")));
        const std::string name = ExportFileName(format);
        EXPECT_EQ(ReadFile(dir_.File(name)), ReadFile(dir_.File("expected/" + name))) << name;
    }
    // Nobody chose this format, so a file for it would mean that Go writes more than the checked
    // one.
    EXPECT_FALSE(FileExists(dir_.File(ExportFileName(ExportFormat::Dnl))));
    EXPECT_TRUE(platform_->messages.empty());
}

TEST_F(ExportImport, AFileThatCannotBeWrittenIsSaidAndTheDialogStays) {
    // A directory that already bears the export's name makes opening the file for writing fail,
    // whatever rights the test runs with.
    std::filesystem::create_directory(dir_.File(ExportFileName(ExportFormat::Kv)));
    bool stayed = false;
    std::string shownFolder;
    platform_->modalScripts.push_back([&](CDialog& exporter) {
        // The folder and the dialog's state are copied out inside the script, because the dialog
        // is gone by the time the click returns.
        shownFolder = exporter.GetDlgItemPath(IDC_EXPORT_FOLDER);
        ClickButton(exporter, IDOK);
        stayed = !exporter.IsEnded();
    });
    Click(IDC_EXPORT);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(shownFolder, GetCurrentDirectory()) << "where Go writes, shown before it does";
    ASSERT_EQ(platform_->messages.size(), 1u);
    EXPECT_EQ(platform_->messages[0].caption, "Not exported !");
    EXPECT_NE(platform_->messages[0].text.find(" in " + GetCurrentDirectory() + " ("),
              std::string::npos)
        << platform_->messages[0].text;
    EXPECT_EQ(platform_->messages[0].text.find("pick another folder"), std::string::npos)
        << "the dialog has no folder to pick";
    EXPECT_EQ(platform_->messages[0].flags, MB_ICONERROR | MB_OK);
    // The failed export must not have removed or replaced what stood under that name.
    EXPECT_TRUE(std::filesystem::is_directory(dir_.File(ExportFileName(ExportFormat::Kv))));
}

TEST_F(OrganizerWindow, ExportOnAnEmptyStoreOpensNothingAndItsDialogOffersNoFormat) {
    NotifyInfo info;
    // The notification is dispatched straight to the window's handler, so the handler's own check
    // for an empty store is tested whatever state the button is in.
    dialog_.Dispatch(Notification::ButtonClicked, IDC_EXPORT, info);
    EXPECT_TRUE(platform_->modalCaptions.empty());

    CExportDlg exporter(dialog_);
    // Created without a modal loop, the dialog can be examined even though the button refuses to
    // open it. KV stays checked although it is disabled like the other five.
    ASSERT_TRUE(exporter.Create());
    for (int id : {IDC_FORMAT_ORVIK, IDC_FORMAT_BRISK, IDC_FORMAT_DNL, IDC_FORMAT_KV,
                   IDC_FORMAT_FENWICK, IDC_FORMAT_YARA}) {
        EXPECT_FALSE(exporter.IsWindowEnabled(id)) << id;
    }
    EXPECT_TRUE(IsChecked(exporter, IDC_FORMAT_KV));
}

TEST_F(ExportImport, APageIsImportedAsImportPageReadsIt) {
    std::filesystem::create_directory(dir_.File("saved"));
    const std::string page = dir_.File("saved/topic.php");
    WriteFile(page, kPage);
    // This has to come before the click on Import, which adds the same records to the store that
    // Expected copies.
    const auto expected = Expected(
        [&](SignatureStore& store, std::int32_t& counter) { ImportPage(store, counter, page); });
    // Sorting by column 3 first means that the sort mark found on column 4 afterwards was put
    // there by the import.
    ClickHeader(3);
    platform_->fileAnswers.push_back(page);
    platform_->modalScripts.push_back([](CDialog& importer) {
        EXPECT_TRUE(IsChecked(importer, IDC_SOURCE_PAGE));
        EXPECT_FALSE(importer.IsWindowEnabled(IDC_FORMAT_KV));
        ClickButton(importer, IDOK);
    });
    Click(IDC_IMPORT);
    EXPECT_EQ(StoreRows(dialog_.Store()), expected);
    // Two records from the fixture plus Alpha and Beta make 4; Broken is left out.
    EXPECT_EQ(List()->model()->rowCount(), 4);
    EXPECT_EQ(dialog_.RecordList().GetHeaderItemImage(4), 0);
    ASSERT_EQ(platform_->fileRequests.size(), 1u);
    EXPECT_EQ(platform_->fileRequests[0].initialName, "*.php");
    EXPECT_EQ(platform_->fileRequests[0].filter.substr(0, 24), "PHP (*.php)|*.php|HTM (*");
    // Without this flag the file dialog moves the current directory to the chosen file's folder,
    // which the next check relies on.
    EXPECT_FALSE(platform_->fileRequests[0].flags & OFN_NOCHANGEDIR);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir_.File("saved")));
    EXPECT_TRUE(dialog_.HasUnsavedChanges());
}

TEST_F(ExportImport, RecordsTooLongForARecordAreCountedInABoxAndTheRestGoIn) {
    std::filesystem::create_directory(dir_.File("saved"));
    const std::string page = dir_.File("saved/long.htm");
    // The long entry is complete apart from its 300-character title, so length is the only ground
    // for refusing it. Broken is not in the count of 1, as it never became a record.
    WriteFile(page, "&#91;" + std::string(300, 'T') + "&#93;\nsignature = 70\nep_only = true\n\n" +
                        kPage);
    platform_->fileAnswers.push_back(page);
    platform_->modalScripts.push_back([](CDialog& importer) { ClickButton(importer, IDOK); });
    Click(IDC_IMPORT);
    ASSERT_EQ(platform_->messages.size(), 1u);
    EXPECT_EQ(platform_->messages[0].caption, "Import Info");
    EXPECT_EQ(platform_->messages[0].text,
              "1 record(s) not imported: a title or signature longer than a record holds, or "
              "holding a NUL byte.");
    EXPECT_EQ(dialog_.Store().GetCount(), 4) << "Alpha and Beta are in";
}

TEST_F(ExportImport, ASiteFolderIsImportedAsImportSavedSiteReadsIt) {
    std::filesystem::create_directories(dir_.File("site/sub"));
    WriteFile(dir_.File("site/a.htm"), kPage);
    // The explicit length of 8 is needed because the data begins with a NUL, where a plain literal
    // would end. The file also holds an encoded bracket, so it is not free of page markup.
    WriteFile(dir_.File("site/b.bin"), std::string("\0\x01\xFF&#91;", 8));
    // Hidden is a complete entry one level down. The total of 4 rows below shows that subfolders
    // are not read.
    WriteFile(dir_.File("site/sub/c.php"), "&#91;Hidden]\nsignature = 99\nep_only = true\n");
    const auto expected = Expected([&](SignatureStore& store, std::int32_t& counter) {
        ImportSavedSite(store, counter, dir_.File("site"));
    });
    platform_->folderAnswers.push_back(dir_.File("site"));
    platform_->modalScripts.push_back([](CDialog& importer) {
        ClickButton(importer, IDC_SOURCE_SITE);
        ClickButton(importer, IDOK);
    });
    Click(IDC_IMPORT);
    EXPECT_EQ(StoreRows(dialog_.Store()), expected);
    EXPECT_EQ(List()->model()->rowCount(), 4);
}

TEST_F(ExportImport, AYaraRulesFileIsImportedAndItsRefusedRulesListed) {
    const std::string rules = dir_.File("packers.yar");
    WriteFile(rules,
              "import \"pe\"\n"
              "rule Gamma { strings: $a = { 70 71 [2] 72 } condition: $a at pe.entry_point }\n"
              "rule Words { strings: $a = \"text\" condition: $a }\n"
              "rule Delta { meta: name = \"Delta 2\" strings: $a = { 73 74 } condition: $a }\n");
    const auto expected = Expected([&](SignatureStore& store, std::int32_t& counter) {
        ImportYaraRules(store, counter, rules);
    });
    platform_->fileAnswers.push_back(rules);
    platform_->modalScripts.push_back([](CDialog& importer) {
        // The focus chain is the tab order: the YARA radio must come between the site radio and
        // OK, and is not the default source.
        QWidget* site = importer.GetDlgItem(IDC_SOURCE_SITE);
        EXPECT_EQ(site->nextInFocusChain(), importer.GetDlgItem(IDC_SOURCE_YARA));
        EXPECT_EQ(importer.GetDlgItem(IDC_SOURCE_YARA)->nextInFocusChain(),
                  importer.GetDlgItem(IDOK));
        EXPECT_FALSE(IsChecked(importer, IDC_SOURCE_YARA));
        ClickButton(importer, IDC_SOURCE_YARA);
        ClickButton(importer, IDOK);
    });
    Click(IDC_IMPORT);
    EXPECT_EQ(StoreRows(dialog_.Store()), expected);
    EXPECT_EQ(dialog_.Store().GetCount(), 4);
    EXPECT_EQ(List()->model()->rowCount(), 4);
    EXPECT_TRUE(dialog_.HasUnsavedChanges());
    ASSERT_EQ(platform_->fileRequests.size(), 1u);
    EXPECT_EQ(platform_->fileRequests[0].initialName, "*.yar");
    ASSERT_EQ(platform_->messages.size(), 1u);
    EXPECT_EQ(platform_->messages[0].caption, "Import Info");
    EXPECT_EQ(platform_->messages[0].text,
              "2 rules imported, 1 refused; 2 records added, 0 duplicates dropped.\n\nRefused:\n"
              "line 3, Words: $a is a text string");
}

TEST_F(ExportImport, AYaraFileThatDoesNotParseSaysWhereAndAddsNothing) {
    const std::string rules = dir_.File("broken.yar");
    WriteFile(rules,
              "rule Fine { strings: $a = { 70 71 } condition: $a }\n"
              "rule Broken {\n  strings:\n    $a = { 70 71 }\n  condition:\n    $a and\n}\n");
    platform_->fileAnswers.push_back(rules);
    platform_->modalScripts.push_back([](CDialog& importer) {
        ClickButton(importer, IDC_SOURCE_YARA);
        ClickButton(importer, IDOK);
    });
    Click(IDC_IMPORT);
    EXPECT_EQ(dialog_.Store().GetCount(), 2);
    EXPECT_FALSE(dialog_.HasUnsavedChanges());
    ASSERT_EQ(platform_->messages.size(), 1u);
    EXPECT_EQ(platform_->messages[0].caption, "Not imported !");
    EXPECT_EQ(platform_->messages[0].text.substr(0, 19), "Line 7, column 1: s");
    EXPECT_TRUE(platform_->messages[0].text.ends_with("\nNothing was added."));
}

TEST_F(ExportImport, ACancelledChoiceImportsNothingButStillEnds) {
    int result = 0;
    // No file answer is queued, so the file choice counts as cancelled. The dialog still ends with
    // IDOK, and the unchanged store is what tells the two outcomes apart.
    platform_->modalScripts.push_back([&result](CDialog& importer) {
        ClickButton(importer, IDOK);
        result = importer.Result();
    });
    Click(IDC_IMPORT);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog_.Store().GetCount(), 2);
    EXPECT_FALSE(dialog_.HasUnsavedChanges());
}

}  // namespace
