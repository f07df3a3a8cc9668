/*
 * Keeps a list of menu items and presents it either as a popup, whose choice goes to the owner's
 * OnCommand, or as a tool button's drop-down, whose choices go to OnSysCommand. Items can be
 * appended before or after AttachToButton, since both lead to Rebuild.
 */
#include "platform/Menu.h"

#include <QDialog>
#include <QMenu>
#include <QToolButton>

#include "platform/AnsiCodec.h"
#include "platform/Dialog.h"
#include "platform/Win32Constants.h"

void CMenu::AppendMenu(unsigned flags, int command, const std::string& text) {
    // Command 0 is what Rebuild takes for a separator, so an item that should be selectable needs
    // a nonzero command.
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

void CMenu::AttachToButton(CDialog& owner, QToolButton& button) {
    owner_ = &owner;
    button_ = &button;
    button_->setPopupMode(QToolButton::InstantPopup);
    Rebuild();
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
    // Clearing deletes the actions this menu owns and their connections with them, so a rebuild
    // leaves no duplicates.
    menu->clear();
    for (const MenuItem& item : items_) {
        if (item.command == 0) {
            menu->addSeparator();
            continue;
        }
        const int command = item.command;
        CDialog* owner = owner_;
        QObject::connect(menu->addAction(FromAnsi(item.text)), &QAction::triggered, button_,
                         [owner, command] { owner->OnSysCommand(command); });
    }
}
