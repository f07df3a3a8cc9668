/*
 * Builds a new pixmap on each call from XPM data compiled into the program, so no icon file is
 * read; an unknown id gives a null pixmap.
 */
#include "res/Icons.h"

#include "res/icons/no_sort_marker.xpm"
#include "res/icons/organizer.xpm"
#include "res/icons/sort_marker.xpm"
#include "res/resource.h"

QPixmap LoadIconResource(int id) {
    switch (id) {
        case IDR_MAINFRAME:
            return QPixmap(kOrganizerIcon);
        case IDI_SORT_MARKER:
            return QPixmap(kSortMarkerIcon);
        case IDI_NO_SORT_MARKER:
            return QPixmap(kNoSortMarkerIcon);
        default:
            return QPixmap();
    }
}
