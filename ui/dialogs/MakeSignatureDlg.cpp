/*
 * Makes a signature from a folder of samples, can cut it against clean files or split the samples
 * into groups, and appends the result to the host's store. Long work goes through one TaskRunner:
 * the work function runs on its own thread, while the progress and finishing callbacks update the
 * window. Each task starts with BeginTask, which locks the controls, and its finishing callback
 * calls EndTask to unlock them before showing a result. The made signature stays in sampler_ and
 * its cut in shortened_; an empty shortened_ means there is no cut. A split chains two tasks,
 * sampling and then measuring.
 */
#include "dialogs/MakeSignatureDlg.h"

#include <cctype>
#include <cstdio>

#include "authoring/SplitMeasure.h"
#include "authoring/SplitProposal.h"
#include "dialogs/RecordAppend.h"
#include "dialogs/SplitGroupsDlg.h"
#include "platform/PlatformService.h"
#include "platform/WaitCursor.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"
#include "quality/ActiveCodeModel.h"
#include "quality/ShortestSignature.h"
#include "quality/SignatureStrength.h"
#include "res/BoxTexts.h"
#include "res/resource.h"
#include "scan/ScanTargets.h"
#include "text/SignatureDump.h"
#include "ui_MakeSignatureDialog.h"
#include "widgets/CleanHitsPlot.h"

namespace {

// A run that takes longer than this shows its progress and a Stop button.
constexpr std::chrono::milliseconds kProgressAfter(500);
// How often a run's progress line is brought up to date.
constexpr std::chrono::milliseconds kTickEvery(40);

// The controls a run locks, in tab order.
constexpr int kRunLockedControls[] = {
    IDC_FOLDER, IDC_BROWSE_FOLDER, IDC_START,        IDC_START_VA,    IDC_START_OFFSET,
    IDC_LENGTH, IDC_LENGTH_HEX,    IDC_LENGTH_DEC,   IDC_AUTO_LENGTH, IDC_EP_ONLY,
    IDC_TITLE,  IDC_KV_STYLE,      IDC_ANCHOR,       IDC_SHIFT,       IDC_RUN_MAKE,
    IDOK,       IDC_CLEAN_FOLDER,  IDC_BROWSE_CLEAN, IDC_SHORTEST,    IDC_GENERALIZE,
    IDC_SPLIT,
};

// The settings key for the clean folder, written by OnCleanChange and read back by OnInitDialog.
constexpr char kCleanSetting[] = "make/clean";

// A sentence of the core's, as a line of its own begins.
std::string Capitalized(std::string text) {
    // The check comes first because front() on an empty string is undefined. The cast to unsigned
    // char is needed because toupper is undefined for negative char values.
    if (!text.empty()) {
        text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
    }
    return text;
}

}  // namespace

const std::vector<MessageMapEntry<CMakeSignatureDlg>>& CMakeSignatureDlg::MessageMap() {
    static const std::vector<MessageMapEntry<CMakeSignatureDlg>> map = {
        ON_BN_CLICKED(IDC_BROWSE_FOLDER, OnBrowseFolder),
        ON_BN_CLICKED(IDC_START_VA, OnStartVa),
        ON_BN_CLICKED(IDC_START_OFFSET, OnStartOffset),
        ON_BN_CLICKED(IDC_LENGTH_HEX, OnLengthHex),
        ON_BN_CLICKED(IDC_LENGTH_DEC, OnLengthDec),
        ON_BN_CLICKED(IDC_AUTO_LENGTH, OnAutoLength),
        ON_BN_CLICKED(IDC_EP_ONLY, OnEpOnly),
        ON_BN_CLICKED(IDC_KV_STYLE, OnKvStyle),
        ON_BN_CLICKED(IDC_RUN_MAKE, OnMake),
        ON_BN_CLICKED(IDC_STOP, OnStop),
        ON_BN_CLICKED(IDC_BROWSE_CLEAN, OnBrowseClean),
        ON_EN_CHANGE(IDC_CLEAN_FOLDER, OnCleanChange),
        ON_BN_CLICKED(IDC_SHORTEST, OnShortest),
        ON_BN_CLICKED(IDC_SPLIT, OnSplit),
    };
    return map;
}

CMakeSignatureDlg::CMakeSignatureDlg(StoreHost& host, QWidget* parent)
    : CDialog(parent), host_(host), runner_(kTickEvery) {}

CMakeSignatureDlg::~CMakeSignatureDlg() = default;

void CMakeSignatureDlg::SetupTemplate(QDialog& window) {
    ui_ = std::make_unique<Ui::MakeSignatureDialog>();
    ui_->setupUi(&window);
}

void CMakeSignatureDlg::DoDataExchange() {
    DDX_Control(IDC_DUMP, dump_);
    DDX_Control(IDC_ANCHOR, anchors_);
    DDX_Control(IDC_KV_STYLE, kvStyle_);
    DDX_Control(IDC_EP_ONLY, epOnly_);
    DDX_Control(IDC_AUTO_LENGTH, autoLength_);
    DDX_Control(IDC_LENGTH_HEX, lengthHex_);
    DDX_Control(IDC_LENGTH_DEC, lengthDec_);
    DDX_Control(IDC_START_VA, startVa_);
    DDX_Control(IDC_START_OFFSET, startOffset_);
    DDX_Control(IDC_PROGRESS, progress_);
    DDX_Control(IDC_STOP, stop_);
}

bool CMakeSignatureDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    kvStyle_.SetCheck(1);
    // The rule functions are called directly after their boxes are set, so the enabled state of
    // the dependent controls matches without waiting for a click.
    ApplyKvStyleRule();
    autoLength_.SetCheck(1);
    ApplyAutoLengthRule();
    epOnly_.SetCheck(1);
    ApplyEpOnlyRule();
    startVa_.SetCheck(1);
    // Inputs reads startMode_ and lengthRadix_, not the radios, so member and button have to be
    // set together.
    startMode_ = StartMode::Va;
    lengthHex_.SetCheck(1);
    lengthRadix_ = LengthRadix::Hex;
    dump_.SetDefaultCharFormat("Courier New", 10, false);
    dump_.SetReadOnly(true);
    anchors_.SetCurSel(-1);
    progress_.ShowWindow(false);
    stop_.ShowWindow(false);
    SetDlgItemPath(IDC_CLEAN_FOLDER, PlatformService::Current().Setting(kCleanSetting));
    return true;
}

void CMakeSignatureDlg::OnBrowseFolder() {
    BrowseForFolderInto(IDC_FOLDER, "Path to different files");
}

void CMakeSignatureDlg::OnStartVa() {
    startMode_ = StartMode::Va;
}
void CMakeSignatureDlg::OnStartOffset() {
    startMode_ = StartMode::Offset;
}
void CMakeSignatureDlg::OnLengthHex() {
    lengthRadix_ = LengthRadix::Hex;
}
void CMakeSignatureDlg::OnLengthDec() {
    lengthRadix_ = LengthRadix::Dec;
}
void CMakeSignatureDlg::OnKvStyle() {
    ApplyKvStyleRule();
}
void CMakeSignatureDlg::OnAutoLength() {
    ApplyAutoLengthRule();
}
void CMakeSignatureDlg::OnEpOnly() {
    ApplyEpOnlyRule();
    // A cut was made for the other scan rule: the made signature is shown again.
    if (!shortened_.empty()) {
        ForgetCut();
        dump_.SetWindowText(FormatSignatureDump(sampler_.CurrentText()));
    }
}

// Saves the folder at each edit, so it is remembered even when the dialog is cancelled.
void CMakeSignatureDlg::OnCleanChange() {
    PlatformService::Current().SetSetting(kCleanSetting, GetDlgItemPath(IDC_CLEAN_FOLDER));
}

// Null when the control is absent or is not a CleanHitsPlot, so callers test the result before
// drawing.
CleanHitsPlot* CMakeSignatureDlg::Plot() const {
    return dynamic_cast<CleanHitsPlot*>(GetDlgItem(IDC_CLEAN_PLOT));
}

// Emptying shortened_ makes AppendedSignature fall back to the made signature. The dump is left
// alone, so callers rewrite it themselves.
void CMakeSignatureDlg::ForgetCut() {
    shortened_.clear();
    if (CleanHitsPlot* plot = Plot()) {
        plot->SetCurve({}, 0);
    }
}

void CMakeSignatureDlg::ApplyKvStyleRule() {
    const bool checked = kvStyle_.GetCheck() == 1;
    EnableWindow(IDC_ANCHOR, checked);
    EnableWindow(IDC_SHIFT, checked);
}

// The length box and its radix radios can be used only while automatic length is off.
void CMakeSignatureDlg::ApplyAutoLengthRule() {
    const bool checked = autoLength_.GetCheck() == 1;
    for (int id : {IDC_LENGTH, IDC_LENGTH_HEX, IDC_LENGTH_DEC}) {
        EnableWindow(id, !checked);
    }
}

void CMakeSignatureDlg::ApplyEpOnlyRule() {
    const bool checked = epOnly_.GetCheck() == 1;
    for (int id : {IDC_START, IDC_START_VA, IDC_START_OFFSET}) {
        EnableWindow(id, !checked);
    }
}

// Gathers the controls' state unparsed; ReadMakeInputs checks it and turns it into a request. Call
// it on the window's thread, since it reads controls.
MakeInputs CMakeSignatureDlg::Inputs() const {
    MakeInputs inputs;
    inputs.folder = GetDlgItemPath(IDC_FOLDER);
    inputs.start = GetDlgItemText(IDC_START);
    inputs.length = GetDlgItemText(IDC_LENGTH);
    inputs.entryPoint = epOnly_.GetCheck() == 1;
    inputs.autoLength = autoLength_.GetCheck() == 1;
    inputs.startMode = startMode_;
    inputs.lengthRadix = lengthRadix_;
    inputs.generalize = IsDlgButtonChecked(IDC_GENERALIZE) == 1;
    return inputs;
}

// The request is meant for use only after a true return; on false the user has already been told
// what is missing.
bool CMakeSignatureDlg::ReadRequest(SampleRunRequest& request) const {
    switch (ReadMakeInputs(Inputs(), request)) {
        case MakeInputProblem::EmptyLength:
            MessageBox(Window(), kEmptyLength);
            return false;
        case MakeInputProblem::EmptyPath:
            MessageBox(Window(), kEmptyPath);
            return false;
        case MakeInputProblem::None:
            break;
    }
    return true;
}

void CMakeSignatureDlg::OnMake() {
    SampleRunRequest request;
    if (IsRunning() || !ReadRequest(request)) {
        return;
    }
    // Samples are not kept for a plain run, so the callback ignores its argument. It is skipped
    // after a stop, which leaves the earlier cut and dump in place.
    StartRun(sampler_, request, false, [this](std::vector<SplitSample>) {
        ForgetCut();
        dump_.SetWindowText(FormatSignatureDump(sampler_.CurrentText()));
    });
}

// Samples the folder into a separate sampler, then hands the kept samples to MeasureSamples. The
// sampler is a member because the run holds a reference to it after this method has returned; the
// IsRunning check keeps it from being replaced while in use.
void CMakeSignatureDlg::OnSplit() {
    SampleRunRequest request;
    if (IsRunning() || !ReadRequest(request)) {
        return;
    }
    request.eachWhole = true;
    const std::string folder = GetDlgItemPath(IDC_CLEAN_FOLDER);
    // Expanded before the run, so a folder without clean files is refused before any sampling. An
    // empty path is allowed and gives an empty list. The shared pointer lets both tasks and their
    // callbacks use one list without copying it.
    auto clean = std::make_shared<const std::vector<ScanTarget>>(
        folder.empty() ? std::vector<ScanTarget>{} : ExpandScanTargets({folder}, true));
    if (!folder.empty() && clean->empty()) {
        MessageBox(Window(), kNoCleanFiles, folder + kNoCleanFiles.text);
        return;
    }
    // The made signature and its cut stay as they are: the split has a sampler of its own.
    splitSampler_ = std::make_unique<SignatureSampler>();
    // Copied out because request is a local that is gone by the time the callback runs.
    const bool autoLength = request.autoLength;
    StartRun(*splitSampler_, request, true,
             [this, clean, autoLength](std::vector<SplitSample> samples) {
                 MeasureSamples(std::move(samples), autoLength, clean);
             });
}

// Called from the finishing callback of the sampling run, after EndTask has unlocked the controls,
// so BeginTask here records their true state again. The runner therefore has to accept a new Start
// from inside that callback.
void CMakeSignatureDlg::MeasureSamples(std::vector<SplitSample> samples, bool autoLength,
                                       std::shared_ptr<const std::vector<ScanTarget>> clean) {
    if (samples.empty()) {
        MessageBox(Window(), kNothingToSplit);
        return;
    }
    // Read here, on the window's thread, so that the work function needs no access to controls.
    const bool epOnly = epOnly_.GetCheck() == 1;
    // Must be taken before the samples are moved into the work function, which leaves the vector
    // without its contents.
    const std::size_t sampleCount = samples.size();
    BeginTask();
    runner_.Start(
        [samples = std::move(samples), autoLength, clean, epOnly](TaskProgress& progress) {
            return MeasureSplit(samples, ProposeGroups(samples, autoLength), epOnly, *clean,
                                ActiveCodeModel(), &progress);
        },
        [this, sampleCount, clean, epOnly](MeasuredSplit split) {
            if (EndTask(split.stopped)) {
                return;
            }
            // Groups measured without some of the clean files are not listed, as their hit counts
            // would be incomplete.
            if (split.unreadableClean > 0) {
                ShowUnreadClean(split.unreadableClean);
                return;
            }
            // Built before split.groups is moved into the dialog, since the summary reads the
            // split.
            const std::string summary = SplitSummaryText(sampleCount, split, clean->size());
            CSplitGroupsDlg groups(
                host_, std::move(split.groups), summary,
                {GetDlgItemText(IDC_TITLE), anchors_.GetItemText(anchors_.GetCurSel()),
                 GetDlgItemText(IDC_SHIFT), epOnly},
                Window());
            groups.DoModal();
        },
        [this](const TaskProgress& progress) { ShowProgress(progress); });
}

// Starts the clock that ShowProgress measures against and hides the previous task's line. Pair
// each call with one EndTask, which ends the wait cursor and restores the controls.
void CMakeSignatureDlg::BeginTask() {
    runStart_ = std::chrono::steady_clock::now();
    LockControls(true);
    BeginWaitCursor();
    progress_.ShowWindow(false);
}

bool CMakeSignatureDlg::EndTask(bool stopped) {
    EndWaitCursor();
    LockControls(false);
    stop_.ShowWindow(false);
    if (!stopped) {
        return false;
    }
    const TaskProgress& progress = *runner_.Progress();
    // What the window shows is still the last finished work's: say that this one ended early.
    progress_.SetWindowText("Stopped after " + std::to_string(progress.Done()) + " files.");
    progress_.ShowWindow(true);
    return true;
}

// The request is copied into the work function, but the sampler is held by reference and has to
// outlive the run. The note and entry point fields are reset before Start, because the run's
// thread writes to them from then on.
void CMakeSignatureDlg::StartRun(SignatureSampler& sampler, const SampleRunRequest& request,
                                 bool keepSamples,
                                 std::function<void(std::vector<SplitSample>)> then) {
    BeginTask();
    generalizationNote_.clear();
    // Only a file of this run puts its entry point in the start box.
    entryPointSeen_ = -1;
    // Without this reset, a run that finds the same offset as the one before would leave the start
    // box alone, even if the user had typed something else there.
    entryPointShown_ = -1;
    runner_.Start(
        [this, &sampler, request, keepSamples](TaskProgress& progress) {
            RunOutcome outcome;
            outcome.result = RunSampleFolder(
                sampler, request,
                [this, &outcome, keepSamples](const SampledFile& file) {
                    if (keepSamples && file.outcome == SampleOutcome::Sampled) {
                        outcome.samples.push_back(SplitSampleOf(file));
                    }
                    AfterFile(file);
                },
                &progress);
            return outcome;
        },
        [this, then = std::move(then)](RunOutcome outcome) {
            // Picks up an entry point found after the last progress tick; it comes before the stop
            // check, so a stopped run shows its last one too.
            ShowEntryPoint();
            if (EndTask(outcome.result.stopped)) {
                return;
            }
            // Where generalising stopped short is said once the run is over.
            progress_.SetWindowText(generalizationNote_);
            progress_.ShowWindow(!generalizationNote_.empty());
            then(std::move(outcome.samples));
        },
        [this](const TaskProgress& progress) {
            ShowEntryPoint();
            ShowProgress(progress);
        });
}

// Quick tasks finish without the line or the Stop button flashing up. With ticks 40 ms apart, one
// at 480 ms returns early and one at 520 ms shows both.
void CMakeSignatureDlg::ShowProgress(const TaskProgress& progress) {
    if (std::chrono::steady_clock::now() - runStart_ < kProgressAfter) {
        return;
    }
    progress_.SetWindowText(std::to_string(progress.Done()) + " files done, reading " +
                            progress.Current());
    progress_.ShowWindow(true);
    stop_.ShowWindow(true);
}

void CMakeSignatureDlg::OnBrowseClean() {
    BrowseForFolderInto(IDC_CLEAN_FOLDER, "Clean files the signature must not match");
}

void CMakeSignatureDlg::ShowUnreadClean(std::size_t unreadable) {
    MessageBox(Window(), kNotCut, Capitalized(UnreadCleanText(unreadable)) + kNotCut.text);
}

// Cuts from sampler_'s text and not from shortened_, so running it again with another clean folder
// starts from the whole made signature.
void CMakeSignatureDlg::OnShortest() {
    if (IsRunning()) {
        return;
    }
    if (sampler_.CurrentText().empty()) {
        MessageBox(Window(), kNothingToCut);
        return;
    }
    const std::string folder = GetDlgItemPath(IDC_CLEAN_FOLDER);
    if (folder.empty()) {
        MessageBox(Window(), kEmptyCleanPath);
        return;
    }
    const bool epOnly = epOnly_.GetCheck() == 1;
    // Worked out once, so the search and the outcome text shown by ShowCut use the same limit.
    const int minimum = MinimumBits(epOnly);
    BeginTask();
    runner_.Start(
        [signature = sampler_.CurrentText(), folder, epOnly, minimum](TaskProgress& progress) {
            ShortestRun run;
            // Expanded on the task's thread, so a large folder does not hold up the window. A
            // count of zero skips the search and is reported by ShowCut.
            const std::vector<ScanTarget> clean = ExpandScanTargets({folder}, true);
            run.clean = clean.size();
            if (!clean.empty()) {
                run.found = FindShortestSignature(signature, epOnly, clean, minimum,
                                                  ActiveCodeModel(), &progress);
            }
            return run;
        },
        [this, folder, minimum](ShortestRun run) {
            if (EndTask(run.found.stopped)) {
                return;
            }
            ShowCut(run, folder, minimum);
        },
        [this](const TaskProgress& progress) { ShowProgress(progress); });
}

// Both refusals return before shortened_ is assigned, so an earlier cut and its dump and plot stay
// as they were.
void CMakeSignatureDlg::ShowCut(const ShortestRun& run, const std::string& folder, int minimum) {
    if (run.clean == 0) {
        MessageBox(Window(), kNoCleanFiles, folder + kNoCleanFiles.text);
        return;
    }
    const ShortestSignature& found = run.found;
    // A clean file not read is one the cut was not checked against.
    if (!found.unreadable.empty()) {
        ShowUnreadClean(found.unreadable.size());
        return;
    }
    shortened_ = found.signature;
    dump_.SetWindowText(FormatSignatureDump(shortened_));
    if (CleanHitsPlot* plot = Plot()) {
        plot->SetCurve(found.cleanHitsByLength, SignatureRecord::ByteCountOf(shortened_.size()));
    }
    progress_.SetWindowText(Capitalized(ShortestOutcomeText(found, minimum)));
    progress_.ShowWindow(true);
}

// Runs between files on the run's thread and must not touch controls directly. The note is a plain
// string because the window reads it after the run; the entry point is atomic because progress
// ticks read it during the run.
void CMakeSignatureDlg::AfterFile(const SampledFile& file) {
    // On the run's thread: what the window shows goes through the window's thread.
    if (generalizationNote_.empty()) {
        generalizationNote_ = GeneralizationNote(file);
    }
    // A file without an entry point leaves the last one found in place.
    if (file.entryPointOffset) {
        entryPointSeen_ = *file.entryPointOffset;
    }
    // Other outcomes, such as Sampled, give null and show no box.
    const BoxText* box = file.outcome == SampleOutcome::NotPe        ? &kNotPe
                         : file.outcome == SampleOutcome::NotInFile  ? &kNotInFile
                         : file.outcome == SampleOutcome::Unreadable ? &kChangedWhileRead
                                                                     : nullptr;
    if (box != nullptr) {
        // The run waits for the box to be answered, as it always has.
        runner_.OnWindowThread([this, box, text = file.name + box->text] {
            // Brings the start box up to date before the message box holds up the run.
            ShowEntryPoint();
            MessageBox(Window(), *box, text);
            RestoreWaitCursor();
        });
    }
}

// Runs on the window's thread. The atomic is read once into a local, so the test and the text use
// the same value even if the run moves on. An offset of 6704 is shown as "00001A30"; -1 means none
// was found, and an unchanged offset returns early so that later ticks don't rewrite the box.
void CMakeSignatureDlg::ShowEntryPoint() {
    const std::int64_t offset = entryPointSeen_;
    if (offset < 0 || offset == entryPointShown_) {
        return;
    }
    entryPointShown_ = offset;
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(offset));
    SetDlgItemText(IDC_START, text);
    // The box now holds a file offset, so the radios and startMode_ have to switch with it;
    // otherwise Inputs would pass the number on as a VA.
    startVa_.SetCheck(0);
    startOffset_.SetCheck(1);
    startMode_ = StartMode::Offset;
}

// Saves each control's enabled state before disabling it, and puts that state back instead of
// enabling everything. With automatic length on, IDC_LENGTH is saved as disabled and stays so
// afterwards. Locking twice without an unlock between would record the disabled states and lose
// the real ones.
void CMakeSignatureDlg::LockControls(bool lock) {
    if (lock) {
        lockedControls_.clear();
        for (int id : kRunLockedControls) {
            lockedControls_.emplace_back(id, IsWindowEnabled(id));
            EnableWindow(id, false);
        }
        return;
    }
    for (const auto& [id, enabled] : lockedControls_) {
        EnableWindow(id, enabled);
    }
    lockedControls_.clear();
}

// The controls are not unlocked here; that happens in the task's finishing callback, through
// EndTask.
void CMakeSignatureDlg::OnStop() {
    runner_.Stop();
}

// The first Esc during a task stops it and keeps the dialog open; closing takes another one once
// the task has ended.
void CMakeSignatureDlg::OnCancel() {
    if (IsRunning()) {
        runner_.Stop();
        return;
    }
    CDialog::OnCancel();
}

// Appends the cut when there is one, otherwise the made signature, with the scan rule as it is
// ticked now. If AppendNewRecord returns false the dialog stays open with its inputs, so the user
// can correct them.
void CMakeSignatureDlg::OnOK() {
    if (IsRunning()) {
        return;
    }
    const NewRecordText text{AppendedSignature(), GetDlgItemText(IDC_TITLE),
                             anchors_.GetItemText(anchors_.GetCurSel()), GetDlgItemText(IDC_SHIFT),
                             epOnly_.GetCheck() == 1};
    if (AppendNewRecord(host_.Session(), text, *this)) {
        CDialog::OnOK();
    }
}
