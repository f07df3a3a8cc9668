/*
 * Converts signature text in place in the editor and appends the result as a record through the
 * host's session. Convert and Append take turns: ShowConverted enables exactly one of them and
 * makes it the default button. OnOK gathers the boxes into a NewRecordText, and the answer of
 * AppendNewRecord decides whether the dialog closes.
 */
#include "dialogs/SignatureConverterDlg.h"

#include "dialogs/RecordAppend.h"
#include "interchange/ConvertCompactSignature.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"
#include "res/BoxTexts.h"
#include "res/resource.h"
#include "text/Limits.h"
#include "ui_SignatureConverterDialog.h"

const std::vector<MessageMapEntry<CSignatureConverterDlg>>& CSignatureConverterDlg::MessageMap() {
    static const std::vector<MessageMapEntry<CSignatureConverterDlg>> map = {
        ON_BN_CLICKED(IDC_CONVERT, OnConvert),
        ON_BN_CLICKED(IDC_RESET, OnReset),
    };
    return map;
}

CSignatureConverterDlg::CSignatureConverterDlg(StoreHost& host, QWidget* parent)
    : CDialog(parent), host_(host) {}

CSignatureConverterDlg::~CSignatureConverterDlg() = default;

void CSignatureConverterDlg::SetupTemplate(QDialog& window) {
    ui_ = std::make_unique<Ui::SignatureConverterDialog>();
    ui_->setupUi(&window);
}

void CSignatureConverterDlg::DoDataExchange() {
    DDX_Control(IDC_EP_ONLY, epOnly_);
    DDX_Control(IDC_ANCHOR, anchors_);
    DDX_Control(IDC_SOURCE_STYLE, sourceStyle_);
    DDX_Control(IDC_EDITOR, editor_);
}

bool CSignatureConverterDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    editor_.SetDefaultCharFormat("Courier New", 10, false);
    ShowConverted(false, "");
    sourceStyle_.SetCurSel(0);
    anchors_.SetCurSel(-1);
    return true;
}

// Append needs both conditions: (true, "") enables IDOK, while (false, "") and (true, some fault)
// leave Convert as the enabled default.
void CSignatureConverterDlg::ShowConverted(bool converted, const std::string& fault) {
    // Until there is something to append, Enter converts.
    const bool appendable = converted && fault.empty();
    EnableWindow(IDOK, appendable);
    EnableWindow(IDC_CONVERT, !appendable);
    SetDefID(appendable ? IDOK : IDC_CONVERT);
    SetDlgItemText(IDC_CONVERT_REASON, fault);
}

// Source style 0 alone is rewritten. With another style chosen the editor's text stays untouched
// and goes straight to the appendable state with an empty fault.
void CSignatureConverterDlg::OnConvert() {
    const int style = sourceStyle_.GetCurSel();
    if (style == -1) {
        MessageBox(Window(), kNoSource);
        return;
    }
    std::string fault;
    if (style == 0) {
        const std::string source = GetDlgItemText(IDC_EDITOR);
        fault = CompactSignatureFault(source);
        // A text with a fault stays as typed, to be mended and converted again.
        if (fault.empty()) {
            if (const auto converted = ConvertCompactSignature(source)) {
                SetDlgItemText(IDC_EDITOR, *converted);
            } else {
                MessageBox(Window(), kEmptySignature);
            }
        }
    }
    ShowConverted(true, fault);
}

// The source style stays as chosen. Going back to the convert state matters because the emptied
// editor must not be offered for appending.
void CSignatureConverterDlg::OnReset() {
    SetDlgItemText(IDC_TITLE, "");
    SetDlgItemText(IDC_SHIFT, "");
    SetDlgItemText(IDC_EDITOR, "");
    anchors_.SetCurSel(0);
    epOnly_.SetCheck(0);
    ShowConverted(false, "");
}

// A refusal has already shown its own box and leaves the fields as typed, so the user can mend
// them and press Append again.
void CSignatureConverterDlg::OnOK() {
    const NewRecordText text{GetDlgItemText(IDC_EDITOR, kMaxConvertedLength),
                             GetDlgItemText(IDC_TITLE), anchors_.GetItemText(anchors_.GetCurSel()),
                             GetDlgItemText(IDC_SHIFT), epOnly_.GetCheck() == 1};
    if (AppendNewRecord(host_.Session(), text, *this)) {
        CDialog::OnOK();
    }
}
