/*
 * Gives dialogs a Win32-style interface over Qt widgets: controls are addressed by numeric id, and
 * Qt signals become Dispatch calls that lead to OnMessage. Create builds the window from its
 * template, prepares edits and spin buttons, connects the signals, then runs DoDataExchange and
 * OnInitDialog. DialogWindow hands Enter, Escape, closing and edit focus back to the owning
 * CDialog. EndDialog stores a result and closes the window, and DoModal returns that result after
 * OnDestroy. Widgets are tied to ids by object name, so one whose name is not a resource name
 * takes no part.
 */
#include "platform/Dialog.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>

#include "platform/AnsiCodec.h"
#include "platform/Controls.h"
#include "platform/DialogWindow.h"
#include "platform/Menu.h"
#include "platform/ReportListView.h"
#include "platform/ResourceNames.h"
#include "platform/SpinButton.h"
#include "platform/Win32Constants.h"

namespace {

constexpr char kSystemMenuButton[] = "systemMenuButton";

// Gives 0 for an object whose name is not a resource name; WireControls and Dispatch both pass
// over that id.
int ControlId(const QObject* object) {
    return ResourceIdOf(object->objectName().toLatin1().constData());
}

}  // namespace

DialogWindow::DialogWindow(CDialog& owner, QWidget* parent) : QDialog(parent), owner_(owner) {}

// Qt calls this for Escape. The base version is not called, so the window stays open unless the
// owner's OnCancel leads to EndDialog.
void DialogWindow::reject() {
    owner_.OnCancel();
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event stops Qt from closing the window itself; an OnClose that does not reach
    // EndDialog therefore keeps the dialog open.
    event->ignore();
    owner_.OnClose();
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    // Enter on the keypad arrives with KeypadModifier set, so that one modifier is masked out;
    // combined with Ctrl, Shift or Alt the key goes to QDialog.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->isDefault()) {
            // A disabled or hidden default button swallows Enter: nothing is clicked and OnOK is
            // not reached. OnOK runs only when no button is the default.
            if (button->isEnabled() && button->isVisible()) {
                button->click();
            }
            return;
        }
    }
    owner_.OnOK();
}

// WireControls installs this filter on the line edits that have an id. The event goes on to
// QDialog::eventFilter whether or not a notification was raised.
bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
    // A popup's own focus round trip (an edit's context menu) is no new focus.
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        NotifyInfo info;
        owner_.Dispatch(Notification::EditSetFocus, ControlId(watched), info);
    }
    return QDialog::eventFilter(watched, event);
}

CDialog::CDialog(QWidget* parent) : parent_(parent) {}

CDialog::~CDialog() {
    // The handlers belong to the derived dialog, which is gone by now: the
    // window's last signals must not reach them.
    destroyed_ = true;
    delete window_.data();
}

QDialog* CDialog::Window() const {
    return window_.data();
}

// Calling this again while the window exists changes nothing, so controls are not connected twice
// and OnInitDialog is not repeated.
bool CDialog::Create() {
    if (window_) {
        return true;
    }
    window_ = new DialogWindow(*this, parent_);
    // Reset before the hooks below run, because OnInitDialog may already call EndDialog and
    // DoModal looks at ended_ afterwards.
    ended_ = false;
    result_ = 0;
    SetupTemplate(*window_);
    // Edits that take digits only, as the template marks them.
    for (auto* edit : window_->findChildren<QLineEdit*>()) {
        if (edit->property("digitsOnly").toBool()) {
            // The star accepts empty text, so the field can be cleared. The edit is the
            // validator's parent and deletes it.
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
        }
    }
    for (auto* spin : window_->findChildren<SpinButton*>()) {
        const QString buddy = spin->property("buddy").toString();
        // An empty buddy name and a name that matches no line edit both end up as a null buddy.
        spin->SetBuddy(buddy.isEmpty() ? nullptr : window_->findChild<QLineEdit*>(buddy));
    }
    // Signals are connected before the two hooks, so changes these make to controls can already
    // reach OnMessage. Handlers must cope with a dialog that is only partly initialized.
    WireControls();
    DoDataExchange();
    OnInitDialog();
    return true;
}

int CDialog::DoModal() {
    Create();
    // If OnInitDialog already ended the dialog, exec would show it again and wait for a second
    // end.
    if (!ended_) {
        window_->exec();
    }
    // Runs before the window is deleted, so an override can still read the controls.
    OnDestroy();
    delete window_.data();
    return result_;
}

void CDialog::EndDialog(int result) {
    // The state is stored before done, which releases the exec loop in DoModal. Without a window
    // only the state is recorded, and the next Create resets it.
    ended_ = true;
    result_ = result;
    if (window_) {
        window_->done(result);
    }
}

void CDialog::OnOK() {
    EndDialog(IDOK);
}
void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}
void CDialog::OnClose() {
    OnCancel();
}
bool CDialog::OnCommand(int) {
    return false;
}
void CDialog::OnSysCommand(int) {}

bool CDialog::Dispatch(Notification code, int id, NotifyInfo& info) {
    // False means either that OnMessage returned false or that the notification was dropped
    // because of id 0 or a dialog under destruction.
    return id != 0 && !destroyed_ && OnMessage(code, id, info);
}

QWidget* CDialog::GetDlgItem(int id) const {
    if (!window_) {
        return nullptr;
    }
    // One id can have several names, so they are tried in table order and the first that names a
    // widget wins.
    for (const char* name : ResourceNamesOf(id)) {
        if (QWidget* widget = window_->findChild<QWidget*>(name)) {
            return widget;
        }
    }
    return nullptr;
}

void CDialog::SetDlgItemText(int id, std::string_view text) {
    SetDlgItemQText(id, FromAnsi(text));
}

void CDialog::SetDlgItemPath(int id, const std::string& path) {
    SetDlgItemQText(id, QFile::decodeName(path.c_str()));
}

std::string CDialog::GetDlgItemText(int id, std::size_t maxChars) const {
    std::string text = ToAnsi(GetDlgItemQText(id));
    // The cut comes after the conversion, so maxChars counts bytes of the ANSI text and not
    // QString units.
    text.resize(std::min(text.size(), maxChars));
    return text;
}

std::string CDialog::GetDlgItemPath(int id, std::size_t maxChars) const {
    std::string path = QFile::encodeName(GetDlgItemQText(id)).toStdString();
    path.resize(std::min(path.size(), maxChars));
    return path;
}

void CDialog::SetDlgItemQText(int id, const QString& value) {
    QWidget* widget = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        {
            // Blocked so that textChanged does not add a second EditChange to the one dispatched
            // below. The inner scope lifts the block first, so an edit changed again by the
            // handler signals normally.
            const QSignalBlocker quiet(edit);
            edit->setText(value);
        }
        // As on Win32, setting an edit's text always raises its change notification.
        NotifyInfo info;
        Dispatch(Notification::EditChange, id, info);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(value);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        // Unlike a line edit, a plain text edit or combo box set from code raises no notification.
        const QSignalBlocker quiet(text);
        text->setPlainText(value);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        const QSignalBlocker quiet(combo);
        combo->setEditText(value);
    }
}

// An id with no widget, or with a widget of a kind not listed here, reads as an empty string.
QString CDialog::GetDlgItemQText(int id) const {
    QWidget* widget = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text();
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        // Line breaks read back as CR LF, as from a rich edit.
        return text->toPlainText().replace('\n', "\r\n");
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        return combo->currentText();
    }
    return QString();
}

void CDialog::EnableWindow(int id, bool enable) {
    if (QWidget* widget = GetDlgItem(id)) {
        widget->setEnabled(enable);
    }
}

bool CDialog::IsWindowEnabled(int id) const {
    const QWidget* widget = GetDlgItem(id);
    return widget != nullptr && widget->isEnabled();
}

int CDialog::IsDlgButtonChecked(int id) const {
    const auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    return button != nullptr && button->isChecked() ? 1 : 0;
}

void CDialog::CheckDlgButton(int id, int check) {
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id))) {
        const QSignalBlocker quiet(button);
        button->setChecked(check != 0);
    }
}

void CDialog::CenterWindow() {
    if (!window_) {
        return;
    }
    // Without a parent the usable area of the primary screen serves; with no screen either, the
    // empty rectangle fails isValid and the window stays put.
    const QRect area = parent_ != nullptr ? parent_->window()->geometry()
                       : QGuiApplication::primaryScreen()
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : QRect();
    if (area.isValid()) {
        // With an area centre of (500, 400) and a window whose own centre is (200, 150), the top
        // left corner goes to (300, 250).
        window_->move(area.center() - window_->rect().center());
    }
}

CMenu* CDialog::GetSystemMenu() {
    // The menu is built on the first successful call and then reused. A call that finds no button
    // returns null and leaves the next call free to try again.
    if (!systemMenu_) {
        auto* button = window_ ? window_->findChild<QToolButton*>(kSystemMenuButton) : nullptr;
        if (button == nullptr) {
            return nullptr;
        }
        systemMenu_ = std::make_unique<CMenu>();
        systemMenu_->AttachToButton(*this, *button);
    }
    return systemMenu_.get();
}

void CDialog::DDX_Control(int id, CWnd& control) {
    control.Attach(*this, id);
}

void CDialog::WireControls() {
    for (QWidget* widget : window_->findChildren<QWidget*>()) {
        const int id = ControlId(widget);
        if (id == 0) {
            continue;
        }
        // Copied into each connection below, so every control keeps its own id. The window is the
        // context object of these connections, which end when it is deleted.
        auto notify = [this, id](Notification code) {
            NotifyInfo info;
            Dispatch(code, id, info);
        };
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            QObject::connect(button, &QAbstractButton::clicked, window_,
                             [notify] { notify(Notification::ButtonClicked); });
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            QObject::connect(edit, &QLineEdit::textChanged, window_,
                             [notify] { notify(Notification::EditChange); });
            edit->installEventFilter(window_);
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
            QObject::connect(text, &QPlainTextEdit::textChanged, window_,
                             [notify] { notify(Notification::EditChange); });
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // Qt emits activated only for a choice by the user, so selecting an index from code
            // does not raise ComboSelChange.
            QObject::connect(combo, &QComboBox::activated, window_,
                             [notify] { notify(Notification::ComboSelChange); });
            QObject::connect(combo, &QComboBox::editTextChanged, window_,
                             [notify] { notify(Notification::ComboEditChange); });
        } else if (auto* list = qobject_cast<ReportListView*>(widget)) {
            list->ConnectTo(*this, id);
        }
    }
}
