#pragma once

#include "platform/ListCtrl.h"

enum class SortDirection { Ascending, Descending };

// Marks the column a list is sorted by in its header, the marker pointing the
// way it sorts, and every other column with the blank marker (header images
// 0 ascending, 1 none, 2 descending; made on first use).
void ShowSortMarker(CListCtrl& list, int column,
                    SortDirection direction = SortDirection::Ascending);
