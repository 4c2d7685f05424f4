/*
 * Turns the escape sequences of a terminal picture back into pixels or cells that a test can look
 * at. In each decoder apply walks the string from one sequence to the next, with readCsi finding
 * where a CSI sequence ends. Sixel data goes on to image and put; kitty pieces are joined and
 * unpacked before finish stores them. What was drawn stays in the object between calls to apply,
 * but the cursor, the colours and a half-sent image do not, so each string must hold whole
 * sequences and whole images.
 */
#pragma once
// Small decoders for what the picture encoders send, written from the protocols: a screen of
// pixels that sixel images land on at the cursor, a kitty image store that takes whole
// transmissions and frame edits, and a grid of cells for block characters in 24-bit colour.
// Each fails the test on a sequence it does not expect.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pictures {

// An omitted number counts as 0 and the last field is pushed even when empty, so "5;;7" gives {5,
// 0, 7} and an empty text gives {0}. The text must hold only digits and semicolons.
inline std::vector<int> params(std::string_view text) {
    std::vector<int> out;
    int value = 0;
    bool any = false;
    for (char c : text) {
        if (c == ';') {
            out.push_back(any ? value : 0);
            value = 0;
            any = false;
        } else {
            value = value * 10 + (c - '0');
            any = true;
        }
    }
    out.push_back(any ? value : 0);
    return out;
}

// Reads CSI sequences; returns the index past it and fills the parameters and final byte.
inline std::size_t readCsi(std::string_view s, std::size_t at, std::string& body, char& final) {
    // The index at points to the escape byte. For "\x1b[5;10H" at 0 the scan stops on the H at 6,
    // the body is "5;10" and the result is 7. The sequence must have its final byte.
    std::size_t i = at + 2;
    while (i < s.size() && !(s[i] >= 0x40 && s[i] <= 0x7E)) ++i;
    body = std::string(s.substr(at + 2, i - at - 2));
    final = s[i];
    return i + 1;
}

struct SixelScreen {
    int width, height, cellWidth, cellHeight;
    // Stored row by row; -1 marks a pixel that no image has set.
    std::vector<std::array<int, 3>> pixels;
    int images = 0;
    SixelScreen(int w, int h, int cw, int ch)
        : width(w),
          height(h),
          cellWidth(cw),
          cellHeight(ch),
          pixels(std::size_t(w) * h, {-1, -1, -1}) {}

    void apply(std::string_view s) {
        int row = 1, column = 1;
        for (std::size_t at = 0; at < s.size();) {
            ASSERT_EQ(s[at], '\x1b') << "stray byte at " << at;
            if (s[at + 1] == '[') {
                std::string body;
                char final = 0;
                at = readCsi(s, at, body, final);
                if (final == 'H') {
                    const auto p = params(body);
                    row = p[0], column = p[1];
                } else {
                    ASSERT_TRUE(final == 'm' || final == 'X') << "unexpected CSI " << body << final;
                }
            } else {
                ASSERT_EQ(s[at + 1], 'P') << "at " << at;
                const auto end = s.find("\x1b\\", at);
                ASSERT_NE(end, s.npos);
                // The cursor counts cells from 1, pixels count from 0: with cells of 8 x 16, row 3
                // and column 6 put the corner at x 40, y 32.
                image(s.substr(at + 2, end - at - 2), (column - 1) * cellWidth,
                      (row - 1) * cellHeight);
                at = end + 2;
            }
        }
    }

    void image(std::string_view s, int left, int top) {
        ++images;
        const auto q = s.find('q');
        // With 1 as the second parameter a zero bit leaves its pixel alone, which is how the
        // drawing loop below treats it.
        ASSERT_EQ(params(s.substr(0, q))[1], 1) << "unset pixels must stay";
        std::map<int, std::array<int, 3>> registers;
        int x = 0, y = 0, color = 0;
        std::size_t i = q + 1;
        auto number = [&] {
            int v = 0;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
            return v;
        };
        while (i < s.size()) {
            const char c = s[i];
            if (c == '"') {
                ++i;
                for (int k = 0; k < 4; ++k, i += (i < s.size() && s[i] == ';')) number();
            } else if (c == '#') {
                ++i;
                color = number();
                if (i < s.size() && s[i] == ';') {
                    ++i;
                    EXPECT_EQ(number(), 2);
                    std::array<int, 3> rgb{};
                    for (int& v : rgb) {
                        ++i;
                        // Channels come as percentages. Adding 50 rounds to the nearest value: 50
                        // gives 12800 / 100 = 128, and 100 gives 255.
                        v = (number() * 255 + 50) / 100;
                    }
                    registers[color] = rgb;
                }
            } else if (c == '$') {
                x = 0, ++i;
            } else if (c == '-') {
                // Starts the next band, six pixels down. A '$' stays in the same band, so that
                // another colour can be laid over it.
                x = 0, y += 6, ++i;
            } else {
                int repeat = 1;
                if (c == '!') {
                    ++i;
                    repeat = number();
                }
                // The lowest bit is the top pixel. '?' gives 0, which draws nothing but still
                // moves x; '@' gives 1 and '~' gives 63, a full column, so "!10~" fills ten
                // columns.
                const int bits = s[i++] - '?';
                ASSERT_TRUE(bits >= 0 && bits < 64) << "bad sixel";
                ASSERT_TRUE(registers.count(color)) << "register " << color << " used before set";
                for (int k = 0; k < repeat; ++k, ++x)
                    for (int b = 0; b < 6; ++b)
                        if (bits & (1 << b)) put(left + x, top + y + b, registers[color]);
            }
        }
    }

    void put(int x, int y, const std::array<int, 3>& rgb) {
        ASSERT_TRUE(x >= 0 && y >= 0 && x < width && y < height)
            << "pixel off screen " << x << "," << y;
        pixels[std::size_t(y) * width + x] = rgb;
    }
};

struct KittyImages {
    struct Image {
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgb;
    };
    std::map<int, Image> images;
    std::size_t commands = 0;

    static std::string unbase64(std::string_view s) {
        static const std::string Alphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        // Each character adds six bits, and a byte leaves once eight are there. "TWE=" reaches 6,
        // 12 and then 4 + 6 = 10 bits, gives "Ma", and the last two bits are dropped.
        int bits = 0, value = 0;
        for (char c : s) {
            if (c == '=') break;
            value = (value << 6) | int(Alphabet.find(c));
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                out += char((value >> bits) & 0xFF);
            }
        }
        return out;
    }

    void apply(std::string_view s) {
        // The keys of the first piece describe the whole transmission, and empty keys mean that
        // none is under way. Later pieces are read only for their own q, a and m.
        std::map<std::string, std::string> keys;
        std::string data;
        for (std::size_t at = 0; at < s.size();) {
            ASSERT_EQ(s[at], '\x1b');
            if (s[at + 1] == '[') {
                std::string body;
                char final = 0;
                at = readCsi(s, at, body, final);
                ASSERT_EQ(final, 'H');
                continue;
            }
            ASSERT_EQ(s.substr(at, 3), "\x1b_G");
            const auto end = s.find("\x1b\\", at);
            const std::string_view command = s.substr(at + 3, end - at - 3);
            at = end + 2;
            ++commands;
            const auto semicolon = command.find(';');
            std::map<std::string, std::string> these;
            for (std::string_view rest = command.substr(0, semicolon); !rest.empty();) {
                const auto comma = rest.find(',');
                const std::string_view pair = rest.substr(0, comma);
                these[std::string(pair.substr(0, pair.find('=')))] =
                    std::string(pair.substr(pair.find('=') + 1));
                rest = comma == rest.npos ? std::string_view() : rest.substr(comma + 1);
            }
            EXPECT_EQ(these["q"], "2") << "every command must ask for no answer";
            // Some terminals drop frame edits that come in pieces.
            if (these["a"] == "f") {
                EXPECT_NE(these["m"], "1") << "a frame edit in pieces";
            }
            const std::string_view payload = command.substr(semicolon + 1);
            // The protocol allows 4096 characters in a piece. A frame edit has to fit in one, so
            // it carries at most 3072 bytes, which is 1024 pixels.
            EXPECT_LE(payload.size(), 4096u);
            if (keys.empty()) keys = these;
            data += payload;
            if (these["m"] == "1") continue;
            finish(keys, unbase64(data));
            keys.clear();
            data.clear();
        }
    }

    // A missing number makes stoi throw, and an edit of an id that was not sent before makes at
    // throw; gtest reports either as a failure.
    void finish(std::map<std::string, std::string>& keys, const std::string& raw) {
        ASSERT_EQ(keys["f"], "24");
        const int id = std::stoi(keys["i"]);
        const int w = std::stoi(keys["s"]), h = std::stoi(keys["v"]);
        ASSERT_EQ(raw.size(), std::size_t(w) * h * 3);
        if (keys["a"] == "T") {
            images[id] = {w, h, std::vector<std::uint8_t>(raw.begin(), raw.end())};
            return;
        }
        ASSERT_EQ(keys["a"], "f");
        ASSERT_EQ(keys["r"], "1");
        Image& image = images.at(id);
        const int x0 = std::stoi(keys["x"]), y0 = std::stoi(keys["y"]);
        ASSERT_LE(x0 + w, image.width);
        ASSERT_LE(y0 + h, image.height);
        // Goes row by row because an edit may be narrower than the image. In an image 10 pixels
        // wide, an edit at x 2, y 1 starts at byte (1 * 10 + 2) * 3 = 36.
        for (int y = 0; y < h; ++y)
            std::copy_n(raw.begin() + std::ptrdiff_t(y) * w * 3, w * 3,
                        image.rgb.begin() + (std::ptrdiff_t(y0 + y) * image.width + x0) * 3);
    }
};

struct CellScreen {
    struct Cell {
        char32_t glyph = U'?';
        std::uint32_t fg = 0, bg = 0;
    };
    int columns, rows;
    std::vector<Cell> cells;
    CellScreen(int c, int r) : columns(c), rows(r), cells(std::size_t(c) * r) {}

    void apply(std::string_view s) {
        int row = 1, column = 1;
        std::uint32_t fg = 0, bg = 0;
        for (std::size_t at = 0; at < s.size();) {
            if (s[at] == '\x1b') {
                std::string body;
                char final = 0;
                at = readCsi(s, at, body, final);
                const auto p = params(body);
                if (final == 'H') {
                    row = p[0], column = p[1];
                } else if (final == 'm' && p.size() == 5) {
                    (p[0] == 38 ? fg : bg) = std::uint32_t((p[2] << 16) | (p[3] << 8) | p[4]);
                } else {
                    // The only other sequence let through is a reset, written with 0 or with no
                    // number, as params turns an empty body into {0}.
                    ASSERT_TRUE(final == 'm' && p == std::vector<int>{0}) << body << final;
                }
                continue;
            }
            const auto lead = static_cast<unsigned char>(s[at]);
            const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three
            // or four bytes. E2 96 80 starts as 2, becomes 0x96 and ends as 0x2580.
            char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
            for (int k = 1; k < length; ++k) cp = (cp << 6) | (s[at + k] & 0x3F);
            at += length;
            // After the last cell of a row the column stands one past the edge. That alone is
            // allowed; a further glyph there fails, as nothing wraps.
            ASSERT_TRUE(row >= 1 && row <= rows && column >= 1 && column <= columns);
            cells[std::size_t(row - 1) * columns + column - 1] = {cp, fg, bg};
            ++column;
        }
    }
};

}  // namespace pictures
