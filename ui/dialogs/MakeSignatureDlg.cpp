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
#include "res/resource.h"
#include "scan/ScanTargets.h"
#include "text/SignatureDump.h"
#include "ui_MakeSignatureDialog.h"
#include "widgets/CleanHitsPlot.h"

namespace {

// A run that takes longer than this shows its progress and a Stop button.
constexpr std::chrono::milliseconds kProgressAfter(500);
// How often a run lets the window repaint and take Esc or Stop.
constexpr std::chrono::milliseconds kPumpEvery(40);

// The controls a run locks, in tab order.
constexpr int kRunLockedControls[] = {
    IDC_FOLDER, IDC_BROWSE_FOLDER, IDC_START,        IDC_START_VA,    IDC_START_OFFSET,
    IDC_LENGTH, IDC_LENGTH_HEX,    IDC_LENGTH_DEC,   IDC_AUTO_LENGTH, IDC_EP_ONLY,
    IDC_TITLE,  IDC_KV_STYLE,      IDC_ANCHOR,       IDC_SHIFT,       IDC_RUN_MAKE,
    IDOK,       IDC_CLEAN_FOLDER,  IDC_BROWSE_CLEAN, IDC_SHORTEST,    IDC_GENERALIZE,
    IDC_SPLIT,
};

constexpr char kCleanSetting[] = "make/clean";

// A sentence of the core's, as a line of its own begins.
std::string Capitalized(std::string text) {
    if (!text.empty()) {
        text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
    }
    return text;
}

void ShowError(QWidget* owner, const std::string& text, const char* caption) {
    MessageBox(owner, text, caption, MB_ICONERROR | MB_OK);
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
    : CDialog(parent), host_(host) {}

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
    ApplyKvStyleRule();
    autoLength_.SetCheck(1);
    ApplyAutoLengthRule();
    epOnly_.SetCheck(1);
    ApplyEpOnlyRule();
    startVa_.SetCheck(1);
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

void CMakeSignatureDlg::OnCleanChange() {
    PlatformService::Current().SetSetting(kCleanSetting, GetDlgItemPath(IDC_CLEAN_FOLDER));
}

CleanHitsPlot* CMakeSignatureDlg::Plot() const {
    return dynamic_cast<CleanHitsPlot*>(GetDlgItem(IDC_CLEAN_PLOT));
}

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

bool CMakeSignatureDlg::ReadRequest(SampleRunRequest& request) const {
    switch (ReadMakeInputs(Inputs(), request)) {
        case MakeInputProblem::EmptyLength:
            ShowError(Window(), "Gimme a length, plz ...", "Empty length !");
            return false;
        case MakeInputProblem::EmptyPath:
            ShowError(Window(), "Gimme a path, plz ...", "Empty path !");
            return false;
        case MakeInputProblem::None:
            break;
    }
    return true;
}

void CMakeSignatureDlg::OnMake() {
    SampleRunRequest request;
    if (running_ || !ReadRequest(request)) {
        return;
    }
    if (!Run(sampler_, request, nullptr).stopped) {
        ForgetCut();
        dump_.SetWindowText(FormatSignatureDump(sampler_.CurrentText()));
    }
}

void CMakeSignatureDlg::OnSplit() {
    SampleRunRequest request;
    if (running_ || !ReadRequest(request)) {
        return;
    }
    request.eachWhole = true;
    const std::string folder = GetDlgItemPath(IDC_CLEAN_FOLDER);
    const std::vector<ScanTarget> clean =
        folder.empty() ? std::vector<ScanTarget>{} : ExpandScanTargets({folder}, true);
    if (!folder.empty() && clean.empty()) {
        ShowError(Window(), folder + " holds no file to compare with ...", "No clean files !");
        return;
    }
    // The made signature and its cut stay as they are: the split has a sampler of its own.
    SignatureSampler sampler;
    std::vector<SplitSample> samples;
    if (Run(sampler, request, &samples).stopped) {
        return;
    }
    if (samples.empty()) {
        ShowError(Window(), "No file of the folder could be sampled at that start ...",
                  "Nothing to split !");
        return;
    }
    const bool epOnly = epOnly_.GetCheck() == 1;
    BeginWaitCursor();
    MeasuredSplit split = MeasureSplit(samples, ProposeGroups(samples, request.autoLength), epOnly,
                                       clean, ActiveCodeModel());
    EndWaitCursor();
    if (split.unreadableClean > 0) {
        ShowUnreadClean(split.unreadableClean);
        return;
    }
    const std::string summary = SplitSummaryText(samples.size(), split, clean.size());
    CSplitGroupsDlg groups(host_, std::move(split.groups), summary,
                           {GetDlgItemText(IDC_TITLE), anchors_.GetItemText(anchors_.GetCurSel()),
                            GetDlgItemText(IDC_SHIFT), epOnly},
                           Window());
    groups.DoModal();
}

SampleRunResult CMakeSignatureDlg::Run(SignatureSampler& sampler, const SampleRunRequest& request,
                                       std::vector<SplitSample>* samples) {
    running_ = true;
    stopRequested_ = false;
    runStart_ = std::chrono::steady_clock::now();
    lastPump_ = runStart_;
    LockControls(true);
    BeginWaitCursor();
    progress_.ShowWindow(false);
    generalizationNote_.clear();
    int done = 0;
    const SampleRunResult result = RunSampleFolder(
        sampler, request,
        [this, &done, samples](const SampledFile& file) {
            ++done;
            if (samples != nullptr && file.outcome == SampleOutcome::Sampled) {
                samples->push_back(SplitSampleOf(file));
            }
            AfterFile(file);
        },
        [this, &done](const std::string& name) { return BeforeFile(done, name); });
    EndWaitCursor();
    LockControls(false);
    stop_.ShowWindow(false);
    running_ = false;
    if (result.stopped) {
        // The dump still shows the run before: say that this one ended early.
        progress_.SetWindowText("Stopped after " + std::to_string(done) + " files.");
        progress_.ShowWindow(true);
        return result;
    }
    // Where generalising stopped short is said once the run is over.
    progress_.SetWindowText(generalizationNote_);
    progress_.ShowWindow(!generalizationNote_.empty());
    return result;
}

void CMakeSignatureDlg::OnBrowseClean() {
    BrowseForFolderInto(IDC_CLEAN_FOLDER, "Clean files the signature must not match");
}

void CMakeSignatureDlg::ShowUnreadClean(std::size_t unreadable) {
    ShowError(Window(), Capitalized(UnreadCleanText(unreadable)) + " ...", "Not cut !");
}

void CMakeSignatureDlg::OnShortest() {
    if (running_) {
        return;
    }
    if (sampler_.CurrentText().empty()) {
        ShowError(Window(), "Make a signature first, then cut it ...", "Nothing to cut !");
        return;
    }
    const std::string folder = GetDlgItemPath(IDC_CLEAN_FOLDER);
    if (folder.empty()) {
        ShowError(Window(), "Gimme a folder of clean files, plz ...", "Empty clean path !");
        return;
    }
    BeginWaitCursor();
    const std::vector<ScanTarget> clean = ExpandScanTargets({folder}, true);
    const bool epOnly = epOnly_.GetCheck() == 1;
    const int minimum = MinimumBits(epOnly);
    const ShortestSignature found = clean.empty()
                                        ? ShortestSignature{}
                                        : FindShortestSignature(sampler_.CurrentText(), epOnly,
                                                                clean, minimum, ActiveCodeModel());
    EndWaitCursor();
    if (clean.empty()) {
        ShowError(Window(), folder + " holds no file to compare with ...", "No clean files !");
        return;
    }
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

bool CMakeSignatureDlg::BeforeFile(int done, const std::string& name) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ >= kPumpEvery) {
        lastPump_ = now;
        if (now - runStart_ >= kProgressAfter) {
            progress_.SetWindowText(std::to_string(done) + " files done, reading " + name);
            progress_.ShowWindow(true);
            stop_.ShowWindow(true);
        }
        PumpMessages();
    }
    return !stopRequested_;
}

void CMakeSignatureDlg::AfterFile(const SampledFile& file) {
    if (generalizationNote_.empty()) {
        generalizationNote_ = GeneralizationNote(file);
    }
    if (file.outcome == SampleOutcome::NotPe) {
        ShowError(Window(), file.name, "Is NOT PE !");
        RestoreWaitCursor();
    } else if (file.outcome == SampleOutcome::NotInFile) {
        ShowError(Window(),
                  file.name + " holds nothing at that virtual address and is left out ...",
                  "Not in the file !");
        RestoreWaitCursor();
    } else if (file.outcome == SampleOutcome::Unreadable) {
        ShowError(Window(),
                  file.name +
                      " changed while it was read and is left out, make again once "
                      "nothing writes to it ...",
                  "Read error !");
        RestoreWaitCursor();
    }
    if (file.entryPointOffset) {
        char offset[16];
        std::snprintf(offset, sizeof offset, "%08X", static_cast<unsigned>(*file.entryPointOffset));
        SetDlgItemText(IDC_START, offset);
        startVa_.SetCheck(0);
        startOffset_.SetCheck(1);
        startMode_ = StartMode::Offset;
    }
}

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

void CMakeSignatureDlg::OnStop() {
    stopRequested_ = true;
}

void CMakeSignatureDlg::OnCancel() {
    if (running_) {
        stopRequested_ = true;
        return;
    }
    CDialog::OnCancel();
}

void CMakeSignatureDlg::OnOK() {
    if (running_) {
        return;
    }
    const NewRecordText text{AppendedSignature(), GetDlgItemText(IDC_TITLE),
                             anchors_.GetItemText(anchors_.GetCurSel()), GetDlgItemText(IDC_SHIFT),
                             epOnly_.GetCheck() == 1};
    if (AppendNewRecord(host_.Session(), text, *this)) {
        CDialog::OnOK();
    }
}
