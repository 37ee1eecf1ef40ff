#include "common/Text.h"

#include <cstdint>
#include <cstring>

namespace Text {

std::string CommentSafe(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        switch (c) {
        case '(': c = '['; break;
        case ')': c = ']'; break;
        case '\r':
        case '\n':
        case '\0': c = ' '; break;
        default: break;
        }
    }
    return out;
}

namespace {

// Length of the valid UTF-8 sequence starting at i, or 0 when it is not valid. Overlong forms,
// surrogates and code points beyond U+10FFFF are not valid, as for the toolkit's conversion.
size_t Utf8SequenceLength(std::string_view s, size_t i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t len = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : (b >> 4) == 0xE ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    // The second byte's range that the lead byte allows.
    const auto second = static_cast<unsigned char>(len > 1 ? s[i + 1] : 0x80);
    if ((b == 0xE0 && second < 0xA0) || (b == 0xED && second > 0x9F) || (b == 0xF0 && second < 0x90) ||
        (b == 0xF4 && second > 0x8F))
        return 0;
    return len;
}

}  // namespace

size_t Utf8CharLength(std::string_view text, size_t i)
{
    const size_t len = Utf8SequenceLength(text, i);
    return len == 0 ? 1 : len;
}

std::string_view Utf8Prefix(std::string_view text, size_t maxBytes)
{
    size_t end = 0;
    while (end < text.size()) {
        const size_t len = Utf8CharLength(text, end);
        if (end + len > maxBytes) break;
        end += len;
    }
    return text.substr(0, end);
}

bool IsAscii(std::string_view bytes)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::size_t at = 0;
    for (std::uint64_t word; at + sizeof word <= bytes.size(); at += sizeof word) {
        std::memcpy(&word, bytes.data() + at, sizeof word);
        if (word & kHighBits) return false;
    }
    for (; at < bytes.size(); ++at)
        if (static_cast<unsigned char>(bytes[at]) & 0x80) return false;
    return true;
}

std::string ToUtf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        size_t len = Utf8SequenceLength(bytes, i);
        if (len == 0) {
            std::string out;
            out.reserve(bytes.size() * 2);
            for (unsigned char c : bytes) {
                if (c < 0x80) {
                    out += static_cast<char>(c);
                } else {
                    out += static_cast<char>(0xC0 | (c >> 6));
                    out += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
            return out;
        }
        i += len;
    }
    return std::string(bytes);
}

namespace {

// Characters that show nothing and mean nothing in a name: the byte-order mark (which a file
// reader takes as a mark when the name starts the file), zero-width space, word joiner and the
// direction marks and embeddings. The joiners U+200C and U+200D shape some scripts and stay.
bool IsInvisibleMark(char32_t c)
{
    return c == 0x200B || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace

std::string WithoutInvisibleMarks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t len = Utf8CharLength(text, i);
        // Every mark is a three-byte sequence.
        char32_t c = 0;
        if (len == 3 && Utf8SequenceLength(text, i) == 3)
            c = (static_cast<char32_t>(text[i] & 0x0F) << 12) | (static_cast<char32_t>(text[i + 1] & 0x3F) << 6) |
                static_cast<char32_t>(text[i + 2] & 0x3F);
        if (!IsInvisibleMark(c)) out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    if (from.empty()) return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace Text
