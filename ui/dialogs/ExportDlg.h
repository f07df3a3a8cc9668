#pragma once

#include "interchange/WriteExport.h"
#include "platform/Dialog.h"

class COrganizerDlg;

// Writes the main window's store in the format of another detector, into
// the current directory, which it shows.
class CExportDlg : public CDialog {
public:
    explicit CExportDlg(QWidget* parent = nullptr);

    // The main window whose store is written; nothing is written without one.
    COrganizerDlg* owner = nullptr;

protected:
    void SetupTemplate(QDialog& window) override;
    bool OnInitDialog() override;
    // "Go !".
    void OnOK() override;

private:
    DECLARE_MESSAGE_MAP(CExportDlg)

    void OnOrvik();
    void OnBrisk();
    void OnDnl();
    void OnKv();
    void OnYara();

    ExportFormat format_ = ExportFormat::None;
};
