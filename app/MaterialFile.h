#pragma once
// The material table "Materials.txt": one material a line, seven comma-separated fields (the
// name, four surface speeds in feet per minute by tool material, the feed and plunge factors),
// no header, no quoting. Written with "\r\n" line ends; read with any line end.
#include "operations/params/JobSetup.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct MaterialRow {
    static constexpr int kFields = 7;
    std::string Name;
    // As written in the file: HSS, HSS TiN, Carbide, Carbide TiN, % Feed, % Plunge.
    std::array<std::string, kFields - 1> Values;

    // The line as stored: the seven fields joined with ",".
    std::string Line() const;

    // The four speeds and two factors into the job; a value that does not begin with a number
    // leaves its field as it was.
    void ApplyTo(JobSetup& job) const;
};

class MaterialFile {
public:
    // The editor's column headings, one per field.
    static const std::array<const char*, MaterialRow::kFields> ColumnNames;

    // The lines a missing file is created with: those of the shipped "Materials.txt".
    static const std::vector<std::string>& DefaultLines();

    // The materials of the lines. A line without a comma names no material and is skipped; a
    // line of fewer than seven fields lends its last field to every missing one; fields after
    // the seventh are dropped. Each such line is described in `notes`, by line number.
    static MaterialFile Parse(const std::vector<std::string>& lines);

    // False with a message when the file cannot be read.
    bool Read(const std::string& path, std::string& error);

    // Read, but a missing file (and its folder) is first created with the default lines.
    bool ReadOrCreate(const std::string& path, std::string& error);

    // Replaces the file with one line per row; false with a message when that fails.
    bool Write(const std::string& path, std::string& error) const;

    // The first row whose name is `name`, invisible marks aside, or null.
    const MaterialRow* Find(std::string_view name) const;

    // Why the rows cannot be stored as they are: a field holding a comma or a line break (it
    // would split the line), a name holding "|" (it would split a job's line), a value that is
    // not a number, or a name used twice.
    struct Problem {
        size_t row = 0;
        int field = 0;        // 0 the name, 1..6 the values
        std::string what;     // empty when the rows can be stored
    };
    static Problem Check(const std::vector<MaterialRow>& rows);

    std::vector<MaterialRow> rows;
    std::vector<std::string> notes;
};
