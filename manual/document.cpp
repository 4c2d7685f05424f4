#include "manual/document.h"

#include <algorithm>

#include "term/cp437.h"

namespace manual {
namespace {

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
    for (std::size_t pos = 0; pos < utf8.size();) {
        // ASCII, tabs included, stays itself; only the rest needs the table.
        const char32_t cp = nextCodePoint(utf8, pos);
        out += static_cast<char>(cp < 0x80 ? cp : term::unicodeToCp437(cp).value_or('?'));
    }
    return out;
}

std::string cp437ToUtf8(std::string_view cp437) {
    return term::cp437TextToUtf8(cp437);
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
