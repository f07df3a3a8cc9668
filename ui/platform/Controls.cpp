/*
 * Gives a dialog's controls typed handles that hold only the owning dialog and an id. Once
 * attached, a handle finds its widget afresh on each call, so it stays usable when the dialog's
 * window is deleted and made again. Calls do nothing, or return a neutral value, when the handle
 * is unattached, the id is unknown or the widget is not of the type the call needs. The combo box
 * functions that change items or selection mute the widget's signals, so filling a list does not
 * look like a user's choice.
 */
#include "platform/Controls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalBlocker>

#include "platform/AnsiCodec.h"
#include "platform/Dialog.h"
#include "platform/SpinButton.h"

namespace {

// Where an item keeps the bytes it was made from.
constexpr int kItemBytesRole = Qt::UserRole + 1;

}  // namespace

// Nothing is looked up here: a wrong id shows only later, as a null from GetWidget. The owner is
// borrowed and must outlive the use of the handle.
void CWnd::Attach(CDialog& owner, int id) {
    owner_ = &owner;
    id_ = id;
}

QWidget* CWnd::GetWidget() const {
    return owner_ != nullptr ? owner_->GetDlgItem(id_) : nullptr;
}

void CWnd::EnableWindow(bool enable) {
    if (owner_ != nullptr) {
        owner_->EnableWindow(id_, enable);
    }
}

bool CWnd::IsWindowEnabled() const {
    return owner_ != nullptr && owner_->IsWindowEnabled(id_);
}

void CWnd::ShowWindow(bool show) {
    if (QWidget* widget = GetWidget()) {
        widget->setVisible(show);
    }
}

void CWnd::SetWindowText(std::string_view text) {
    if (owner_ != nullptr) {
        owner_->SetDlgItemText(id_, text);
    }
}

std::string CWnd::GetWindowText() const {
    return owner_ != nullptr ? owner_->GetDlgItemText(id_) : std::string();
}

void CEdit::SetSel(int start, int end) {
    if (auto* edit = qobject_cast<QLineEdit*>(GetWidget())) {
        const int length = static_cast<int>(edit->text().size());
        // The start is held to last, so the length cannot go negative. With five characters,
        // SetSel(2, -1) gives last 5 and selects three; SetSel(4, 2) selects none.
        const int last = end < 0 ? length : std::min(end, length);
        edit->setSelection(std::min(start, last), last - std::min(start, last));
    }
}

void CEdit::ReplaceSel(std::string_view text) {
    if (auto* edit = qobject_cast<QLineEdit*>(GetWidget())) {
        // QLineEdit holds an insertion to its length limit and validator, so less than the whole
        // text may go in.
        edit->insert(FromAnsi(text));
    }
}

int CButton::GetCheck() const {
    return owner_ != nullptr ? owner_->IsDlgButtonChecked(id_) : 0;
}

void CButton::SetCheck(int check) {
    if (owner_ != nullptr) {
        owner_->CheckDlgButton(id_, check);
    }
}

void CSpinButtonCtrl::SetBase(int base) {
    if (auto* spin = qobject_cast<SpinButton*>(GetWidget())) {
        spin->SetBase(base);
    }
}

void CSpinButtonCtrl::SetRange32(int lower, int upper) {
    if (auto* spin = qobject_cast<SpinButton*>(GetWidget())) {
        spin->SetRange(lower, upper);
    }
}

void CSpinButtonCtrl::SetPos(int position) {
    if (auto* spin = qobject_cast<SpinButton*>(GetWidget())) {
        spin->SetPosition(position);
    }
}

int CComboBoxEx::InsertItem(int index, std::string_view text, long data) {
    auto* combo = qobject_cast<QComboBox*>(GetWidget());
    if (combo == nullptr || index > combo->count()) {
        return -1;
    }
    // Any negative index appends. With three items, 3 appends too, and 4 was refused above.
    const int at = index < 0 ? combo->count() : index;
    // Qt makes the first item of an empty combo box current, which would be signalled as a
    // selection change.
    const QSignalBlocker quiet(combo);
    combo->insertItem(at, FromAnsi(text), QVariant::fromValue<qlonglong>(data));
    // An item gives back the bytes it was made from, which its shown text
    // may not carry (a title typed as UTF-8).
    combo->setItemData(at, QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                       kItemBytesRole);
    return at;
}

void CComboBoxEx::ResetContent() {
    if (auto* combo = qobject_cast<QComboBox*>(GetWidget())) {
        const QSignalBlocker quiet(combo);
        combo->clear();
    }
}

std::string CComboBoxEx::GetItemText(int index) const {
    auto* combo = qobject_cast<QComboBox*>(GetWidget());
    if (combo == nullptr || index < 0 || index >= combo->count()) {
        return std::string();
    }
    // Items that did not come from InsertItem have nothing under this role and give their shown
    // text.
    const QVariant bytes = combo->itemData(index, kItemBytesRole);
    return bytes.isValid() ? bytes.toByteArray().toStdString() : ToAnsi(combo->itemText(index));
}

long CComboBoxEx::GetItemData(int index) const {
    auto* combo = qobject_cast<QComboBox*>(GetWidget());
    return combo != nullptr && index >= 0 && index < combo->count()
               ? static_cast<long>(combo->itemData(index).toLongLong())
               : 0;
}

int CComboBoxEx::GetCount() const {
    auto* combo = qobject_cast<QComboBox*>(GetWidget());
    return combo != nullptr ? combo->count() : 0;
}

int CComboBoxEx::GetCurSel() const {
    auto* combo = qobject_cast<QComboBox*>(GetWidget());
    return combo != nullptr ? combo->currentIndex() : -1;
}

void CComboBoxEx::SetCurSel(int index) {
    if (auto* combo = qobject_cast<QComboBox*>(GetWidget())) {
        const QSignalBlocker quiet(combo);
        // With three items, an index of 3 or more becomes -1, which leaves nothing selected.
        combo->setCurrentIndex(index < combo->count() ? index : -1);
    }
}

void CRichEditCtrl::SetDefaultCharFormat(const char* face, int points, bool bold) {
    if (QWidget* widget = GetWidget()) {
        QFont font(face, points);
        // The hint and the fixed pitch steer Qt to a typewriter font when the named face is not
        // installed.
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        font.setBold(bold);
        widget->setFont(font);
    }
}

void CRichEditCtrl::SetReadOnly(bool readOnly) {
    if (auto* text = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        text->setReadOnly(readOnly);
    }
}

void CProgressCtrl::SetRange32(int lower, int upper) {
    if (auto* bar = qobject_cast<QProgressBar*>(GetWidget())) {
        bar->setRange(lower, upper);
    }
}

void CProgressCtrl::SetPos(int position) {
    if (auto* bar = qobject_cast<QProgressBar*>(GetWidget())) {
        // QProgressBar ignores a value outside its range, so the range has to be set first.
        bar->setValue(position);
    }
}
