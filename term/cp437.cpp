/*
 * Converts between code page 437 bytes and Unicode, by direct lookup in one direction and binary
 * search in the other. Both directions rest on glyphOf(): the UTF-8 table and the sorted reverse
 * table are computed from it, so a glyph changed in the arrays changes both. Each derived table is
 * built on first use and then only read. The text converters work through their input byte by byte
 * on top of cp437ToUtf8().
 */
#include "term/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace term {
namespace {

// Bytes 00h-1Fh and 80h-FFh; 20h-7Eh are ASCII and 7Fh is the house.
constexpr std::array<char32_t, 32> LowGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Indexed by byte minus 80h, so the order is the mapping: E1h is entry 97, U+00DF. Moving an entry
// changes which byte shows it.
constexpr std::array<char32_t, 128> HighGlyphs = {
    // 80h
    U'\u00C7',
    U'\u00FC',
    U'\u00E9',
    U'\u00E2',
    U'\u00E4',
    U'\u00E0',
    U'\u00E5',
    U'\u00E7',
    U'\u00EA',
    U'\u00EB',
    U'\u00E8',
    U'\u00EF',
    U'\u00EE',
    U'\u00EC',
    U'\u00C4',
    U'\u00C5',
    // 90h
    U'\u00C9',
    U'\u00E6',
    U'\u00C6',
    U'\u00F4',
    U'\u00F6',
    U'\u00F2',
    U'\u00FB',
    U'\u00F9',
    U'\u00FF',
    U'\u00D6',
    U'\u00DC',
    U'\u00A2',
    U'\u00A3',
    U'\u00A5',
    U'\u20A7',
    U'\u0192',
    // A0h
    U'\u00E1',
    U'\u00ED',
    U'\u00F3',
    U'\u00FA',
    U'\u00F1',
    U'\u00D1',
    U'\u00AA',
    U'\u00BA',
    U'\u00BF',
    U'\u2310',
    U'\u00AC',
    U'\u00BD',
    U'\u00BC',
    U'\u00A1',
    U'\u00AB',
    U'\u00BB',
    // B0h
    U'\u2591',
    U'\u2592',
    U'\u2593',
    U'\u2502',
    U'\u2524',
    U'\u2561',
    U'\u2562',
    U'\u2556',
    U'\u2555',
    U'\u2563',
    U'\u2551',
    U'\u2557',
    U'\u255D',
    U'\u255C',
    U'\u255B',
    U'\u2510',
    // C0h
    U'\u2514',
    U'\u2534',
    U'\u252C',
    U'\u251C',
    U'\u2500',
    U'\u253C',
    U'\u255E',
    U'\u255F',
    U'\u255A',
    U'\u2554',
    U'\u2569',
    U'\u2566',
    U'\u2560',
    U'\u2550',
    U'\u256C',
    U'\u2567',
    // D0h
    U'\u2568',
    U'\u2564',
    U'\u2565',
    U'\u2559',
    U'\u2558',
    U'\u2552',
    U'\u2553',
    U'\u256B',
    U'\u256A',
    U'\u2518',
    U'\u250C',
    U'\u2588',
    U'\u2584',
    U'\u258C',
    U'\u2590',
    U'\u2580',
    // E0h
    U'\u03B1',
    U'\u00DF',
    U'\u0393',
    U'\u03C0',
    U'\u03A3',
    U'\u03C3',
    U'\u00B5',
    U'\u03C4',
    U'\u03A6',
    U'\u0398',
    U'\u03A9',
    U'\u03B4',
    U'\u221E',
    U'\u03C6',
    U'\u03B5',
    U'\u2229',
    // F0h
    U'\u2261',
    U'\u00B1',
    U'\u2265',
    U'\u2264',
    U'\u2320',
    U'\u2321',
    U'\u00F7',
    U'\u2248',
    U'\u00B0',
    U'\u2219',
    U'\u00B7',
    U'\u221A',
    U'\u207F',
    U'\u00B2',
    U'\u25A0',
    U'\u00A0',
};

// Characters people type or paste that look like a code page 437 glyph.
constexpr std::array<std::pair<char32_t, std::uint8_t>, 8> LookAlikes = {{
    {U'\u03B2', 0xE1},  // beta for sharp s
    {U'\u03BC', 0xE6},  // Greek mu for micro sign
    {U'\u2126', 0xEA},  // ohm sign for omega
    {U'\u2211', 0xE4},  // n-ary sum for sigma
    {U'\u2205', 0xED},  // empty set for phi
    {U'\u2208', 0xEE},  // element of for epsilon
    {U'\u00F8', 0xED},  // o with stroke for phi
    {U'\u2713', 0xFB},  // check mark for square root
}};

// Splits the 256 bytes into four ranges; 7Fh needs its own case because it is neither printable
// ASCII nor in HighGlyphs.
constexpr char32_t glyphOf(std::uint8_t byte) {
    if (byte < 0x20) return LowGlyphs[byte];
    if (byte < 0x7F) return byte;
    if (byte == 0x7F) return U'\u2302';
    return HighGlyphs[byte - 0x80u];
}

// The size is stored because the bytes carry no terminator that could be relied on; shorter glyphs
// leave trailing zeros.
struct Utf8Glyph {
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;
};

std::array<Utf8Glyph, 256> buildUtf8Table() {
    std::array<Utf8Glyph, 256> table{};
    for (int b = 0; b < 256; ++b) {
        std::string s;
        appendUtf8(s, glyphOf(static_cast<std::uint8_t>(b)));
        auto& g = table[static_cast<std::size_t>(b)];
        // The glyphs all lie below U+10000 and so take at most 3 of the 4 bytes.
        std::copy(s.begin(), s.end(), g.bytes.begin());
        g.size = static_cast<std::uint8_t>(s.size());
    }
    return table;
}

using ReverseEntry = std::pair<char32_t, std::uint8_t>;

std::array<ReverseEntry, 256 + LookAlikes.size()> buildReverseTable() {
    std::array<ReverseEntry, 256 + LookAlikes.size()> table{};
    std::size_t n = 0;
    for (int b = 0; b < 256; ++b) {
        table[n++] = {glyphOf(static_cast<std::uint8_t>(b)), static_cast<std::uint8_t>(b)};
    }
    // The aliases fill the last 8 of the 264 places; none of them equals a glyph of the page, so
    // they add accepted characters without hiding a byte.
    for (const auto& alias : LookAlikes) table[n++] = alias;
    // Blank ASCII is answered before the table is searched, so 00h never stands for a blank.
    std::stable_sort(table.begin(), table.end(), [](const ReverseEntry& a, const ReverseEntry& b) {
        return a.first < b.first;
    });
    return table;
}

}  // namespace

void appendUtf8(std::string& out, char32_t cp) {
    auto put = [&out](unsigned v) { out.push_back(static_cast<char>(v)); };
    const auto c = static_cast<unsigned>(cp);
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three-byte form, carrying 4, 6 and 6 bits: U+2591 gives E2 96 91.
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

char32_t cp437ToUnicode(std::uint8_t byte) {
    return glyphOf(byte);
}

std::string_view cp437ToUtf8(std::uint8_t byte) {
    // Built once, on the first call, and the language guards that initialisation against
    // concurrent callers; returned views stay valid until static destruction.
    static const auto table = buildUtf8Table();
    const auto& g = table[byte];
    return {g.bytes.data(), g.size};
}

std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint) {
    // 7Fh is excluded because that byte shows U+2302; U+007F and control characters such as U+000D
    // are not in the table and give nullopt.
    if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
    static const auto table = buildReverseTable();
    const auto it =
        std::lower_bound(table.begin(), table.end(), codePoint,
                         [](const ReverseEntry& e, char32_t cp) { return e.first < cp; });
    // The search stops at the first entry not below the code point, which may be a different one
    // or the end, so both are checked: U+03BC finds E6h, while U+4E00 finds nothing.
    if (it == table.end() || it->first != codePoint) return std::nullopt;
    return it->second;
}

std::string cp437TextToUtf8(std::string_view cp437Text) {
    std::string out;
    // A starting size only: one byte may become 3, so the string can still grow.
    out.reserve(cp437Text.size());
    for (const char c : cp437Text) out += cp437ToUtf8(static_cast<std::uint8_t>(c));
    return out;
}

std::string cp437TextToUtf8Lines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (b == '\r') {
            out.push_back('\n');
            // Skips the LF of a CR LF pair so that the pair counts as one break. The bounds test
            // covers a text ending in CR; LF followed by CR gives two breaks.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (b == '\n' || b == '\t') {
            out.push_back(static_cast<char>(b));
        } else {
            out += cp437ToUtf8(b);
        }
    }
    return out;
}

}  // namespace term
