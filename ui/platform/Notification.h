#pragma once

#include <QPoint>

#include <cstddef>
#include <string>
#include "text/Limits.h"

// The control notifications a message map can route.
enum class Notification {
    ButtonClicked,    // BN_CLICKED
    EditChange,       // EN_CHANGE
    EditSetFocus,     // EN_SETFOCUS
    ListClick,        // NM_CLICK
    ListRightClick,   // NM_RCLICK
    ListDoubleClick,  // NM_DBLCLK
    ListItemChanged,  // LVN_ITEMCHANGED
    ListGetDispInfo,  // LVN_GETDISPINFO
    HeaderItemClick,  // HDN_ITEMCLICK
    ComboSelChange,   // CBN_SELCHANGE
    ComboEditChange,  // CBN_EDITCHANGE
};

// A list's request for what one cell shows: its text and, in a list with an
// image list, its image (an index there, -1 for none) and whether its row
// is marked (drawn on a warning background).
struct DispInfo {
    int item = -1;
    int subItem = 0;
    std::string text;
    std::size_t textMax = kMaxShownText + 1;  // the buffer, its terminating NUL included
    int image = -1;
    bool marked = false;
};

// What comes with a notification: the item or header column concerned (-1
// for none), where the mouse was, and for display requests the request.
struct NotifyInfo {
    int item = -1;
    int subItem = 0;
    QPoint screenPosition;
    DispInfo* dispInfo = nullptr;
};
