/*
 * Gives the header its three images if it has none, the descending one being the ascending one
 * flipped top to bottom, then sets every header item's image, which clears the marker from a
 * previously sorted column.
 */
#include "widgets/SortMarker.h"

#include <QImage>

#include "res/Icons.h"
#include "res/resource.h"

void ShowSortMarker(CListCtrl& list, int column, SortDirection direction) {
    if (!list.HasHeaderImages()) {
        const QPixmap ascending = LoadIconResource(IDI_SORT_MARKER);
        list.SetHeaderImages({ascending, LoadIconResource(IDI_NO_SORT_MARKER),
                              QPixmap::fromImage(ascending.toImage().mirrored(false, true))});
    }
    const int marker = direction == SortDirection::Ascending ? 0 : 2;
    for (int i = 0; i < list.GetHeaderItemCount(); ++i) {
        list.SetHeaderItemImage(i, i == column ? marker : 1);
    }
}
