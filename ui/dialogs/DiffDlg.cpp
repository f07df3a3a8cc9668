/*
 * Shows two records as rows of a comparison, lets the selected rows be set to either side, and
 * hands the result to a second dialog on OK. The state lives in diff_, and the table asks it for
 * the text of each cell. SetRecords has to come before the dialog opens, because OnInitDialog
 * takes the titles and rows from diff_.
 */
#include "dialogs/DiffDlg.h"

#include <iterator>

#include "dialogs/SignatureInfoDlg.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"
#include "res/BoxTexts.h"
#include "res/resource.h"
#include "ui_DiffDialog.h"

namespace {

constexpr ReportColumn kDiffColumns[] = {
    {kDiffColumnNames[0], ColumnAlignment::Left, 50},
    {kDiffColumnNames[1], ColumnAlignment::Center, 50},
    {kDiffColumnNames[2], ColumnAlignment::Center, 70},
    {kDiffColumnNames[3], ColumnAlignment::Center, 70},
    {kDiffColumnNames[4], ColumnAlignment::Center, 30},
    {kDiffColumnNames[5], ColumnAlignment::Center, 70},
    {kDiffColumnNames[6], ColumnAlignment::Center, 70},
    {kDiffColumnNames[7], ColumnAlignment::Center, 70},
    {kDiffColumnNames[8], ColumnAlignment::Center, 70},
};
// Names and columns are matched by hand, so a name added without its column stops the build here.
static_assert(std::size(kDiffColumns) == kDiffColumnNames.size());

}  // namespace

const std::vector<MessageMapEntry<CDiffDlg>>& CDiffDlg::MessageMap() {
    static const std::vector<MessageMapEntry<CDiffDlg>> map = {
        ON_BN_CLICKED(IDC_SET_TO_FIRST, OnSetToFirst),
        ON_BN_CLICKED(IDC_SET_TO_SECOND, OnSetToSecond),
        ON_BN_CLICKED(IDC_RECALC, OnRecalc),
        ON_NOTIFY(ListGetDispInfo, IDC_DIFF_TABLE, OnGetDispInfo),
    };
    return map;
}

CDiffDlg::CDiffDlg(QWidget* parent) : CDialog(parent) {}

void CDiffDlg::SetRecords(const SignatureRecord& first, const SignatureRecord& second) {
    // Replaces the whole comparison, along with any choices made in it; the table is not
    // refreshed.
    diff_ = SignatureDiff(first, second);
}

CDiffDlg::~CDiffDlg() = default;

void CDiffDlg::SetupTemplate(QDialog& window) {
    ui_ = std::make_unique<Ui::DiffDialog>();
    ui_->setupUi(&window);
}

void CDiffDlg::DoDataExchange() {
    DDX_Control(IDC_DIFF_TABLE, table_);
}

bool CDiffDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    table_.InsertColumns(kDiffColumns);
    table_.SetFont("Courier New", 16);
    SetDlgItemText(IDC_FIRST_TITLE, diff_.First().Title());
    SetDlgItemText(IDC_SECOND_TITLE, diff_.Second().Title());
    // Recalc goes first because RefreshTable takes the row count from its result.
    diff_.Recalc();
    RefreshTable();
    return true;
}

void CDiffDlg::RefreshTable() {
    table_.SetItemCountEx(diff_.RowCount());
    // Needed even when the count is unchanged, since the texts may differ.
    table_.RedrawWindow();
}

std::vector<int> CDiffDlg::SelectedRows() {
    std::vector<int> rows = table_.GetSelectedItems();
    // An empty result means the user has already been told, so callers simply do nothing.
    if (rows.empty()) {
        MessageBox(Window(), kNoEntrySelected);
    }
    return rows;
}

void CDiffDlg::OnSetToFirst() {
    const std::vector<int> rows = SelectedRows();
    if (!rows.empty()) {
        diff_.SetToFirst(rows);
        // The row count is left alone here; only Recalc is followed by a new one.
        table_.RedrawWindow();
    }
}

void CDiffDlg::OnSetToSecond() {
    const std::vector<int> rows = SelectedRows();
    if (!rows.empty()) {
        diff_.SetToSecond(rows);
        table_.RedrawWindow();
    }
}

void CDiffDlg::OnRecalc() {
    diff_.Recalc();
    RefreshTable();
}

void CDiffDlg::OnGetDispInfo(NotifyInfo& info) {
    DispInfo& request = *info.dispInfo;
    request.text = diff_.CellText(request.item, request.subItem);
}

void CDiffDlg::OnOK() {
    if (MessageBox(Window(), kConfirmMerge) != IDYES) {
        return;
    }
    CSignatureInfoDlg info;
    // The second dialog works on this same object, which outlives it because DoModal returns
    // first.
    info.diff = &diff_;
    // Cancelling there returns to this dialog, which stays open with its rows as they are.
    if (info.DoModal() == IDOK) {
        CDialog::OnOK();
    }
}
