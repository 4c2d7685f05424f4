/*
 * Builds the query for the terminal's picture abilities and picks the replies out of the input
 * stream. feed() collects bytes in pending_, sequenceEnd() finds where an escape sequence stops,
 * and consume() either records it in caps_ or refuses it, in which case feed() passes it on
 * unchanged. The device attributes reply sets answered, so its request has to stay last in the
 * query.
 */
#include "term/graphics_query.h"

#include <charconv>
#include <vector>

namespace term {
namespace {

// Sent with the kitty test image and looked for in the reply, to tell that reply from other APC
// sequences.
constexpr std::string_view KittyId = "i=31";
constexpr std::size_t MaxReply = 512;

std::vector<int> numbers(std::string_view text) {
    std::vector<int> out;
    while (!text.empty()) {
        const auto semicolon = text.find(';');
        const std::string_view part = text.substr(0, semicolon);
        int value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // A part that is empty or not a number becomes -1 rather than being dropped, so later
        // values keep their positions: "1;;3" gives 1, -1, 3.
        out.push_back(error == std::errc() && end == part.data() + part.size() ? value : -1);
        if (semicolon == std::string_view::npos) break;
        text.remove_prefix(semicolon + 1);
    }
    return out;
}

// Where the escape sequence at the start of text ends (one past it), 0 while it is
// incomplete, or npos when text does not start one this reader knows.
std::size_t sequenceEnd(std::string_view text) {
    if (text.size() < 2) return text == "\x1b" ? 0 : std::string_view::npos;
    if (text[1] == '_') {  // APC ... ST
        const auto st = text.find("\x1b\\", 2);
        return st == std::string_view::npos ? 0 : st + 2;
    }
    if (text[1] != '[') return std::string_view::npos;
    for (std::size_t i = 2; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x40 && c <= 0x7E) return i + 1;
        if (c < 0x20 || c > 0x3F) return std::string_view::npos;
    }
    return 0;
}

}  // namespace

ImageProtocol GraphicsCapabilities::best() const {
    if (kitty) return ImageProtocol::Kitty;
    if (sixel) return ImageProtocol::Sixel;
    return ImageProtocol::Blocks;
}

std::optional<PixelSize> GraphicsCapabilities::cellSize(int columns, int rows) const {
    if (cell && cell->width > 0 && cell->height > 0) return cell;
    // Whole-pixel division: a window of 640 x 384 with 80 columns and 24 rows gives cells of 8 x
    // 16.
    if (window && window->width > 0 && window->height > 0 && columns > 0 && rows > 0)
        return PixelSize{window->width / columns, window->height / rows};
    return std::nullopt;
}

std::string graphicsQuery() {
    return std::string("\x1b_G") + std::string(KittyId) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\" +
           "\x1b[?1;1;0S" + "\x1b[?2;1;0S" + "\x1b[16t" + "\x1b[14t" + "\x1b[c";
}

bool GraphicsReplies::consume(std::string_view s) {
    // Expects a complete sequence as measured by sequenceEnd(), so the fixed lengths cut off here
    // and below are always present.
    if (s[1] == '_') {
        const std::string_view body = s.substr(2, s.size() - 4);
        if (!body.starts_with("G")) return false;
        const auto semicolon = body.find(';');
        const std::string_view keys =
            body.substr(1, semicolon == std::string_view::npos ? body.npos : semicolon - 1);
        if (keys.find(KittyId) == std::string_view::npos) return false;
        caps_.kitty = semicolon != std::string_view::npos && body.substr(semicolon + 1) == "OK";
        return true;
    }
    const char final = s.back();
    const bool isPrivate = s.size() > 2 && s[2] == '?';
    const std::string_view params = s.substr(isPrivate ? 3 : 2, s.size() - (isPrivate ? 4 : 3));
    const std::vector<int> n = numbers(params);
    if (final == 'c' && isPrivate) {
        // The first number is the terminal's class, not a feature, so the search starts at the
        // second: "?62;4;6c" means sixel.
        for (std::size_t i = 1; i < n.size(); ++i) caps_.sixel = caps_.sixel || n[i] == 4;
        caps_.answered = true;
        return true;
    }
    if (final == 'S' && isPrivate && n.size() >= 3) {
        // The second number is the status, and values count only when it is 0. A failed reply is
        // still swallowed, so that it does not reach the input as keys.
        if (n[1] == 0 && n[0] == 1) caps_.colorRegisters = n[2];
        if (n[1] == 0 && n[0] == 2 && n.size() >= 4) caps_.sixelMaximum = PixelSize{n[2], n[3]};
        return true;
    }
    if (final == 't' && !isPrivate && n.size() == 3) {
        // The reply gives height before width: "6;16;8t" is a cell 8 wide and 16 high.
        if (n[0] == 6) caps_.cell = PixelSize{n[2], n[1]};
        if (n[0] == 4) caps_.window = PixelSize{n[2], n[1]};
        return n[0] == 6 || n[0] == 4;
    }
    return false;
}

std::string GraphicsReplies::feed(std::string_view bytes) {
    pending_.append(bytes);
    std::string passed;
    std::size_t at = 0;
    while (at < pending_.size()) {
        const std::string_view rest = std::string_view(pending_).substr(at);
        if (rest[0] != '\x1b') {
            passed += rest[0];
            ++at;
            continue;
        }
        std::size_t end = sequenceEnd(rest);
        // No reply is this long: an unfinished one that is, was typed.
        if (end == 0 && rest.size() > MaxReply) end = std::string_view::npos;
        if (end == 0) break;  // wait for the rest of it
        if (end == std::string_view::npos) {
            // Only the ESC is passed on, and reading resumes right after it, so a reply that
            // follows a typed ESC is still recognised.
            passed += rest[0];
            ++at;
            continue;
        }
        if (!consume(rest.substr(0, end))) passed.append(rest.substr(0, end));
        at += end;
    }
    // Erased only after the loop, since rest is a view into pending_. What remains is an
    // unfinished sequence for the next call to complete.
    pending_.erase(0, at);
    return passed;
}

}  // namespace term
