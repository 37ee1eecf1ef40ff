#pragma once
// The layout of a window as text, so that a test can hold a dialog's layout to what it was: the
// sizer tree in order, one line per item, each window with its class, id, label, style and the
// size it asked for (radio boxes with their choices, notebooks with their pages) and the order
// its children were made in, each sizer with its kind, and every item's proportion, flags and
// border.
#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

std::string DescribeLayout(wxWindow& window);

// A dialog whose layout a test holds: its name, which is also its file's, and how to make it.
struct LayoutCase {
    const char* name;
    std::function<std::unique_ptr<wxDialog>()> make;
};

// Cases print as their name.
inline void PrintTo(const LayoutCase& dialog, std::ostream* os)
{
    *os << dialog.name;
}

template <class D>
LayoutCase LayoutOf(const char* name)
{
    return {name, [] { return std::make_unique<D>(nullptr); }};
}

// Compares the layout of the case's dialog with the text of "<folder>/<name>.txt".
void ExpectLayout(const LayoutCase& dialog, const std::string& folder);

// Every control shown in the window that the toolkit cannot show whole at its present size, one
// line each saying what is cut: a label, button, choice or list narrower or lower than its best
// size (but for a label that shortens its text with an ellipsis, the whole text its tooltip), a
// text field too narrow for its text (for a field that keeps the end of a path in view with the
// whole path as its tooltip: for the file's name), a grid column too narrow for its header or
// cells or past the grid's visible width, a file picker shortening the file's name it shows, or
// a control reaching past its parent's edge. Fill the window with the values it shows in use
// first: an empty one hides most of this.
std::vector<std::string> ClippedControls(wxWindow& window);

// Shows the case's dialog at the size it opens with and expects nothing in it to be cut.
void ExpectNothingClipped(const LayoutCase& dialog);
