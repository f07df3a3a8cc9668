#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/ReportListView.h"

// Drives any dialog by control id, as a user would: for the dialog under
// test and for the ones it opens modally (in a modal script).
template <class Widget>
Widget* ControlOf(const CDialog& dialog, int id) {
    auto* widget = qobject_cast<Widget*>(dialog.GetDlgItem(id));
    EXPECT_NE(widget, nullptr) << "control " << id;
    return widget;
}

// A mouse click on a button (nothing for a disabled one, as for a user).
void ClickButton(const CDialog& dialog, int id);
// Replaces an edit's text by typing it, as the user would.
void TypeInto(const CDialog& dialog, int id, const std::string& text);
bool IsChecked(const CDialog& dialog, int id);
// Adds the rows to the list's selection, as Ctrl+clicks would.
void SelectRows(ReportListView& list, const std::vector<int>& rows);
// What a list's cell shows.
std::string TableCell(ReportListView& list, int row, int column);
