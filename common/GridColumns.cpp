/*
 * Measures grid texts in the fonts that draw them and raises column, row label and minimum grid
 * widths to fit. A size already large enough is left alone, so calling again with the same
 * contents changes nothing. The grid's own width is a sum of the other widths, which ties the
 * order of the steps.
 */
#include "common/GridColumns.h"

#include <wx/grid.h>
#include <wx/settings.h>

#include <algorithm>

namespace {

int TextWidth(const wxGrid& grid, const wxString& text, const wxFont& font)
{
    int width = 0;
    int height = 0;
    grid.GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
    return width + 2 * kGridTextRoom;
}

}  // namespace

void WidenColumnsToContents(wxGrid& grid)
{
    for (int col = 0; col < grid.GetNumberCols(); ++col) {
        int needed = TextWidth(grid, grid.GetColLabelValue(col), grid.GetLabelFont());
        for (int row = 0; row < grid.GetNumberRows(); ++row) {
            const wxString text = grid.GetCellValue(row, col);
            // An empty cell could not raise the need: the header's two margins already make it at
            // least 10 pixels.
            if (!text.empty()) needed = std::max(needed, TextWidth(grid, text, grid.GetCellFont(row, col)));
        }
        if (grid.GetColSize(col) < needed) grid.SetColSize(col, needed);
    }
}

void WidenGridToColumns(wxGrid& grid)
{
    int width = grid.GetRowLabelSize();
    for (int col = 0; col < grid.GetNumberCols(); ++col) width += grid.GetColSize(col);
    int height = grid.GetColLabelSize();
    for (int row = 0; row < grid.GetNumberRows(); ++row) height += grid.GetRowSize(row);
    const wxSize least = grid.GetMinSize();
    // The border the grid draws about itself: its outer size less its client size.
    const wxSize border = grid.GetSize() - grid.GetClientSize();
    // With a least height of 200 and a border of 4, rows and header totalling 250 exceed the 196
    // visible, so the scroll bar's width is added. Without a least height there is nothing to
    // compare with.
    if (least.y > 0 && height > least.y - border.y) width += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &grid);
    grid.SetMinSize(wxSize(std::max(least.x, width + border.x), least.y));
}

void WidenRowLabelsToContents(wxGrid& grid)
{
    if (grid.GetRowLabelSize() <= 0) return;  // hidden
    int needed = 0;
    for (int row = 0; row < grid.GetNumberRows(); ++row)
        needed = std::max(needed, TextWidth(grid, grid.GetRowLabelValue(row), grid.GetLabelFont()));
    if (grid.GetRowLabelSize() < needed) grid.SetRowLabelSize(needed);
}

void FitGridToContents(wxGrid& grid)
{
    WidenRowLabelsToContents(grid);
    WidenColumnsToContents(grid);
    // Last, because it adds up the widths the two calls above may have raised.
    WidenGridToColumns(grid);
}
