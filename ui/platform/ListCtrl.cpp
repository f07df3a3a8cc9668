/*
 * Translates list-control calls into operations on a ReportListView, its model, its header and its
 * selection model. Each call looks the view up afresh through View, so one made while no such
 * widget is attached does nothing or answers -1, 0, false or an empty list. Two Qt states are kept
 * apart: the current index serves as the selection mark, while the selection itself says which
 * rows are selected.
 */
#include "platform/ListCtrl.h"

#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>

#include "platform/AnsiCodec.h"
#include "platform/ReportListView.h"

ReportListView* CListCtrl::View() const {
    return qobject_cast<ReportListView*>(GetWidget());
}

void CListCtrl::InsertColumns(std::span<const ReportColumn> columns) {
    if (ReportListView* view = View()) {
        for (const ReportColumn& column : columns) {
            // The count before AddColumn is the new column's index, which setColumnWidth needs;
            // the width can be set only once the column exists.
            const int index = view->Model().columnCount();
            view->Model().AddColumn(FromAnsi(column.header), column.alignment);
            view->setColumnWidth(index, column.width);
        }
    }
}

void CListCtrl::SetFont(const char* face, int cellHeight) {
    if (ReportListView* view = View()) {
        QFont font(face);
        font.setStyleHint(QFont::TypeWriter);
        int pixelSize = cellHeight;
        // Tries pixel sizes downward from cellHeight until ascent plus descent fit. With
        // cellHeight 16, if size 14 measures 17 and size 13 measures 16, 13 is used. The lower
        // bound ends the search when even tiny sizes are too high.
        do {
            font.setPixelSize(pixelSize--);
        } while (pixelSize > 1 && QFontMetrics(font).height() > cellHeight);
        view->setFont(font);
        view->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
    }
}

void CListCtrl::SetItemCountEx(int count) {
    if (ReportListView* view = View()) {
        view->Model().SetItemCount(count);
    }
}

void CListCtrl::RedrawWindow() {
    if (ReportListView* view = View()) {
        view->viewport()->update();
    }
}

void CListCtrl::RedrawItems(int first, int last) {
    if (ReportListView* view = View()) {
        view->Model().RefreshRows(first, last);
    }
}

int CListCtrl::GetSelectionMark() const {
    ReportListView* view = View();
    if (view == nullptr) {
        return -1;
    }
    const QModelIndex current = view->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void CListCtrl::SetSelectionMark(int item) {
    if (ReportListView* view = View()) {
        // NoUpdate moves the mark without touching the selection. An item outside the list gives
        // an invalid index, which leaves no mark.
        view->selectionModel()->setCurrentIndex(view->Model().index(item, 0),
                                                QItemSelectionModel::NoUpdate);
    }
}

void CListCtrl::SetItemSelected(int item, bool selected) {
    ReportListView* view = View();
    if (view == nullptr || item < 0 || item >= view->Model().rowCount()) {
        return;
    }
    view->selectionModel()->select(
        view->Model().index(item, 0),
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
            QItemSelectionModel::Rows);
}

int CListCtrl::GetSelectedCount() const {
    ReportListView* view = View();
    return view != nullptr ? static_cast<int>(view->selectionModel()->selectedRows().size()) : 0;
}

std::vector<int> CListCtrl::GetSelectedItems() const {
    std::vector<int> items;
    if (ReportListView* view = View()) {
        for (const QItemSelectionRange& range : view->selectionModel()->selection()) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                items.push_back(row);
            }
        }
    }
    // Ranges come in no guaranteed row order and may repeat a row, so sorting must precede unique,
    // which drops only adjacent duplicates: ranges 5-6 and 2-2 give 2, 5, 6.
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return items;
}

// Relies on the ascending order of GetSelectedItems: with 2, 5 and 6 selected, -1 gives 2, 2 gives
// 5 and 6 gives -1.
int CListCtrl::GetNextSelectedItem(int start) const {
    for (int item : GetSelectedItems()) {
        if (item > start) {
            return item;
        }
    }
    return -1;
}

void CListCtrl::EnsureVisible(int item) {
    if (ReportListView* view = View()) {
        view->scrollTo(view->Model().index(item, 0));
    }
}

void CListCtrl::SetImageList(std::vector<QPixmap> images) {
    if (ReportListView* view = View()) {
        view->Model().SetImages(std::move(images));
    }
}

bool CListCtrl::HasHeaderImages() const {
    ReportListView* view = View();
    return view != nullptr && view->Header().HasImages();
}

void CListCtrl::SetHeaderImages(std::vector<QPixmap> images) {
    if (ReportListView* view = View()) {
        view->Header().SetImages(std::move(images));
    }
}

void CListCtrl::DestroyHeaderImages() {
    SetHeaderImages({});
}

int CListCtrl::GetHeaderItemCount() const {
    ReportListView* view = View();
    return view != nullptr ? view->Header().count() : 0;
}

void CListCtrl::SetHeaderItemImage(int column, int image) {
    if (ReportListView* view = View()) {
        view->Header().SetSectionImage(column, image);
    }
}

int CListCtrl::GetHeaderItemImage(int column) const {
    ReportListView* view = View();
    return view != nullptr ? view->Header().SectionImage(column) : -1;
}
