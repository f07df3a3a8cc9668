/*
 * Lets the user finish a merged record by settling its title line, hint and ep-only flag, writing
 * straight into the merge held by `diff`. The pointer has to be set before the dialog is
 * initialised, because the boxes are filled from it there. Picking a listed title changes the
 * merge's title at once, before OK; OnOK then composes the final line from the boxes.
 */
#include "dialogs/SignatureInfoDlg.h"

#include "diff/SignatureDiff.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"
#include "res/BoxTexts.h"
#include "res/resource.h"
#include "text/AnsiText.h"
#include "text/Hint.h"
#include "text/Limits.h"
#include "text/SignatureDump.h"
#include "ui_SignatureInfoDialog.h"

const std::vector<MessageMapEntry<CSignatureInfoDlg>>& CSignatureInfoDlg::MessageMap() {
    static const std::vector<MessageMapEntry<CSignatureInfoDlg>> map = {
        ON_CBN_EDITCHANGE(IDC_MERGED_TITLE, OnTitleEditChange),
    };
    return map;
}

CSignatureInfoDlg::CSignatureInfoDlg(QWidget* parent) : CDialog(parent) {}

CSignatureInfoDlg::~CSignatureInfoDlg() = default;

void CSignatureInfoDlg::SetupTemplate(QDialog& window) {
    ui_ = std::make_unique<Ui::SignatureInfoDialog>();
    ui_->setupUi(&window);
}

void CSignatureInfoDlg::DoDataExchange() {
    DDX_Control(IDC_MERGED_TITLE, titles_);
    DDX_Control(IDC_EDITOR, signatureView_);
    DDX_Control(IDC_EP_ONLY, epOnly_);
    DDX_Control(IDC_ANCHOR, anchors_);
}

bool CSignatureInfoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    anchors_.SetCurSel(-1);
    if (diff == nullptr) {
        return true;
    }
    signatureView_.SetDefaultCharFormat("Courier New", 10, false);
    signatureView_.SetReadOnly(true);
    titles_.InsertItem(0, diff->First().Title(), 0);
    titles_.InsertItem(1, diff->Second().Title(), 1);
    titles_.SetCurSel(0);
    SignatureRecord& merge = diff->Merge();
    // The first source's title is both selected in the box and stored in the merge, so the two
    // agree before the user touches anything.
    merge.SetTitle(diff->First().Title());
    ShowHint(merge.Title());
    epOnly_.SetCheck(merge.epOnly == 1 ? 1 : 0);
    signatureView_.SetWindowText(FormatSignatureDump(merge.Signature()));
    return true;
}

void CSignatureInfoDlg::ShowHint(std::string_view titleLine) {
    std::string title;
    std::string shift;
    int anchor = 0;
    ParseHint(titleLine, title, shift, anchor);
    SetDlgItemText(IDC_SHIFT, shift);
    // The parsed anchor serves directly as the combo box index, so the order of its items has to
    // match ParseHint's numbers. An anchor of 0 selects nothing.
    if (anchor != 0) {
        anchors_.SetCurSel(anchor);
    }
}

// While a title is being typed no item is selected and the index is -1; the merge is then left
// alone, and OnOK picks the typed text up.
void CSignatureInfoDlg::OnTitleEditChange() {
    const int chosen = titles_.GetCurSel();
    if (diff == nullptr || chosen == -1) {
        return;
    }
    diff->Merge().SetTitle(titles_.GetItemText(chosen));
    ShowHint(diff->Merge().Title());
}

// Both checks, signature first and then title, come before the first write, so a refusal leaves
// the merge as it was and the dialog open.
void CSignatureInfoDlg::OnOK() {
    if (diff == nullptr) {
        return;
    }
    SignatureRecord& merge = diff->Merge();
    if (merge.Signature().empty()) {
        MessageBox(Window(), kEmptySignature);
        return;
    }
    const int chosen = titles_.GetCurSel();
    const std::string text = chosen != -1 ? titles_.GetItemText(chosen)
                                          : GetDlgItemText(IDC_MERGED_TITLE, kMaxPathLength);
    // Trimming serves the test only: a title of blanks is refused, but outer spaces in an accepted
    // one are passed on to ComposeTitleLine.
    if (TrimWhiteSpace(text).empty()) {
        MessageBox(Window(), kEmptyTitle);
        return;
    }
    const int anchor = anchors_.GetCurSel();
    // The text needs a named variable because the string_view built below points into it. With no
    // anchor chosen, nullopt is passed instead of this text.
    const std::string anchorText = anchors_.GetItemText(anchor);
    merge.SetTitle(ComposeTitleLine(
        text, anchor != -1 ? std::optional<std::string_view>(anchorText) : std::nullopt,
        GetDlgItemText(IDC_SHIFT)));
    // The box shows the merge's flag and may be toggled: the merge takes what it shows.
    merge.epOnly = epOnly_.GetCheck() == 1 ? 1 : 0;
    CDialog::OnOK();
}
