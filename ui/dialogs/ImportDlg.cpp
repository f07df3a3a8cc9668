#include "dialogs/ImportDlg.h"

#include "platform/FileDialog.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"
#include "res/BoxTexts.h"
#include "res/resource.h"
#include "ui_ImportDialog.h"

const std::vector<MessageMapEntry<CImportDlg>>& CImportDlg::MessageMap() {
    static const std::vector<MessageMapEntry<CImportDlg>> map = {
        ON_BN_CLICKED(IDC_SOURCE_PAGE, OnSavedPage),
        ON_BN_CLICKED(IDC_SOURCE_SITE, OnSavedSite),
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
    host_.Session().SortBySignature();
    for (int id :
         {IDC_FORMAT_ORVIK, IDC_FORMAT_BRISK, IDC_FORMAT_DNL, IDC_FORMAT_KV, IDC_SOURCE_SITE}) {
        CheckDlgButton(id, 0);
    }
    CheckDlgButton(IDC_SOURCE_PAGE, 1);
    source_ = Source::SavedPage;
    return true;
}

void CImportDlg::OnSavedPage() {
    source_ = Source::SavedPage;
}
void CImportDlg::OnSavedSite() {
    source_ = Source::SavedSite;
}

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

void CImportDlg::OnOK() {
    const ImportResult result = ImportChosen();
    if (result.outOfMemory) {
        MessageBox(Window(), kImportOutOfMemory);
    } else if (result.malformed > 0) {
        MessageBox(Window(), kSomeNotImported,
                   std::to_string(result.malformed) + kSomeNotImported.text);
    }
    CDialog::OnOK();
}
