#include "tests/support/WxApp.h"

#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpdata.h>

#include <memory>
#include <set>

namespace {

// Every topic a window of the application opens must be in the book's contents.
TEST(HelpBook, HoldsEveryTopicTheWindowsOpen)
{
    WxTestApp toolkit;
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxHtmlHelpData book;
    ASSERT_TRUE(book.AddBook(DEVIZEV_HELP_BOOK));
    std::set<wxString> names, pages;
    const wxHtmlHelpDataItems& contents = book.GetContentsArray();
    for (size_t i = 0; i < contents.size(); ++i) {
        names.insert(contents[i].name);
        pages.insert(contents[i].page.BeforeFirst('#'));
    }
    EXPECT_TRUE(pages.count("contents.htm"));
    for (const char* topic : {"New Job", "Material", "Cut a Circle", "Cut a rectangle", "Arc Slot", "Keyway Slot",
                              "PolygonW", "Polyline", "Engraving", "User G Code", "Gear Cutting", "Spline",
                              "Surface stock", "Thread Milling", "Drill Circle", "Line of Holes",
                              "Rectangular Array of holes", "List of Holes", "Tool Select", "Change Tool Stragegy"})
        EXPECT_TRUE(names.count(topic)) << topic;
    for (const wxString& page : pages) {
        wxFileSystem files;
        std::unique_ptr<wxFSFile> file(files.OpenFile(book.GetBookRecArray()[0].GetFullPath(page)));
        EXPECT_NE(file, nullptr) << page;
    }
}

}  // namespace
