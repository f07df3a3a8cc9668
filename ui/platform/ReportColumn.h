#pragma once

// One column of a report list: its header text, how its cells are aligned and
// its width in pixels.
enum class ColumnAlignment { Left, Center, Right };

struct ReportColumn {
    const char* header;
    ColumnAlignment alignment;
    int width;
};
