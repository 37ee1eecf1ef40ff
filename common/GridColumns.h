#pragma once
// Grids that show their texts whole under the machine's fonts: columns wide enough for their
// headers and cells with room on both sides, and a grid wide enough for all its columns.
class wxGrid;

// The room a column leaves on each side of its widest text, in pixels: the grid draws a text
// from its cell's very edge, which looks cut.
inline constexpr int kGridTextRoom = 5;

// Widens each column (never narrows it) to show its header and every cell's text with
// kGridTextRoom on each side.
void WidenColumnsToContents(wxGrid& grid);

// Widens the row labels (never narrows them, nor shows hidden ones) to show every row's label
// with kGridTextRoom on each side.
void WidenRowLabelsToContents(wxGrid& grid);

// Widens the grid's least width (never narrows it) to show every column beside the row labels,
// and beside a vertical scroll bar when the rows need one.
void WidenGridToColumns(wxGrid& grid);

// All three: the row labels and the columns to their contents, then the grid to its columns. The window holding the
// grid is fitted again by its caller.
void FitGridToContents(wxGrid& grid);
