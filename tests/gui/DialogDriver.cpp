#include "gui/DialogDriver.h"

#include <QItemSelectionModel>
#include <QLineEdit>

#include <algorithm>

#include "platform/AnsiCodec.h"

void ClickButton(const CDialog& dialog, int id) {
    if (auto* button = ControlOf<QAbstractButton>(dialog, id)) {
        // Near the left edge: a check box or radio button takes clicks only
        // on its mark and label, not on the room a layout gives it beyond.
        const QPoint point(std::min(8, button->width() / 2), button->height() / 2);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, point);
    }
}

void TypeInto(const CDialog& dialog, int id, const std::string& text) {
    if (auto* edit = ControlOf<QLineEdit>(dialog, id)) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, FromAnsi(text));
    }
}

bool IsChecked(const CDialog& dialog, int id) {
    auto* button = ControlOf<QAbstractButton>(dialog, id);
    return button != nullptr && button->isChecked();
}

void SelectRows(ReportListView& list, const std::vector<int>& rows) {
    for (int row : rows) {
        list.selectionModel()->select(list.model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

std::string TableCell(ReportListView& list, int row, int column) {
    return ToAnsi(list.model()->index(row, column).data().toString());
}
