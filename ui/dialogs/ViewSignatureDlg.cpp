/*
 * Fills a dialog with one record's parsed title line, flag and formatted signature, and writes
 * nothing back. It all happens once, in OnInitDialog, so `record` has to be set before the dialog
 * runs; a later change to it would not show.
 */
#include "dialogs/ViewSignatureDlg.h"

#include "res/resource.h"
#include "text/Hint.h"
#include "text/SignatureDump.h"
#include "ui_ViewSignatureDialog.h"

const std::vector<MessageMapEntry<CViewSignatureDlg>>& CViewSignatureDlg::MessageMap() {
    static const std::vector<MessageMapEntry<CViewSignatureDlg>> map;
    return map;
}

CViewSignatureDlg::CViewSignatureDlg(QWidget* parent) : CDialog(parent) {}

CViewSignatureDlg::~CViewSignatureDlg() = default;

void CViewSignatureDlg::SetupTemplate(QDialog& window) {
    ui_ = std::make_unique<Ui::ViewSignatureDialog>();
    ui_->setupUi(&window);
}

void CViewSignatureDlg::DoDataExchange() {
    DDX_Control(IDC_DUMP, signatureView_);
    DDX_Control(IDC_ANCHOR, hintBox_);
    DDX_Control(IDC_EP_ONLY, epOnlyBox_);
}

bool CViewSignatureDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    signatureView_.SetDefaultCharFormat("Courier New", 10, false);
    signatureView_.SetReadOnly(true);
    hintBox_.SetCurSel(-1);

    std::string title;
    std::string shift;
    int anchor = 0;
    ParseHint(record.Title(), title, shift, anchor);
    SetDlgItemText(IDC_TITLE, title);
    SetDlgItemText(IDC_SHIFT, shift);
    // The anchor number is used as the box's index. An anchor of 0 leaves the box with no
    // selection, as set above.
    if (anchor != 0) {
        hintBox_.SetCurSel(anchor);
    }
    epOnlyBox_.SetCheck(record.epOnly == 1 ? 1 : 0);
    signatureView_.SetWindowText(FormatSignatureDump(record.Signature()));
    return true;
}
