#include "dialogs/ExportDlg.h"

#include <cerrno>

#include "interchange/ExportFailure.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"
#include "res/resource.h"
#include "ui_ExportDialog.h"

namespace {

constexpr int kFormatButtons[] = {IDC_FORMAT_ORVIK, IDC_FORMAT_BRISK,   IDC_FORMAT_DNL,
                                  IDC_FORMAT_KV,    IDC_FORMAT_FENWICK, IDC_FORMAT_YARA};

}  // namespace

const std::vector<MessageMapEntry<CExportDlg>>& CExportDlg::MessageMap() {
    static const std::vector<MessageMapEntry<CExportDlg>> map = {
        ON_BN_CLICKED(IDC_FORMAT_ORVIK, OnOrvik), ON_BN_CLICKED(IDC_FORMAT_BRISK, OnBrisk),
        ON_BN_CLICKED(IDC_FORMAT_DNL, OnDnl),     ON_BN_CLICKED(IDC_FORMAT_KV, OnKv),
        ON_BN_CLICKED(IDC_FORMAT_YARA, OnYara),
    };
    return map;
}

CExportDlg::CExportDlg(StoreHost& host, QWidget* parent) : CDialog(parent), host_(host) {}

void CExportDlg::SetupTemplate(QDialog& window) {
    Ui::ExportDialog ui;
    ui.setupUi(&window);
}

bool CExportDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    if (host_.Store().GetCount() == 0) {
        for (int id : kFormatButtons) {
            EnableWindow(id, false);
        }
    }
    for (int id : kFormatButtons) {
        CheckDlgButton(id, id == IDC_FORMAT_KV ? 1 : 0);
    }
    format_ = ExportFormat::Kv;
    SetDlgItemPath(IDC_EXPORT_FOLDER, GetCurrentDirectory());
    return true;
}

void CExportDlg::OnOrvik() {
    format_ = ExportFormat::Orvik;
}
void CExportDlg::OnBrisk() {
    format_ = ExportFormat::Brisk;
}
void CExportDlg::OnDnl() {
    format_ = ExportFormat::Dnl;
}
void CExportDlg::OnKv() {
    format_ = ExportFormat::Kv;
}
void CExportDlg::OnYara() {
    format_ = ExportFormat::Yara;
}

void CExportDlg::OnOK() {
    const std::string file = ExportFileName(format_);
    // A file that could not be written is said, and another try is possible.
    if (!file.empty() && !WriteExport(format_, host_.Store(), "")) {
        const int error = errno;
        MessageBox(Window(), ExportFailureText(file, GetCurrentDirectory(), error),
                   "Not exported !", MB_ICONERROR | MB_OK);
        return;
    }
    CDialog::OnOK();
}
