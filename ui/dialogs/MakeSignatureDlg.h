#pragma once

#include <chrono>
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
    bool IsRunning() const { return running_; }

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
    // A run over the folder into `sampler`, each sample kept in `samples` when given.
    SampleRunResult Run(SignatureSampler& sampler, const SampleRunRequest& request,
                        std::vector<SplitSample>* samples);
    // Before each file: the progress line once the run has taken a while,
    // and the window kept alive. False once a stop was asked for.
    bool BeforeFile(int done, const std::string& name);
    void AfterFile(const SampledFile& file);
    // Every control but Stop disabled for the run, and back as they were.
    void LockControls(bool lock);

    SignatureSampler sampler_;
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

    bool running_ = false;
    // The first file whose operands were not generalised to the sample's end, and why.
    std::string generalizationNote_;
    bool stopRequested_ = false;
    std::chrono::steady_clock::time_point runStart_;
    std::chrono::steady_clock::time_point lastPump_;
    std::vector<std::pair<int, bool>> lockedControls_;
    StoreHost& host_;
    // The template's widgets, typed.
    std::unique_ptr<Ui::MakeSignatureDialog> ui_;
};
