// Search as you type in the Find box, "Go !" to a record number, and Reset.
#include <string_view>

#include "organizer/OrganizerDlg.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"
#include "res/resource.h"
#include "store/RecordSearch.h"
#include "text/AnsiText.h"
#include "text/Limits.h"
#include "text/NumberText.h"

// The mode buttons only store the mode; it takes effect at the next change in the Find box.
void COrganizerDlg::OnModeByName() {
    searchMode_ = SearchMode::ByName;
}
void COrganizerDlg::OnModeStartHex() {
    searchMode_ = SearchMode::StartHex;
}
void COrganizerDlg::OnModeContainHex() {
    searchMode_ = SearchMode::ContainHex;
}

void COrganizerDlg::OnFindChange() {
    // Taking a character back changes the box, which notifies again: that
    // search runs as the next pass of this loop instead of nesting inside it.
    if (searching_) {
        // A flag is enough, however many notifications arrive during a pass, because the next pass
        // reads the box afresh.
        searchAgain_ = true;
        return;
    }
    searching_ = true;
    do {
        // Cleared before the search, so that a notification raised by the search itself is still
        // seen by the loop's test.
        searchAgain_ = false;
        SearchOnce();
    } while (searchAgain_);
    searching_ = false;
}

void COrganizerDlg::SearchOnce() {
    // The old selection goes first, so an emptied box ends with nothing selected.
    ClearSelection();
    findText_ = findEdit_.GetWindowText();
    if (findText_.empty() || store_.GetCount() == 0) {
        return;
    }
    bool found = false;
    switch (searchMode_) {
        case SearchMode::ByName:
            // Sorting comes before searching, since the order decides which match is the first and
            // the index found is a row in that order.
            UseOrder(RecordColumn::Title);
            found = FindByName();
            break;
        case SearchMode::StartHex:
            UseOrder(RecordColumn::Signature);
            found = FindStartHex();
            break;
        case SearchMode::ContainHex:
            UseOrder(RecordColumn::Signature);
            found = FindContainHex();
            break;
    }
    if (found) {
        return;
    }
    MessageBeep(MB_ICONEXCLAMATION);
    // Takes back the last character: if "ABX" matches nothing, the box becomes "AB" and its change
    // notification has that searched next. This repeats until something matches or the box is
    // empty. The text cannot be empty here because of the early return above.
    findText_.pop_back();
    // Selects the whole text, so that ReplaceSel swaps all of it.
    findEdit_.SetSel(0, -1);
    findEdit_.ReplaceSel(findText_);
}

void COrganizerDlg::UseOrder(RecordColumn column) {
    // Further typing in the same mode finds the order already right and skips the sort.
    if (store_.GetCompare() == SortKeyEntry(column).compare) {
        return;
    }
    session_.Sort(column);
    recordList_.RedrawItems(0, store_.GetCount());
    UpdateSelectionStatus();
}

std::string COrganizerDlg::SearchPattern() const {
    // Works on a copy, so findText_ keeps the user's own capitalisation for when it is written
    // back. The cut is the same as for the list's cell texts.
    std::string pattern = findText_.substr(0, kMaxShownText);
    AnsiMakeUpper(pattern);
    return pattern;
}

bool COrganizerDlg::SelectFirst(int index) {
    // No match leaves currentIndex_ as it was.
    if (index < 0) {
        return false;
    }
    currentIndex_ = index;
    SelectCurrent();
    return true;
}

bool COrganizerDlg::FindByName() {
    return SelectFirst(FindTitleContaining(store_, SearchPattern()));
}

bool COrganizerDlg::FindStartHex() {
    return SelectFirst(FindSignatureStartingWith(store_, SearchPattern()));
}

bool COrganizerDlg::FindContainHex() {
    return SelectFirst(FindSignatureContaining(store_, SearchPattern()));
}
void COrganizerDlg::OnGo() {
    // Values below 1 are raised to 1, so "0" asks for record 1.
    const std::int32_t wanted =
        std::max<std::int32_t>(ParseLong(GetDlgItemText(IDC_RECORD_NUMBER, kMaxPathLength), 10), 1);
    SelectByNumber(wanted, nullptr);
}

bool COrganizerDlg::ShowRecord(std::int32_t number, std::string_view signature) {
    return SelectByNumber(number, &signature);
}

bool COrganizerDlg::SelectByNumber(std::int32_t number, const std::string_view* signature) {
    const SignatureRecord* wanted = nullptr;
    // If several records fit, the first in the order before the sort is taken.
    for (int i = 0; i < store_.GetCount() && wanted == nullptr; ++i) {
        const SignatureRecord* record = store_.GetAt(i);
        if (record->number == number &&
            (signature == nullptr || record->Signature() == *signature)) {
            wanted = record;
        }
    }
    // A record asked for by signature too is shown only when it is there;
    // Go sorts and clears the selection whatever it finds.
    if (signature != nullptr && wanted == nullptr) {
        return false;
    }
    session_.Sort(RecordSortKey::Number);
    recordList_.RedrawItems(0, store_.GetCount());
    ClearSelection();
    for (int i = 0; wanted != nullptr && i < store_.GetCount(); ++i) {
        // The sort changes rows, so the record is found again by its address: it may go from row 3
        // to row 7. This needs a sort that leaves the records themselves in place.
        if (store_.GetAt(i) == wanted) {
            currentIndex_ = i;
            SelectCurrent();
            return true;
        }
    }
    // Reached by Go for an unknown number: the list is now sorted by number with its selection
    // cleared, but currentIndex_ is unchanged.
    return false;
}

void COrganizerDlg::OnReset() {
    // Cleared even when the store is empty, hence before the return.
    anyRejected_ = false;
    if (store_.GetCount() == 0) {
        return;
    }
    SetDlgItemText(IDC_DATABASE_PATH, "");
    ClearStore();
}
