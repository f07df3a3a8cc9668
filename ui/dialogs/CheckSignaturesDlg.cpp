/*
 * Lints the store's records when the window is set up and after changes, and on request checks
 * them against a samples folder and a clean folder. Both tasks read a copy of the store, and their
 * done callbacks keep the results apart in lintRows_ and runRows_. Rebuild joins and sorts the two
 * into rows_, which the table's handlers read by item index, so rows_ and the table's item count
 * have to change together. A store change passes through lintTimer_ to StartLint; a run goes from
 * OnRun through ShowProgress to RunDone.
 */
#include "dialogs/CheckSignaturesDlg.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QStyle>
#include <QTimer>

#include <chrono>
#include <new>
#include <optional>
#include <utility>

#include "files/AtomicFileWriter.h"
#include "platform/FileDialog.h"
#include "platform/PlatformService.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"
#include "quality/ActiveCodeModel.h"
#include "quality/Lint.h"
#include "quality/SignatureStrength.h"
#include "res/BoxTexts.h"
#include "res/resource.h"
#include "scan/CheckRun.h"
#include "scan/HitReportJson.h"
#include "scan/SignatureIndex.h"
#include "store/OwningStore.h"
#include "ui_CheckSignaturesDialog.h"
#include "widgets/SortMarker.h"

namespace {

constexpr char kSamplesSetting[] = "check/samples";
constexpr char kCleanSetting[] = "check/clean";
constexpr char kNoMemory[] = "Not enough memory to check the records.";

// How often a run's progress is shown.
constexpr std::chrono::milliseconds kProgressEvery(50);
// How long the lint waits for the store to settle after a change.
constexpr std::chrono::milliseconds kLintAfter(100);

constexpr ReportColumn kCheckColumns[] = {
    {"##", ColumnAlignment::Right, 60},       {"Title", ColumnAlignment::Left, 220},
    {"Samples", ColumnAlignment::Right, 70},  {"Clean", ColumnAlignment::Right, 70},
    {"Findings", ColumnAlignment::Left, 180},
};
constexpr ReportColumn kUnidentifiedColumns[] = {
    {"Samples no record identifies", ColumnAlignment::Left, 600},
};

// A figure that was not counted shows as a blank cell, while a counted zero shows as "0".
std::string Figure(const std::optional<int>& figure) {
    return figure ? std::to_string(*figure) : std::string();
}

// The level icons, by LintLevel.
std::vector<QPixmap> LevelImages() {
    QStyle* style = QApplication::style();
    std::vector<QPixmap> images;
    // The order has to follow the values of LintLevel, because OnTableDispInfo uses the level's
    // number as the index of the image.
    for (const QStyle::StandardPixmap icon :
         {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,
          QStyle::SP_MessageBoxCritical}) {
        images.push_back(style->standardIcon(icon).pixmap(16, 16));
    }
    return images;
}

}  // namespace

const std::vector<MessageMapEntry<CCheckSignaturesDlg>>& CCheckSignaturesDlg::MessageMap() {
    static const std::vector<MessageMapEntry<CCheckSignaturesDlg>> map = {
        ON_EN_CHANGE(IDC_SAMPLES_FOLDER, OnSamplesChange),
        ON_EN_CHANGE(IDC_CLEAN_FOLDER, OnCleanChange),
        ON_BN_CLICKED(IDC_BROWSE_SAMPLES, OnBrowseSamples),
        ON_BN_CLICKED(IDC_BROWSE_CLEAN, OnBrowseClean),
        ON_BN_CLICKED(IDC_CHECK_RUN, OnRun),
        ON_BN_CLICKED(IDC_STOP, OnStop),
        ON_BN_CLICKED(IDC_SAVE_REPORT, OnSaveReport),
        ON_NOTIFY(ListGetDispInfo, IDC_CHECK_TABLE, OnTableDispInfo),
        ON_NOTIFY(ListGetDispInfo, IDC_UNIDENTIFIED, OnUnidentifiedDispInfo),
        ON_NOTIFY(HeaderItemClick, IDC_CHECK_TABLE, OnTableHeaderClick),
        ON_NOTIFY(ListDoubleClick, IDC_CHECK_TABLE, OnTableDoubleClick),
    };
    return map;
}

CCheckSignaturesDlg::CCheckSignaturesDlg(StoreHost& host, QWidget* parent)
    : CDialog(parent), host_(host), run_(kProgressEvery), lint_(kProgressEvery) {}

// Defined here, where the included ui_CheckSignaturesDialog.h makes the type behind ui_ complete;
// a unique_ptr cannot delete an incomplete type.
CCheckSignaturesDlg::~CCheckSignaturesDlg() = default;

// Has to run before the window is shown, because setParent hides a widget.
void CCheckSignaturesDlg::SetupTemplate(QDialog& window) {
    ui_ = std::make_unique<Ui::CheckSignaturesDialog>();
    ui_->setupUi(&window);
    // An ordinary window of no owner, not a dialog that window managers keep
    // above the window it was opened from.
    window.setParent(nullptr, Qt::Window);
}

void CCheckSignaturesDlg::DoDataExchange() {
    DDX_Control(IDC_CHECK_TABLE, table_);
    DDX_Control(IDC_UNIDENTIFIED, unidentifiedList_);
    DDX_Control(IDC_CHECK_PROGRESS, progressBar_);
}

bool CCheckSignaturesDlg::OnInitDialog() {
    // The base goes first: table_ and unidentifiedList_ are used just below and need their
    // controls bound by then.
    CDialog::OnInitDialog();
    CenterWindow();
    table_.InsertColumns(kCheckColumns);
    table_.SetImageList(LevelImages());
    unidentifiedList_.InsertColumns(kUnidentifiedColumns);
    PlatformService& platform = PlatformService::Current();
    SetDlgItemPath(IDC_SAMPLES_FOLDER, platform.Setting(kSamplesSetting));
    SetDlgItemPath(IDC_CLEAN_FOLDER, platform.Setting(kCleanSetting));
    // The window is the timer's parent and deletes it. Until this point lintTimer_ is null, which
    // IsLinting allows for.
    lintTimer_ = new QTimer(Window());
    lintTimer_->setSingleShot(true);
    lintTimer_->setInterval(kLintAfter);
    QObject::connect(lintTimer_, &QTimer::timeout, [this] { StartLint(); });
    EnableRunControls(false);
    EnableWindow(IDC_SAVE_REPORT, false);
    // Puts up the sort marker and an empty table, which stand until the first lint delivers its
    // rows.
    Rebuild();
    StartLint();
    return true;
}

// True for the whole stretch from a store change to the rows that reflect it: while the timer
// waits, while the lint runs, and between a stopped lint and the one that replaces it. A hidden
// window marked stale does not count, as no lint is due before it is opened.
bool CCheckSignaturesDlg::IsLinting() const {
    return lint_.Running() || lintAgain_ || (lintTimer_ != nullptr && lintTimer_->isActive());
}

void CCheckSignaturesDlg::Open() {
    if (!ShowModeless()) {
        return;
    }
    // StartLint clears lintStale_, so a lint begun while the window was being set up is not
    // started a second time here.
    if (lintStale_) {
        StartLint();
    }
}

void CCheckSignaturesDlg::StoreChanged() {
    if (Window() == nullptr || !Window()->isVisible()) {
        // A hidden window copies and lints nothing until it is opened.
        lintStale_ = true;
        return;
    }
    // Starting a timer that is already waiting begins the wait anew: changes at 0, 60 and 120 ms
    // give one lint at about 220 ms.
    lintTimer_->start();
}

// Gives the tasks a copy of their own, so the store can be edited while they read. On null the
// user has already been told, and the callers just return.
std::shared_ptr<const OwningStore> CCheckSignaturesDlg::StoreCopy() {
    try {
        return CopyStore(host_.Session().Store());
    } catch (const std::bad_alloc&) {
        SetDlgItemText(IDC_PROGRESS, kNoMemory);
        return nullptr;
    }
}

// At most one lint runs at a time. However many requests arrive while one is running, they set the
// same flag and lead to a single further lint from the done callback.
void CCheckSignaturesDlg::StartLint() {
    if (lint_.Running()) {
        // The records it reads are gone: it stops, and the lint starts again.
        lintAgain_ = true;
        lint_.Stop();
        return;
    }
    // Both marks are cleared before the copy, which holds every change made so far. If the copy
    // fails they stay cleared, so the lint waits for the next change instead of trying again at
    // once.
    lintAgain_ = false;
    lintStale_ = false;
    const std::shared_ptr<const OwningStore> store = StoreCopy();
    if (!store) {
        return;
    }
    // The work holds the store through its own shared_ptr and does not capture the dialog; the
    // members are touched in the done callback alone. An empty optional stands for a failure.
    lint_.Start(
        [store](TaskProgress& progress) -> std::optional<std::vector<CheckRow>> {
            try {
                const LintReport report =
                    LintStore(*store, ActiveCodeModel(), kBitsToJudge, &progress);
                // The empty list of a stopped lint does not mean "no findings"; the done callback
                // drops it when the task was told to stop.
                return report.stopped ? std::vector<CheckRow>{} : LintRows(*store, report);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        },
        [this](std::optional<std::vector<CheckRow>> rows) {
            if (!rows) {
                SetDlgItemText(IDC_PROGRESS, kNoMemory);
            } else if (!lint_.Progress()->Stopping()) {
                // A stopped or failed lint does not get here, so the table goes on showing the
                // last complete result.
                lintRows_ = std::move(*rows);
                Rebuild();
            }
            // Looked at after success, stop and failure alike, so that a request made during the
            // lint is not lost.
            if (lintAgain_) {
                StartLint();
            }
        });
}

void CCheckSignaturesDlg::OnBrowseSamples() {
    BrowseForFolderInto(IDC_SAMPLES_FOLDER, "Samples to identify");
}

void CCheckSignaturesDlg::OnBrowseClean() {
    BrowseForFolderInto(IDC_CLEAN_FOLDER, "Clean files no record may match");
}

void CCheckSignaturesDlg::OnSamplesChange() {
    // Saved at each change, so that OnInitDialog can fill the field again without any step on
    // closing.
    PlatformService::Current().SetSetting(kSamplesSetting, GetDlgItemPath(IDC_SAMPLES_FOLDER));
}

void CCheckSignaturesDlg::OnCleanChange() {
    PlatformService::Current().SetSetting(kCleanSetting, GetDlgItemPath(IDC_CLEAN_FOLDER));
}

// Stop is enabled exactly when the folder fields and Run are not, so during a run the fields keep
// showing the folders it was given.
void CCheckSignaturesDlg::EnableRunControls(bool running) {
    for (const int id : {IDC_SAMPLES_FOLDER, IDC_BROWSE_SAMPLES, IDC_CLEAN_FOLDER, IDC_BROWSE_CLEAN,
                         IDC_CHECK_RUN}) {
        EnableWindow(id, !running);
    }
    EnableWindow(IDC_STOP, running);
}

// Whatever can refuse the run (one already going, no samples folder, no memory for the copy) comes
// before the old results are cleared, so a refused run leaves them on show.
void CCheckSignaturesDlg::OnRun() {
    if (run_.Running()) {
        return;
    }
    const CheckFolders folders{GetDlgItemPath(IDC_SAMPLES_FOLDER),
                               GetDlgItemPath(IDC_CLEAN_FOLDER)};
    if (folders.samples.empty()) {
        MessageBox(Window(), kNoSamples);
        return;
    }
    const std::shared_ptr<const OwningStore> store = StoreCopy();
    if (!store) {
        return;
    }
    // The total is unknown while the files are being listed; ShowProgress leaves this range alone
    // until there is one.
    progressBar_.SetRange32(0, 0);
    progressBar_.SetPos(0);
    SetDlgItemText(IDC_PROGRESS, "Listing the files ...");
    EnableRunControls(true);
    // The last run's report would be saved as this one's; its counts would be taken for it.
    EnableWindow(IDC_SAVE_REPORT, false);
    report_.clear();
    runRows_.clear();
    unidentified_.clear();
    unidentifiedList_.SetItemCountEx(0);
    SetDlgItemText(IDC_CHECK_SUMMARY, "");
    Rebuild();
    run_.Start(
        [store, folders](TaskProgress& progress) {
            RunOutcome outcome;
            try {
                // Rows, summary and report are all made while the index exists. It ends with this
                // block, so RunDone receives finished values only.
                const SignatureIndex index(*store);
                const CheckResult result = RunCheckReport(index, folders, progress);
                // Without a clean folder there are no clean counts to show, not zeros.
                outcome.rows =
                    RunRows(index, result.report, result.cleanSkipped || folders.clean.empty());
                outcome.unidentified = result.report.unidentified;
                outcome.summary = CheckSummary(result);
                outcome.report = HitReportJson(index, result.report, result.Extent());
                outcome.stopped = result.stopped;
            } catch (const std::exception&) {
                // The other fields may be partly filled by now; RunDone looks at the failure first
                // and then ignores them.
                outcome.failure = kNoMemory;
            }
            return outcome;
        },
        [this](RunOutcome outcome) { RunDone(std::move(outcome)); },
        [this](const TaskProgress& progress) { ShowProgress(progress); });
}

void CCheckSignaturesDlg::ShowProgress(const TaskProgress& progress) {
    const auto total = static_cast<int>(progress.Total());
    const auto done = static_cast<int>(progress.Done());
    if (total == 0) {
        return;
    }
    progressBar_.SetRange32(0, total);
    progressBar_.SetPos(done);
    // Elided in the middle to the line's width, so a long path never widens
    // the window; no file is named before the first one is started.
    auto* line = static_cast<QLabel*>(GetDlgItem(IDC_PROGRESS));
    const std::string current = progress.Current();
    // The path is in the file system's encoding, which decodeName turns into text. With 3 of 10
    // done the line reads "3 of 10 files, reading" and the path.
    const QString text =
        QFile::decodeName((std::to_string(done) + " of " + std::to_string(total) + " files" +
                           (current.empty() ? std::string() : ", reading " + current))
                              .c_str());
    line->setText(line->fontMetrics().elidedText(text, Qt::ElideMiddle, line->width()));
}

void CCheckSignaturesDlg::RunDone(RunOutcome outcome) {
    EnableRunControls(false);
    // OnRun has already emptied the rows and the report and disabled saving, so a failed run needs
    // only its message and an empty bar.
    if (!outcome.failure.empty()) {
        progressBar_.SetRange32(0, 1);
        progressBar_.SetPos(0);
        SetDlgItemText(IDC_PROGRESS, outcome.failure);
        return;
    }
    const TaskProgress& progress = *run_.Progress();
    const auto done = static_cast<int>(progress.Done());
    const auto total = static_cast<int>(progress.Total());
    // With no files at all the range becomes 0 to 1, since 0 to 0 is what OnRun sets for a total
    // not yet known.
    progressBar_.SetRange32(0, std::max(total, 1));
    // A run stopped after 4 of 10 files leaves the bar at 4. Its rows and report are kept below
    // just as a finished run's are.
    progressBar_.SetPos(outcome.stopped ? done : total);
    SetDlgItemText(IDC_PROGRESS, (outcome.stopped ? "Stopped after " : "Done: ") +
                                     std::to_string(done) + " files.");
    SetDlgItemText(IDC_CHECK_SUMMARY, outcome.summary);
    // These have to be in place before the Rebuild at the end, which joins runRows_ with the
    // lint's rows.
    runRows_ = std::move(outcome.rows);
    unidentified_ = std::move(outcome.unidentified);
    report_ = std::move(outcome.report);
    unidentifiedList_.SetItemCountEx(static_cast<int>(unidentified_.size()));
    unidentifiedList_.RedrawWindow();
    EnableWindow(IDC_SAVE_REPORT, true);
    Rebuild();
}

// The controls do not change here; RunDone switches them back once the run has really ended.
void CCheckSignaturesDlg::OnStop() {
    run_.Stop();
}

// During a run the first cancel only stops it and the window stays open; a cancel after the run
// has ended closes it. A lint does not hold the window open.
void CCheckSignaturesDlg::OnCancel() {
    if (run_.Running()) {
        OnStop();
        return;
    }
    CDialog::OnCancel();
}

void CCheckSignaturesDlg::Rebuild() {
    // The selection follows its record wherever the new rows put it.
    const std::vector<int> wasSelected = table_.GetSelectedItems();
    std::optional<std::pair<std::int32_t, std::string>> selected;
    // rows_ still has the old order here, so the item is turned into its record before the rows
    // are replaced. Of several selected items only the first is followed.
    if (!wasSelected.empty() && wasSelected.front() < static_cast<int>(rows_.size())) {
        const CheckRow& row = rows_[static_cast<std::size_t>(wasSelected.front())];
        selected.emplace(row.number, row.signature);
    }
    // Selection goes by index, and the old indexes would point at other records once the rows are
    // sorted again.
    for (const int item : wasSelected) {
        table_.SetItemSelected(item, false);
    }
    rows_ = JoinRows(lintRows_, runRows_);
    SortRows(rows_, sortColumn_, sortDescending_);
    ShowSortMarker(table_, static_cast<int>(sortColumn_),
                   sortDescending_ ? SortDirection::Descending : SortDirection::Ascending);
    // The count is set before the selection is restored, so that the item to select exists in the
    // table.
    table_.SetItemCountEx(static_cast<int>(rows_.size()));
    for (std::size_t i = 0; selected && i < rows_.size(); ++i) {
        // Number and signature must both match, as the number alone may by now belong to another
        // record. If no row matches, nothing is selected.
        if (rows_[i].number == selected->first && rows_[i].signature == selected->second) {
            table_.SetItemSelected(static_cast<int>(i), true);
            table_.SetSelectionMark(static_cast<int>(i));
            break;
        }
    }
    table_.RedrawWindow();
}

// The table asks for its cells one at a time by index; an index outside rows_ leaves the cell
// untouched.
void CCheckSignaturesDlg::OnTableDispInfo(NotifyInfo& info) {
    if (info.dispInfo == nullptr || info.item < 0 || info.item >= static_cast<int>(rows_.size())) {
        return;
    }
    const CheckRow& row = rows_[static_cast<std::size_t>(info.item)];
    DispInfo& cell = *info.dispInfo;
    cell.marked = row.Marked();
    switch (static_cast<CheckColumn>(info.subItem)) {
        case CheckColumn::Number:
            cell.text = std::to_string(row.number);
            break;
        case CheckColumn::Title:
            cell.text = row.gone ? "(gone) " + row.title : row.title;
            break;
        case CheckColumn::Samples:
            cell.text = Figure(row.samples);
            break;
        case CheckColumn::Clean:
            cell.text = Figure(row.clean);
            break;
        case CheckColumn::Findings:
            cell.text = row.rules;
            // -1 stands for no icon, for a row without a worst level.
            cell.image = row.worst ? static_cast<int>(*row.worst) : -1;
            break;
    }
}

void CCheckSignaturesDlg::OnUnidentifiedDispInfo(NotifyInfo& info) {
    if (info.dispInfo != nullptr && info.item >= 0 &&
        info.item < static_cast<int>(unidentified_.size())) {
        info.dispInfo->text = unidentified_[static_cast<std::size_t>(info.item)];
    }
}

void CCheckSignaturesDlg::OnTableHeaderClick(NotifyInfo& info) {
    if (info.item < 0 || info.item > static_cast<int>(CheckColumn::Findings)) {
        return;
    }
    const auto column = static_cast<CheckColumn>(info.item);
    // Has to come before sortColumn_ is replaced. With Title ascending, a click on Title gives
    // descending, and a click on Clean then gives Clean ascending.
    sortDescending_ = column == sortColumn_ && !sortDescending_;
    sortColumn_ = column;
    Rebuild();
}

void CCheckSignaturesDlg::OnTableDoubleClick(NotifyInfo& info) {
    if (info.item < 0 || info.item >= static_cast<int>(rows_.size())) {
        return;
    }
    CheckRow& row = rows_[static_cast<std::size_t>(info.item)];
    // A row already marked gone is not looked up again. Otherwise the host gets both number and
    // signature, and a false answer marks the row.
    if (row.gone || !host_.ShowRecord(row.number, row.signature)) {
        // The lint to come keeps the row gone whatever the order.
        row.gone = true;
        table_.RedrawItems(info.item, info.item);
        MessageBeep(MB_ICONWARNING);
        // The table is behind the store, so a fresh lint is asked for.
        StoreChanged();
    }
}

void CCheckSignaturesDlg::OnSaveReport() {
    if (report_.empty()) {
        return;
    }
    CFileDialog chooser(false, "json", "report.json",
                        OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                        "JSON (*.json)|*.json|ALL (*.*)|*.*||", Window());
    if (chooser.DoModal() != IDOK) {
        return;
    }
    AtomicFileWriter writer(chooser.GetPathName());
    // Success returns from inside; a failed Open, Prepare or Commit falls through to the one
    // message below.
    if (writer.Open()) {
        writer.Write(report_);
        if (writer.Prepare() && writer.Commit()) {
            return;
        }
    }
    MessageBox(Window(), kCannotWriteThere);
}
