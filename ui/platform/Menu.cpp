/*
 * Keeps a list of commands and shows it either as a popup, run by the platform service, or as a
 * QMenu hanging from a tool button. TrackPopupMenu hands the list over at each call, whereas the
 * button's menu is a copy that Rebuild must renew after each append. AttachToButton may come
 * before or after the items; until then Rebuild does nothing.
 */
#include "platform/Menu.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include "platform/AnsiCodec.h"
#include "platform/Dialog.h"
#include "platform/Win32Constants.h"

void CMenu::AppendMenu(unsigned flags, int command, const std::string& text) {
    // A separator drops its command and text, because command 0 is what marks one when the menu is
    // built.
    items_.push_back(flags & MF_SEPARATOR ? MenuItem{0, {}} : MenuItem{command, text});
    Rebuild();
}

int CMenu::TrackPopupMenu(QPoint screenPosition, CDialog& owner) const {
    const int command =
        PlatformService::Current().TrackPopupMenu(owner.Window(), items_, screenPosition);
    if (command != 0) {
        owner.OnCommand(command);
    }
    return command;
}

namespace {

// A window menu opened from the keyboard highlights its first item, as a
// system menu does, so that Return chooses it and the arrows move from it.
// Space, Return, Enter and Down open it.
class KeyboardMenuOpener : public QObject {
public:
    explicit KeyboardMenuOpener(QToolButton& button) : QObject(&button), button_(button) {}

    void Watch(QMenu& menu) {
        QObject::connect(&menu, &QMenu::aboutToShow, this, [this, &menu] {
            if (!fromKeyboard_) {
                return;
            }
            fromKeyboard_ = false;
            // aboutToShow comes before the menu is on screen, so highlighting waits for the next
            // turn of the event loop; naming the menu as context drops the call if it is destroyed
            // first.
            QTimer::singleShot(0, &menu, [&menu] {
                for (QAction* action : menu.actions()) {
                    if (!action->isSeparator() && action->isEnabled()) {
                        menu.setActiveAction(action);
                        break;
                    }
                }
            });
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space) {
            fromKeyboard_ = true;  // the button opens the menu itself
            return false;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
            // Set before showMenu, which returns only after the menu has closed.
            fromKeyboard_ = true;
            button_.showMenu();
            return true;
        }
        return false;
    }

private:
    QToolButton& button_;
    bool fromKeyboard_ = false;
};

}  // namespace

void CMenu::AttachToButton(CDialog& owner, QToolButton& button) {
    owner_ = &owner;
    button_ = &button;
    button_->setPopupMode(QToolButton::InstantPopup);
    auto* opener = new KeyboardMenuOpener(button);
    button_->installEventFilter(opener);
    // Must precede Watch: it creates the menu that menu() returns.
    Rebuild();
    opener->Watch(*button_->menu());
}

void CMenu::Rebuild() {
    if (button_ == nullptr) {
        return;
    }
    QMenu* menu = button_->menu();
    if (menu == nullptr) {
        menu = new QMenu(button_);
        button_->setMenu(menu);
    }
    menu->clear();
    for (const MenuItem& item : items_) {
        if (item.command == 0) {
            menu->addSeparator();
            continue;
        }
        // Copied for the lambda, which outlives the loop and a reallocation of items_.
        const int command = item.command;
        CDialog* owner = owner_;
        QObject::connect(menu->addAction(FromAnsi(item.text)), &QAction::triggered, button_,
                         [owner, command] { owner->OnSysCommand(command); });
    }
}
