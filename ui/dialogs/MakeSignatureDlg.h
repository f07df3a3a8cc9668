#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "authoring/MakeRequest.h"
#include "authoring/SampleFolderRun.h"
#include "authoring/SampleSplit.h"
#include "authoring/SignatureSampler.h"
#include "dialogs/StoreHost.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/TaskRunner.h"
#include "quality/ShortestSignature.h"
#include "scan/ScanTargets.h"

class CleanHitsPlot;

namespace Ui {
class MakeSignatureDialog;
}  // namespace Ui

// Builds a new signature from a folder of sample files and appends it, with a
// title and a hint, to the host's store.
class CMakeSignatureDlg : public CDialog {
public:
    explicit CMakeSignatureDlg(StoreHost& host, QWidget* parent = nullptr);
    ~CMakeSignatureDlg() override;

    const std::string& CurrentText() const { return sampler_.CurrentText(); }
    // What Append appends: the made signature, or its cut once Shortest ran.
    const std::string& AppendedSignature() const {
        return shortened_.empty() ? sampler_.CurrentText() : shortened_;
    }
    // A run, Shortest or the split's measuring goes on, off the window's thread.
    bool IsRunning() const { return runner_.Running(); }

protected:
    void SetupTemplate(QDialog& window) override;
    void DoDataExchange() override;
    bool OnInitDialog() override;
    // Append.
    void OnOK() override;
    // Esc and the close box stop a run; otherwise they end the dialog.
    void OnCancel() override;

private:
    DECLARE_MESSAGE_MAP(CMakeSignatureDlg)

    void OnBrowseFolder();
    void OnStartVa();
    void OnStartOffset();
    void OnLengthHex();
    void OnLengthDec();
    void OnKvStyle();
    void OnAutoLength();
    void OnEpOnly();
    void OnMake();
    void OnStop();
    void OnBrowseClean();
    void OnCleanChange();
    void ForgetCut();
    CleanHitsPlot* Plot() const;
    // Cuts the made signature to its shortest beginning no clean file holds.
    void OnShortest();
    // The box that refuses a cut some clean files were not read for.
    void ShowUnreadClean(std::size_t unreadable);
    // Groups the samples into families and lists a record for each to append.
    void OnSplit();

    void ApplyKvStyleRule();
    void ApplyAutoLengthRule();
    void ApplyEpOnlyRule();
    MakeInputs Inputs() const;
    // False after telling what the inputs lack.
    bool ReadRequest(SampleRunRequest& request) const;
    // What a run hands back: its counts, and each sample when they are kept.
    struct RunOutcome {
        SampleRunResult result;
        std::vector<SplitSample> samples;
    };
    // What Shortest hands back: how many clean files there were, and the cut.
    struct ShortestRun {
        std::size_t clean = 0;
        ShortestSignature found;
    };
    // A run over the folder into `sampler` off the window's thread; `then`
    // gets the samples (when kept) once it is over, unless it was stopped.
    void StartRun(SignatureSampler& sampler, const SampleRunRequest& request, bool keepSamples,
                  std::function<void(std::vector<SplitSample>)> then);
    // The split's second step: the families proposed, cut and weighed off the
    // window's thread, then listed.
    void MeasureSamples(std::vector<SplitSample> samples, bool autoLength,
                        std::shared_ptr<const std::vector<ScanTarget>> clean);
    // Controls locked and the wait cursor on for a task, and back; EndTask
    // says "Stopped after N files." and returns true when the task's result
    // says it stopped short (a Stop that came after its last file changes nothing).
    void BeginTask();
    bool EndTask(bool stopped);
    // The progress line and Stop, once a task has taken a while.
    void ShowProgress(const TaskProgress& progress);
    void ShowCut(const ShortestRun& run, const std::string& folder, int minimum);
    // On the run's thread, after each file.
    void AfterFile(const SampledFile& file);
    // The entry point of the last PE file sampled, in the start box.
    void ShowEntryPoint();
    // Every control but Stop disabled for the run, and back as they were.
    void LockControls(bool lock);

    SignatureSampler sampler_;
    // The split's samples, apart from the made signature.
    std::unique_ptr<SignatureSampler> splitSampler_;
    std::string shortened_;
    StartMode startMode_ = StartMode::Va;
    LengthRadix lengthRadix_ = LengthRadix::Hex;
    CRichEditCtrl dump_;
    CComboBoxEx anchors_;
    CButton kvStyle_;
    CButton epOnly_;
    CButton autoLength_;
    CButton lengthHex_;
    CButton lengthDec_;
    CButton startVa_;
    CButton startOffset_;
    CStatic progress_;
    CButton stop_;

    // The first file whose operands were not generalised to the sample's end,
    // and why; written by the run's thread, read once it is over.
    std::string generalizationNote_;
    // The entry point the run found last (-1: none), and the one the start box shows.
    std::atomic<std::int64_t> entryPointSeen_{-1};
    std::int64_t entryPointShown_ = -1;
    std::chrono::steady_clock::time_point runStart_;
    std::vector<std::pair<int, bool>> lockedControls_;
    StoreHost& host_;
    // The template's widgets, typed.
    std::unique_ptr<Ui::MakeSignatureDialog> ui_;
    // Last: its thread is stopped and joined before the rest goes.
    TaskRunner runner_;
};
