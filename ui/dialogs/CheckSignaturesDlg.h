#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dialogs/StoreHost.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/ListCtrl.h"
#include "platform/TaskRunner.h"
#include "quality/CheckTable.h"
#include "store/OwningStore.h"
#include "tasks/TaskProgress.h"

class QTimer;

namespace Ui {
class CheckSignaturesDialog;
}  // namespace Ui

// Tries the host's records on a folder of samples and one of clean files,
// on every core while the main window stays usable, and lists what each
// record hit beside its lint findings. Modeless: Close hides it.
class CCheckSignaturesDlg : public CDialog {
public:
    explicit CCheckSignaturesDlg(StoreHost& host, QWidget* parent = nullptr);
    ~CCheckSignaturesDlg() override;

    // Shows the window (made the first time), its lint brought up to date.
    void Open();
    // The host's store changed: the lint findings are worked out again,
    // now when the window is shown, else when it is next opened.
    void StoreChanged();

    bool IsRunning() const { return run_.Running(); }
    // A lint is under way or waits for the store to settle.
    bool IsLinting() const;
    // The last run's progress; null before the first run.
    const TaskProgress* RunProgress() const { return run_.Progress(); }
    const std::vector<CheckRow>& Rows() const { return rows_; }
    const std::vector<std::string>& Unidentified() const { return unidentified_; }

protected:
    void SetupTemplate(QDialog& window) override;
    void DoDataExchange() override;
    bool OnInitDialog() override;
    // Esc and Close stop a run; otherwise they hide the window.
    void OnCancel() override;

private:
    DECLARE_MESSAGE_MAP(CCheckSignaturesDlg)

    // What a run hands back to the window.
    struct RunOutcome {
        std::vector<CheckRow> rows;
        std::vector<std::string> unidentified;
        std::string summary;
        std::string report;  // the JSON of `ruvo-sig test --json`
        std::string failure;
        bool stopped = false;
    };

    void OnSamplesChange();
    void OnCleanChange();
    void OnBrowseSamples();
    void OnBrowseClean();
    void OnRun();
    void OnStop();
    void OnSaveReport();
    void OnTableDispInfo(NotifyInfo& info);
    void OnUnidentifiedDispInfo(NotifyInfo& info);
    void OnTableHeaderClick(NotifyInfo& info);
    void OnTableDoubleClick(NotifyInfo& info);

    // What a job reads while the store changes; null (and said) when memory is short.
    std::shared_ptr<const OwningStore> StoreCopy();
    void StartLint();
    void RunDone(RunOutcome outcome);
    void ShowProgress(const TaskProgress& progress);
    // The rows again from the store's lint and the last run, sorted.
    void Rebuild();
    void EnableRunControls(bool running);

    StoreHost& host_;
    CListCtrl table_;
    CListCtrl unidentifiedList_;
    CProgressCtrl progressBar_;
    QTimer* lintTimer_ = nullptr;

    std::vector<CheckRow> lintRows_;
    std::vector<CheckRow> runRows_;
    std::vector<CheckRow> rows_;
    std::vector<std::string> unidentified_;
    std::string report_;
    CheckColumn sortColumn_ = CheckColumn::Number;
    bool sortDescending_ = false;
    bool lintAgain_ = false;
    bool lintStale_ = false;

    // The run reads its own copy of the store.
    TaskRunner run_;
    TaskRunner lint_;
    // The template's widgets, typed.
    std::unique_ptr<Ui::CheckSignaturesDialog> ui_;
};
