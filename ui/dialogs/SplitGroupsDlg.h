#pragma once

#include <memory>
#include <string>
#include <vector>

#include "authoring/SplitMeasure.h"
#include "dialogs/StoreHost.h"
#include "platform/Dialog.h"
#include "platform/ListCtrl.h"

// What every record of a split shares, as Make's window holds it.
struct SplitRecordSettings {
    std::string title;  // each record's title is this and its group's number
    std::string anchor;
    std::string shift;
    bool epOnly = false;
};

namespace Ui {
class SplitGroupsDialog;
}  // namespace Ui

// The families a split found in a folder of samples, one record proposed
// for each: the author appends the selected ones or all. It ends with OK
// once every group that gives a record was appended.
class CSplitGroupsDlg : public CDialog {
public:
    CSplitGroupsDlg(StoreHost& host, std::vector<MeasuredGroup> groups, std::string summary,
                    SplitRecordSettings settings, QWidget* parent = nullptr);
    ~CSplitGroupsDlg() override;

protected:
    void SetupTemplate(QDialog& window) override;
    void DoDataExchange() override;
    bool OnInitDialog() override;
    // Append: the selected groups.
    void OnOK() override;

private:
    DECLARE_MESSAGE_MAP(CSplitGroupsDlg)

    void OnAppendAll();
    void OnGetDispInfo(NotifyInfo& info);
    // Appends the records of these rows that were not appended yet, each
    // refusal told in its own box; ends the dialog once none is left.
    void Append(const std::vector<int>& items);
    // A group that gives a record the store has not taken yet.
    bool Waiting(std::size_t index) const;

    std::vector<MeasuredGroup> groups_;
    std::vector<bool> appended_;
    std::string summary_;
    SplitRecordSettings settings_;
    CListCtrl table_;
    StoreHost& host_;
    // The template's widgets, typed.
    std::unique_ptr<Ui::SplitGroupsDialog> ui_;
};
