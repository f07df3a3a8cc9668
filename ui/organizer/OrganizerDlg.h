#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dialogs/CheckSignaturesDlg.h"
#include "dialogs/StoreHost.h"
#include "organizer/RecordColumns.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/ListCtrl.h"
#include "session/StoreSession.h"
#include "text/Limits.h"

namespace Ui {
class OrganizerDialog;
}  // namespace Ui

// The main window: owns the store session, and shows it in the virtual
// record list with search and the buttons that open the other dialogs,
// which reach the session through StoreHost.
class COrganizerDlg : public CDialog, public StoreHost {
public:
    // How the Find box searches: in titles, at the start of signatures, anywhere in them.
    enum class SearchMode { ByName = 1, StartHex = 2, ContainHex = 3 };

    explicit COrganizerDlg(QWidget* parent = nullptr);
    ~COrganizerDlg() override;

    // Operations the other dialogs call.
    void LoadDatabase();
    bool SaveDatabase(const std::string& path);
    void ClearStore();
    bool HasUnsavedChanges() const { return session_.HasUnsavedChanges(); }
    void RefreshList();
    bool ShowRecord(std::int32_t number, std::string_view signature) override;
    // The Check window, made the first time it is asked for; null before.
    CCheckSignaturesDlg* CheckWindow() { return checkDlg_.get(); }
    void SetSortColumn(RecordColumn column);
    void SelectCurrent();
    void ClearSelection();
    void UpdateSelectionStatus();

    bool OnCommand(int commandId) override;
    void OnSysCommand(int commandId) override;
    // Copies the first selected record to the clipboard; false when nothing was copied.
    bool CopyEntryToClipboard();
    void ViewEntry();

    StoreSession& Session() override { return session_; }
    SignatureStore& Store() { return store_; }
    CListCtrl& RecordList() { return recordList_; }
    int CurrentIndex() const { return currentIndex_; }
    const std::string& DatabasePath() const { return session_.DatabasePath(); }

protected:
    void SetupTemplate(QDialog& window) override;
    void DoDataExchange() override;
    bool OnInitDialog() override;
    // Esc, the close box and Alt+F4: closes, asking first when changes are unsaved.
    void OnCancel() override;
    void OnDestroy() override;

private:
    DECLARE_MESSAGE_MAP(COrganizerDlg)

    // The database box and its buttons.
    void OnChangeDatabasePath();
    void OnPickDatabase();
    void OnSave();
    void OnMake();
    void OnDiff();
    void OnExport();
    void OnImport();
    // What the list shows after the session changed.
    void OnStoreChange(StoreChange change);
    // The header's marker on the column of the store's order.
    void ShowStoreOrder();
    // The Save chooser and the write; true once the store was saved.
    bool SaveThroughChooser();
    // False when the user keeps the window open.
    bool ConfirmClose();

    // The record list and navigation.
    void OnGetDispInfo(NotifyInfo& info);
    void OnClickList(NotifyInfo& info);
    void OnHeaderItemClick(NotifyInfo& info);
    void OnFirst();
    void OnLast();
    void OnPrevious();
    void OnNext();

    // Search, "Go !" and Reset.
    void OnModeByName();
    void OnModeStartHex();
    void OnModeContainHex();
    void OnFindChange();
    void SearchOnce();
    std::string SearchPattern() const;
    // Selects the record at `index`, the first that matched; false for -1.
    bool SelectFirst(int index);
    bool FindByName();
    bool FindStartHex();
    bool FindContainHex();
    void UseOrder(RecordColumn column);
    void OnGo();
    // Sorts by number and selects the record with this number (and this
    // signature, when given); false when there is none.
    bool SelectByNumber(std::int32_t number, const std::string_view* signature);
    void OnReset();

    // Commands on the selected records.
    void OnKill();
    void OnListRightClick(NotifyInfo& info);
    void OnListDoubleClick(NotifyInfo& info);
    // The first selected row, or -1 after telling the user nothing is selected.
    int FirstSelectedRow();

    void ShowCounter(const char* format, int first, int second);
    void EnableStoreControls(bool enable);

    std::string findText_;
    SearchMode searchMode_ = SearchMode::ByName;
    int currentIndex_ = 0;
    bool suppressPathChange_ = false;
    bool closing_ = false;
    bool anyRejected_ = false;
    bool searching_ = false;
    bool searchAgain_ = false;
    StoreSession session_;
    SignatureStore& store_ = session_.Store();
    CSpinButtonCtrl spin_;
    CEdit findEdit_;
    CButton byName_;
    CButton startHex_;
    CButton containHex_;
    CListCtrl recordList_;
    std::unique_ptr<CCheckSignaturesDlg> checkDlg_;
    // The template's widgets, typed.
    std::unique_ptr<Ui::OrganizerDialog> ui_;
};
