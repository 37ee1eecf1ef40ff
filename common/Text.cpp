#include "common/Text.h"

namespace Text {

std::string CommentSafe(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        switch (c) {
        case '(': c = '['; break;
        case ')': c = ']'; break;
        case '\r':
        case '\n': c = ' '; break;
        default: break;
        }
    }
    return out;
}

namespace {

// Length of the valid UTF-8 sequence starting at i, or 0 when it is not valid.
size_t Utf8SequenceLength(std::string_view s, size_t i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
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

}  // namespace Text
