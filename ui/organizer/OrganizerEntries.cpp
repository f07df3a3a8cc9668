// Commands on the selected records: Kill, the list's popup menu, View and
// the double-click copy to the clipboard.
#include <QDialog>

#include <cstdio>

#include "dialogs/ViewSignatureDlg.h"
#include "organizer/OrganizerDlg.h"
#include "platform/Menu.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"
#include "res/BoxTexts.h"
#include "res/resource.h"

// Both the count and the row are tested, and the message box is shown here, so callers only have
// to stop on -1 without reporting it again.
int COrganizerDlg::FirstSelectedRow() {
    const int first = recordList_.GetNextSelectedItem(-1);
    if (recordList_.GetSelectedCount() <= 0 || first == -1) {
        MessageBox(Window(), kNoEntrySelected);
        return -1;
    }
    return first;
}

void COrganizerDlg::OnKill() {
    if (store_.GetCount() == 0 || FirstSelectedRow() == -1) {
        return;
    }
    // All selected rows are gathered, while the check above looked only for the first one.
    const std::vector<int> rows = recordList_.GetSelectedItems();
    char question[96];
    // A question longer than 95 characters is cut off, not written past the buffer.
    std::snprintf(question, sizeof question, kConfirmKill.text, recordList_.GetSelectedCount());
    // Any answer other than Yes leaves the store as it was.
    if (MessageBox(Window(), kConfirmKill, question) != IDYES) {
        return;
    }
    session_.Take(rows);
}

void COrganizerDlg::OnListRightClick(NotifyInfo& info) {
    if (recordList_.GetSelectionMark() == -1) {
        return;
    }
    CMenu menu;
    menu.AppendMenu(MF_STRING, ID_ENTRY_VIEW, "View");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_ENTRY_KILL, "Kill");
    // The menu gets this dialog as its target; the chosen id is handled in OnCommand.
    menu.TrackPopupMenu(info.screenPosition, *this);
}

bool COrganizerDlg::OnCommand(int commandId) {
    if (commandId == ID_ENTRY_VIEW) {
        ViewEntry();
    } else if (commandId == ID_ENTRY_KILL) {
        OnKill();
    }
    // Handled ids go on to the base class too, so its result is what the caller sees.
    return CDialog::OnCommand(commandId);
}

void COrganizerDlg::ViewEntry() {
    const int row = FirstSelectedRow();
    // The row is not tested for -1 here: the null check below relies on GetAt giving null for it.
    const SignatureRecord* record = store_.GetAt(row);
    if (record == nullptr) {
        return;
    }
    CViewSignatureDlg dialog(Window());
    dialog.record = *record;
    dialog.DoModal();
}

void COrganizerDlg::OnListDoubleClick(NotifyInfo&) {
    if (store_.GetCount() == 0) {
        return;
    }
    // A missing selection has already been reported by FirstSelectedRow, so a false result stays
    // silent here.
    if (CopyEntryToClipboard()) {
        MessageBox(Window(), kRecordCopied);
    }
}

bool COrganizerDlg::CopyEntryToClipboard() {
    if (store_.GetCount() == 0) {
        return false;
    }
    const SignatureRecord* record = store_.GetAt(FirstSelectedRow());
    if (record == nullptr) {
        return false;
    }
    // Three lines, each ended by CR LF: title, signature, then "ep_only = true" only when epOnly
    // is exactly 1.
    std::string text;
    text.reserve(1024);
    text.append(record->Title()).append("\r\n");
    text.append(record->Signature()).append("\r\n");
    text.append(record->epOnly == 1 ? "ep_only = true\r\n" : "ep_only = false\r\n");
    return SetClipboardText(text);
}
