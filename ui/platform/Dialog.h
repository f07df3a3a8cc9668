#pragma once

#include <QPointer>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ControlMap.h"
#include "platform/Notification.h"

class QDialog;
class QString;
class QWidget;
class CMenu;
class CWnd;
class DialogWindow;

// A modal dialog in the MFC manner: a template of controls reached by id, a
// message map routing control notifications to handlers, and the virtuals
// OnInitDialog, OnOK, OnCancel, OnClose, OnDestroy, OnCommand and OnSysCommand.
class CDialog {
public:
    explicit CDialog(QWidget* parent = nullptr);
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;
    virtual ~CDialog();

    // Creates the window, runs its modal loop and returns IDOK or IDCANCEL
    // (-1 when the window could not be made).
    int DoModal();
    // Creates the window and initialises it without a modal loop (tests show
    // it); false when the template is unusable (two controls with one id).
    bool Create();
    // Shows the window without a modal loop, made first if need be, in front
    // of the others; Cancel and the close box then hide it, and it keeps
    // what it shows for the next time. False when it could not be made.
    bool ShowModeless();
    void EndDialog(int result);
    bool IsEnded() const { return ended_; }
    int Result() const { return result_; }

    QDialog* Window() const;
    QWidget* GetDlgItem(int id) const;
    void SetDlgItemText(int id, std::string_view text);
    // The control's text, at most `maxChars` characters.
    std::string GetDlgItemText(int id, std::size_t maxChars = std::string::npos) const;
    // The same for texts that are paths: the file system's bytes, not Windows-1252.
    void SetDlgItemPath(int id, const std::string& path);
    std::string GetDlgItemPath(int id, std::size_t maxChars = std::string::npos) const;
    void EnableWindow(int id, bool enable);
    bool IsWindowEnabled(int id) const;
    int IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, int check);
    // Checks `checkId` and clears every other button of the id range.
    void CheckRadioButton(int firstId, int lastId, int checkId);
    // The checked button of the id range, or 0.
    int GetCheckedRadioButton(int firstId, int lastId) const;
    void CenterWindow();
    // Makes the push button `id` the one Enter presses, and no other.
    void SetDefID(int id);
    // The folder browser; the folder chosen goes into control `id`.
    void BrowseForFolderInto(int id, const std::string& title);
    // The items a dialog adds to its window menu; null without one in the template.
    CMenu* GetSystemMenu();

    // Routes a notification through the message map; false when no entry takes it.
    bool Dispatch(Notification code, int id, NotifyInfo& info);
    // Menu commands (popup menus); the system menu's go to OnSysCommand.
    virtual bool OnCommand(int commandId);
    virtual void OnSysCommand(int commandId);

protected:
    virtual void SetupTemplate(QDialog& window) = 0;
    virtual void DoDataExchange() {}
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnClose();
    virtual void OnDestroy() {}
    virtual bool OnMessage(Notification code, int id, NotifyInfo& info) = 0;

    void DDX_Control(int id, CWnd& control);

private:
    friend class DialogWindow;
    void WireControls();
    void FocusFirstTabStop();
    void SetDlgItemQText(int id, const QString& text);
    QString GetDlgItemQText(int id) const;

    QWidget* parent_;
    QPointer<DialogWindow> window_;
    ControlMap controls_;
    std::unique_ptr<CMenu> systemMenu_;
    bool ended_ = false;
    bool destroyed_ = false;
    int result_ = 0;
};

// One entry of a message map: a plain handler or one that takes the notification.
template <class T>
struct MessageMapEntry {
    Notification code;
    int id;
    void (T::*handler)() = nullptr;
    void (T::*notifyHandler)(NotifyInfo&) = nullptr;
};

template <class T>
bool DispatchMessageMap(T& dialog, const std::vector<MessageMapEntry<T>>& map, Notification code,
                        int id, NotifyInfo& info) {
    for (const MessageMapEntry<T>& entry : map) {
        if (entry.code == code && entry.id == id) {
            if (entry.handler != nullptr) {
                (dialog.*entry.handler)();
            } else {
                (dialog.*entry.notifyHandler)(info);
            }
            return true;
        }
    }
    return false;
}

#define ON_BN_CLICKED(id, handler) \
    { Notification::ButtonClicked, id, &ThisClass::handler, nullptr }
#define ON_EN_CHANGE(id, handler) \
    { Notification::EditChange, id, &ThisClass::handler, nullptr }
#define ON_EN_SETFOCUS(id, handler) \
    { Notification::EditSetFocus, id, &ThisClass::handler, nullptr }
#define ON_CBN_SELCHANGE(id, handler) \
    { Notification::ComboSelChange, id, &ThisClass::handler, nullptr }
#define ON_CBN_EDITCHANGE(id, handler) \
    { Notification::ComboEditChange, id, &ThisClass::handler, nullptr }
#define ON_NOTIFY(code, id, handler) \
    { Notification::code, id, nullptr, &ThisClass::handler }

// Declares the message map of a dialog class and its OnMessage.
#define DECLARE_MESSAGE_MAP(Class)                                         \
    using ThisClass = Class;                                               \
    static const std::vector<MessageMapEntry<Class>>& MessageMap();        \
    bool OnMessage(Notification code, int id, NotifyInfo& info) override { \
        return DispatchMessageMap(*this, MessageMap(), code, id, info);    \
    }
