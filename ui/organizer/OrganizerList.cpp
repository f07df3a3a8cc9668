// The record list of the main window: cell texts, sorting by header, the
// navigation buttons, the counter and the enabling that follows the store.
#include <cstdio>

#include "organizer/OrganizerDlg.h"
#include "organizer/RecordColumns.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"
#include "res/resource.h"
#include "widgets/SortMarker.h"

// The format must take exactly two ints: "[ %3d / %3d ]" with 0 and 12 gives "[   0 /  12 ]". Text
// beyond 63 characters is cut off.
void COrganizerDlg::ShowCounter(const char* format, int first, int second) {
    char text[64];
    std::snprintf(text, sizeof text, format, first, second);
    SetDlgItemText(IDC_COUNTER, text);
}

// IDC_DIFF and IDC_KILL are not in this set; UpdateSelectionStatus switches those by the selection
// mark.
void COrganizerDlg::EnableStoreControls(bool enable) {
    for (int id :
         {IDC_FIRST, IDC_LAST, IDC_PREVIOUS, IDC_NEXT, IDC_BY_NAME, IDC_START_HEX, IDC_CONTAIN_HEX,
          IDC_RECORD_NUMBER, IDC_GO, IDC_RECORD_SPIN, IDC_FIND, IDC_RESET, IDC_EXPORT, IDC_SAVE}) {
        EnableWindow(id, enable);
    }
}

void COrganizerDlg::RefreshList() {
    const int count = store_.GetCount();
    spin_.SetRange32(1, count);
    spin_.SetPos(currentIndex_);
    // The list is virtual: it is told only how many rows there are and asks for cell texts through
    // OnGetDispInfo.
    recordList_.SetItemCountEx(count);
    recordList_.RedrawWindow();
    ShowCounter("[ %3d / %3d ]", currentIndex_, count);
    EnableStoreControls(count > 0);
    // The Check window is null until it is first asked for.
    if (checkDlg_) {
        checkDlg_->StoreChanged();
    }
}

void COrganizerDlg::UpdateSelectionStatus() {
    const int count = store_.GetCount();
    // An empty store leaves the controls and the counter untouched here; RefreshList does the
    // disabling.
    if (count == 0) {
        return;
    }
    const int mark = recordList_.GetSelectionMark();
    const bool marked = mark != -1;
    for (int id : {IDC_RECORD_NUMBER, IDC_RECORD_SPIN, IDC_DIFF, IDC_KILL}) {
        EnableWindow(id, marked);
    }
    if (!marked) {
        return;
    }
    if (const SignatureRecord* record = store_.GetAt(mark)) {
        spin_.SetRange32(1, count);
        // The record's own number is shown, not its row: if the marked row 0 holds record 7 of 12,
        // the counter reads "7 / 12".
        spin_.SetPos(record->number);
        ShowCounter("%d / %d", record->number, count);
    }
}

void COrganizerDlg::SelectCurrent() {
    recordList_.SetItemSelected(currentIndex_, true);
    recordList_.EnsureVisible(currentIndex_);
    // The mark has to move before the status update, which reads the mark and not currentIndex_.
    // Callers set currentIndex_ to an existing row first.
    recordList_.SetSelectionMark(currentIndex_);
    UpdateSelectionStatus();
}

void COrganizerDlg::ClearSelection() {
    for (int item : recordList_.GetSelectedItems()) {
        recordList_.SetItemSelected(item, false);
    }
    UpdateSelectionStatus();
}

// Moves only the header's marker; the store is not sorted here.
void COrganizerDlg::SetSortColumn(RecordColumn column) {
    if (closing_) {
        return;
    }
    ShowSortMarker(recordList_, static_cast<int>(column));
}

// The store knows its order only as a compare function, so the column is found by looking that
// function up among the sort keys. If none matches, the marker stays where it was.
void COrganizerDlg::ShowStoreOrder() {
    for (const RecordSortKeyEntry& entry : RecordSortKeys()) {
        if (store_.GetCompare() == entry.compare) {
            SetSortColumn(entry.key);
            return;
        }
    }
}

void COrganizerDlg::OnGetDispInfo(NotifyInfo& info) {
    DispInfo& request = *info.dispInfo;
    const SignatureRecord* record = store_.GetAt(request.item);
    // A row without a record or a column outside the five leaves the request's text as it came.
    if (record != nullptr && request.subItem >= 0 && request.subItem < kRecordColumnCount) {
        request.text = RecordCellText(*record, static_cast<RecordColumn>(request.subItem));
    }
}

void COrganizerDlg::OnClickList(NotifyInfo& info) {
    if (store_.GetCount() == 0) {
        return;
    }
    currentIndex_ = info.item;
    UpdateSelectionStatus();
}

void COrganizerDlg::OnHeaderItemClick(NotifyInfo& info) {
    const int count = store_.GetCount();
    if (count == 0) {
        return;
    }
    if (info.item >= 0 && info.item < kRecordColumnCount) {
        // The header's column index doubles as the sort key, so index 4 sorts by signature. This
        // holds only while the columns keep the order of the enum.
        const auto column = static_cast<RecordColumn>(info.item);
        session_.Sort(column);
    }
    // After a sort any row may hold another record, so all rows are redrawn, and the number shown
    // for the marked row is read again.
    recordList_.RedrawItems(0, count);
    UpdateSelectionStatus();
}

void COrganizerDlg::OnFirst() {
    if (store_.GetCount() == 0) {
        return;
    }
    currentIndex_ = 0;
    SelectCurrent();
}

void COrganizerDlg::OnLast() {
    if (store_.GetCount() == 0) {
        return;
    }
    // Rows count from zero: with 12 records the last one is 11.
    currentIndex_ = store_.GetCount() - 1;
    SelectCurrent();
}

void COrganizerDlg::OnPrevious() {
    if (store_.GetCount() == 0) {
        return;
    }
    if (currentIndex_ <= 0) {
        MessageBeep(MB_OK);
        return;
    }
    --currentIndex_;
    SelectCurrent();
}

void COrganizerDlg::OnNext() {
    if (store_.GetCount() == 0) {
        return;
    }
    // Stepping does not wrap round: at the last row it beeps and the selection stays.
    if (currentIndex_ >= store_.GetCount() - 1) {
        MessageBeep(MB_OK);
        return;
    }
    ++currentIndex_;
    SelectCurrent();
}
