/*
 * Drives the main window, which loads, merges and saves a signature database and opens the dialogs
 * that work on it. Loading and appending go through session_, whose listener calls OnStoreChange
 * to bring the list up to date. Several dialogs get this window as their host and reach the same
 * session through it. The listener is set in OnInitDialog and removed on closing before the store
 * is cleared; that order keeps clearing from reaching a list that is going away.
 */
#include "organizer/OrganizerDlg.h"

#include <cerrno>

#include "dialogs/DiffDlg.h"
#include "dialogs/ExportDlg.h"
#include "dialogs/ImportDlg.h"
#include "dialogs/MakeSignatureDlg.h"
#include "dialogs/SignatureConverterDlg.h"
#include "organizer/RecordColumns.h"
#include "platform/FileDialog.h"
#include "platform/Menu.h"
#include "platform/WaitCursor.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"
#include "res/BoxTexts.h"
#include "res/Icons.h"
#include "res/resource.h"
#include "ui_OrganizerDialog.h"

namespace {

// The same name goes to the session and into the box LoadDatabase shows, so the user is pointed to
// the list that was asked for.
constexpr char kRejectList[] = "reject.lst";

// The organizer backs each database up and lists its rejects beside it.
StoreSessionOptions OrganizerSession() {
    StoreSessionOptions options;
    options.backupOnLoad = true;
    options.rejectListPath = kRejectList;
    return options;
}

}  // namespace

const std::vector<MessageMapEntry<COrganizerDlg>>& COrganizerDlg::MessageMap() {
    // OnFindChange is bound to two events, a change of the text and the focus entering the find
    // box, so it has to cope with being run again on unchanged text.
    static const std::vector<MessageMapEntry<COrganizerDlg>> map = {
        ON_EN_CHANGE(IDC_DATABASE_PATH, OnChangeDatabasePath),
        ON_BN_CLICKED(IDC_PICK_DATABASE, OnPickDatabase),
        ON_NOTIFY(ListClick, IDC_RECORD_LIST, OnClickList),
        ON_BN_CLICKED(IDC_KILL, OnKill),
        ON_BN_CLICKED(IDC_FIRST, OnFirst),
        ON_BN_CLICKED(IDC_LAST, OnLast),
        ON_BN_CLICKED(IDC_PREVIOUS, OnPrevious),
        ON_BN_CLICKED(IDC_NEXT, OnNext),
        ON_EN_CHANGE(IDC_FIND, OnFindChange),
        ON_NOTIFY(ListGetDispInfo, IDC_RECORD_LIST, OnGetDispInfo),
        ON_NOTIFY(HeaderItemClick, IDC_RECORD_LIST, OnHeaderItemClick),
        ON_BN_CLICKED(IDC_SAVE, OnSave),
        ON_BN_CLICKED(IDC_BY_NAME, OnModeByName),
        ON_BN_CLICKED(IDC_START_HEX, OnModeStartHex),
        ON_BN_CLICKED(IDC_CONTAIN_HEX, OnModeContainHex),
        ON_NOTIFY(ListRightClick, IDC_RECORD_LIST, OnListRightClick),
        ON_BN_CLICKED(IDC_RESET, OnReset),
        ON_NOTIFY(ListDoubleClick, IDC_RECORD_LIST, OnListDoubleClick),
        ON_EN_SETFOCUS(IDC_FIND, OnFindChange),
        ON_BN_CLICKED(IDC_GO, OnGo),
        ON_BN_CLICKED(IDC_MAKE, OnMake),
        ON_BN_CLICKED(IDC_DIFF, OnDiff),
        ON_BN_CLICKED(IDC_EXPORT, OnExport),
        ON_BN_CLICKED(IDC_IMPORT, OnImport),
    };
    return map;
}

COrganizerDlg::COrganizerDlg(QWidget* parent) : CDialog(parent), session_(OrganizerSession()) {}

COrganizerDlg::~COrganizerDlg() = default;

// The shown order is updated on each change, but the list is refreshed only when the records
// themselves changed.
void COrganizerDlg::OnStoreChange(StoreChange change) {
    ShowStoreOrder();
    if (change == StoreChange::Records) {
        RefreshList();
    }
}

void COrganizerDlg::SetupTemplate(QDialog& window) {
    ui_ = std::make_unique<Ui::OrganizerDialog>();
    ui_->setupUi(&window);
}

void COrganizerDlg::DoDataExchange() {
    DDX_Control(IDC_RECORD_SPIN, spin_);
    DDX_Control(IDC_FIND, findEdit_);
    DDX_Control(IDC_BY_NAME, byName_);
    DDX_Control(IDC_START_HEX, startHex_);
    DDX_Control(IDC_CONTAIN_HEX, containHex_);
    DDX_Control(IDC_RECORD_LIST, recordList_);
}

bool COrganizerDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const QPixmap icon = LoadIconResource(IDR_MAINFRAME);
    Window()->setWindowIcon(icon);
    Window()->setWindowTitle(QString("Ruvo Signature Organizer ") + RUVO_VERSION);
    CenterWindow();
    spin_.SetBase(10);
    if (CMenu* systemMenu = GetSystemMenu()) {
        systemMenu->AppendMenu(MF_SEPARATOR);
        systemMenu->AppendMenu(MF_STRING, IDM_SIGNATURE_CONVERTER, "Signature convertor");
        systemMenu->AppendMenu(MF_STRING, IDM_CHECK_SIGNATURES, "Check signatures...");
    }
    // The checked button and searchMode_ describe the same choice and have to be set together.
    byName_.SetCheck(1);
    searchMode_ = SearchMode::ByName;

    recordList_.InsertColumns(kRecordColumns);
    recordList_.SetFont("Courier New", 16);

    ShowCounter("[ %3d / %3d ]", currentIndex_, store_.GetCount());
    // No database has been loaded into this window yet, so the controls that work on records start
    // disabled.
    for (int id : {IDC_FIRST, IDC_LAST, IDC_PREVIOUS, IDC_NEXT, IDC_BY_NAME, IDC_START_HEX,
                   IDC_CONTAIN_HEX, IDC_RESET, IDC_FIND, IDC_RECORD_NUMBER, IDC_GO, IDC_RECORD_SPIN,
                   IDC_DIFF, IDC_KILL, IDC_EXPORT, IDC_SAVE}) {
        EnableWindow(id, false);
    }

    closing_ = false;
    // Closing lets go of the session; a window opened again follows it anew.
    session_.SetChangeListener([this](StoreChange change) { OnStoreChange(change); });
    anyRejected_ = false;
    // Sorting comes after the listener is set, so that a change it reports reaches OnStoreChange.
    session_.SortBySignature();
    return true;
}

// Runs when the box's text changes, whether typed or set by code. suppressPathChange_ is a
// one-shot flag that swallows the change OnPickDatabase causes, which would otherwise load the
// same file a second time.
void COrganizerDlg::OnChangeDatabasePath() {
    if (suppressPathChange_) {
        suppressPathChange_ = false;
        return;
    }
    std::string path = GetDlgItemPath(IDC_DATABASE_PATH, kMaxPathLength);
    // A path pasted in quotes is unwrapped: "C:\data\a.txt" with its quotes becomes C:\data\a.txt.
    // All quotes go, but only when the text begins with one.
    if (!path.empty() && path.front() == '"') {
        std::erase(path, '"');
    }
    session_.SetDatabasePath(std::move(path));
    // Each edit tries a load, so half-typed paths are normal here; LoadDatabase returns without a
    // box when the file does not open.
    LoadDatabase();
}

void COrganizerDlg::OnPickDatabase() {
    CFileDialog dialog(true, "", "userdb.txt",
                       OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                           OFN_NOREADONLYRETURN | OFN_ENABLESIZING,
                       "TXT (userdb.txt)|userdb.txt|TXT (*.txt)|*.txt|ALL (*.*)|*.*||", Window());
    if (dialog.DoModal() != IDOK) {
        return;
    }
    // The flag must be raised before SetDlgItemPath changes the text, since that change is the one
    // to be skipped. The load is then done explicitly below.
    suppressPathChange_ = true;
    session_.SetDatabasePath(dialog.GetPathName().substr(0, kMaxPathLength));
    SetDlgItemPath(IDC_DATABASE_PATH, session_.DatabasePath());
    LoadDatabase();
}

void COrganizerDlg::OnSave() {
    if (store_.GetCount() == 0) {
        return;
    }
    SaveThroughChooser();
}

// True only when the file was written. ConfirmClose passes this on, so a cancelled chooser or a
// failed write keeps the window open.
bool COrganizerDlg::SaveThroughChooser() {
    CFileDialog dialog(
        false, "txt", "userdb.txt",
        OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_CREATEPROMPT | OFN_EXPLORER,
        "", Window());
    if (dialog.DoModal() != IDOK) {
        return false;
    }
    if (!SaveDatabase(dialog.GetPathName())) {
        // SaveDatabase gives its reason through errno, so no call that could change errno may come
        // between its return and this test.
        MessageBox(Window(), errno == ENOMEM ? kSaveOutOfMemory : kCannotWriteThere);
        return false;
    }
    return true;
}

void COrganizerDlg::OnMake() {
    // What it appends reaches the list through the session.
    CMakeSignatureDlg dialog(*this);
    dialog.DoModal();
}

void COrganizerDlg::OnSysCommand(int commandId) {
    // Windows uses the low four bits of a system command internally, so they are masked off before
    // comparing: 0xF012 is treated as 0xF010. The menu identifiers tested here therefore need
    // those bits clear.
    if ((commandId & ~0xF) == IDM_CHECK_SIGNATURES) {
        // Modeless, so the list stays usable beside it; made once and kept.
        if (!checkDlg_) {
            // A window of its own, which the main window may be raised over.
            checkDlg_ = std::make_unique<CCheckSignaturesDlg>(*this);
        }
        checkDlg_->Open();
        return;
    }
    // Commands other than the two items OnInitDialog adds, such as moving or closing the window,
    // have to go on to the base class.
    if ((commandId & ~0xF) != IDM_SIGNATURE_CONVERTER) {
        CDialog::OnSysCommand(commandId);
        return;
    }
    CSignatureConverterDlg dialog(*this);
    dialog.DoModal();
}

void COrganizerDlg::OnExport() {
    if (store_.GetCount() == 0) {
        return;
    }
    CExportDlg dialog(*this, Window());
    dialog.DoModal();
}

void COrganizerDlg::OnImport() {
    CImportDlg dialog(*this, Window());
    // Its Go refreshes the list whatever it imported, even nothing.
    if (dialog.DoModal() == IDOK) {
        RefreshList();
    }
}

// Merges exactly two selected rows. Row numbers serve as store positions, first for reading the
// records and later for replacing them, so the store must keep its order in between.
void COrganizerDlg::OnDiff() {
    if (store_.GetCount() == 0) {
        return;
    }
    const int selected = recordList_.GetSelectedCount();
    if (selected <= 0) {
        MessageBox(Window(), kNoEntriesSelected);
        return;
    }
    if (selected != 2) {
        MessageBox(Window(), kNotTwoEntries);
        return;
    }
    // Starting at -1 searches from the top, and passing `first` goes on after it, so `first` is
    // the smaller position.
    const int first = recordList_.GetNextSelectedItem(-1);
    const int second = recordList_.GetNextSelectedItem(first);
    const SignatureRecord* firstRecord = store_.GetAt(first);
    const SignatureRecord* secondRecord = store_.GetAt(second);
    if (firstRecord == nullptr || secondRecord == nullptr) {
        MessageBox(Window(), kNoEntrySelected);
        return;
    }
    CDiffDlg dialog(Window());
    dialog.SetRecords(*firstRecord, *secondRecord);
    if (dialog.DoModal() == IDOK) {
        // Only Replaced passes silently; the other two outcomes are told in a box.
        switch (session_.ReplaceByMerge(first, second, dialog.Diff().Merge())) {
            case StoreSession::MergeOutcome::Replaced:
                break;
            case StoreSession::MergeOutcome::Duplicate:
                MessageBox(Window(), kDuplicateEntry);
                break;
            case StoreSession::MergeOutcome::OutOfMemory:
                MessageBox(Window(), kOutOfMemory);
                break;
        }
    }
    // Reached after a cancelled dialog and a refused merge too, not just after a replacement.
    RefreshList();
}

// Loads the file at the session's path and tells the user about records that did not make it. Once
// the wait cursor has begun, each way out has to end it.
void COrganizerDlg::LoadDatabase() {
    for (int id : {IDC_RESET, IDC_RECORD_NUMBER, IDC_RECORD_SPIN, IDC_DIFF, IDC_KILL}) {
        EnableWindow(id, false);
    }
    // The old rows go before the path is looked at, so clearing the path box empties the list as
    // well.
    recordList_.DeleteAllItems();
    const std::string& path = session_.DatabasePath();
    if (path.empty()) {
        return;
    }
    BeginWaitCursor();
    // The list follows the store through the session.
    const DatabaseReadResult result = session_.Load(path);
    if (!result.opened) {
        EndWaitCursor();
        return;
    }
    anyRejected_ = result.anyRejected;
    RestoreWaitCursor();
    // Running out of memory comes first, and one box at most is shown: if lines were rejected too,
    // anyRejected_ still records it.
    if (result.outOfMemory) {
        MessageBox(Window(), kLoadOutOfMemory,
                   kLoadOutOfMemoryBefore + path + kLoadOutOfMemory.text);
    } else if (anyRejected_) {
        MessageBox(Window(), kSomeRejected,
                   std::string(kSomeRejectedBefore) + kRejectList + kSomeRejected.text);
    }
    EndWaitCursor();
}

bool COrganizerDlg::SaveDatabase(const std::string& path) {
    // Callers expect a plain bool, so running out of memory is turned into false with errno set
    // instead of being let through as an exception.
    try {
        return session_.Save(path);
    } catch (const std::bad_alloc&) {
        // The old file is left as it was, and the user is told why it was not saved.
        errno = ENOMEM;
        return false;
    }
}

void COrganizerDlg::ClearStore() {
    recordList_.DestroyHeaderImages();
    session_.Clear();
}

bool COrganizerDlg::ConfirmClose() {
    // Records only in memory would be lost: a stray Esc must not drop them.
    if (!session_.HasUnsavedChanges()) {
        return true;
    }
    // Yes closes only if the save succeeded, No gives the changes up, and another answer, such as
    // Cancel, keeps the window open.
    switch (MessageBox(Window(), kSaveBeforeClosing)) {
        case IDYES:
            return SaveThroughChooser();
        case IDNO:
            return true;
        default:
            return false;
    }
}

// Nothing is torn down before the close is confirmed, so a refused one leaves the window working
// as before.
void COrganizerDlg::OnCancel() {
    if (!ConfirmClose()) {
        return;
    }
    closing_ = true;
    // Not a child of this window: it would otherwise outlive it on screen.
    checkDlg_.reset();
    // The list goes with the window; the records are freed unseen.
    session_.SetChangeListener({});
    ClearStore();
    CDialog::OnCancel();
}

// Repeats the teardown of OnCancel without asking about unsaved records, which covers a window
// destroyed by another route. After OnCancel has run, checkDlg_ is already empty and resetting it
// does nothing.
void COrganizerDlg::OnDestroy() {
    closing_ = true;
    // Its run and lint read copies; its window goes with this one.
    checkDlg_.reset();
    // Dropped before ClearStore, so that clearing does not call back into a list being destroyed.
    session_.SetChangeListener({});
    ClearStore();
}
