#include "common/GridColumns.h"

#include <wx/grid.h>

void WidenColumnsToLabels(wxGrid& grid)
{
    for (int col = 0; col < grid.GetNumberCols(); ++col) {
        const int given = grid.GetColSize(col);
        grid.AutoSizeColLabelSize(col);
        if (grid.GetColSize(col) < given) grid.SetColSize(col, given);
    }
}
