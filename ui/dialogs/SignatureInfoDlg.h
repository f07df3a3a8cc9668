#pragma once

#include <memory>
#include <string_view>

#include "platform/Controls.h"
#include "platform/Dialog.h"

class SignatureDiff;

namespace Ui {
class SignatureInfoDialog;
}  // namespace Ui

// The last step of a merge: the merged signature with its flag, and the
// title line it gets, chosen from the two sources' or typed, with a hint.
class CSignatureInfoDlg : public CDialog {
public:
    explicit CSignatureInfoDlg(QWidget* parent = nullptr);
    ~CSignatureInfoDlg() override;

    // The diff whose merge gets the title; nothing is shown or written without one.
    SignatureDiff* diff = nullptr;

protected:
    void SetupTemplate(QDialog& window) override;
    void DoDataExchange() override;
    bool OnInitDialog() override;
    // Apply.
    void OnOK() override;

private:
    DECLARE_MESSAGE_MAP(CSignatureInfoDlg)

    void OnTitleEditChange();
    // The Shft and Hint boxes follow a title line's hint.
    void ShowHint(std::string_view titleLine);

    CComboBoxEx titles_;
    CRichEditCtrl signatureView_;
    CButton epOnly_;
    CComboBoxEx anchors_;
    // The template's widgets, typed.
    std::unique_ptr<Ui::SignatureInfoDialog> ui_;
};
