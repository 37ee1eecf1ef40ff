/*
 * Exercises the material list from its text lines to a job's fields and back to disk. Parse turns
 * lines into rows of a name and six values plus notes on odd lines, Read and ReadOrCreate do so
 * from a file, and Write stores the rows again. Check tells beforehand which rows would not
 * survive that trip. Values stay text throughout, which keeps their spacing, and become numbers
 * only when a row's ApplyTo fills a JobSetup.
 */
#include "app/MaterialFile.h"
#include "common/TextFile.h"
#include "tests/app/MaterialDefaults.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using test_cases::PrintTo;

// Binary mode keeps "\r\n" as two characters on every platform, so line endings can be compared
// exactly. A file that cannot be opened gives an empty string.
std::string Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The values follow the order of the file: SfmHss, SfmHssTin, SfmCarbide, SfmCarbideTin,
// FeedFactor, PlungeFactor.
MaterialRow Row(std::string name, std::array<std::string, 6> values)
{
    return MaterialRow{std::move(name), std::move(values)};
}

TEST(MaterialFile, MissingFileIsCreatedWithItsFiveLinesInAMissingFolder)
{
    TempDir dir;
    // Neither the folder nor the file exists yet, so ReadOrCreate has to make both before it can
    // read.
    const auto path = dir.Path() / "user data" / "Materials.txt";
    MaterialFile file;
    std::string error;
    ASSERT_TRUE(file.ReadOrCreate(path.string(), error)) << error;
    EXPECT_EQ(Bytes(path), kDefaultMaterialBytes);
    ASSERT_EQ(file.rows.size(), 5u);
    EXPECT_EQ(file.rows[3].Name, "Cast Iron");
    EXPECT_TRUE(file.notes.empty());

    JobSetup job;
    file.rows[3].ApplyTo(job);
    // The stored field is " 95" with a leading space, which must still be read as the number 95.
    EXPECT_EQ(job.SfmHss, 95);
    EXPECT_EQ(job.SfmHssTin, 110);
    EXPECT_EQ(job.SfmCarbide, 225);
    EXPECT_EQ(job.SfmCarbideTin, 270);
    EXPECT_EQ(job.FeedFactor, 1);
    EXPECT_EQ(job.PlungeFactor, 0.5);
}

TEST(MaterialFile, AnExistingFileIsReadAndLeftAsItIs)
{
    TempDir dir;
    const std::string path = dir.Write("Materials.txt", "Wood,1,2,3,4,5,6\n");
    MaterialFile file;
    std::string error;
    ASSERT_TRUE(file.ReadOrCreate(path, error)) << error;
    ASSERT_EQ(file.rows.size(), 1u);
    EXPECT_EQ(file.rows[0].Line(), "Wood,1,2,3,4,5,6");
    // The bare "\n" is still there; had the file been written again, its lines would end in
    // "\r\n".
    EXPECT_EQ(Bytes(path), "Wood,1,2,3,4,5,6\n");
}

TEST(MaterialFile, AFileThatCannotBeMadeOrReadIsAnError)
{
    TempDir dir;
    const std::string blocker = dir.Write("blocker", "a file where a folder should be");
    MaterialFile file;
    std::string error;
    // A regular file stands where the parent folder would have to be, so the folder cannot be
    // created.
    EXPECT_FALSE(file.ReadOrCreate(blocker + "/Materials.txt", error));
    EXPECT_FALSE(error.empty());

    // Without this, the message left by the first failure would satisfy the second check even if
    // Read set none.
    error.clear();
    EXPECT_FALSE(file.Read(dir.Path().string(), error));  // a folder
    EXPECT_FALSE(error.empty());
}

// One input for Parse with the rows and notes it must give; the name labels the case in the test
// output.
struct LineCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> rows;  // each row as its stored line
    std::vector<std::string> notes;
};

class MaterialFileParse : public testing::TestWithParam<LineCase> {};

TEST_P(MaterialFileParse, GivesEveryMaterialSevenFieldsAndNamesOddLines)
{
    const auto& c = GetParam();
    const MaterialFile file = MaterialFile::Parse(c.lines);
    std::vector<std::string> rows;
    for (const auto& r : file.rows) rows.push_back(r.Line());
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(file.notes, c.notes);
}

// "Wood,1,2" has three fields, so its last, "2", is repeated four times to make seven. In "Wood,"
// the last field is the empty one after the comma, so all six values end up empty. Blank lines are
// skipped without a note, while "Materials" gets one; notes count lines from 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaterialFileParse,
    testing::Values(
        LineCase{"complete", {"Steel,95,130,250,250,1,.5"}, {"Steel,95,130,250,250,1,.5"}, {}},
        LineCase{"short line repeats its last field",
                 {"Wood,1,2"},
                 {"Wood,1,2,2,2,2,2"},
                 {"line 1: 3 fields instead of 7; the last one stands for the missing ones"}},
        LineCase{"name and an empty field", {"Wood,"}, {"Wood,,,,,,"},
                 {"line 1: 2 fields instead of 7; the last one stands for the missing ones"}},
        LineCase{"long line drops what follows the seventh field",
                 {"Steel,95,130,250,250,1,.5,extra"},
                 {"Steel,95,130,250,250,1,.5"},
                 {"line 1: 8 fields instead of 7; those after the seventh are dropped"}},
        LineCase{"line without a comma is no material",
                 {"Materials", "", "  ", "Brass,1,2,3,4,5,6"},
                 {"Brass,1,2,3,4,5,6"},
                 {"line 1: no comma, so no material; it is left out"}}),
    CaseName<LineCase>);

TEST(MaterialFile, SaveAndLoadKeepEveryRowInOrder)
{
    TempDir dir;
    const std::string path = (dir.Path() / "Materials.txt").string();
    MaterialFile written;
    // Twelve rows reveal any sorting by name, which would put "Material 10" before "Material 2".
    // The space in " 2" must survive too.
    for (int i = 0; i < 12; ++i)
        written.rows.push_back(Row("Material " + std::to_string(i), {"1", " 2", "3.5", "4", "1", ".5"}));
    std::string error;
    ASSERT_TRUE(written.Write(path, error)) << error;
    EXPECT_TRUE(Bytes(path).starts_with("Material 0,1, 2,3.5,4,1,.5\r\nMaterial 1,"));
    EXPECT_TRUE(Bytes(path).ends_with("Material 11,1, 2,3.5,4,1,.5\r\n"));

    MaterialFile read;
    ASSERT_TRUE(read.Read(path, error)) << error;
    // The sizes must match before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(read.rows.size(), written.rows.size());
    for (size_t i = 0; i < read.rows.size(); ++i) EXPECT_EQ(read.rows[i].Line(), written.rows[i].Line());
}

TEST(MaterialFile, FindMatchesTheWholeNameOnly)
{
    // "Stainless Steel" comes first and "Steel Wool" last, so a search that accepted part of a
    // name would return the wrong row for "Steel". Case counts as well, and an empty name finds
    // nothing.
    MaterialFile file = MaterialFile::Parse({"Stainless Steel,70,90,180,200,1,.5", "Steel,95,130,250,250,1,.5",
                                             "Steel Wool,1,1,1,1,1,1"});
    ASSERT_NE(file.Find("Steel"), nullptr);
    EXPECT_EQ(file.Find("Steel")->Values[0], "95");
    EXPECT_EQ(file.Find("Stainless Steel")->Values[0], "70");
    EXPECT_EQ(file.Find("Stee"), nullptr);
    EXPECT_EQ(file.Find("steel"), nullptr);
    EXPECT_EQ(file.Find(""), nullptr);
}

TEST(MaterialFile, FindLooksThroughInvisibleMarks)
{
    // The second name begins with a byte-order mark, as in a file whose first line was lost.
    std::vector<std::string> lines;
    std::string error;
    ASSERT_TRUE(TextFile::ReadLines(DEVIZEV_TEST_DATA_DIR "/repro/material_dataloss_first-name-starting-with-BOM.txt",
                                    lines, error))
        << error;
    const MaterialFile file = MaterialFile::Parse(lines);
    ASSERT_EQ(file.rows.size(), 1u);
    EXPECT_EQ(file.rows[0].Name, "\xEF\xBB\xBFSteel") << "a mark inside the file is no byte-order mark";
    ASSERT_NE(file.Find("Steel"), nullptr);
    // A zero-width space in the sought name and a byte-order mark in the stored one are both
    // ignored, so the two calls return the same row. The stored name itself keeps its mark.
    EXPECT_EQ(file.Find("\xE2\x80\x8BSteel"), file.Find("Steel"));
}

TEST(MaterialFile, AFirstNameStartingWithAMarkIsSavedAndReadBackWhole)
{
    // The file's first line, without a comma, is left out: the material with the mark comes first.
    TempDir dir;
    const std::string path = dir.Write("Materials.txt", "comment line\r\n\xEF\xBB\xBFSteel,1,2,3,4,5,6\r\n");
    MaterialFile file;
    std::string error;
    ASSERT_TRUE(file.Read(path, error)) << error;
    // The first save moves the material to the very start of the file, where its mark could be
    // taken for the file's own byte-order mark and lost. The second save starts from what was read
    // back, so a mark lost or added on the way would show.
    for (int save = 1; save <= 2; ++save) {
        ASSERT_TRUE(file.Write(path, error)) << error;
        MaterialFile read;
        ASSERT_TRUE(read.Read(path, error)) << error;
        ASSERT_EQ(read.rows.size(), 1u);
        EXPECT_EQ(read.rows[0].Line(), "\xEF\xBB\xBFSteel,1,2,3,4,5,6") << "save " << save;
        file = read;
    }
}

TEST(MaterialFile, AValueThatIsNoNumberLeavesTheJobField)
{
    JobSetup job;
    job.SfmHss = 7;
    job.PlungeFactor = 0.25;
    // Each value is judged alone: "fast" and the empty text leave 7 and 0.25 in place, while "110"
    // between them is still applied.
    Row("Odd", {"fast", "110", "225", "270", "1", ""}).ApplyTo(job);
    EXPECT_EQ(job.SfmHss, 7);
    EXPECT_EQ(job.SfmHssTin, 110);
    EXPECT_EQ(job.PlungeFactor, 0.25);
}

// Both positions count from 0 for the row; field 0 is the name and 1 to 6 are the values.
struct CheckCase {
    const char* name;
    std::vector<MaterialRow> rows;
    size_t row;
    int field;
    std::string what;  // empty: the rows can be stored
};

class MaterialFileCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(MaterialFileCheck, RefusesWhatWouldNotReadBack)
{
    const auto& c = GetParam();
    const MaterialFile::Problem p = MaterialFile::Check(c.rows);
    EXPECT_EQ(p.what, c.what);
    // Row and field are compared only when a problem is expected; for acceptable rows they carry
    // no meaning.
    if (!c.what.empty()) {
        EXPECT_EQ(p.row, c.row);
        EXPECT_EQ(p.field, c.field);
    }
}

// The leading space in " 130" is deliberate: Check must accept it as a number.
const std::array<std::string, 6> kGood = {"95", " 130", "250", "250", "1", ".5"};

// Apart from the acceptable case, each one breaks a single rule. "2,5" is the third value, so
// field 3 is reported. For a repeated name the later row is the one at fault, here row 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaterialFileCheck,
    testing::Values(
        CheckCase{"acceptable", {Row("Steel", kGood), Row("Brass", kGood)}, 0, 0, ""},
        CheckCase{"comma in a name", {Row("Steel", kGood), Row("Brass, yellow", kGood)}, 1, 0, "a field cannot hold a comma"},
        CheckCase{"comma in a value", {Row("Steel", {"95", "130", "2,5", "250", "1", ".5"})}, 0, 3,
                  "a field cannot hold a comma"},
        CheckCase{"line break in a name", {Row("Ste\nel", kGood)}, 0, 0, "a field cannot hold a line break"},
        CheckCase{"value that is no number", {Row("Steel", {"95", "130", "250", "fast", "1", ".5"})}, 0, 4,
                  "\"fast\" is not a number"},
        CheckCase{"empty value", {Row("Steel", {"95", "130", "250", "250", "1", ""})}, 0, 6, "\"\" is not a number"},
        CheckCase{"name used twice", {Row("Steel", kGood), Row("Brass", kGood), Row("Steel", kGood)}, 2, 0,
                  "\"Steel\" names an earlier material too"},
        CheckCase{"bar in a name", {Row("Steel", kGood), Row("Brass|yellow", kGood)}, 1, 0,
                  "a name cannot hold the character |"}),
    CaseName<CheckCase>);

}  // namespace
