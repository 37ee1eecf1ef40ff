#include "tests/app_gui/ShellFixture.h"
#include "tests/support/WxApp.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdata.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/log.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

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

// A log target that keeps what the help window complains about.
class KeptLog : public wxLog {
public:
    std::vector<wxString> messages;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& message) override { messages.push_back(message); }
};

// The title a page declares for itself.
std::string DeclaredTitle(const wxString& page)
{
    std::ifstream file(std::string(DEVIZEV_RESOURCES_DIR) + "/help/" + page.utf8_string());
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t start = text.find("<title>"), end = text.find("</title>");
    if (start == std::string::npos || end == std::string::npos) return {};
    return text.substr(start + 7, end - start - 7);
}

// The targets of the links on the shown page.
std::set<wxString> Links(const wxHtmlWindow& html)
{
    std::set<wxString> hrefs;
    for (wxHtmlTerminalCellsInterator cell(html.GetInternalRepresentation()->GetFirstTerminal(), nullptr); cell;
         ++cell)
        if (const wxHtmlLinkInfo* link = cell->GetLink()) hrefs.insert(link->GetHref());
    return hrefs;
}

// Every entry of the contents, opened as the Help commands open it, shows its page laid out
// (not its source), scrolled to its section; the links of the contents page lead to their pages.
TEST_F(ShellTest, HelpPagesAreLaidOutAndTheirLinksAndSectionsResolve)
{
    wxHtmlHelpController* help = app->Help();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->AddBook(wxFileName(DEVIZEV_HELP_BOOK)));
    auto* kept = new KeptLog;
    wxLog* previous = wxLog::SetActiveTarget(kept);

    auto expectLaidOut = [&](wxHtmlWindow& html, const wxString& page) {
        EXPECT_EQ(html.GetOpenedPageTitle().utf8_string(), DeclaredTitle(page)) << page;
        EXPECT_EQ(html.ToText().Find("<html"), wxNOT_FOUND) << page;
        EXPECT_EQ(html.ToText().Find("</"), wxNOT_FOUND) << page;
    };
    std::vector<std::pair<wxString, wxString>> entries;  // name, page with its section
    ASSERT_TRUE(help->Display("contents.htm"));
    const wxHtmlHelpDataItems& contents = help->GetHelpWindow()->GetData()->GetContentsArray();
    for (size_t i = 0; i < contents.size(); ++i) entries.emplace_back(contents[i].name, contents[i].page);
    ASSERT_GT(entries.size(), 20u);
    for (const auto& [name, location] : entries) {
        ASSERT_TRUE(help->Display(name)) << name;
        toolkit->Yield();
        wxHtmlWindow& html = *help->GetHelpWindow()->GetHtmlWindow();
        const wxString page = location.BeforeFirst('#'), section = location.AfterFirst('#');
        expectLaidOut(html, page);
        EXPECT_EQ(html.GetOpenedAnchor().utf8_string(), section.utf8_string()) << name;
        if (!section.empty()) {
            EXPECT_NE(html.GetInternalRepresentation()->Find(wxHTML_COND_ISANCHOR, &section), nullptr) << name;
        }
    }

    ASSERT_TRUE(help->Display("contents.htm"));
    wxHtmlWindow& html = *help->GetHelpWindow()->GetHtmlWindow();
    const std::set<wxString> links = Links(html);
    EXPECT_EQ(links.size(), 6u);
    for (const wxString& href : links) {
        html.OnLinkClicked(wxHtmlLinkInfo(href));
        toolkit->Yield();
        expectLaidOut(html, href);
        html.HistoryBack();
    }
    EXPECT_TRUE(kept->messages.empty()) << kept->messages.front().utf8_string();
    delete wxLog::SetActiveTarget(previous);
    help->Quit();
    toolkit->Yield();
}

}  // namespace
