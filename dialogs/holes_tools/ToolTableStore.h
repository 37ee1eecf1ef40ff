#pragma once
// The application's own tool tables (".wtl"): up to 128 tools, one line each,
//   number|description|diameter|flutes|type|ramp angle|units
// with "%.4f" for the two reals, no header, no escape, "\r\n" line ends. Tool 5, a two-flute
// carbide quarter-inch end mill ramping at 3 degrees, is "5|1/4 end mill|0.2500|2|2|3.0000|0".
// The tool dialogs read a table to offer its tools; the editor changes and writes one. It has
// nothing to do with the machine controller's tool table.
//
// A line that gives no tool (fields shifted by a "|" in its description, a value that is not a
// number, a tool number outside 1 to 128 or used by an earlier line, a diameter of 0 or less in
// four decimals) is named in Notes() with its line number and written back unchanged after the
// tools, so saving never loses it. The first line of a number holds it, whether it gives a tool
// or not, and the reals are taken as the file holds them: a table read, written and read again
// is the table first read. A U+FEFF that starts a line is a byte-order mark, not text.
#include "dialogs/holes_tools/ToolTableEntry.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class ToolTableStore {
public:
    static constexpr int kSlots = 128;
    static constexpr int kFields = 7;
    static constexpr int kDecimals = 4;  // of the diameter and the ramp angle
    // What Read and Write answer when no file is attached.
    static constexpr const char* kNotLoaded = "Tool Table Not Loaded";
    // Lines named one by one in Notes(); the rest are counted.
    static constexpr size_t kNamedNotes = 20;

    // Opens the file (see Open); whether that worked, IsOpen tells.
    explicit ToolTableStore(const std::string& fileName);

    // Attaches the file and reads its tools. A missing file whose folder exists is created
    // empty. False, with nothing attached, when it cannot be created or read. A store that is
    // attached already stays with its file.
    bool Open(const std::string& fileName);
    // Detaches the file without writing it; the tools stay readable.
    void Close();
    bool IsOpen() const { return lines.has_value(); }
    // The file opened last; empty until an open succeeded.
    const std::string& GetFileName() const { return fileName; }

    // Reloads the tools from the attached file's lines as last read or written: empty, or
    // kNotLoaded.
    std::string Read();
    // Replaces the file, through a temporary file renamed over it, with the tools whose
    // diameter is above 0 in ascending number (and those of diameter 0 whose number a kept
    // line has), then the lines that gave no tool. Empty, or why not (the file on disk is then
    // as it was). What another program saved to the file since this store last read or wrote
    // it is taken in first: each tool this store left as it was takes the other's version, and
    // the other's new lines that give no tool are kept; a tool both changed keeps this store's.
    std::string Write();

    // A copy of the tool of that number; false (out untouched) when the slot is empty or the
    // number is outside 1 to kSlots.
    bool Get(int number, ToolTableEntry& out) const;
    // Puts a copy into the slot of its number, line breaks taken out of its description and
    // the reals as the file holds them.
    // False, storing nothing, for a number outside 1 to kSlots, a description holding "|" or a
    // real that is not finite.
    bool Set(const ToolTableEntry& entry);
    void ClearEntries();

    // The lines of the last Read that gave no tool, each "Line <n>: <why>", and a last line
    // counting those beyond kNamedNotes.
    const std::vector<std::string>& Notes() const { return notes; }

    // A real as a line holds it: rounded to kDecimals.
    static double AsWritten(double value);
    // The line a tool is written as.
    static std::string FormatLine(const ToolTableEntry& entry);
    // Reads one line: true with the tool (its reals as written), or false with why the line
    // gives none.
    static bool ParseLine(const std::string& line, ToolTableEntry& entry, std::string& why);

private:
    void Note(size_t lineNumber, const std::string& why);
    // The tools and kept lines of other lines of the file, parsed as Read does.
    static ToolTableStore Parsed(std::vector<std::string> fileLines);
    void TakeInChanges(const std::vector<std::string>& fileLines);

    std::array<std::optional<ToolTableEntry>, kSlots> slots;
    std::string fileName;
    std::optional<std::vector<std::string>> lines;  // the attached file's lines
    std::vector<std::string> onDisk;                 // its lines as last read or written here
    std::vector<std::string> unread;                 // lines that gave no tool, as they stand
    std::vector<std::string> notes;
    size_t unnamedNotes = 0;
};
