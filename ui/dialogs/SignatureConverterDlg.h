#pragma once

#include <memory>

#include "dialogs/StoreHost.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"

namespace Ui {
class SignatureConverterDialog;
}  // namespace Ui

// Turns a compact signature of another detector into the database's text and
// appends it, with a title, a hint and the flag, to the main window's store.
class CSignatureConverterDlg : public CDialog {
public:
    explicit CSignatureConverterDlg(StoreHost& host, QWidget* parent = nullptr);
    ~CSignatureConverterDlg() override;

protected:
    void SetupTemplate(QDialog& window) override;
    void DoDataExchange() override;
    bool OnInitDialog() override;
    // Append.
    void OnOK() override;

private:
    DECLARE_MESSAGE_MAP(CSignatureConverterDlg)

    void OnConvert();
    void OnReset();
    // Convert enabled and Append disabled while the source is edited; the other way once converted.
    // Append is enabled (and the default button) once a text converted
    // without a fault; otherwise Convert is, and `fault` says what is wrong.
    void ShowConverted(bool converted, const std::string& fault);

    CButton epOnly_;
    CComboBoxEx anchors_;
    CComboBoxEx sourceStyle_;
    CRichEditCtrl editor_;
    StoreHost& host_;
    // The template's widgets, typed.
    std::unique_ptr<Ui::SignatureConverterDialog> ui_;
};
