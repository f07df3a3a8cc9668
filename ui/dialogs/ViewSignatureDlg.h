#pragma once

#include <memory>

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "store/SignatureRecord.h"

namespace Ui {
class ViewSignatureDialog;
}  // namespace Ui

// A read-only view of one record: the title without its hint, the hint's
// anchor and shift, the ep-only flag and the signature's dump.
class CViewSignatureDlg : public CDialog {
public:
    explicit CViewSignatureDlg(QWidget* parent = nullptr);
    ~CViewSignatureDlg() override;

    SignatureRecord record;

protected:
    void SetupTemplate(QDialog& window) override;
    void DoDataExchange() override;
    bool OnInitDialog() override;

private:
    DECLARE_MESSAGE_MAP(CViewSignatureDlg)

    CRichEditCtrl signatureView_;
    CComboBoxEx hintBox_;
    CButton epOnlyBox_;
    // The template's widgets, typed.
    std::unique_ptr<Ui::ViewSignatureDialog> ui_;
};
