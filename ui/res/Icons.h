#pragma once

#include <QPixmap>

// The pixmap of an icon resource (IDR_MAINFRAME, IDI_SORT_MARKER, IDI_NO_SORT_MARKER).
QPixmap LoadIconResource(int id);
