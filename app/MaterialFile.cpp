/*
 * Turns comma-separated text into material rows and back, and copies a row's speeds and factors
 * into a job. Parse does the interpreting: Read replaces the whole object with its result, and
 * ReadOrCreate writes the default lines out before reading them in the same way. Values stay text
 * in the rows; ApplyTo turns them into numbers, and Check only tests that they are numbers. Write
 * checks nothing, so rows that a user has edited go through Check first.
 */
#include "app/MaterialFile.h"

#include "app/ShippedMaterials.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "common/TextFile.h"

#include <filesystem>
#include <set>

// In the order of the fields in a line: a heading's index is also its grid column and the number
// in Problem::field.
const std::array<const char*, MaterialRow::kFields> MaterialFile::ColumnNames = {
    "Material", "HSS ", "HSS TiN", "Carbide", "Carbide TiN", "% Feed", "% Plunge"};

std::string MaterialRow::Line() const
{
    std::string line = Name;
    for (const auto& v : Values) line += "," + v;
    return line;
}

void MaterialRow::ApplyTo(JobSetup& job) const
{
    // Parallel to Values: entry i receives Values[i], so the two orders must change together.
    double* const fields[] = {&job.SfmHss,     &job.SfmHssTin,  &job.SfmCarbide,
                              &job.SfmCarbideTin, &job.FeedFactor, &job.PlungeFactor};
    for (size_t i = 0; i < Values.size(); ++i) Numbers::ParseDouble(Values[i], *fields[i]);
}

const std::vector<std::string>& MaterialFile::DefaultLines()
{
    // Split once, on the first call; the reference handed out stays valid until the program ends.
    static const std::vector<std::string> lines = TextFile::SplitLines(kShippedMaterials);
    return lines;
}

MaterialFile MaterialFile::Parse(const std::vector<std::string>& lines)
{
    MaterialFile file;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const std::string where = "line " + std::to_string(n + 1) + ": ";
        if (line.find(',') == std::string::npos) {
            // Blank lines are passed over without a note; a line of other text gets one.
            if (line.find_first_not_of(" \t") != std::string::npos)
                file.notes.push_back(where + "no comma, so no material; it is left out");
            continue;
        }
        std::vector<std::string> fields;
        // For the last field comma is npos, and substr cuts the huge count off at the end of the
        // line. A trailing comma gives an empty last field.
        for (size_t start = 0;;) {
            const size_t comma = line.find(',', start);
            fields.push_back(line.substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        const size_t count = fields.size();
        if (count < MaterialRow::kFields)
            file.notes.push_back(where + std::to_string(count) + " fields instead of 7; the last one stands for the missing ones");
        else if (count > MaterialRow::kFields)
            file.notes.push_back(where + std::to_string(count) + " fields instead of 7; those after the seventh are dropped");
        // Brings the count to seven from either side: "Oak,300" becomes the name and six times
        // "300", and an eighth field is cut off. The copy below relies on this, as Values has room
        // for exactly six.
        fields.resize(MaterialRow::kFields, fields.back());
        MaterialRow row;
        row.Name = fields[0];
        std::copy(fields.begin() + 1, fields.end(), row.Values.begin());
        file.rows.push_back(std::move(row));
    }
    return file;
}

bool MaterialFile::Read(const std::string& path, std::string& error)
{
    // Read into a local first, so that a failure leaves rows and notes as they were.
    std::vector<std::string> lines;
    if (!TextFile::ReadLines(path, lines, error)) return false;
    *this = Parse(lines);
    return true;
}

bool MaterialFile::ReadOrCreate(const std::string& path, std::string& error)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        MaterialFile defaults = Parse(DefaultLines());
        const auto folder = std::filesystem::path(path).parent_path();
        // A bare file name has no parent folder, so there is none to create.
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
        if (ec) {
            error = "Cannot create the folder \"" + folder.string() + "\": " + ec.message();
            return false;
        }
        if (!defaults.Write(path, error)) return false;
    }
    // A file just created is read back like any other, so the rows come from the disk either way.
    return Read(path, error);
}

bool MaterialFile::Write(const std::string& path, std::string& error) const
{
    std::string bytes;
    for (const auto& row : rows) bytes += row.Line() + "\r\n";
    return TextFile::WriteAtomically(path, TextFile::ReadBackAsWritten(bytes), error);
}

// The pointer leads into rows and holds only until rows is changed or destroyed.
const MaterialRow* MaterialFile::Find(std::string_view name) const
{
    const std::string wanted = Text::WithoutInvisibleMarks(name);
    for (const auto& row : rows)
        if (Text::WithoutInvisibleMarks(row.Name) == wanted) return &row;
    return nullptr;
}

// Stops at the first problem, row by row and left to right; a repeated name is looked for once the
// row's fields have passed. Names are compared exactly here, while Find ignores invisible marks;
// MaterialTable::OnOK strips the marks beforehand, which makes the two agree.
MaterialFile::Problem MaterialFile::Check(const std::vector<MaterialRow>& rows)
{
    std::set<std::string> names;
    for (size_t r = 0; r < rows.size(); ++r) {
        const MaterialRow& row = rows[r];
        for (int f = 0; f < MaterialRow::kFields; ++f) {
            const std::string& text = f == 0 ? row.Name : row.Values[f - 1];
            if (text.find(',') != std::string::npos) return {r, f, "a field cannot hold a comma"};
            if (text.find_first_of("\r\n") != std::string::npos) return {r, f, "a field cannot hold a line break"};
            // A job stores its material's name in a line whose fields "|" separates.
            if (f == 0 && text.find('|') != std::string::npos) return {r, f, "a name cannot hold the character |"};
            double ignored;
            // Stricter than ApplyTo, which also takes a value that merely begins with a number.
            if (f > 0 && !Numbers::ParseWholeDouble(text, ignored)) return {r, f, "\"" + text + "\" is not a number"};
        }
        if (!names.insert(row.Name).second) return {r, 0, "\"" + row.Name + "\" names an earlier material too"};
    }
    return {};
}
