/*
 * Exercises the INI document functions mostly through real files: a fixture test writes raw bytes
 * into a temporary folder, opens them into an owning handle, and compares the outcome as
 * serialised text, as bytes on disk or as what the cursor reads. The handle carries one current
 * section and one current key, which the walking, locating, adding and deleting calls move and
 * rely on, so the order of calls within a test matters. The last tests need no file and check the
 * text helpers and the splitting of delimited fields.
 */
#include "core/platform/inidoc.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Lets a unique_ptr own a handle from inidoc_open, so a test that stops early at a failed ASSERT
// still closes it.
struct HandleCloser {
    void operator()(inidoc_handle* h) const { inidoc_close(h); }
};
using Document = std::unique_ptr<inidoc_handle, HandleCloser>;

class InidocTest : public testing::Test {
protected:
    TempHome temp;

    std::string PathOf(const std::string& name) const { return (temp.Path() / name).string(); }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned. Binary mode keeps the line ends exactly as the
        // test spelled them.
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
        return PathOf(name);
    }

    static std::string Read(const std::string& path)
    {
        // Binary mode again, so that a CRLF on disk is compared as two bytes and not translated.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static Document Open(const std::string& path, char separator = '=', int create = 0)
    {
        inidoc_handle* h = nullptr;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void. After a failed open the result may therefore be null, which is why
        // several callers assert on the document first.
        EXPECT_EQ(inidoc_open(&h, path.c_str(), ";#", '[', ']', separator, create), INIDOC_OK) << path;
        return Document(h);
    }

    // The whole document as written to a file.
    static std::string Text(inidoc_handle* h)
    {
        std::ostringstream out;
        inidoc_write(h, out);
        return out.str();
    }
};

// The form a save produces: CRLF line ends and a blank line after each section, even one without
// keys such as Empty.
constexpr const char* savedForm = "[Axis]\r\nX=1.5\r\nName=spindle one\r\n\r\n[Empty]\r\n\r\n[Units]\r\nMetric=1\r\n\r\n";

TEST_F(InidocTest, ReadsEveryLineEndAndSavesWithCrlf)
{
    // The inputs hold the same content and differ only in line ends, blank lines and, for "lf", a
    // last line without an end. The final entry feeds the saved form back in, which shows that
    // saving it again changes nothing.
    const std::pair<const char*, const char*> inputs[] = {
        {"crlf", "[Axis]\r\nX=1.5\r\nName=spindle one\r\n[Empty]\r\n[Units]\r\nMetric=1\r\n"},
        {"lf", "[Axis]\nX=1.5\nName=spindle one\n[Empty]\n[Units]\nMetric=1"},
        {"cr", "[Axis]\rX=1.5\rName=spindle one\r[Empty]\r[Units]\rMetric=1\r"},
        {"mixed and blank", "\n\n[Axis]\r\n\r\nX=1.5\rName=spindle one\n\n[Empty]\n[Units]\r\nMetric=1\r\n"},
        {"saved", savedForm},
    };
    for (const auto& [name, bytes] : inputs) {
        const auto doc = Open(Write("in.ini", bytes));
        ASSERT_TRUE(doc) << name;
        // The text is compared before the save and the file after it, so a mismatch shows whether
        // serialising or writing went wrong.
        EXPECT_EQ(Text(doc.get()), savedForm) << name;
        EXPECT_EQ(inidoc_save(doc.get()), INIDOC_OK) << name;
        EXPECT_EQ(Read(PathOf("in.ini")), savedForm) << name;
    }
}

TEST_F(InidocTest, ReadsKeyLinesByTheirRules)
{
    // The section line has no closing bracket and is still accepted: its outer blanks go and the
    // inner run of three stays. Lines starting with a space or tab yield no key. NoValue becomes a
    // key with an empty value and gains a separator when written, while quotes are kept as part of
    // the value.
    const auto doc = Open(Write("rules.ini",
                                "; leading comment\n"
                                "  # indented comment\n"
                                "  [ Main   section  \n"
                                "a=b=c\n"
                                "  indented=ignored\n"
                                "\tTabbed=ignored\n"
                                "#comment=ignored\n"
                                ";also=ignored\n"
                                "NoValue\n"
                                "Spaced Name  =  spaced value  \n"
                                "Quoted=\"kept as it is\"\n"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(Text(doc.get()),
              "[Main   section]\r\na=b=c\r\nNoValue=\r\nSpaced Name=spaced value\r\nQuoted=\"kept as it is\"\r\n\r\n");
}

TEST_F(InidocTest, RefusesContentBeforeTheFirstSection)
{
    // The third input matters because an indented line is skipped without error once a section has
    // begun, yet ahead of the first section it makes the open fail.
    for (const char* bytes : {"Key=Value\n[Section]\n", "stray text\n", "  indented=value\n[S]\n"}) {
        // A non-null start value that is never dereferenced. Finding null afterwards shows that a
        // failed open overwrites the caller's pointer instead of leaving it stale.
        inidoc_handle* h = reinterpret_cast<inidoc_handle*>(this);
        EXPECT_EQ(inidoc_open(&h, Write("bad.ini", bytes).c_str(), ";", '[', ']', '=', 0), INIDOC_ERROR) << bytes;
        EXPECT_EQ(h, nullptr);
    }
    // A file without any content is valid, unlike one with stray content: it opens as a document
    // with no current section.
    const auto empty = Open(Write("empty.ini", ""));
    EXPECT_TRUE(inidoc_at_sections_end(empty.get()));
}

TEST_F(InidocTest, MissingFileIsCreatedOnlyWhenAsked)
{
    inidoc_handle* h = nullptr;
    EXPECT_EQ(inidoc_open(&h, PathOf("missing.ini").c_str(), ";", '[', ']', '=', 0), INIDOC_ERROR);
    EXPECT_EQ(h, nullptr);
    EXPECT_FALSE(std::filesystem::exists(PathOf("missing.ini")));

    // With create set to 1 the file exists as soon as the open returns, without a save.
    const auto doc = Open(PathOf("missing.ini"), '=', 1);
    EXPECT_TRUE(std::filesystem::exists(PathOf("missing.ini")));
    EXPECT_TRUE(inidoc_at_sections_end(doc.get()));

    // Creating covers the file only; missing parent folders still make the open fail.
    EXPECT_EQ(inidoc_open(&h, PathOf("no/such/folder.ini").c_str(), ";", '[', ']', '=', 1), INIDOC_ERROR);
    EXPECT_EQ(h, nullptr);
}

// Files are read as text, whatever their encoding; one whose text would lose a character is
// refused and left as it is.
TEST_F(InidocTest, ReadsEveryEncodingAndRefusesTextItCannotKeepWhole)
{
    // The first string needs its explicit length because it contains zero bytes, at which a plain
    // literal would end: 2 leading bytes and 10 characters of 2 bytes make 22.
    const std::string readable[] = {
        std::string("\xFF\xFE[\0A\0]\0\r\0\n\0N\0=\0\xE9\0\r\0\n\0", 22),
        "\xEF\xBB\xBF[A]\nN=\xC3\xA9\n",
        "[A]\nN=\xE9\n",  // a line that is not UTF-8 is read as ISO-8859-1
    };
    for (const std::string& bytes : readable) {
        const auto doc = Open(Write("in.ini", bytes));
        ASSERT_TRUE(doc) << bytes;
        // One expected text serves all three inputs, since the document gives its text out as
        // UTF-8 whatever the file used.
        EXPECT_EQ(Text(doc.get()), "[A]\r\nN=\xC3\xA9\r\n\r\n") << bytes;
    }
    const std::string broken = std::string("\xFF\xFE[\0A\0]\0\n\0N\0=\0\x00\xD8\n\0", 18);
    inidoc_handle* h = nullptr;
    // Create is 1 here, so this also checks that a file which exists but cannot be read is not
    // replaced by a new, empty one.
    EXPECT_EQ(inidoc_open(&h, Write("broken.ini", broken).c_str(), ";", '[', ']', '=', 1), INIDOC_ERROR);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(Read(PathOf("broken.ini")), broken);
}

TEST_F(InidocTest, SaveThatCannotWriteFailsAndKeepsTheFile)
{
    const auto doc = Open(Write("folder.ini", "[A]\nx=1\n"));
    inidoc_add_key(doc.get(), "y", "2");
    // Redirects the save after a successful open, so that only the writing can fail.
    doc->path = PathOf("no/such/folder.ini");
    EXPECT_EQ(inidoc_save(doc.get()), INIDOC_ERROR);

    inidoc_handle* blank = nullptr;
    // A null path gives a blank document that belongs to no file. The handle is a raw pointer
    // here, hence the explicit close below.
    ASSERT_EQ(inidoc_open(&blank, nullptr, ";", '[', ']', '=', 0), INIDOC_OK);
    EXPECT_EQ(inidoc_save(blank), INIDOC_ERROR);  // no file to write to
    inidoc_close(blank);
}

TEST_F(InidocTest, SaveReplacesTheFileALinkNamesAndLeavesNeighboursAlone)
{
    const auto real = Write("real.ini", "[A]\nx=1\n");
    const auto link = PathOf("link.ini");
    std::filesystem::create_symlink(real, link);
    // Occupies the name a save would use if it built its temporary file by appending .tmp to the
    // path it was given.
    const auto neighbour = Write("link.ini.tmp", "the user's own file");
    {
        const auto doc = Open(link);
        inidoc_add_key(doc.get(), "y", "2");
        ASSERT_EQ(inidoc_save(doc.get()), INIDOC_OK);
    }
    // The link must still be a link: a save that renamed a new file over the given path would turn
    // it into a regular file and leave the real one unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Read(real), "[A]\r\nx=1\r\ny=2\r\n\r\n");
    EXPECT_EQ(Read(neighbour), "the user's own file");
}

TEST_F(InidocTest, MergeAddsMissingSectionsAndMakesTheDocumentReadOnly)
{
    const auto path = Write("main.ini", "[Shared]\nx=1\n");
    const auto doc = Open(path);
    // Section names match without case, so [shared] counts as present and is passed over whole: x
    // keeps 1 and y is not added. Of the keys in the new section, the one starting with an
    // underscore is left out, while a leading digit is accepted.
    const auto other = Write("other.ini", "[shared]\nx=2\ny=3\n[Extra]\nz=4\n_skipped=5\n9lives=6\n");
    ASSERT_EQ(inidoc_merge(doc.get(), other.c_str()), INIDOC_OK);
    EXPECT_EQ(Text(doc.get()), "[Shared]\r\nx=1\r\n\r\n[Extra]\r\nz=4\r\n9lives=6\r\n\r\n");
    EXPECT_EQ(inidoc_save(doc.get()), INIDOC_ERROR);
    // The LF line ends are still there, which shows the file was not rewritten, as a save would
    // have turned them into CRLF.
    EXPECT_EQ(Read(path), "[Shared]\nx=1\n");
    EXPECT_EQ(inidoc_merge(doc.get(), PathOf("missing.ini").c_str()), INIDOC_ERROR);
}

TEST_F(InidocTest, OtherSeparatorIsWrittenButNotSplitOnReading)
{
    const auto path = Write("colon.ini", "[A]\nkey=value\n");
    {
        // The separator passed to the open affects writing only. The line is still split at '=',
        // and the save then joins name and value with ':'.
        const auto doc = Open(path, ':');
        ASSERT_EQ(inidoc_save(doc.get()), INIDOC_OK);
    }
    EXPECT_EQ(Read(path), "[A]\r\nkey:value\r\n\r\n");
    const auto again = Open(path);
    std::string text;
    // Read back, key:value holds no '=', so the whole line becomes the key name and its value is
    // empty.
    ASSERT_EQ(inidoc_locate(again.get(), "A", "key:value", ""), INIDOC_OK);
    EXPECT_EQ(inidoc_key_value(again.get(), text), INIDOC_OK);
    EXPECT_EQ(text, "");
}

TEST_F(InidocTest, CursorWalksAndFollowsDeletions)
{
    const auto doc = Open(Write("walk.ini", "[One]\na=1\nb=2\nc=3\n[Two]\n[Three]\nd=4\n"));
    inidoc_handle* h = doc.get();
    std::string text;
    // No positioning call is needed first: opening leaves the cursor on the first section and its
    // first key.
    inidoc_section_name(h, text);
    EXPECT_EQ(text, "One");
    EXPECT_EQ(inidoc_next_key(h), INIDOC_OK);
    EXPECT_EQ(inidoc_next_key(h), INIDOC_OK);
    // The two steps before went from a to b to c. This one moves past the last key, so the cursor
    // then has no key until it is placed again.
    EXPECT_EQ(inidoc_next_key(h), INIDOC_NOT_FOUND);
    EXPECT_TRUE(inidoc_at_keys_end(h));
    EXPECT_EQ(inidoc_last_key(h), INIDOC_OK);
    EXPECT_EQ(inidoc_delete_key(h), INIDOC_OK);  // c: the cursor goes back to b
    inidoc_key_name(h, text);
    EXPECT_EQ(text, "b");
    EXPECT_EQ(inidoc_first_key(h), INIDOC_OK);
    EXPECT_EQ(inidoc_delete_key(h), INIDOC_OK);  // a: nothing before, so b
    inidoc_key_name(h, text);
    EXPECT_EQ(text, "b");

    // Changing section also resets the key position to the first key of the new section, or to the
    // end if it has none.
    EXPECT_EQ(inidoc_next_section(h), INIDOC_OK);
    EXPECT_TRUE(inidoc_at_keys_end(h));  // Two has no keys
    EXPECT_EQ(inidoc_first_key(h), INIDOC_NOT_FOUND);
    EXPECT_EQ(inidoc_delete_section(h), INIDOC_OK);  // back to One
    inidoc_section_name(h, text);
    EXPECT_EQ(text, "One");
    EXPECT_EQ(inidoc_delete_section(h), INIDOC_OK);  // nothing before: Three
    inidoc_section_name(h, text);
    EXPECT_EQ(text, "Three");
    // Deleting One put the cursor on Three and on its first key as well, so the value of d can be
    // read at once.
    inidoc_key_value(h, text);
    EXPECT_EQ(text, "4");
    // Stepping past the last section leaves no current section, the state the remaining calls are
    // tested in: deleting and reading answer not found, while adding and setting are errors.
    EXPECT_EQ(inidoc_next_section(h), INIDOC_NOT_FOUND);
    EXPECT_TRUE(inidoc_at_sections_end(h));
    EXPECT_EQ(inidoc_delete_section(h), INIDOC_NOT_FOUND);
    EXPECT_EQ(inidoc_add_key(h, "x", "1"), INIDOC_ERROR);  // no current section
    EXPECT_EQ(inidoc_set_key(h, "x", "1"), INIDOC_ERROR);
    EXPECT_EQ(inidoc_key_name(h, text), INIDOC_NOT_FOUND);
}

TEST_F(InidocTest, LocateMatchesNamesWithoutCaseAndStopsInANamedSection)
{
    const auto doc = Open(Write("find.ini", "[Tools]\nT1=drill\nT2=mill\n[Other]\nT2=saw\n"));
    inidoc_handle* h = doc.get();
    std::string text;
    ASSERT_EQ(inidoc_locate(h, "TOOLS", "t2", ""), INIDOC_OK);
    inidoc_key_value(h, text);
    EXPECT_EQ(text, "mill");
    // Empty arguments match anything, so this searches all sections by value alone, again without
    // regard to case.
    ASSERT_EQ(inidoc_locate(h, "", "", "SAW"), INIDOC_OK);
    inidoc_section_name(h, text);
    EXPECT_EQ(text, "Other");
    // T2=saw does exist, but in Other. A named section confines the search, so the match there
    // must not be found.
    EXPECT_EQ(inidoc_locate(h, "Tools", "T2", "saw"), INIDOC_NOT_FOUND);
    EXPECT_EQ(inidoc_locate(h, "Missing", "", ""), INIDOC_NOT_FOUND);

    // The value argument works both ways: an existing key overwrites it with the stored text, and
    // a missing key is created from it. "unused" must therefore give way to "drill", and "5" ends
    // up in the file.
    std::string value = "unused";
    EXPECT_EQ(inidoc_get_or_add(h, "tools", "T1", value), INIDOC_OK);
    EXPECT_EQ(value, "drill");
    value = "5";
    EXPECT_EQ(inidoc_get_or_add(h, "New", "Count", value), INIDOC_OK);
    // T3 joins the existing Tools section although New was created after it, so the final text
    // shows T3 before [Other]. An empty key name is refused.
    EXPECT_EQ(inidoc_get_or_add(h, "Tools", "T3", value), INIDOC_OK);
    EXPECT_EQ(inidoc_get_or_add(h, "Tools", "", value), INIDOC_ERROR);
    EXPECT_EQ(Text(h), "[Tools]\r\nT1=drill\r\nT2=mill\r\nT3=5\r\n\r\n[Other]\r\nT2=saw\r\n\r\n[New]\r\nCount=5\r\n\r\n");
}

TEST_F(InidocTest, CopiesAreIndependent)
{
    const auto doc = Open(Write("copy.ini", "[A]\nx=1\n"));
    inidoc_cursor cursor;
    inidoc_save_cursor(doc.get(), cursor);
    {
        // The copy is edited, extended, emptied and destroyed within this block; any storage
        // shared with the source would show in the text compared after it.
        inidoc_handle copy;
        ASSERT_EQ(inidoc_copy_handle(doc.get(), &copy), INIDOC_OK);
        inidoc_set_key(&copy, "x", "2");
        inidoc_add_section(&copy, "B");
        inidoc_clear(&copy);
    }
    EXPECT_EQ(Text(doc.get()), "[A]\r\nx=1\r\n\r\n");
    inidoc_delete_key(doc.get());
    cursor.key = 0;  // that key is gone: restoring leaves no current key
    inidoc_restore_cursor(doc.get(), cursor);
    // The section outlives its only key, so restoring brings back the section but finds no key at
    // index 0.
    EXPECT_FALSE(inidoc_at_sections_end(doc.get()));
    EXPECT_TRUE(inidoc_at_keys_end(doc.get()));
}

TEST_F(InidocTest, StoredTextsAreTrimmedAndCut)
{
    inidoc_handle doc;
    inidoc_add_section(&doc, "  S  ");
    const std::string longValue(1200, 'v');
    // Adding a section makes it current and adding a key makes that key current, so neither has to
    // be located before it is used or read. The 1200 characters exceed INIDOC_MAX_TEXT and the
    // excess is cut off without an error.
    inidoc_add_key(&doc, "k", longValue);
    std::string text;
    inidoc_key_value(&doc, text);
    EXPECT_EQ(text, std::string(INIDOC_MAX_TEXT, 'v'));
    inidoc_section_name(&doc, text);
    EXPECT_EQ(text, "S");
}

TEST(InidocHelpers, TrimAndUpper)
{
    // Blanks, tabs and line ends go from both ends only; inner blanks stay, and upper-casing
    // leaves digits as they are.
    std::string text = " \t mixed Case 1 \r\n";
    inidoc_trim(text);
    EXPECT_EQ(text, "mixed Case 1");
    inidoc_to_upper(text);
    EXPECT_EQ(text, "MIXED CASE 1");
}

// One splitting case. The index n counts from 0; result is 1 for a field with text and 2 for one
// that is empty or absent; rest is the text from the start of field n up to the terminator.
struct FieldCase {
    const char* text;
    char delimiter;
    char terminator;
    int n;
    int result;
    const char* field;
    const char* rest;
};

TEST(InidocFields, SplitsAtDelimitersUpToTheEnd)
{
    // If delimiter and terminator are the same character, a doubled one ends the list: in
    // "a,b,,c,d" field 1 is "b" and field 3 does not exist. A single one still separates.
    const FieldCase cases[] = {
        {"a,b,c", ',', ';', 0, 1, "a", "a,b,c"},
        {"a,b,c", ',', ';', 2, 1, "c", "c"},
        {"a,b,c", ',', ';', 3, 2, "", ""},
        {"a,b,c", ',', ';', -1, 2, "", ""},
        {"a,,c", ',', ';', 1, 2, "", ",c"},
        {"a,b;c,d", ',', ';', 1, 1, "b", "b"},
        {"a,b;c,d", ',', ';', 2, 2, "", ""},
        {"a,b,,c,d", ',', ',', 1, 1, "b", "b"},
        {"a,b,,c,d", ',', ',', 3, 2, "", ""},
    };
    for (const auto& c : cases) {
        // Starts with old content so that an empty result proves the output was cleared and not
        // just left alone.
        std::string field = "old";
        EXPECT_EQ(inidoc_get_field(c.text, c.delimiter, c.terminator, c.n, field), c.result) << c.text << " " << c.n;
        EXPECT_EQ(field, c.field) << c.text << " " << c.n;
        inidoc_get_field_rest(c.text, c.delimiter, c.terminator, c.n, field);
        EXPECT_EQ(field, c.rest) << c.text << " " << c.n;
    }
    std::string field;
    // The length 4 limits the text to "ab,c", so field 1 is "c" and not "cd".
    EXPECT_EQ(inidoc_get_field_in("ab,cd,ef", ',', 4, 1, field), INIDOC_OK);
    EXPECT_EQ(field, "c");
    // Delimiters before the terminator are counted, not fields: "a,b" has two fields and gives 1.
    // The last check shows the count stopping at 30001 although 40000 delimiters are present.
    EXPECT_EQ(inidoc_count_fields("a,b;c,d", ',', ';'), 1);
    EXPECT_EQ(inidoc_count_fields("a,b,,c", ',', ','), 1);
    EXPECT_EQ(inidoc_count_fields(std::string(40000, ','), ',', ';'), 30001);
}

TEST(InidocFields, NamedValueIsThePartAfterTheValueDelimiter)
{
    // Blanks around names and values are dropped and names match without case. Only the first '='
    // splits, so "Feed=a=b" gives "a=b".
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"Feed=100; Speed = 2000 ;Tool=3", "speed", "2000"},
        {"Feed=100;Speed=2000", "Tool", ""},
        {"Feed;Speed=1", "Feed", ""},
        {"Feed=a=b", "Feed", "a=b"},
        {"", "Feed", ""},
    };
    for (const auto& [text, name, value] : cases) {
        std::string found = "old";
        // The call answers OK even when the name is absent, so a caller sees only an empty text
        // and cannot tell a missing name from an empty value.
        EXPECT_EQ(inidoc_get_named_value(text, name, found, '=', ';'), INIDOC_OK);
        EXPECT_EQ(found, value) << text << " " << name;
    }
}

}  // namespace
