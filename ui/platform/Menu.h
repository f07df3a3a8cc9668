#pragma once

#include <QPoint>

#include <string>
#include <vector>

#include "platform/PlatformService.h"

class CDialog;
class QToolButton;

// A menu of commands: a popup shown at a point, whose choice arrives at the
// owner's OnCommand, or a dialog's window menu, whose items arrive at
// OnSysCommand.
class CMenu {
public:
    void AppendMenu(unsigned flags, int command = 0, const std::string& text = {});
    const std::vector<MenuItem>& Items() const { return items_; }

    // Shows the popup; the chosen command goes to owner.OnCommand. Returns it (0: none).
    int TrackPopupMenu(QPoint screenPosition, CDialog& owner) const;

    void AttachToButton(CDialog& owner, QToolButton& button);

private:
    void Rebuild();

    std::vector<MenuItem> items_;
    CDialog* owner_ = nullptr;
    QToolButton* button_ = nullptr;
};
