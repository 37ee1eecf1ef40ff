#pragma once
// A small ini-document library of plain functions over records: a document is a list of
// sections, each a list of keys, with a cursor on the current section and key, read and
// written with configurable comment characters and section and key delimiters.
//
// Results: 0 an error (no handle, a required argument missing, a file that cannot be read or
// written), 1 done or found, 2 not found, no current item or end of list. Names compare
// without regard to letter case. Stored texts are trimmed and cut to 1000 bytes.
//
// Files are written as UTF-8 with CRLF line ends; reading accepts CRLF, LF and CR, and UTF-8
// (a line that is not valid UTF-8 read as ISO-8859-1) or UTF-16 by its mark. A file whose text
// cannot be kept whole (UTF-16 with a broken character, a NUL) cannot be read. Key lines are
// read split at the first "=", whatever the separator used for writing.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

enum : int {
    INIDOC_ERROR = 0,
    INIDOC_OK = 1,
    INIDOC_NOT_FOUND = 2,
};

// The path that makes inidoc_open read standard input.
inline constexpr const char* INIDOC_STDIN = "-";
inline constexpr size_t INIDOC_MAX_TEXT = 1000;

struct inidoc_key {
    std::string name;
    std::string value;
};

struct inidoc_section {
    std::string name;
    std::vector<inidoc_key> keys;  // new keys go to the end
};

// A document. Copies (inidoc_copy_handle or plain assignment) are independent of each other.
struct inidoc_handle {
    std::string path;
    std::string comments;  // at most 4 characters; a line starting with one is a comment
    char open = '[';
    char close = ']';
    char separator = '=';  // written between key name and value
    bool read_only = false;  // set by inidoc_merge: never written back
    std::vector<inidoc_section> sections;  // new sections go to the end
    int section = -1;  // current section, -1 none
    int key = -1;  // current key in the current section, -1 none
};

// A saved cursor position.
struct inidoc_cursor {
    int section = -1;
    int key = -1;
};

// Reads the file (standard input for INIDOC_STDIN) into a new document in *out; a null path
// gives an empty document. A file that does not exist is created empty when create is 1 (one
// that exists and cannot be read is left as it is). A file whose first line of content is not
// a section header is refused. On failure *out is null and the result 0.
int inidoc_open(inidoc_handle** out, const char* path, const char* comments, char open, char close, char separator,
                int create);
// Appends the file's sections that the document lacks, with their keys, and makes the
// document read-only.
int inidoc_merge(inidoc_handle* h, const char* path);
// Replaces the document's sections with those of an ini text, read as inidoc_open reads a
// file; 0 and the document unchanged when content comes before the first section header.
int inidoc_parse(inidoc_handle* h, std::string_view text);
int inidoc_clear(inidoc_handle* h);
int inidoc_close(inidoc_handle* h);  // frees the document
// Replaces the file through a temporary file; 0 when read-only or the file cannot be written,
// with the reason in *reason where one is given.
int inidoc_save(inidoc_handle* h, std::string* reason = nullptr);
int inidoc_write(inidoc_handle* h, std::ostream& out);
int inidoc_print(inidoc_handle* h);  // to standard output

int inidoc_first_section(inidoc_handle* h);
int inidoc_last_section(inidoc_handle* h);
int inidoc_next_section(inidoc_handle* h);
int inidoc_find_section(inidoc_handle* h, std::string_view name);
int inidoc_find_or_add_section(inidoc_handle* h, std::string_view name);
int inidoc_add_section(inidoc_handle* h, std::string_view name);
int inidoc_delete_section(inidoc_handle* h);
int inidoc_rename_section(inidoc_handle* h, std::string_view name);
int inidoc_section_name(inidoc_handle* h, std::string& name);
bool inidoc_at_sections_end(const inidoc_handle* h);

int inidoc_first_key(inidoc_handle* h);
int inidoc_last_key(inidoc_handle* h);
int inidoc_next_key(inidoc_handle* h);
int inidoc_add_key(inidoc_handle* h, std::string_view name, std::string_view value);
int inidoc_delete_key(inidoc_handle* h);
int inidoc_set_key(inidoc_handle* h, std::string_view name, std::string_view value);
int inidoc_key_name(inidoc_handle* h, std::string& name);
int inidoc_key_value(inidoc_handle* h, std::string& value);
bool inidoc_at_keys_end(const inidoc_handle* h);

// Section, key and value may each be empty, meaning any. The first key that matches puts
// both cursors on it; a named section without a match ends the search.
int inidoc_locate(inidoc_handle* h, std::string_view section, std::string_view key, std::string_view value);
// The key's value into value when it exists; otherwise the key is added (its section too,
// when missing) with value as its value.
int inidoc_get_or_add(inidoc_handle* h, std::string_view section, std::string_view key, std::string& value);

int inidoc_save_cursor(const inidoc_handle* h, inidoc_cursor& cursor);
// A position that no longer exists becomes "no current item".
int inidoc_restore_cursor(inidoc_handle* h, const inidoc_cursor& cursor);
int inidoc_copy_handle(const inidoc_handle* source, inidoc_handle* destination);

int inidoc_trim(std::string& text);
int inidoc_to_upper(std::string& text);

// Field n (from 0) of the text, fields separated by delimiter. The text ends at the
// terminator, at its own end, or, when terminator and delimiter are the same character, at
// two delimiters in a row. 1 when the field is not empty, else 2.
int inidoc_get_field(std::string_view text, char delimiter, char terminator, int n, std::string& field);
// As inidoc_get_field within the first length characters.
int inidoc_get_field_in(std::string_view text, char delimiter, size_t length, int n, std::string& field);
// As inidoc_get_field, the field running on to the end of the text (later delimiters belong to it).
int inidoc_get_field_rest(std::string_view text, char delimiter, char terminator, int n, std::string& field);
// The number of delimiters before the end, at most 30001.
int inidoc_count_fields(std::string_view text, char delimiter, char terminator);
// In a text of entries separated by entryDelimiter, the first entry that begins with name:
// the part after its first valueDelimiter, trimmed (empty when there is none). 1.
int inidoc_get_named_value(std::string_view text, std::string_view name, std::string& value, char valueDelimiter,
                           char entryDelimiter);
