#pragma once
// Grid columns wide enough for their headers under the machine's font: a column keeps the width
// it was given unless its header needs more.
class wxGrid;

void WidenColumnsToLabels(wxGrid& grid);
