/*
 * Keeps a table in memory as slots indexed by tool number less one, beside the lines that gave no
 * tool. Open loads the file's lines, and Read sorts them into slots and unread through ParseLine;
 * Write turns the slots back into lines with FormatLine and appends the unread ones. A store
 * counts as open while lines has a value. onDisk remembers the file as last seen, so that Write
 * can tell another program's changes from its own and merge them before replacing the file.
 */
#include "dialogs/holes_tools/ToolTableStore.h"

#include "common/Numbers.h"
#include "common/TextFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>

namespace {

// The fields of a line; a "|" at the very end adds none.
std::vector<std::string_view> SplitFields(std::string_view line)
{
    if (!line.empty() && line.back() == '|') line.remove_suffix(1);
    std::vector<std::string_view> fields;
    // Empty fields are kept, so "a||b" gives three and an empty line gives one. The fields are
    // views into the line, which must outlive them.
    for (size_t start = 0;;) {
        const size_t bar = line.find('|', start);
        fields.push_back(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return fields;
        start = bar + 1;
    }
}

bool ReadWhole(std::string_view text, int& value)
{
    double v = 0;
    // Parsing as a real lets "2.0" through as 2 and stops 2.5. The range is tested before the
    // cast, because casting a real that does not fit an int is undefined; value is set only on
    // success.
    if (!Numbers::ParseWholeDouble(text, v) || v != std::trunc(v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(v);
    return true;
}

bool IsBlank(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// A line break inside a description would split the tool over two lines of the file.
std::string WithoutLineBreaks(std::string text)
{
    std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    return text;
}

// U+FEFF at the start of a line is a byte-order mark (one that files joined end to end leave
// inside, or a second one at the start), never part of the tool number.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string WithoutByteOrderMarks(std::string_view line)
{
    while (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    return std::string(line);
}

}  // namespace

ToolTableStore::ToolTableStore(const std::string& name)
{
    Open(name);
}

bool ToolTableStore::Open(const std::string& name)
{
    if (IsOpen()) return true;
    std::error_code ec;
    const std::filesystem::path path = name;
    if (name.empty()) return false;
    std::string error;
    if (!std::filesystem::exists(path, ec)) {
        // A bare file name has an empty parent path and means the current folder, so there is no
        // folder to check.
        const std::filesystem::path folder = path.parent_path();
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) return false;
        if (!TextFile::WriteAtomically(name, {}, error)) return false;
    }
    // Read into a local first: if this fails, lines stays without a value and the store stays
    // closed.
    std::vector<std::string> read;
    if (!TextFile::ReadLines(name, read, error)) return false;
    lines = read;
    onDisk = std::move(read);
    fileName = name;
    Read();
    return true;
}

void ToolTableStore::Close()
{
    lines.reset();
}

void ToolTableStore::Note(size_t lineNumber, const std::string& why)
{
    if (notes.size() < kNamedNotes) {
        notes.push_back("Line " + std::to_string(lineNumber) + ": " + why);
        return;
    }
    ++unnamedNotes;
}

std::string ToolTableStore::Read()
{
    // Works on lines, not on the file, so it must be set before this is called.
    if (!IsOpen()) return kNotLoaded;
    ClearEntries();
    unread.clear();
    notes.clear();
    unnamedNotes = 0;
    // Holds the line number, counted from 1, that first used each tool number; 0 means not used
    // yet.
    std::array<size_t, kSlots> lineOf{};
    for (size_t i = 0; i < lines->size(); ++i) {
        const std::string line = WithoutByteOrderMarks((*lines)[i]);
        // Blank lines are neither noted nor kept, so the next save leaves them out.
        if (IsBlank(line)) continue;
        ToolTableEntry entry;
        std::string why;
        if (ParseLine(line, entry, why)) {
            // The first line of a number holds it, even one that gives no tool: a later line of
            // that number would otherwise become the tool once a save has left the first out.
            size_t& holder = lineOf[entry.number - 1];
            if (holder != 0) {
                why = "tool " + std::to_string(entry.number) + " is on line " + std::to_string(holder) + " already";
            } else {
                holder = i + 1;
                if (entry.diameter > 0) {
                    slots[entry.number - 1] = std::move(entry);
                    continue;
                }
                why = "the diameter of tool " + std::to_string(entry.number) + " is " +
                      Numbers::Fixed(entry.diameter, kDecimals) + ", which takes it out of the table";
            }
        }
        Note(i + 1, why);
        unread.push_back(line);
    }
    // With 25 such lines, 20 are named and this adds "... and 5 more lines that give no tool".
    if (unnamedNotes > 0) notes.push_back("... and " + std::to_string(unnamedNotes) + " more lines that give no tool");
    return {};
}

ToolTableStore ToolTableStore::Parsed(std::vector<std::string> fileLines)
{
    // An empty name makes Open return early, so this store has no file; giving it lines directly
    // is enough for Read to work.
    ToolTableStore parsed("");
    parsed.lines = std::move(fileLines);
    parsed.Read();
    return parsed;
}

// A three-way merge of the file as last seen, the file as it is now and this store. Say tool 5 was
// 0.25 and the file now has 0.3: a slot still at 0.25 becomes 0.3, while one set to 0.5 here stays
// 0.5. Comparing written lines makes an empty slot differ from any tool, so a tool removed by the
// other program is removed here too if it was left alone.
void ToolTableStore::TakeInChanges(const std::vector<std::string>& fileLines)
{
    const ToolTableStore before = Parsed(onDisk);
    const ToolTableStore after = Parsed(fileLines);
    auto text = [](const std::optional<ToolTableEntry>& tool) { return tool ? FormatLine(*tool) : std::string(); };
    for (int i = 0; i < kSlots; ++i)
        if (text(after.slots[i]) != text(before.slots[i]) && text(slots[i]) == text(before.slots[i]))
            slots[i] = after.slots[i];
    // This only adds lines; one that the other program removed stays in unread.
    for (const std::string& line : after.unread)
        if (std::find(before.unread.begin(), before.unread.end(), line) == before.unread.end() &&
            std::find(unread.begin(), unread.end(), line) == unread.end())
            unread.push_back(line);
    // The changes are now part of this store, so a later save does not take them in a second time.
    onDisk = fileLines;
}

std::string ToolTableStore::Write()
{
    if (!IsOpen()) return kNotLoaded;
    // Held until the method returns, so it spans reading the file, merging and replacing it.
    const TextFile::FolderLock lock(fileName);
    if (!lock.Held()) return lock.Error();  // what the user entered stays for the next save
    std::vector<std::string> current;
    std::string error;
    if (TextFile::ReadLines(fileName, current, error) && current != onDisk) TakeInChanges(current);
    // A tool taken out (diameter 0) still holds its number while a kept line has that number,
    // which would otherwise become the tool at the next read.
    std::array<bool, kSlots> heldByUnread{};
    for (const std::string& line : unread) {
        ToolTableEntry entry;
        std::string why;
        if (ParseLine(line, entry, why)) heldByUnread[entry.number - 1] = true;
    }
    std::vector<std::string> written;
    // If slot 5 has diameter 0 and a kept line also has number 5, the 0.0000 line is written ahead
    // of it and holds the number at the next read. Without such a line the removed tool is simply
    // left out.
    for (const auto& slot : slots)
        if (slot && (slot->diameter > 0 || heldByUnread[slot->number - 1])) written.push_back(FormatLine(*slot));
    // The kept lines come last, so a tool with the same number is met first and wins.
    written.insert(written.end(), unread.begin(), unread.end());
    std::string bytes;
    for (const std::string& line : written) bytes += line + "\r\n";
    // What the user entered stays in the store even when the disk refuses it, so that a later
    // save can still write it.
    lines = std::move(written);
    if (!TextFile::WriteAtomically(fileName, bytes, error)) return error;
    // Updated only after a successful write; until then it must describe what the file still
    // holds, or the next save would mistake its own lines for foreign changes.
    onDisk = *lines;
    return {};
}

bool ToolTableStore::Get(int number, ToolTableEntry& out) const
{
    if (number < 1 || number > kSlots || !slots[number - 1]) return false;
    out = *slots[number - 1];
    return true;
}

bool ToolTableStore::Set(const ToolTableEntry& entry)
{
    if (entry.number < 1 || entry.number > kSlots || !ToolTexts::CheckDescription(entry.description).empty() ||
        !std::isfinite(entry.diameter) || !std::isfinite(entry.rampAngle))
        return false;
    // A diameter of 0 is stored like any other and marks the tool for removal until Write leaves
    // it out.
    ToolTableEntry& slot = slots[entry.number - 1].emplace(entry);
    slot.description = WithoutLineBreaks(slot.description);
    slot.diameter = AsWritten(slot.diameter);
    slot.rampAngle = AsWritten(slot.rampAngle);
    return true;
}

void ToolTableStore::ClearEntries()
{
    for (auto& slot : slots) slot.reset();
}

// Goes through the text form, so the result matches what a later read gives: 0.12347 becomes
// 0.1235 and 0.00004 becomes 0.
double ToolTableStore::AsWritten(double value)
{
    double written = value;
    Numbers::ParseWholeDouble(Numbers::Fixed(value, kDecimals), written);
    return written;
}

std::string ToolTableStore::FormatLine(const ToolTableEntry& e)
{
    // The order here must match the field indexes in ParseLine. Numbers out of range are not
    // checked; Set and ParseLine do that.
    return Numbers::Int(e.number) + "|" + WithoutLineBreaks(e.description) + "|" +
           Numbers::Fixed(e.diameter, kDecimals) + "|" + Numbers::Int(e.flutes) + "|" + Numbers::Int(e.type) + "|" +
           Numbers::Fixed(e.rampAngle, kDecimals) + "|" + Numbers::Int(e.units);
}

// On false the entry may be partly filled, so a caller must not use it.
bool ToolTableStore::ParseLine(const std::string& line, ToolTableEntry& entry, std::string& why)
{
    const std::vector<std::string_view> fields = SplitFields(line);
    if (fields.size() != kFields) {
        why = "has " + std::to_string(fields.size()) + " fields instead of " + std::to_string(kFields) +
              " (a \"|\" in the description shifts them)";
        return false;
    }
    if (!ReadWhole(fields[0], entry.number) || entry.number < 1 || entry.number > kSlots) {
        why = "the tool number \"" + std::string(fields[0]) + "\" is not a whole number from 1 to " +
              std::to_string(kSlots);
        return false;
    }
    entry.description = std::string(fields[1]);
    // All five values are parsed while this array is built; the loop then reports the first bad
    // one in field order.
    const struct {
        const char* name;
        std::string_view text;
        const char* kind;
        bool ok;
    } values[] = {
        {"diameter", fields[2], "number", Numbers::ParseWholeDouble(fields[2], entry.diameter)},
        {"number of flutes", fields[3], "whole number", ReadWhole(fields[3], entry.flutes)},
        {"type", fields[4], "whole number", ReadWhole(fields[4], entry.type)},
        {"ramp angle", fields[5], "number", Numbers::ParseWholeDouble(fields[5], entry.rampAngle)},
        {"units", fields[6], "whole number", ReadWhole(fields[6], entry.units)},
    };
    for (const auto& v : values) {
        if (v.ok) continue;
        why = "the " + std::string(v.name) + " \"" + std::string(v.text) + "\" of tool " +
              std::to_string(entry.number) + " is not a " + v.kind;
        return false;
    }
    // Rounding comes before Read tests for a diameter above 0, so a file's 0.00004 counts as 0 and
    // gives no tool.
    entry.diameter = AsWritten(entry.diameter);
    entry.rampAngle = AsWritten(entry.rampAngle);
    return true;
}
