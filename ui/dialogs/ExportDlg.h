#pragma once

#include "dialogs/StoreHost.h"
#include "interchange/WriteExport.h"
#include "platform/Dialog.h"

// Writes the main window's store in the format of another detector, into
// the current directory, which it shows.
class CExportDlg : public CDialog {
public:
    explicit CExportDlg(StoreHost& host, QWidget* parent = nullptr);

protected:
    void SetupTemplate(QDialog& window) override;
    bool OnInitDialog() override;
    // "Go !".
    void OnOK() override;

private:
    DECLARE_MESSAGE_MAP(CExportDlg)

    // A radio clicked: the format of the one checked is the choice.
    void OnFormat();

    ExportFormat format_ = ExportFormat::None;
    StoreHost& host_;
};
