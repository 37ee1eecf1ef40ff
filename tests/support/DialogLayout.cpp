#include "tests/support/DialogLayout.h"

#include "common/NumberField.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/filepicker.h>
#include <wx/filename.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

void DescribeSizer(const wxSizer& sizer, int depth, std::ostringstream& out);

std::string Size(const wxSize& size)
{
    return std::to_string(size.x) + "x" + std::to_string(size.y);
}

std::string ClassOf(const wxObject& object)
{
    return wxString(object.GetClassInfo()->GetClassName()).utf8_string();
}

// Ids the toolkit hands out (negative) change from run to run.
std::string IdOf(const wxWindow& window)
{
    return window.GetId() < 0 ? "auto" : std::to_string(window.GetId());
}

std::string Quoted(const wxString& text)
{
    return "\"" + text.utf8_string() + "\"";
}

void DescribeWindow(wxWindow& window, int depth, std::ostringstream& out)
{
    out << ClassOf(window) << " id=" << IdOf(window) << " label=" << Quoted(window.GetLabel()) << " style=0x"
        << std::hex << window.GetWindowStyleFlag() << std::dec;
    // A dialog's own size follows from its controls and the fonts of the machine.
    if (!window.IsTopLevel()) out << " min=" << Size(window.GetMinSize());
    if (const wxToolTip* tip = window.GetToolTip()) out << " tip=" << Quoted(tip->GetTip());
    if (auto* text = dynamic_cast<wxStaticText*>(&window)) {
        const wxFont font = text->GetFont();
        out << " font=" << font.GetPointSize() << (font.GetWeight() == wxFONTWEIGHT_BOLD ? "b" : "");
    }
    if (auto* picture = dynamic_cast<wxStaticBitmap*>(&window))
        out << " bitmap=" << Size(picture->GetBitmap().GetSize());
    if (auto* radio = dynamic_cast<wxRadioBox*>(&window)) {
        out << " grid=" << radio->GetColumnCount() << "x" << radio->GetRowCount() << " choices=";
        for (unsigned i = 0; i < radio->GetCount(); ++i) out << (i ? "|" : "") << radio->GetString(i).utf8_string();
    }
    out << "\n";
    const std::string indent(2 * (depth + 1), ' ');
    // The order the children were made in is the order the keyboard visits them.
    if (!window.GetChildren().empty()) {
        out << indent << "order:";
        for (const wxWindow* child : window.GetChildren())
            out << " " << ClassOf(*child) << "#" << IdOf(*child);
        out << "\n";
    }
    if (auto* pages = dynamic_cast<wxNotebook*>(&window)) {
        for (size_t i = 0; i < pages->GetPageCount(); ++i) {
            out << indent << "page " << Quoted(pages->GetPageText(i)) << ": ";
            DescribeWindow(*pages->GetPage(i), depth + 1, out);
        }
    }
    if (const wxSizer* own = window.GetSizer()) DescribeSizer(*own, depth + 1, out);
}

void DescribeSizer(const wxSizer& sizer, int depth, std::ostringstream& out)
{
    const std::string indent(2 * depth, ' ');
    out << indent;
    if (auto* box = dynamic_cast<const wxStaticBoxSizer*>(&sizer))
        out << "group " << Quoted(box->GetStaticBox()->GetLabel()) << " id=" << IdOf(*box->GetStaticBox())
            << (box->GetOrientation() == wxVERTICAL ? " vertical" : " horizontal");
    else if (auto* grid = dynamic_cast<const wxFlexGridSizer*>(&sizer))
        out << "grid cols=" << grid->GetCols() << " rows=" << grid->GetRows() << " gaps=" << grid->GetVGap() << ","
            << grid->GetHGap();
    else if (auto* row = dynamic_cast<const wxBoxSizer*>(&sizer))
        out << (row->GetOrientation() == wxVERTICAL ? "column" : "row");
    else
        out << ClassOf(sizer);
    out << "\n";
    for (const wxSizerItem* item : sizer.GetChildren()) {
        out << indent << "- prop=" << item->GetProportion() << " flags=0x" << std::hex << item->GetFlag() << std::dec
            << " border=" << item->GetBorder() << " ";
        if (item->IsWindow()) DescribeWindow(*item->GetWindow(), depth, out);
        else if (item->IsSizer()) {
            out << "\n";
            DescribeSizer(*item->GetSizer(), depth + 1, out);
        } else
            out << "spacer " << Size(item->GetMinSize()) << "\n";
    }
}

// The room a header's or cell's text needs on each side to stand clear of the grid's lines: the
// grid draws a text two pixels in from its edge.
constexpr int kGridTextMargin = 4;
// What GTK's file button shows beside the file's name: the file's icon before it, a separator
// and the open icon after it (16 pixels each icon), and the spacing between them.
constexpr int kFileButtonChrome = 48;
// A size within this many pixels of the best one still shows its text: rounding of the theme.
constexpr int kSlack = 1;

std::string NameOf(const wxWindow& window)
{
    return ClassOf(window) + " id=" + IdOf(window) + " " + Quoted(window.GetLabel());
}

std::string Cut(const wxWindow& window, const std::string& what, const wxSize& need, const wxSize& has)
{
    return NameOf(window) + ": " + what + " needs " + Size(need) + ", has " + Size(has);
}

// Windows whose natural size is their text's, so a smaller size cuts it.
bool ShowsItsTextWhole(const wxWindow& window)
{
    return dynamic_cast<const wxStaticText*>(&window) || dynamic_cast<const wxButton*>(&window) ||
           dynamic_cast<const wxCheckBox*>(&window) || dynamic_cast<const wxRadioBox*>(&window) ||
           dynamic_cast<const wxChoice*>(&window) || dynamic_cast<const wxListBox*>(&window) ||
           dynamic_cast<const wxSlider*>(&window);
}

// A label that shortens its text with an ellipsis where its room is short, the whole text its
// tooltip.
bool ShortensWithTooltip(const wxWindow& window)
{
    const wxToolTip* tip = window.GetToolTip();
    return dynamic_cast<const wxStaticText*>(&window) &&
           window.HasFlag(wxST_ELLIPSIZE_START | wxST_ELLIPSIZE_MIDDLE | wxST_ELLIPSIZE_END) && tip &&
           tip->GetTip() == window.GetLabel();
}

bool ShowsPathEnd(const wxTextCtrl& field)
{
    const wxToolTip* tip = field.GetToolTip();
    return tip && !field.GetValue().empty() && tip->GetTip() == field.GetValue() &&
           field.GetInsertionPoint() == field.GetLastPosition();
}

void CheckGrid(wxGrid& grid, std::vector<std::string>& out)
{
    // The columns as the grid opens, unscrolled: each within the part of the grid that shows
    // cells (a column past it shows only as far as the edge).
    const int visible = grid.GetGridWindow()->GetClientSize().x;
    int right = 0;
    for (int at = 0; at < grid.GetNumberCols(); ++at) {
        const int col = grid.GetColAt(at);
        right += grid.GetColSize(col);
        if (right > visible + kSlack)
            out.push_back(Cut(grid, "column " + std::to_string(col) + " " + Quoted(grid.GetColLabelValue(col)) +
                                        " past the grid's visible width",
                              {right, 0}, {visible, 0}));
    }
    wxWindowDC dc(&grid);
    dc.SetFont(grid.GetLabelFont());
    for (int row = 0; row < grid.GetNumberRows() && grid.GetRowLabelSize() > 0; ++row) {
        const int label = dc.GetTextExtent(grid.GetRowLabelValue(row)).x + 2 * kGridTextMargin;
        if (label > grid.GetRowLabelSize() + kSlack) {
            out.push_back(Cut(grid, "row " + std::to_string(row) + " label " + Quoted(grid.GetRowLabelValue(row)),
                              {label, 0}, {grid.GetRowLabelSize(), 0}));
            break;
        }
    }
    for (int col = 0; col < grid.GetNumberCols(); ++col) {
        const int width = grid.GetColSize(col);
        dc.SetFont(grid.GetLabelFont());
        const int header = dc.GetTextExtent(grid.GetColLabelValue(col)).x + 2 * kGridTextMargin;
        if (header > width + kSlack)
            out.push_back(Cut(grid, "column " + std::to_string(col) + " header " + Quoted(grid.GetColLabelValue(col)),
                              {header, 0}, {width, 0}));
        dc.SetFont(grid.GetDefaultCellFont());
        for (int row = 0; row < grid.GetNumberRows(); ++row) {
            const int cell = dc.GetTextExtent(grid.GetCellValue(row, col)).x + 2 * kGridTextMargin;
            if (cell > width + kSlack) {
                out.push_back(Cut(grid, "cell " + std::to_string(row) + "," + std::to_string(col) + " " +
                                            Quoted(grid.GetCellValue(row, col)),
                                  {cell, 0}, {width, 0}));
                break;
            }
        }
    }
}

void CheckWindow(wxWindow& window, std::vector<std::string>& out)
{
    const wxSize size = window.GetSize();
    if (ShowsItsTextWhole(window) && !ShortensWithTooltip(window)) {
        const wxSize best = window.GetBestSize();
        if (best.x > size.x + kSlack || best.y > size.y + kSlack) out.push_back(Cut(window, "size", best, size));
    }
    // An empty field is measured with a number as wide as a field shows before it is filled; one
    // that keeps the end of a path in view, the whole path its tooltip, with the file's name.
    if (auto* text = dynamic_cast<wxTextCtrl*>(&window); text && !text->IsMultiLine()) {
        wxString shown = text->GetValue().empty() ? wxString(kWidestUsualNumber) : text->GetValue();
        if (ShowsPathEnd(*text)) shown = wxFileName(text->GetValue()).GetFullName();
        const wxSize need = text->GetSizeFromTextSize(text->GetTextExtent(shown).x);
        if (need.x > size.x + kSlack) out.push_back(Cut(window, "text " + Quoted(shown), need, size));
    }
    if (auto* grid = dynamic_cast<wxGrid*>(&window)) CheckGrid(*grid, out);
    // GTK's own file button shows the chosen file's name, shortened to its width ("d...").
    if (auto* picker = dynamic_cast<wxFilePickerCtrl*>(&window); picker && !picker->GetPath().empty()) {
        const wxControl* button = picker->GetPickerCtrl();
        if (button && ClassOf(*button) == "wxFileButton") {
            const wxString name = wxFileName(picker->GetPath()).GetFullName();
            const int need = button->GetTextExtent(name).x + kFileButtonChrome;
            if (need > button->GetSize().x + kSlack)
                out.push_back(Cut(window, "file name " + Quoted(name), {need, 0}, {button->GetSize().x, 0}));
        }
    }
    // Inside its parent: a control past the edge of its page or dialog is cut by it.
    // (A notebook places its pages itself.)
    if (const wxWindow* parent = window.GetParent();
        parent && !window.IsTopLevel() && !dynamic_cast<const wxGrid*>(parent) &&
        !dynamic_cast<const wxScrolledWindow*>(parent) && !dynamic_cast<const wxNotebook*>(parent)) {
        const wxRect rect = window.GetRect();
        const wxSize room = parent->GetClientSize();
        if (rect.GetRight() >= room.x + kSlack || rect.GetBottom() >= room.y + kSlack)
            out.push_back(Cut(window, "room in its parent at " + std::to_string(rect.x) + "," + std::to_string(rect.y),
                              {rect.GetRight() + 1, rect.GetBottom() + 1}, room));
    }
}

void CollectClipped(wxWindow& window, std::vector<std::string>& out)
{
    // A grid's own windows (its cells, labels and editors) are the grid's business.
    if (dynamic_cast<wxGrid*>(&window)) {
        CheckWindow(window, out);
        return;
    }
    for (wxWindow* child : window.GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel()) continue;
        CheckWindow(*child, out);
        CollectClipped(*child, out);
    }
}

}  // namespace

std::vector<std::string> ClippedControls(wxWindow& window)
{
    std::vector<std::string> out;
    CollectClipped(window, out);
    return out;
}

namespace {

void FindNotebooks(wxWindow& window, std::vector<wxNotebook*>& out)
{
    if (auto* pages = dynamic_cast<wxNotebook*>(&window)) out.push_back(pages);
    for (wxWindow* child : window.GetChildren())
        if (!child->IsTopLevel()) FindNotebooks(*child, out);
}

void CollectRects(const wxWindow& window, std::vector<wxRect>& out)
{
    out.push_back(window.GetRect());
    for (const wxWindow* child : window.GetChildren())
        if (!child->IsTopLevel()) CollectRects(*child, out);
}

// GTK sizes a window shown (and its fonts and theme) in idle time, a few rounds later, and more
// rounds later on a busy machine: wait until no control of `window` has moved or changed size
// for a few rounds, within a bound.
void LetTheToolkitLayOut(const wxWindow& window)
{
    constexpr int kMinRounds = 10, kMaxRounds = 200, kSteadyRounds = 5, kPauseMs = 10;
    std::vector<wxRect> before, now;
    int steady = 0;
    for (int i = 0; i < kMaxRounds && (i < kMinRounds || steady < kSteadyRounds); ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(kPauseMs);
        now.clear();
        CollectRects(window, now);
        steady = now == before ? steady + 1 : 0;
        before.swap(now);
    }
}

}  // namespace

void ExpectNothingClipped(const LayoutCase& dialog)
{
    const std::unique_ptr<wxDialog> window = dialog.make();
    window->Show();
    LetTheToolkitLayOut(*window);
    std::vector<std::string> found = ClippedControls(*window);
    // The pages not shown at opening are looked at as a click on their tab shows them.
    std::vector<wxNotebook*> notebooks;
    FindNotebooks(*window, notebooks);
    for (wxNotebook* pages : notebooks) {
        const int opening = pages->GetSelection();
        for (size_t i = 0; i < pages->GetPageCount(); ++i) {
            if (static_cast<int>(i) == opening) continue;
            pages->SetSelection(i);  // as a click on the tab does
            LetTheToolkitLayOut(*window);
            for (const std::string& line : ClippedControls(*pages->GetPage(i)))
                found.push_back("page " + Quoted(pages->GetPageText(i)) + ": " + line);
        }
        pages->ChangeSelection(opening);
    }
    std::string cut;
    for (const std::string& line : found) cut += line + "\n";
    EXPECT_EQ(cut, "") << "in " << dialog.name << " at " << Size(window->GetSize());
    window->Hide();
}

std::string DescribeLayout(wxWindow& window)
{
    std::ostringstream out;
    DescribeWindow(window, 0, out);
    return out.str();
}

void ExpectLayout(const LayoutCase& dialog, const std::string& folder)
{
    const std::string path = folder + "/" + dialog.name + ".txt";
    const std::unique_ptr<wxDialog> window = dialog.make();
    // After a deliberate change of a layout: DEVIZEV_WRITE_LAYOUTS=1 writes the files anew.
    if (std::getenv("DEVIZEV_WRITE_LAYOUTS")) std::ofstream(path, std::ios::binary) << DescribeLayout(*window);
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << "cannot read " << path;
    std::ostringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(DescribeLayout(*window), expected.str()) << "the layout differs from " << path;
}
