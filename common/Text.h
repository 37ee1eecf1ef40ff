#pragma once
// Small text helpers shared across the system.
#include <string>
#include <string_view>

namespace Text {

// Text placed inside a G-code comment: "(" and ")" would end or nest the comment, and a line
// break or a NUL byte (where a controller's reading stops) would end the line, so they become
// "[", "]" and a blank.
std::string CommentSafe(std::string_view text);

// The longest prefix of at most maxBytes bytes that does not cut a UTF-8 character.
std::string_view Utf8Prefix(std::string_view text, size_t maxBytes);

// Bytes of the character that starts at byte i: its UTF-8 sequence, or 1 for a byte that
// starts none (a stray byte counts as one character).
size_t Utf8CharLength(std::string_view text, size_t i);

// Replaces every occurrence of `from` (not empty) by `to`, left to right; a replacement is
// not searched again.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);

// The text as UTF-8: valid UTF-8 is kept, anything else is read as ISO-8859-1.
std::string ToUtf8(std::string_view bytes);

// Whether every byte is below 0x80: such a text reads the same as UTF-8, ISO-8859-1 or ASCII.
bool IsAscii(std::string_view bytes);

// The bytes after a leading UTF-8 byte-order mark (all of them when there is none).
constexpr std::string_view WithoutUtf8ByteOrderMark(std::string_view bytes)
{
    return bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
}

// A name as the user meant it: the invisible marks (byte-order mark, zero-width space, word
// joiner, direction marks) taken out, so that a name that looks the same is the same.
std::string WithoutInvisibleMarks(std::string_view text);

}  // namespace Text
