/*
 * Checks the application's help from two sides: the help book, read through wxWidgets' own help
 * classes, and the page sources in the resources directory, read as plain files. The first tests
 * do without the main window: they hold the book's contents against the topics the dialogs ask
 * for, then search each topic's text for the field names collected from the live dialog. The last
 * two drive the running application's help window, comparing the pages shown with the titles their
 * sources declare and checking where the window is placed. Each test adds the book itself before
 * it asks for a topic.
 */
#include "app/DialogHelp.h"
#include "dialogs/holes_tools/HoleCircle.h"
#include "dialogs/holes_tools/HoleList.h"
#include "dialogs/holes_tools/LineHoles.h"
#include "dialogs/holes_tools/RectHoles.h"
#include "dialogs/holes_tools/ToolSelect.h"
#include "dialogs/holes_tools/ToolStrategy.h"
#include "dialogs/shapes/ArcSlot.h"
#include "dialogs/shapes/CutCircle.h"
#include "dialogs/shapes/CutRectangle.h"
#include "dialogs/shapes/Engrave.h"
#include "dialogs/shapes/EnterGCode.h"
#include "dialogs/shapes/Gear.h"
#include "dialogs/shapes/KeywaySlot.h"
#include "dialogs/shapes/Link.h"
#include "dialogs/shapes/PolygonW.h"
#include "dialogs/shapes/PolylineW.h"
#include "dialogs/shapes/Spline.h"
#include "dialogs/shapes/SurfaceD.h"
#include "dialogs/shapes/ThreadMill.h"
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
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/log.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Every topic a window of the application opens must be in the book's contents.
TEST(HelpBook, HoldsEveryTopicTheWindowsOpen)
{
    WxTestApp toolkit;
    // wxFileSystem takes ownership of the handler, so it is not deleted here. It has to be in
    // place before the book is added, as files inside an archive are opened through it.
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxHtmlHelpData book;
    ASSERT_TRUE(book.AddBook(DEVIZEV_HELP_BOOK));
    std::set<wxString> names, pages;
    const wxHtmlHelpDataItems& contents = book.GetContentsArray();
    for (size_t i = 0; i < contents.size(); ++i) {
        names.insert(contents[i].name);
        // Several entries can point into one page, so the part after '#' is cut off and the set
        // keeps each page once.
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
        // OpenFile hands over a new object, or null when the page cannot be opened. Index 0 is the
        // one book added above, and GetFullPath puts its base path before the page.
        std::unique_ptr<wxFSFile> file(files.OpenFile(book.GetBookRecArray()[0].GetFullPath(page)));
        EXPECT_NE(file, nullptr) << page;
    }
}

// The text of a help page with its tags taken out, its white space made single and its
// letters small; "&amp;" and the like are not used in the pages.
std::string PlainText(const std::string& html)
{
    std::string text;
    bool inTag = false;
    for (const char c : html) {
        // A tag's end leaves a space, so that words parted by nothing but a tag do not run
        // together: X, a tag, then Y gives "x y", not "xy".
        if (c == '<') inTag = true;
        else if (c == '>') inTag = false, text += ' ';
        else if (!inTag) text += std::isspace(static_cast<unsigned char>(c)) ? ' ' : static_cast<char>(std::tolower(c));
    }
    // A space is dropped at the start and after another space; a single one at the end stays.
    std::string single;
    for (const char c : text)
        if (c != ' ' || (!single.empty() && single.back() != ' ')) single += c;
    return single;
}

std::string PageSource(const wxString& page)
{
    // A file that cannot be opened gives an empty string, which TopicText turns into an empty
    // text.
    std::ifstream file(std::string(DEVIZEV_RESOURCES_DIR) + "/help/" + page.utf8_string());
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// What a dialog's topic says: the page's part shared by its sections (before the first section
// the contents name) and the topic's own section, up to the next heading.
std::string TopicText(const wxString& location, const std::set<wxString>& sections)
{
    const wxString page = location.BeforeFirst('#'), section = location.AfterFirst('#');
    const std::string html = PageSource(page);
    // npos is the largest size_t, so std::min passes over sections that are not found, and the
    // earliest one found marks the end of the shared part.
    size_t shared = std::string::npos;
    for (const wxString& s : sections) {
        if (s.BeforeFirst('#') != page || s.AfterFirst('#').empty()) continue;
        shared = std::min(shared, html.find("name=\"" + s.AfterFirst('#').utf8_string() + "\""));
    }
    if (section.empty()) return PlainText(html);
    const size_t start = html.find("name=\"" + section.utf8_string() + "\"");
    if (start == std::string::npos) return {};
    // With no later heading, end is npos and end - start still covers at least what remains, so
    // substr runs to the end of the page.
    const size_t end = html.find("<h3>", start);
    // std::min keeps the shared part from reaching past the topic's own section. A tag cut open at
    // that point is dropped by PlainText.
    return PlainText(html.substr(0, std::min(shared, start))) + " " + PlainText(html.substr(start, end - start));
}

// The names a user reads on a dialog's fields: the label before each text field, the caption of
// each choice and each check box.
void FieldNames(wxWindow& window, std::vector<std::string>& names)
{
    const wxWindowList& children = window.GetChildren();
    // The sibling just before the child, null at the start of each level: a label names a text
    // field only when it directly precedes it in the same parent.
    wxWindow* before = nullptr;
    for (wxWindow* child : children) {
        wxString name;
        if (dynamic_cast<wxTextCtrl*>(child) && dynamic_cast<wxStaticText*>(before)) name = before->GetLabel();
        if (dynamic_cast<wxRadioBox*>(child) || dynamic_cast<wxCheckBox*>(child)) name = child->GetLabel();
        // The ampersand marks the shortcut letter and is not part of what the user reads: "&Depth"
        // is read as "Depth".
        name.Replace("&", "");
        // Trim changes name itself, so both ends are clean before PlainText gives it the same
        // lower-case form as the topic text it is looked up in.
        if (!name.Trim().Trim(false).empty()) names.push_back(PlainText(name.utf8_string()));
        FieldNames(*child, names);
        before = child;
    }
}

// Every field of every operation dialog is named and explained in the topic its Help opens.
TEST(HelpBook, EachDialogsTopicNamesEveryFieldOfTheDialog)
{
    WxTestApp toolkit;
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxHtmlHelpData book;
    ASSERT_TRUE(book.AddBook(DEVIZEV_HELP_BOOK));
    std::map<wxString, wxString> pageOf;
    std::set<wxString> sections;
    const wxHtmlHelpDataItems& contents = book.GetContentsArray();
    for (size_t i = 0; i < contents.size(); ++i) {
        pageOf[contents[i].name] = contents[i].page;
        sections.insert(contents[i].page);
    }
    // Functions that build the dialogs, not the dialogs themselves, so that one exists at a time,
    // made after the toolkit and deleted at the end of its turn.
    const std::vector<std::function<OperationDialog*()>> dialogs = {
        [] { return new CutCircle(nullptr); },   [] { return new CutRectangle(nullptr); },
        [] { return new Link(nullptr); },        [] { return new ArcSlot(nullptr); },
        [] { return new KeywaySlot(nullptr); },  [] { return new PolygonW(nullptr); },
        [] { return new PolylineW(nullptr); },   [] { return new Engrave(nullptr); },
        [] { return new EnterGCode(nullptr); },  [] { return new Gear(nullptr); },
        [] { return new Spline(nullptr); },      [] { return new SurfaceD(nullptr); },
        [] { return new ThreadMill(nullptr); },  [] { return new HoleCircle(nullptr); },
        [] { return new LineHoles(nullptr); },   [] { return new RectHoles(nullptr); },
        [] { return new HoleList(nullptr); },    [] { return new ToolSelect(nullptr); },
        [] { return new ToolStrategy(nullptr); }};
    for (const auto& make : dialogs) {
        std::unique_ptr<OperationDialog> dialog(make());
        const wxString topic = dialog->HelpTopic();
        // Checked first because the subscript below would insert an empty location for an unknown
        // topic.
        ASSERT_TRUE(pageOf.count(topic)) << topic;
        const std::string text = TopicText(pageOf[topic], sections);
        // PlainText has made the letters small, so a heading such as "Example" counts too.
        EXPECT_NE(text.find("example"), std::string::npos) << topic << ": no worked example";
        std::vector<std::string> names;
        FieldNames(*dialog, names);
        for (const std::string& name : names)
            EXPECT_NE(text.find(name), std::string::npos) << topic << " does not explain \"" << name << "\"";
    }
}

// A log target that keeps what the help window complains about.
class KeptLog : public wxLog {
public:
    std::vector<wxString> messages;

protected:
    // The level is ignored: a warning that gets here counts as much as an error.
    void DoLogTextAtLevel(wxLogLevel, const wxString& message) override { messages.push_back(message); }
};

// The title a page declares for itself.
std::string DeclaredTitle(const wxString& page)
{
    std::ifstream file(std::string(DEVIZEV_RESOURCES_DIR) + "/help/" + page.utf8_string());
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t start = text.find("<title>"), end = text.find("</title>");
    if (start == std::string::npos || end == std::string::npos) return {};
    // 7 is the length of the opening tag. With the title "Gear" at the very start of a text, start
    // is 0 and end is 11, which leaves 4 characters from position 7.
    return text.substr(start + 7, end - start - 7);
}

// The targets of the links on the shown page.
std::set<wxString> Links(const wxHtmlWindow& html)
{
    std::set<wxString> hrefs;
    // Walks the leaf cells of the laid-out page. A link may span several cells, and the set keeps
    // its target once.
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
    // The old target is handed back, not deleted, and is restored at the end. As the book is
    // already added, only messages from the steps below are kept.
    wxLog* previous = wxLog::SetActiveTarget(kept);

    // The page must come without a '#', as DeclaredTitle opens it as a file. Tag text among the
    // visible words would mean that the source was shown.
    auto expectLaidOut = [&](wxHtmlWindow& html, const wxString& page) {
        EXPECT_EQ(html.GetOpenedPageTitle().utf8_string(), DeclaredTitle(page)) << page;
        EXPECT_EQ(html.ToText().Find("<html"), wxNOT_FOUND) << page;
        EXPECT_EQ(html.ToText().Find("</"), wxNOT_FOUND) << page;
    };
    std::vector<std::pair<wxString, wxString>> entries;  // name, page with its section
    // The help window is made by the first Display, so this comes before GetHelpWindow.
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
        // An entry for a whole page has no anchor to look for.
        if (!section.empty()) {
            EXPECT_NE(html.GetInternalRepresentation()->Find(wxHTML_COND_ISANCHOR, &section), nullptr) << name;
        }
    }

    ASSERT_TRUE(help->Display("contents.htm"));
    wxHtmlWindow& html = *help->GetHelpWindow()->GetHtmlWindow();
    const std::set<wxString> links = Links(html);
    // Counts distinct targets, so a second link to the same page does not change it.
    EXPECT_EQ(links.size(), 7u);
    for (const wxString& href : links) {
        html.OnLinkClicked(wxHtmlLinkInfo(href));
        toolkit->Yield();
        expectLaidOut(html, href);
        // Brings the contents page back, so that the next link is followed from there.
        html.HistoryBack();
    }
    // The message is streamed only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(kept->messages.empty()) << kept->messages.front().utf8_string();
    // SetActiveTarget returns the KeptLog being replaced, which is deleted here, after its
    // messages were read.
    delete wxLog::SetActiveTarget(previous);
    help->Quit();
    toolkit->Yield();
}

// A help window left past the edge (on a larger screen, or dragged there) comes back wholly on
// the screen when a topic is asked for.
TEST_F(ShellTest, TheHelpWindowOpensWhollyOnTheScreen)
{
    wxHtmlHelpController* help = app->Help();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->AddBook(wxFileName(DEVIZEV_HELP_BOOK)));
    DialogHelp::Show("Cut a Circle");
    toolkit->Yield();
    ASSERT_NE(help->GetFrame(), nullptr);
    const wxRect area = wxDisplay(0u).GetClientArea();
    // Hangs over the right and bottom edges. On an area of 1920 by 1080 at (0, 0) the window
    // starts at x 1819 and is 960 wide, so it reaches x 2778.
    help->GetFrame()->SetSize(area.GetRight() - 100, area.GetBottom() - 100, area.width / 2, area.height / 2);
    toolkit->Yield();
    // The window is already open here, so this call has to move it as well as change the topic.
    DialogHelp::Show("Polyline");
    toolkit->Yield();
    const wxRect shown = help->GetFrame()->GetScreenRect();
    EXPECT_TRUE(area.Contains(shown)) << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
    help->Quit();
    toolkit->Yield();
}

}  // namespace
