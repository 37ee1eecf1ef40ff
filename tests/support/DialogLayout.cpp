#include "tests/support/DialogLayout.h"

#include <gtest/gtest.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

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

}  // namespace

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
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << "cannot read " << path;
    std::ostringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(DescribeLayout(*window), expected.str()) << "the layout differs from " << path;
}
