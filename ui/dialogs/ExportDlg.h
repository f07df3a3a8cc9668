#pragma once

#include <memory>

#include "dialogs/StoreHost.h"
#include "interchange/WriteExport.h"
#include "platform/Dialog.h"

namespace Ui {
class ExportDialog;
}  // namespace Ui

// Writes the main window's store in the format of another detector, into
// the current directory, which it shows.
class CExportDlg : public CDialog {
public:
    explicit CExportDlg(StoreHost& host, QWidget* parent = nullptr);
    ~CExportDlg() override;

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
    // The template's widgets, typed.
    std::unique_ptr<Ui::ExportDialog> ui_;
};
