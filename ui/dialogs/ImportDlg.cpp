/*
 * Lets the user choose an import source, asks for its file or folder and has the host's session
 * read it. The radio handlers record the choice in source_, and OnOK acts on that member without
 * reading the buttons again. Pages and sites come back as an ImportResult that OnOK reports, while
 * the YARA path shows its own boxes because its outcome holds more detail.
 */
#include "dialogs/ImportDlg.h"

#include "interchange/ImportYara.h"
#include "platform/FileDialog.h"
#include "platform/WaitCursor.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"
#include "res/BoxTexts.h"
#include "res/resource.h"
#include "ui_ImportDialog.h"

const std::vector<MessageMapEntry<CImportDlg>>& CImportDlg::MessageMap() {
    static const std::vector<MessageMapEntry<CImportDlg>> map = {
        ON_BN_CLICKED(IDC_SOURCE_PAGE, OnSavedPage),
        ON_BN_CLICKED(IDC_SOURCE_SITE, OnSavedSite),
        ON_BN_CLICKED(IDC_SOURCE_YARA, OnYaraFile),
    };
    return map;
}

CImportDlg::CImportDlg(StoreHost& host, QWidget* parent) : CDialog(parent), host_(host) {}

CImportDlg::~CImportDlg() = default;

void CImportDlg::SetupTemplate(QDialog& window) {
    ui_ = std::make_unique<Ui::ImportDialog>();
    ui_->setupUi(&window);
}

bool CImportDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    // Done on opening, so the sort has taken place even if the user cancels without importing.
    host_.Session().SortBySignature();
    for (int id : {IDC_FORMAT_ORVIK, IDC_FORMAT_BRISK, IDC_FORMAT_DNL, IDC_FORMAT_KV,
                   IDC_SOURCE_SITE, IDC_SOURCE_YARA}) {
        CheckDlgButton(id, 0);
    }
    CheckDlgButton(IDC_SOURCE_PAGE, 1);
    // Set along with the radio, since OnOK looks at source_ and not at the button.
    source_ = Source::SavedPage;
    return true;
}

void CImportDlg::OnSavedPage() {
    source_ = Source::SavedPage;
}
void CImportDlg::OnSavedSite() {
    source_ = Source::SavedSite;
}
void CImportDlg::OnYaraFile() {
    source_ = Source::YaraFile;
}

namespace {

// At most this many refused rules are listed; the summary counts them all.
constexpr std::size_t kListedRefusals = 12;

// Builds the success text: the summary, then one line per refused rule up to the limit. With 15
// refusals, 12 are listed and the last line reads "... and 3 more"; with exactly 12 that line is
// left out.
std::string YaraReport(const YaraImportResult& result) {
    std::string report = YaraImportSummary(result) + ".";
    if (result.refused.empty()) {
        return report;
    }
    report += "\n\nRefused:";
    for (std::size_t i = 0; i < result.refused.size() && i < kListedRefusals; ++i) {
        const YaraRefusal& refusal = result.refused[i];
        report += "\nline " + std::to_string(refusal.at.line) + ", " + refusal.rule + ": " +
                  refusal.reason;
    }
    if (result.refused.size() > kListedRefusals) {
        report += "\n... and " + std::to_string(result.refused.size() - kListedRefusals) + " more";
    }
    return report;
}

}  // namespace

void CImportDlg::ImportYara() {
    CFileDialog chooser(true, "", "*.yar",
                        OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                            OFN_NOREADONLYRETURN | OFN_EXTENSIONDIFFERENT | OFN_ENABLESIZING,
                        "YARA (*.yar)|*.yar|YARA (*.yara)|*.yara|ALL (*.*)|*.*||", Window());
    if (chooser.DoModal() != IDOK) {
        return;
    }
    BeginWaitCursor();
    const YaraImportResult result = host_.Session().ImportYaraRules(chooser.GetPathName());
    // The wait cursor ends before any of the boxes below asks for the user's attention.
    EndWaitCursor();
    if (result.outOfMemory) {
        MessageBox(Window(), kImportOutOfMemory);
    } else if (!result.problem.empty()) {
        const std::string where = result.problemAt.line > 0
                                      ? "Line " + std::to_string(result.problemAt.line) +
                                            ", column " + std::to_string(result.problemAt.column) +
                                            ": "
                                      : chooser.GetPathName() + ": ";
        MessageBox(Window(), kYaraNotImported, where + result.problem + kYaraNotImported.text);
    } else {
        MessageBox(Window(), kYaraImported, YaraReport(result));
    }
}

// A cancelled chooser and a source with no branch here both return a default ImportResult, so a
// caller can't tell them from each other.
ImportResult CImportDlg::ImportChosen() {
    if (source_ == Source::SavedPage) {
        CFileDialog chooser(
            true, "", "*.php",
            OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOREADONLYRETURN |
                OFN_EXTENSIONDIFFERENT | OFN_ENABLESIZING,
            "PHP (*.php)|*.php|HTM (*.htm)|*.htm|HTML (*.html)|*.html|ASP (*.asp)|*.asp|CGI "
            "(*.cgi)|*.cgi|ALL (*.*)|*.*||",
            Window());
        if (chooser.DoModal() != IDOK) {
            return {};
        }
        return host_.Session().ImportPage(chooser.GetPathName());
    }
    if (source_ == Source::SavedSite) {
        const std::string folder =
            BrowseForFolder(Window(), "Path to different files", kBrowseFolderFlags);
        if (folder.empty()) {
            return {};
        }
        return host_.Session().ImportSavedSite(folder);
    }
    return {};
}

// The dialog closes on both paths, even after a cancelled chooser or a failed import, so another
// try means opening it again. Running out of memory is reported in place of the malformed count.
void CImportDlg::OnOK() {
    if (source_ == Source::YaraFile) {
        ImportYara();
        CDialog::OnOK();
        return;
    }
    const ImportResult result = ImportChosen();
    if (result.outOfMemory) {
        MessageBox(Window(), kImportOutOfMemory);
    } else if (result.malformed > 0) {
        MessageBox(Window(), kSomeNotImported,
                   std::to_string(result.malformed) + kSomeNotImported.text);
    }
    CDialog::OnOK();
}
