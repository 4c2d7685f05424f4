#include "manual/document.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace manual {
namespace {

// Unicode code points of the code-page-437 characters 128 to 255.
constexpr std::array<char32_t, 128> UpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char toCp437(char32_t cp) {
    if (cp < 0x80) return static_cast<char>(cp);
    for (std::size_t i = 0; i < UpperHalf.size(); ++i) {
        if (UpperHalf[i] == cp) return static_cast<char>(0x80 + i);
    }
    return '?';
}

// Decodes one UTF-8 sequence at pos; a malformed byte counts as one character of its own.
char32_t nextCodePoint(std::string_view s, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(s[pos++]);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra == 0) return lead < 0x80 ? lead : U'?';
    char32_t cp = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        if (pos >= s.size() || (static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80) return U'?';
        cp = (cp << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
    }
    return cp;
}

}  // namespace

Document Document::fromUtf8(std::string_view text) {
    Document doc;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        doc.lines_.push_back(expandTabs(utf8ToCp437(text.substr(start, end - start))));
        start = end;
        if (start < text.size() && text[start] == '\r') ++start;
        if (start < text.size() && text[start] == '\n') ++start;
    }
    if (doc.lines_.empty()) doc.lines_.emplace_back();
    return doc;
}

std::string_view Document::header() const {
    return lines_.front();
}

std::span<const std::string> Document::body() const {
    return std::span<const std::string>(lines_).subspan(1);
}

std::string expandTabs(std::string_view cp437Line) {
    std::string out;
    for (char c : cp437Line) {
        if (c == '\t') {
            out.append(TabWidth - out.size() % TabWidth, ' ');
        } else {
            out += c;
        }
    }
    return out;
}

std::size_t findIgnoringCase(std::string_view line, std::string_view needle, std::size_t from) {
    const auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (needle.empty() || from > line.size()) return std::string_view::npos;
    const auto hit =
        std::search(line.begin() + static_cast<std::ptrdiff_t>(from), line.end(), needle.begin(),
                    needle.end(), [&](char a, char b) { return lower(a) == lower(b); });
    return hit == line.end() ? std::string_view::npos
                             : static_cast<std::size_t>(hit - line.begin());
}

std::string utf8ToCp437(std::string_view utf8) {
    std::string out;
    for (std::size_t pos = 0; pos < utf8.size();) out += toCp437(nextCodePoint(utf8, pos));
    return out;
}

std::string cp437ToUtf8(std::string_view cp437) {
    std::string out;
    for (char c : cp437) {
        const auto byte = static_cast<unsigned char>(c);
        appendUtf8(out, byte < 0x80 ? char32_t{byte} : UpperHalf[byte - 0x80u]);
    }
    return out;
}

std::string linesToUtf8(std::span<const std::string> cp437Lines) {
    std::string out;
    for (const auto& line : cp437Lines) {
        out += cp437ToUtf8(line);
        out += '\n';
    }
    return out;
}

}  // namespace manual
