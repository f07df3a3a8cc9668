#pragma once

#include <QPixmap>

#include <span>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/ReportColumn.h"

class ReportListView;

// A report-view, owner-data list control.
class CListCtrl : public CWnd {
public:
    // Appends the columns, in order, to those the list has.
    void InsertColumns(std::span<const ReportColumn> columns);
    // A font by face and cell height in pixels (ascent and descent), as a
    // LOGFONT with a positive height asks for it.
    void SetFont(const char* face, int cellHeight);
    // Sets the row count; rows that stay keep their selection.
    void SetItemCountEx(int count);
    void DeleteAllItems() { SetItemCountEx(0); }
    // Repaints now (the texts are asked for again).
    void RedrawWindow();
    void RedrawItems(int first, int last);

    int GetSelectionMark() const;
    void SetSelectionMark(int item);
    void SetItemSelected(int item, bool selected);
    int GetSelectedCount() const;
    // The first selected item after `start` (-1: from the top), or -1.
    int GetNextSelectedItem(int start) const;
    std::vector<int> GetSelectedItems() const;
    // Scrolls the item wholly into view, keeping the horizontal position.
    void EnsureVisible(int item);

    // The small images cells show (LVSIL_SMALL); a list with images also
    // asks its owner which rows are marked.
    void SetImageList(std::vector<QPixmap> images);

    // Header images: a list of images, and which one each column shows.
    bool HasHeaderImages() const;
    void SetHeaderImages(std::vector<QPixmap> images);
    void DestroyHeaderImages();
    int GetHeaderItemCount() const;
    void SetHeaderItemImage(int column, int image);
    int GetHeaderItemImage(int column) const;

private:
    ReportListView* View() const;
};
