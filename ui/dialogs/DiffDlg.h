#pragma once

#include <memory>
#include <vector>

#include "diff/SignatureDiff.h"
#include "platform/Dialog.h"
#include "platform/ListCtrl.h"

namespace Ui {
class DiffDialog;
}  // namespace Ui

// Two records side by side, byte by byte, with the merge the user builds
// from them; OK means the merge, titled in the Signature Info dialog,
// replaces both in the store.
class CDiffDlg : public CDialog {
public:
    explicit CDiffDlg(QWidget* parent = nullptr);
    ~CDiffDlg() override;

    // First is the record with the lower list index.
    void SetRecords(const SignatureRecord& first, const SignatureRecord& second);
    const SignatureDiff& Diff() const { return diff_; }

protected:
    void SetupTemplate(QDialog& window) override;
    void DoDataExchange() override;
    bool OnInitDialog() override;
    // "Update DB with the Merge".
    void OnOK() override;

private:
    DECLARE_MESSAGE_MAP(CDiffDlg)

    void OnSetToFirst();
    void OnSetToSecond();
    void OnRecalc();
    void OnGetDispInfo(NotifyInfo& info);
    // The selected rows, ascending; empty after telling the user none is selected.
    std::vector<int> SelectedRows();
    void RefreshTable();

    SignatureDiff diff_;
    CListCtrl table_;
    // The template's widgets, typed.
    std::unique_ptr<Ui::DiffDialog> ui_;
};
