/*
 * Shows measured groups in a list and appends their signatures as records, a selection or all at
 * once. The list is given just a row count, and OnGetDispInfo computes each cell on request. Row
 * numbers index both groups_ and appended_, so the two must keep the same size and order. OnOK and
 * OnAppendAll merely pick rows; Append does the work, and Waiting decides which rows still count.
 */
#include "dialogs/SplitGroupsDlg.h"

#include <numeric>
#include <utility>

#include "authoring/SplitProposal.h"
#include "dialogs/RecordAppend.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"
#include "res/BoxTexts.h"
#include "res/resource.h"
#include "ui_SplitGroupsDialog.h"

namespace {

// The list's column index is cast to this enum, so its order has to match kSplitColumns.
enum class SplitColumn { Group, Files, Signature, Bits, CleanHits, OtherFamilies };

constexpr ReportColumn kSplitColumns[] = {
    {"Group", ColumnAlignment::Left, 90},       {"Files", ColumnAlignment::Left, 180},
    {"Signature", ColumnAlignment::Left, 270},  {"Bits", ColumnAlignment::Right, 70},
    {"Clean hits", ColumnAlignment::Right, 70}, {"Other families", ColumnAlignment::Right, 90},
};

// Gives the count and then the names: a.exe and b.exe read "2: a.exe, b.exe", and an empty list
// reads "0:".
std::string FilesText(const std::vector<std::string>& files) {
    std::string text = std::to_string(files.size()) + ":";
    for (const std::string& name : files) {
        // Comparing addresses rather than values finds the first element, so a later file of the
        // same name still gets its comma.
        text += (&name == &files.front() ? " " : ", ") + name;
    }
    return text;
}

}  // namespace

const std::vector<MessageMapEntry<CSplitGroupsDlg>>& CSplitGroupsDlg::MessageMap() {
    static const std::vector<MessageMapEntry<CSplitGroupsDlg>> map = {
        ON_BN_CLICKED(IDC_APPEND_ALL, OnAppendAll),
        ON_NOTIFY(ListGetDispInfo, IDC_SPLIT_GROUPS, OnGetDispInfo),
    };
    return map;
}

// appended_ takes its size from the member groups_, not from the moved-from parameter. That works
// because groups_ is declared first in the class, and members are initialised in declaration
// order.
CSplitGroupsDlg::CSplitGroupsDlg(StoreHost& host, std::vector<MeasuredGroup> groups,
                                 std::string summary, SplitRecordSettings settings, QWidget* parent)
    : CDialog(parent),
      groups_(std::move(groups)),
      appended_(groups_.size(), false),
      summary_(std::move(summary)),
      settings_(std::move(settings)),
      host_(host) {}

CSplitGroupsDlg::~CSplitGroupsDlg() = default;

void CSplitGroupsDlg::SetupTemplate(QDialog& window) {
    ui_ = std::make_unique<Ui::SplitGroupsDialog>();
    ui_->setupUi(&window);
}

void CSplitGroupsDlg::DoDataExchange() {
    DDX_Control(IDC_SPLIT_GROUPS, table_);
}

bool CSplitGroupsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    table_.InsertColumns(kSplitColumns);
    table_.SetItemCountEx(static_cast<int>(groups_.size()));
    if (!groups_.empty()) {
        table_.SetItemSelected(0, true);
        table_.SetSelectionMark(0);
    }
    SetDlgItemText(IDC_SPLIT_SUMMARY, summary_);
    SetDlgItemText(IDC_TITLE, settings_.title);
    // Nothing is appended yet, so Waiting comes down to having a signature here. When no group has
    // one, both append buttons are disabled.
    bool any = false;
    for (std::size_t index = 0; index < groups_.size(); ++index) {
        any = any || Waiting(index);
    }
    EnableWindow(IDOK, any);
    EnableWindow(IDC_APPEND_ALL, any);
    return true;
}

void CSplitGroupsDlg::OnGetDispInfo(NotifyInfo& info) {
    if (info.dispInfo == nullptr || info.item < 0 ||
        info.item >= static_cast<int>(groups_.size())) {
        return;
    }
    const auto index = static_cast<std::size_t>(info.item);
    const MeasuredGroup& row = groups_[index];
    std::string& text = info.dispInfo->text;
    switch (static_cast<SplitColumn>(info.subItem)) {
        case SplitColumn::Group:
            // Rows count from 1 on screen: item 0 reads "1", and "1, appended" once the store has
            // taken it.
            text = std::to_string(info.item + 1) + (appended_[index] ? ", appended" : "");
            break;
        case SplitColumn::Files:
            text = FilesText(row.files);
            break;
        case SplitColumn::Signature:
            text = row.signature.empty() ? "(no byte shared, no record)" : row.signature;
            break;
        case SplitColumn::Bits:
            text =
                row.signature.empty() ? "" : std::to_string(row.bits) + (row.weak ? ", weak" : "");
            break;
        case SplitColumn::CleanHits:
            // An unset count shows as blank, which keeps it apart from a measured zero.
            text = row.cleanHits ? std::to_string(*row.cleanHits) : "";
            break;
        case SplitColumn::OtherFamilies:
            text = row.signature.empty() ? "" : std::to_string(row.otherFamilies);
            break;
    }
}

// The base class's OnOK is not called, so the dialog stays open after a partial append; closing is
// left to Append.
void CSplitGroupsDlg::OnOK() {
    const std::vector<int> items = table_.GetSelectedItems();
    if (items.empty()) {
        MessageBox(Window(), kNoEntrySelected);
        return;
    }
    Append(items);
}

// Offers each row, from 0 to the size minus one. Append skips those not waiting, so pressing the
// button again after a refusal retries just the rest.
void CSplitGroupsDlg::OnAppendAll() {
    std::vector<int> items(groups_.size());
    std::iota(items.begin(), items.end(), 0);
    Append(items);
}

void CSplitGroupsDlg::Append(const std::vector<int>& items) {
    // The title is read afresh on each call, so an edit made between two appends applies to the
    // later records only.
    const std::string title = GetDlgItemText(IDC_TITLE);
    if (title.empty()) {
        MessageBox(Window(), kEmptyTitle);
        return;
    }
    bool tried = false;
    for (const int item : items) {
        const auto index = static_cast<std::size_t>(item);
        if (!Waiting(index)) {
            continue;
        }
        tried = true;
        // GroupTitle gets the row's own index, not its place in the selection, so a group keeps
        // its number in whatever order the rows are appended.
        const NewRecordText text{groups_[index].signature, GroupTitle(title, index),
                                 settings_.anchor, settings_.shift, settings_.epOnly};
        // A refusal stores false, so the row goes on waiting and the loop moves to the next one.
        appended_[index] = AppendNewRecord(host_.Session(), text, *this);
        table_.RedrawItems(item, item);
    }
    if (!tried) {
        // Rows already appended, or with no record: nothing to do.
        MessageBeep(MB_ICONWARNING);
        return;
    }
    // The whole table is checked, not just the rows asked for: with three usable groups and two
    // appended, the dialog stays open for the third.
    for (std::size_t index = 0; index < groups_.size(); ++index) {
        if (Waiting(index)) {
            return;
        }
    }
    EndDialog(IDOK);
}

// A group without a signature never waits, so it cannot keep the dialog from ending.
bool CSplitGroupsDlg::Waiting(std::size_t index) const {
    return !appended_[index] && !groups_[index].signature.empty();
}
