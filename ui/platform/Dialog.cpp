/*
 * Runs dialogs whose controls are known by id. Create makes the window, lets the subclass fill it,
 * maps the ids and wires the controls before DoDataExchange and OnInitDialog run. Notifications
 * then meet in Dispatch, which asks the message map first and falls back on OnOK and OnCancel,
 * while DialogWindow turns Escape, the close box, Enter and focus changes into calls on the same
 * dialog. EndDialog records the result and leaves the modal loop, after which DoModal calls
 * OnDestroy and deletes the window. The window is held by a QPointer that turns null with its
 * deletion, and item calls then find no control.
 */
#include "platform/Dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>

#include "platform/AnsiCodec.h"
#include "platform/ControlAdapter.h"
#include "platform/Controls.h"
#include "platform/DialogWindow.h"
#include "platform/Menu.h"
#include "platform/PlatformService.h"
#include "platform/ResourceNames.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"
#include "text/ShownText.h"

namespace {

constexpr char kSystemMenuButton[] = "systemMenuButton";

// Uses the same lookup as ControlMap, so both agree on an object's id; 0 means it is no control.
int ControlId(const QObject* object) {
    const QByteArray name = object->objectName().toLatin1();
    return ResourceIdOf(std::string_view(name.constData(), name.size()));
}

}  // namespace

DialogWindow::DialogWindow(CDialog& owner, QWidget* parent) : QDialog(parent), owner_(owner) {}

// QDialog calls this on Escape. The base is not called, so the window stays open unless OnCancel
// ends the dialog; EndDialog uses done, which does not come back here.
void DialogWindow::reject() {
    owner_.OnCancel();
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    // Accepting the event would close the window whatever OnClose decides.
    event->ignore();
    owner_.OnClose();
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    // Enter on the keypad carries KeypadModifier, which is masked out below. Enter with Shift or
    // Ctrl, and all other keys, go to QDialog, whose handling of Escape leads to reject.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    // A focused push button takes Enter; elsewhere the default button does.
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
        if (focused->isEnabled()) {
            focused->click();
        }
        // The key ends here even if the focused button is disabled, so the default button is not
        // pressed in its place.
        return;
    }
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->isDefault()) {
            if (button->isEnabled() && button->isVisible()) {
                button->click();
            }
            // A default button that is disabled or hidden still uses up the key; OnOK below is
            // reached only when no push button is the default.
            return;
        }
    }
    owner_.OnOK();
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
    // A popup's own focus round trip (an edit's context menu) is no new focus.
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        NotifyInfo info;
        owner_.Dispatch(Notification::EditSetFocus, ControlId(watched), info);
    }
    // The dispatch result is not used: the focus event goes on to the widget even when a handler
    // took it.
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

bool CDialog::Create() {
    // An existing window is kept as it is, without a second OnInitDialog. This is what lets
    // ShowModeless bring back the old contents.
    if (window_) {
        return true;
    }
    // A dialog made without a parent is owned by the active window, as on Win32.
    window_ = new DialogWindow(*this, parent_ != nullptr ? parent_ : QApplication::activeWindow());
    // Reset before OnInitDialog, which may itself call EndDialog; a reset after it would lose that
    // result.
    ended_ = false;
    result_ = 0;
    SetupTemplate(*window_);
    std::string error;
    // The map is built from object names, so the template has to be complete by now.
    if (!controls_.Build(*window_, error)) {
        qWarning("dialog template refused: %s", error.c_str());
        delete window_.data();
        return false;
    }
    // Comes before the subclass's own setup, so that OnInitDialog works on prepared controls.
    WireControls();
    DoDataExchange();
    // False means OnInitDialog has placed the focus itself, and it is left there.
    if (OnInitDialog()) {
        FocusFirstTabStop();
    }
    return true;
}

// As a dialog whose OnInitDialog returns TRUE: the keyboard starts at the
// first control of the tab order that takes it (the window menu's button is
// no control).
void CDialog::FocusFirstTabStop() {
    // The focus chain is a ring, so coming back to the window means every widget was tried. The
    // window is not shown yet, which is why isVisibleTo is asked and not isVisible.
    for (QWidget* widget = window_->nextInFocusChain(); widget != window_.data();
         widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isEnabled() &&
            widget->isVisibleTo(window_.data()) && widget->window() == window_.data() &&
            ControlId(widget) != 0) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool CDialog::ShowModeless() {
    if (!Create()) {
        return false;
    }
    // Create does not reset this for an existing window, where an earlier Cancel has left it true.
    ended_ = false;
    window_->show();
    window_->raise();
    window_->activateWindow();
    return true;
}

void CDialog::BrowseForFolderInto(int id, const std::string& title) {
    const std::string folder = BrowseForFolder(Window(), title, kBrowseFolderFlags);
    // An empty result leaves the control's text as it was.
    if (!folder.empty()) {
        SetDlgItemPath(id, folder);
    }
}

int CDialog::DoModal() {
    if (!Create()) {
        return -1;
    }
    // If OnInitDialog called EndDialog(IDCANCEL), the loop is skipped and IDCANCEL is returned.
    if (!ended_) {
        PlatformService::Current().DialogGoingModal(*this);
    }
    // Tested again because the call above receives the dialog and may have ended it.
    if (!ended_ && window_) {
        window_->exec();
    }
    // Runs before the deletion, so an override can still read the controls. With the window gone,
    // the next DoModal builds a new one.
    OnDestroy();
    delete window_.data();
    return result_;
}

void CDialog::EndDialog(int result) {
    // Both values are set before done, so code that runs on its signals already sees them.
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
// The close box goes through OnClose and OnCancel to EndDialog(IDCANCEL), so overriding OnCancel
// also covers Escape and the close box.
void CDialog::OnClose() {
    OnCancel();
}
bool CDialog::OnCommand(int) {
    return false;
}
void CDialog::OnSysCommand(int) {}

bool CDialog::Dispatch(Notification code, int id, NotifyInfo& info) {
    // Objects without a registered id end here, as does anything sent while the destructor deletes
    // the window.
    if (id == 0 || destroyed_) {
        return false;
    }
    if (OnMessage(code, id, info)) {
        return true;
    }
    // The OK and Cancel buttons end in OnOK and OnCancel unless the map takes them.
    if (code == Notification::ButtonClicked && (id == IDOK || id == IDCANCEL)) {
        id == IDOK ? OnOK() : OnCancel();
        return true;
    }
    return false;
}

QWidget* CDialog::GetDlgItem(int id) const {
    return window_ ? controls_.Find(id) : nullptr;
}

void CDialog::SetDlgItemText(int id, std::string_view text) {
    SetDlgItemQText(id, FromAnsi(text));
}

void CDialog::SetDlgItemPath(int id, const std::string& path) {
    SetDlgItemQText(id, QFile::decodeName(path.c_str()));
}

std::string CDialog::GetDlgItemText(int id, std::size_t maxChars) const {
    std::string text = ToAnsi(GetDlgItemQText(id));
    text.resize(CutWithinLimit(text, maxChars));
    return text;
}

std::string CDialog::GetDlgItemPath(int id, std::size_t maxChars) const {
    std::string path = QFile::encodeName(GetDlgItemQText(id)).toStdString();
    // The limit counts encoded bytes; the default npos keeps them all.
    path.resize(std::min(path.size(), maxChars));
    return path;
}

void CDialog::SetDlgItemQText(int id, const QString& value) {
    QWidget* widget = GetDlgItem(id);
    const ControlAdapter* adapter = widget != nullptr ? AdapterFor(*widget) : nullptr;
    // The change handler runs before this returns, so one that sets its own control's text can
    // come back here.
    if (adapter != nullptr && adapter->SetText(*widget, value)) {
        NotifyInfo info;
        Dispatch(Notification::EditChange, id, info);
    }
}

QString CDialog::GetDlgItemQText(int id) const {
    const QWidget* widget = GetDlgItem(id);
    const ControlAdapter* adapter = widget != nullptr ? AdapterFor(*widget) : nullptr;
    return adapter != nullptr ? adapter->Text(*widget) : QString();
}

void CDialog::EnableWindow(int id, bool enable) {
    if (QWidget* widget = GetDlgItem(id)) {
        widget->setEnabled(enable);
    }
}

bool CDialog::IsWindowEnabled(int id) const {
    const QWidget* widget = GetDlgItem(id);
    // Qt also reports a widget as disabled when a parent of it is.
    return widget != nullptr && widget->isEnabled();
}

int CDialog::IsDlgButtonChecked(int id) const {
    const auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    return button != nullptr && button->isChecked() ? 1 : 0;
}

void CDialog::CheckDlgButton(int id, int check) {
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id))) {
        // Setting the state from code must not reach the handlers as if the user had clicked.
        const QSignalBlocker quiet(button);
        button->setChecked(check != 0);
    }
}

void CDialog::CheckRadioButton(int firstId, int lastId, int checkId) {
    // Ids in the range without a button are passed over. CheckRadioButton(10, 12, 11) leaves 11
    // checked. Qt refuses to clear the checked button of an exclusive group, so if 10 was checked
    // there, it goes off only when 11 goes on.
    for (int id = firstId; id <= lastId; ++id) {
        CheckDlgButton(id, id == checkId ? 1 : 0);
    }
}

int CDialog::GetCheckedRadioButton(int firstId, int lastId) const {
    // If several are checked, the lowest id wins.
    for (int id = firstId; id <= lastId; ++id) {
        if (IsDlgButtonChecked(id) != 0) {
            return id;
        }
    }
    return 0;
}

void CDialog::SetDefID(int id) {
    if (!window_) {
        return;
    }
    for (QPushButton* button : window_->findChildren<QPushButton*>()) {
        // The others are cleared explicitly because keyPressEvent takes the first default button
        // it finds.
        button->setDefault(button == GetDlgItem(id));
    }
}

void CDialog::CenterWindow() {
    if (!window_) {
        return;
    }
    // The size the layout will give the window once shown, then its frame's
    // middle on the middle of the owner's frame, or of the screen the window
    // opens on. A window not shown yet has no frame: it will get one like its
    // owner's.
    window_->resize(window_->size().expandedTo(window_->minimumSizeHint()));
    const QScreen* screen = window_->screen();
    const QWidget* owner =
        window_->parentWidget() != nullptr ? window_->parentWidget()->window() : nullptr;
    const QRect area = owner != nullptr    ? owner->frameGeometry()
                       : screen != nullptr ? screen->availableGeometry()
                                           : QRect();
    if (!area.isValid()) {
        return;
    }
    // With an owner frame of 800 by 600 at (100, 100), the centre is (499, 399). A 300 by 200
    // window whose owner's frame adds 10 by 30 counts as 310 by 230 and goes to (344, 284).
    QSize framed = window_->size();
    if (owner != nullptr) {
        framed += owner->frameGeometry().size() - owner->geometry().size();
    }
    // Moving a window places its frame.
    window_->move(area.center() - QPoint(framed.width() / 2, framed.height() / 2));
}

CMenu* CDialog::GetSystemMenu() {
    // Made on the first call that finds the button; a call before Create returns null and stores
    // nothing, so a later one can succeed.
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
    // The hash map gives no fixed order, so an adapter must not count on another control being
    // wired already. Widgets without an adapter are skipped.
    for (const auto& [id, widget] : controls_.All()) {
        if (const ControlAdapter* adapter = AdapterFor(*widget)) {
            adapter->Prepare(*widget, *window_);
            adapter->Wire(*widget, *this, id);
        }
    }
}
