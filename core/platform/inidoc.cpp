/*
 * Keeps an ini text in memory as a list of sections, each a list of name and value pairs, and
 * edits it through a cursor held in the handle. File text enters through Parse, which trims and
 * cuts it, and leaves through inidoc_write, which printing and saving share. The cursor is a
 * section index and a key index, with -1 for none; navigation and editing calls read or move it,
 * so their order matters. Calls that return a code answer a null handle with INIDOC_ERROR, while a
 * search or step that ends nowhere gives INIDOC_NOT_FOUND.
 */
#include "core/platform/inidoc.h"

#include "common/Text.h"
#include "common/TextFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

namespace {

constexpr std::string_view blanks = " \t\r\n\v\f";

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(blanks);
    // For a text of blanks alone first is npos, and substr would throw.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// What the document keeps of a text: trimmed and cut to the longest size, never inside a
// UTF-8 character.
std::string Stored(std::string_view text)
{
    return std::string(Text::Utf8Prefix(Trimmed(text), INIDOC_MAX_TEXT));
}

bool SameName(std::string_view a, std::string_view b)
{
    // The comparison goes byte by byte, so names of different length never match and a character
    // of several UTF-8 bytes is not folded as a whole.
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The lines of a text with CRLF, LF or CR line ends.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        // CRLF counts as one line end: "a\r\n\nb" yields "a", an empty line and "b". A line end
        // that closes the text adds no further empty line.
        text.remove_prefix(end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1));
    }
    return lines;
}

// The whole file as UTF-8 text, read as TextFile::DecodeExactly reads it; false when it cannot
// be read or its text would lose characters.
bool ReadFile(const char* path, std::string& text)
{
    std::string bytes, error;
    if (std::string_view(path) == INIDOC_STDIN)
        bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
    else if (!TextFile::ReadBytes(path, bytes, error))
        return false;
    return TextFile::DecodeExactly(bytes, text, error);
}

// Nothing, not even a dangling link, is at the path.
bool Missing(const char* path)
{
    std::error_code ec;
    // A path that cannot be examined, for lack of permission for instance, gets another type than
    // not_found, so it does not count as missing.
    return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found;
}

// The sections of an ini text; false when content comes before the first section header.
// Merging also requires a key line to begin with a letter or digit.
bool Parse(std::string_view text, const inidoc_handle& format, bool merging, std::vector<inidoc_section>& sections)
{
    const auto isComment = [&](std::string_view line) {
        return !line.empty() && format.comments.find(line.front()) != std::string::npos;
    };
    bool inSection = false;
    for (std::string_view line : Lines(text)) {
        // Blank and comment lines may precede the first header, and that header may be indented.
        // Later lines are taken untrimmed, so an indented header further down is skipped like any
        // other indented line.
        if (!inSection) {
            const auto trimmed = Trimmed(line);
            if (trimmed.empty() || isComment(trimmed))
                continue;
            if (trimmed.front() != format.open)
                return false;
            line = trimmed;
            inSection = true;
        }
        // The first header falls through to here and adds its section, so sections.back() below
        // always has an element.
        if (!line.empty() && line.front() == format.open) {
            line.remove_prefix(1);
            // Text after the closing character is dropped; without a closing character the rest of
            // the line is the name.
            sections.push_back({Stored(line.substr(0, line.find(format.close))), {}});
            continue;
        }
        if (line.empty() || isComment(line) || std::isspace(static_cast<unsigned char>(line.front())))
            continue;
        if (merging && !std::isalnum(static_cast<unsigned char>(line.front())))
            continue;
        // Only the first equals sign divides: "a=b=c" gives the name "a" and the value "b=c". A
        // line without one becomes a key with an empty value.
        const auto equals = line.find('=');
        sections.back().keys.push_back(
            {Stored(line.substr(0, equals)), equals == std::string_view::npos ? "" : Stored(line.substr(equals + 1))});
    }
    return true;
}

// Moves the cursor to a section and its first key. An index out of range selects nothing, which
// lets callers step past the last section or pass 0 for an empty document without checking first.
void SelectSection(inidoc_handle* h, int index)
{
    const bool valid = index >= 0 && index < static_cast<int>(h->sections.size());
    h->section = valid ? index : -1;
    h->key = valid && !h->sections[index].keys.empty() ? 0 : -1;
}

int SectionResult(const inidoc_handle* h)
{
    return h->section >= 0 ? INIDOC_OK : INIDOC_NOT_FOUND;
}

// The pointer leads into the section list, so it must not be used after sections are added or
// removed.
inidoc_section* CurrentSection(inidoc_handle* h)
{
    return h && h->section >= 0 ? &h->sections[h->section] : nullptr;
}

inidoc_key* CurrentKey(inidoc_handle* h)
{
    auto* section = CurrentSection(h);
    return section && h->key >= 0 ? &section->keys[h->key] : nullptr;
}

// An index out of range clears the key but keeps the section, so a walk that runs off the last key
// can start again in the same section.
int SelectKey(inidoc_handle* h, int index)
{
    auto* section = CurrentSection(h);
    if (!section)
        return INIDOC_NOT_FOUND;
    h->key = index >= 0 && index < static_cast<int>(section->keys.size()) ? index : -1;
    return h->key >= 0 ? INIDOC_OK : INIDOC_NOT_FOUND;
}

// After the item at index was removed from a list now count long: the one before it, else
// the one that took its place, else none.
int IndexAfterRemoval(int index, size_t count)
{
    // Removing index 2 selects 1; removing index 0 selects 0 while items remain, else -1.
    if (index > 0)
        return index - 1;
    return count > 0 ? 0 : -1;
}

}  // namespace

int inidoc_open(inidoc_handle** out, const char* path, const char* comments, char open, char close, char separator,
                int create)
{
    // From here on a failed open leaves *out null, and the unique_ptr frees the partly built
    // handle. A null path is no failure: it gives an empty document, which inidoc_save refuses for
    // want of a path.
    if (!out)
        return INIDOC_ERROR;
    *out = nullptr;
    auto h = std::make_unique<inidoc_handle>();
    // At most four comment characters count; null means no line is a comment.
    h->comments = std::string(comments ? comments : "").substr(0, 4);
    h->open = open;
    h->close = close;
    h->separator = separator;
    if (path) {
        h->path = std::string_view(path) == INIDOC_STDIN ? "stdin" : path;
        std::string text;
        if (!ReadFile(path, text)) {
            // Only a file that is not there is created: one that is there stays as it is.
            std::FILE* created = create == 1 && Missing(path) ? std::fopen(path, "wbx") : nullptr;
            // The x in the mode makes fopen fail if a file has appeared since the Missing check,
            // so its content is not truncated.
            if (!created)
                return INIDOC_ERROR;
            std::fclose(created);
        } else if (!Parse(text, *h, false, h->sections)) {
            return INIDOC_ERROR;
        }
    }
    SelectSection(h.get(), 0);
    *out = h.release();
    return INIDOC_OK;
}

int inidoc_merge(inidoc_handle* h, const char* path)
{
    std::string text;
    std::vector<inidoc_section> sections;
    if (!h || !path || !ReadFile(path, text) || !Parse(text, *h, true, sections))
        return INIDOC_ERROR;
    for (auto& section : sections) {
        // Sections added earlier in this loop count as present too, so when the file repeats a
        // name only its first section is taken. A section already present gains no keys from the
        // file.
        const bool present = std::ranges::any_of(h->sections, [&](const auto& s) { return SameName(s.name, section.name); });
        if (!present)
            h->sections.push_back(std::move(section));
    }
    // This makes inidoc_save refuse the handle, so merged sections do not end up in the document's
    // own file. The cursor stays valid because sections were only appended.
    h->read_only = true;
    return INIDOC_OK;
}

int inidoc_parse(inidoc_handle* h, std::string_view text)
{
    // Parsing into a separate list leaves the document and its cursor untouched when the text is
    // refused.
    std::vector<inidoc_section> sections;
    if (!h || !Parse(text, *h, false, sections))
        return INIDOC_ERROR;
    h->sections = std::move(sections);
    SelectSection(h, 0);
    return INIDOC_OK;
}

int inidoc_clear(inidoc_handle* h)
{
    if (!h)
        return INIDOC_ERROR;
    // The path, the format characters and the read-only state stay as they were.
    h->sections.clear();
    SelectSection(h, -1);
    return INIDOC_OK;
}

int inidoc_close(inidoc_handle* h)
{
    if (!h)
        return INIDOC_ERROR;
    delete h;
    return INIDOC_OK;
}

int inidoc_write(inidoc_handle* h, std::ostream& out)
{
    if (!h)
        return INIDOC_ERROR;
    // Lines that Parse skipped, comments among them, were never stored and so do not reappear
    // here.
    for (const auto& section : h->sections) {
        out << h->open << section.name << h->close << "\r\n";
        for (const auto& key : section.keys)
            out << key.name << h->separator << key.value << "\r\n";
        out << "\r\n";
    }
    // Writing moves the cursor to the first section and key. Printing and saving do so too, so a
    // caller that needs its place must save the cursor beforehand.
    SelectSection(h, 0);
    return INIDOC_OK;
}

int inidoc_print(inidoc_handle* h)
{
    const int result = inidoc_write(h, std::cout);
    std::cout.flush();
    return result;
}

int inidoc_save(inidoc_handle* h, std::string* reason)
{
    if (!h || h->read_only || h->path.empty())
        return INIDOC_ERROR;
    // The text is complete before the file is touched. The reason is filled in only when the write
    // fails, not when the handle is refused above.
    std::ostringstream text;
    inidoc_write(h, text);
    std::string error;
    if (TextFile::WriteAtomically(h->path, text.str(), error))
        return INIDOC_OK;
    if (reason)
        *reason = error;
    return INIDOC_ERROR;
}

int inidoc_first_section(inidoc_handle* h)
{
    if (!h)
        return INIDOC_ERROR;
    SelectSection(h, 0);
    return SectionResult(h);
}

int inidoc_last_section(inidoc_handle* h)
{
    if (!h)
        return INIDOC_ERROR;
    SelectSection(h, static_cast<int>(h->sections.size()) - 1);
    return SectionResult(h);
}

int inidoc_next_section(inidoc_handle* h)
{
    if (!h)
        return INIDOC_ERROR;
    // With no section selected the cursor stays put; stepping from -1 would otherwise start again
    // at section 0.
    if (h->section >= 0)
        SelectSection(h, h->section + 1);
    return SectionResult(h);
}

int inidoc_find_section(inidoc_handle* h, std::string_view name)
{
    if (!h)
        return INIDOC_ERROR;
    // The first of several sections with the same name wins. A miss leaves no section selected, so
    // the former position is lost.
    const auto found = std::ranges::find_if(h->sections, [&](const auto& s) { return SameName(s.name, Trimmed(name)); });
    SelectSection(h, found == h->sections.end() ? -1 : static_cast<int>(found - h->sections.begin()));
    return SectionResult(h);
}

int inidoc_find_or_add_section(inidoc_handle* h, std::string_view name)
{
    if (!h)
        return INIDOC_ERROR;
    return inidoc_find_section(h, name) == INIDOC_OK ? INIDOC_OK : inidoc_add_section(h, name);
}

int inidoc_add_section(inidoc_handle* h, std::string_view name)
{
    if (!h)
        return INIDOC_ERROR;
    // Names are not checked for duplicates here; inidoc_find_or_add_section is the call that
    // reuses a section.
    h->sections.push_back({Stored(name), {}});
    h->section = static_cast<int>(h->sections.size()) - 1;
    h->key = -1;
    return INIDOC_OK;
}

int inidoc_delete_section(inidoc_handle* h)
{
    if (!h)
        return INIDOC_ERROR;
    if (h->section < 0)
        return INIDOC_NOT_FOUND;
    h->sections.erase(h->sections.begin() + h->section);
    // h->section still holds the removed index, from which the neighbour is worked out. The key
    // moves to the first one of that neighbour.
    SelectSection(h, IndexAfterRemoval(h->section, h->sections.size()));
    return INIDOC_OK;
}

int inidoc_rename_section(inidoc_handle* h, std::string_view name)
{
    auto* section = CurrentSection(h);
    // CurrentSection gives null both for a null handle and for a cursor without a section; testing
    // h tells them apart.
    if (!section)
        return h ? INIDOC_NOT_FOUND : INIDOC_ERROR;
    section->name = Stored(name);
    return INIDOC_OK;
}

int inidoc_section_name(inidoc_handle* h, std::string& name)
{
    auto* section = CurrentSection(h);
    if (!section)
        return h ? INIDOC_NOT_FOUND : INIDOC_ERROR;
    name = section->name;
    return INIDOC_OK;
}

bool inidoc_at_sections_end(const inidoc_handle* h)
{
    return !h || h->section < 0;
}

int inidoc_first_key(inidoc_handle* h)
{
    return h ? SelectKey(h, 0) : INIDOC_ERROR;
}

int inidoc_last_key(inidoc_handle* h)
{
    auto* section = CurrentSection(h);
    if (!h)
        return INIDOC_ERROR;
    // An empty section gives 0 - 1 = -1, which SelectKey reports as not found.
    return SelectKey(h, section ? static_cast<int>(section->keys.size()) - 1 : -1);
}

int inidoc_next_key(inidoc_handle* h)
{
    if (!h)
        return INIDOC_ERROR;
    return h->key >= 0 ? SelectKey(h, h->key + 1) : INIDOC_NOT_FOUND;
}

int inidoc_add_key(inidoc_handle* h, std::string_view name, std::string_view value)
{
    auto* section = CurrentSection(h);
    // A missing section is an error here, not INIDOC_NOT_FOUND. A repeated name is accepted and
    // makes a second key.
    if (!section || Trimmed(name).empty())
        return INIDOC_ERROR;
    section->keys.push_back({Stored(name), Stored(value)});
    h->key = static_cast<int>(section->keys.size()) - 1;
    return INIDOC_OK;
}

int inidoc_delete_key(inidoc_handle* h)
{
    if (!h)
        return INIDOC_ERROR;
    auto* section = CurrentSection(h);
    if (!section || h->key < 0)
        return INIDOC_NOT_FOUND;
    section->keys.erase(section->keys.begin() + h->key);
    // Mind this when deleting during a walk: after removing key 2 the cursor is on 1 and
    // inidoc_next_key reaches the old key 3, but after removing key 0 it is already on the old key
    // 1, which inidoc_next_key would pass over.
    h->key = IndexAfterRemoval(h->key, section->keys.size());
    return INIDOC_OK;
}

int inidoc_set_key(inidoc_handle* h, std::string_view name, std::string_view value)
{
    auto* key = CurrentKey(h);
    if (!key)
        return INIDOC_ERROR;
    key->name = Stored(name);
    key->value = Stored(value);
    return INIDOC_OK;
}

int inidoc_key_name(inidoc_handle* h, std::string& name)
{
    auto* key = CurrentKey(h);
    if (!key)
        return h ? INIDOC_NOT_FOUND : INIDOC_ERROR;
    name = key->name;
    return INIDOC_OK;
}

int inidoc_key_value(inidoc_handle* h, std::string& value)
{
    auto* key = CurrentKey(h);
    if (!key)
        return h ? INIDOC_NOT_FOUND : INIDOC_ERROR;
    value = key->value;
    return INIDOC_OK;
}

bool inidoc_at_keys_end(const inidoc_handle* h)
{
    return !h || h->section < 0 || h->key < 0;
}

// Finds the first key that fits all three texts, where an empty text fits anything and case is
// ignored, in values too. The cursor moves only on success, unlike in inidoc_find_section.
int inidoc_locate(inidoc_handle* h, std::string_view section, std::string_view key, std::string_view value)
{
    if (!h)
        return INIDOC_ERROR;
    section = Trimmed(section);
    key = Trimmed(key);
    value = Trimmed(value);
    const auto matches = [](std::string_view wanted, const std::string& text) {
        return wanted.empty() || SameName(wanted, text);
    };
    for (size_t s = 0; s < h->sections.size(); ++s) {
        const auto& keys = h->sections[s].keys;
        if (!matches(section, h->sections[s].name))
            continue;
        for (size_t k = 0; k < keys.size(); ++k)
            if (matches(key, keys[k].name) && matches(value, keys[k].value)) {
                h->section = static_cast<int>(s);
                h->key = static_cast<int>(k);
                return INIDOC_OK;
            }
        // A named section is searched only in its first occurrence; later sections of that name
        // are not looked at. With an empty section text the search goes on through the whole
        // document.
        if (!section.empty())
            break;
    }
    return INIDOC_NOT_FOUND;
}

int inidoc_get_or_add(inidoc_handle* h, std::string_view section, std::string_view key, std::string& value)
{
    if (!h || Trimmed(key).empty())
        return INIDOC_ERROR;
    // The value passed in is the default: a key that exists overwrites it with the stored value,
    // and a key that does not is added with it. Either way the cursor ends on the key.
    if (inidoc_locate(h, section, key, {}) == INIDOC_OK)
        return inidoc_key_value(h, value);
    inidoc_find_or_add_section(h, section);
    return inidoc_add_key(h, key, value);
}

int inidoc_save_cursor(const inidoc_handle* h, inidoc_cursor& cursor)
{
    if (!h)
        return INIDOC_ERROR;
    // The cursor holds positions, not names, so after sections or keys are added or removed it may
    // point to another item.
    cursor = {h->section, h->key};
    return INIDOC_OK;
}

int inidoc_restore_cursor(inidoc_handle* h, const inidoc_cursor& cursor)
{
    if (!h)
        return INIDOC_ERROR;
    SelectSection(h, cursor.section);
    // SelectSection has chosen the first key, so the saved one is set afterwards; a saved -1
    // brings back the state of no key. Positions that no longer exist become -1, and the call
    // still returns INIDOC_OK.
    if (h->section >= 0)
        SelectKey(h, cursor.key);
    return INIDOC_OK;
}

int inidoc_copy_handle(const inidoc_handle* source, inidoc_handle* destination)
{
    // The copy takes in the sections, path, cursor and read-only state and replaces what the
    // destination held. Later edits to one handle do not show in the other.
    if (!source || !destination)
        return INIDOC_ERROR;
    *destination = *source;
    return INIDOC_OK;
}

int inidoc_trim(std::string& text)
{
    text = std::string(Trimmed(text));
    return INIDOC_OK;
}

int inidoc_to_upper(std::string& text)
{
    // toupper is undefined for negative values other than EOF, which bytes above 127 would be
    // where char is signed; hence the cast.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return INIDOC_OK;
}
