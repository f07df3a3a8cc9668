/*
 * Lets the user pick an export format with radio buttons and, on OK, writes the host's store in
 * that format. One table ties control ids to formats; the message map, the opening state and the
 * click handler all walk it, so a format is added by adding a row. The choice is kept in format_,
 * from which OnOK gets the file name and runs the export.
 */
#include "dialogs/ExportDlg.h"

#include <cerrno>
#include <utility>

#include "interchange/ExportFailure.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"
#include "res/BoxTexts.h"
#include "res/resource.h"
#include "ui_ExportDialog.h"

namespace {

// Which radio chooses which format, in the dialog's order; Fenwick's is
// always off.
constexpr std::pair<int, ExportFormat> kFormatButtons[] = {
    {IDC_FORMAT_ORVIK, ExportFormat::Orvik},     {IDC_FORMAT_BRISK, ExportFormat::Brisk},
    {IDC_FORMAT_DNL, ExportFormat::Dnl},         {IDC_FORMAT_KV, ExportFormat::Kv},
    {IDC_FORMAT_FENWICK, ExportFormat::Fenwick}, {IDC_FORMAT_YARA, ExportFormat::Yara},
};

}  // namespace

const std::vector<MessageMapEntry<CExportDlg>>& CExportDlg::MessageMap() {
    static const std::vector<MessageMapEntry<CExportDlg>> map = [] {
        std::vector<MessageMapEntry<CExportDlg>> entries;
        for (const auto& [id, format] : kFormatButtons) {
            entries.push_back(ON_BN_CLICKED(id, OnFormat));
        }
        return entries;
    }();
    return map;
}

CExportDlg::CExportDlg(StoreHost& host, QWidget* parent) : CDialog(parent), host_(host) {}

CExportDlg::~CExportDlg() = default;

void CExportDlg::SetupTemplate(QDialog& window) {
    ui_ = std::make_unique<Ui::ExportDialog>();
    ui_->setupUi(&window);
}

bool CExportDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    for (const auto& [id, format] : kFormatButtons) {
        // With an empty store the radios are disabled, yet Kv is still checked and chosen below.
        if (host_.Session().Store().GetCount() == 0) {
            EnableWindow(id, false);
        }
        CheckDlgButton(id, format == ExportFormat::Kv ? 1 : 0);
    }
    format_ = ExportFormat::Kv;
    SetDlgItemPath(IDC_EXPORT_FOLDER, GetCurrentDirectory());
    return true;
}

void CExportDlg::OnFormat() {
    for (const auto& [id, format] : kFormatButtons) {
        if (IsDlgButtonChecked(id) == 1) {
            format_ = format;
        }
    }
}

void CExportDlg::OnOK() {
    // An empty file name skips the write through the short-circuit, and the dialog then closes as
    // after a success.
    const std::string file = ExportFileName(format_);
    // A file that could not be written is said, and another try is possible.
    if (!file.empty() && !WriteExport(format_, host_.Session().Store(), "")) {
        // Copied at once, because the calls that build the message could overwrite errno.
        const int error = errno;
        MessageBox(Window(), kNotExported, ExportFailureText(file, GetCurrentDirectory(), error));
        return;
    }
    CDialog::OnOK();
}
