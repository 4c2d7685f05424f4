// The picture encoders, judged by decoding what they send: sixel and kitty output decoded to
// pixels equals the frame, a later frame sends only what changed, and block characters make
// the cells of a literal picture.
#include <gtest/gtest.h>

#include "picture_decoders.h"
#include "term/block_picture.h"
#include "term/kitty_graphics.h"
#include "term/sixel.h"

namespace {

using term::RgbImage;

struct TestFrame {
    int width, height;
    std::vector<std::uint8_t> rgb;
    // Bands are five pixels wide and shift two pixels a row: band 1 starts at x = 5 in row 0 and
    // at x = 3 in row 1.
    TestFrame(int w, int h, int colors) : width(w), height(h), rgb(std::size_t(w) * h * 3) {
        // Diagonal bands of a few colours, as a program's picture has.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) set(x, y, ((x + 2 * y) / 5) % colors);
    }
    // Derives the components from a colour number: 7 gives 3, 125 and 164. As 37 is odd, the
    // numbers 0 to 255 all differ in red.
    void set(int x, int y, int color) {
        auto* p = &rgb[(std::size_t(y) * width + x) * 3];
        p[0] = static_cast<std::uint8_t>(color * 37 % 256);
        p[1] = static_cast<std::uint8_t>(color * 91 % 256);
        p[2] = static_cast<std::uint8_t>(255 - color * 13 % 256);
    }
    RgbImage image() const { return {width, height, rgb}; }
};

// Compares the screen with the frame scaled up, within sixel's percent precision; pixels
// beyond the frame must be untouched.
std::string sixelDifference(const pictures::SixelScreen& screen, const TestFrame& frame, int left,
                            int top, int scale) {
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const auto& got = screen.pixels[std::size_t(y) * screen.width + x];
            // Division rounds towards zero, so a pixel just left of or above the picture would
            // also map to frame pixel 0. The separate tests against left and top below rule that
            // out.
            const int fx = (x - left) / scale, fy = (y - top) / scale;
            const bool inside = x >= left && y >= top && fx < frame.width && fy < frame.height;
            for (int c = 0; c < 3; ++c) {
                const int want =
                    inside ? frame.rgb[(std::size_t(fy) * frame.width + fx) * 3 + c] : -1;
                // Sixel gives components in percent, a step of 2.55 levels, so rounding moves a
                // value by little more than 1. A component of -1 marks a screen pixel that was not
                // painted.
                if (inside ? std::abs(got[c] - want) > 2 : got[c] != -1)
                    return "screen pixel " + std::to_string(x) + "," + std::to_string(y) +
                           " component " + std::to_string(c) + " is " + std::to_string(got[c]) +
                           ", want " + std::to_string(want);
            }
        }
    }
    // An empty result means that the two agree; otherwise the text names the first pixel that
    // differs.
    return {};
}

TEST(Sixel, DecodesToTheScaledFrameAndLaterSendsOnlyChangedCells) {
    // The area starts at row 3, column 5 with cells of 10 x 20 pixels, so the picture's corner is
    // at pixel (5 - 1) * 10 = 40 across and (3 - 1) * 20 = 40 down, as passed to sixelDifference.
    const term::SixelOptions options{{3, 5, 20, 10}, 10, 20, 3, 256};
    term::Sixel sixel(options);
    TestFrame frame(64, 40, 12);
    pictures::SixelScreen screen(240, 240, 10, 20);
    const std::string first = sixel.encode(frame.image());
    screen.apply(first);
    EXPECT_EQ(sixelDifference(screen, frame, 40, 40, 3), "");

    // At scale 3 the change covers pixels 90 to 101 across and 60 to 68 down within the picture:
    // cell columns 9 and 10 of cell row 3.
    for (int y = 20; y < 23; ++y)
        for (int x = 30; x < 34; ++x) frame.set(x, y, 200);
    screen.images = 0;
    const std::string update = sixel.encode(frame.image());
    screen.apply(update);
    EXPECT_EQ(sixelDifference(screen, frame, 40, 40, 3), "");
    EXPECT_EQ(screen.images, 1);  // two cells of one row
    // The update must take less than a twentieth of the bytes of the whole picture.
    EXPECT_LT(update.size() * 20, first.size());
    EXPECT_EQ(sixel.encode(frame.image()), "");

    // Makes the encoder forget what it has sent, so the same frame, which gave nothing a moment
    // ago, goes out in full.
    sixel.invalidate();
    screen.images = 0;
    screen.apply(sixel.encode(frame.image()));
    EXPECT_EQ(screen.images, 1);  // all of it again, as one image
}

TEST(Sixel, WithoutTheCellSizeEveryChangedFrameGoesWhole) {
    // A cell size of 0 x 0 stands for unknown. The encoder then cannot tell which cells a change
    // touches.
    term::Sixel sixel({{2, 3, 80, 29}, 0, 0, 2, 256});
    TestFrame frame(40, 30, 8);
    pictures::SixelScreen screen(200, 200, 10, 20);  // the decoder's own cell size
    screen.apply(sixel.encode(frame.image()));
    // A single pixel in the far corner is enough to make the frame count as changed.
    frame.set(39, 29, 5);
    screen.images = 0;
    screen.apply(sixel.encode(frame.image()));
    EXPECT_EQ(screen.images, 1);
    EXPECT_EQ(sixelDifference(screen, frame, 20, 20, 2), "");
    EXPECT_EQ(sixel.encode(frame.image()), "");
}

TEST(Sixel, MoreColoursThanRegistersKeepTheMostUsedExact) {
    term::Sixel sixel({{1, 1, 40, 10}, 8, 16, 1, 16});
    // The diagonal reaches band (63 + 94) / 5 = 31, so numbers do not wrap at 64. With the upper
    // half overwritten, the lower half still holds bands 9 to 31, which with colour 7 makes 24
    // colours for 16 registers.
    TestFrame frame(64, 48, 64);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 64; ++x) frame.set(x, y, 7);  // the commonest colour by far
    const std::string out = sixel.encode(frame.image());
    pictures::SixelScreen screen(320, 160, 8, 16);
    screen.apply(out);
    const auto& corner = screen.pixels[0];
    EXPECT_NEAR(corner[0], 7 * 37 % 256, 2);
    // Registers are numbered from 0, so 15 is the highest that may appear.
    EXPECT_EQ(out.find("#16;"), std::string::npos) << "at most 16 registers";
    // Colours that got no register must be drawn with another one, not left out, so no pixel of
    // the frame may remain unpainted.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_NE(screen.pixels[std::size_t(y) * 320 + x][0], -1);
}

TEST(Kitty, DecodesToTheFrameInChunksAndEditsOnlyChangedTiles) {
    term::KittyGraphics kitty({2, 1, 80, 25}, 7);
    TestFrame frame(320, 200, 16);
    pictures::KittyImages terminal;
    const std::string first = kitty.encode(frame.image());
    terminal.apply(first);
    ASSERT_EQ(terminal.images.count(7), 1u);
    EXPECT_EQ(terminal.images[7].rgb, frame.rgb);
    // In base64 they become 256,000 characters, and the protocol allows 4096 in a chunk, which
    // makes 63 commands.
    EXPECT_GT(terminal.commands, 40u);  // 192,000 bytes do not fit one command
    EXPECT_NE(first.find("c=80,r=25"), std::string::npos);

    // The two pixels lie in different tiles of 32 x 32: the first tile of all, and column 9 of
    // tile row 5.
    frame.set(5, 5, 99);
    frame.set(300, 190, 99);
    terminal.commands = 0;
    const std::string update = kitty.encode(frame.image());
    terminal.apply(update);
    EXPECT_EQ(terminal.images[7].rgb, frame.rgb);
    EXPECT_EQ(terminal.commands, 2u);                           // one edit for each changed tile
    // A tile of 3072 bytes takes 4096 characters in base64; the 100 leaves room for the command
    // around it.
    EXPECT_LT(update.size(), 2 * (32 * 32 * 3 * 4 / 3 + 100));  // two tiles in base64
    EXPECT_EQ(kitty.encode(frame.image()), "");

    // A change across tiles is one edit a tile.
    for (int y = 40; y < 80; ++y)
        for (int x = 50; x < 110; ++x) frame.set(x, y, 3);
    terminal.commands = 0;
    terminal.apply(kitty.encode(frame.image()));
    EXPECT_EQ(terminal.images[7].rgb, frame.rgb);
    // Pixels 50 to 109 across touch tile columns 1 to 3, and 40 to 79 down touch tile rows 1 and
    // 2.
    EXPECT_EQ(terminal.commands, 3u * 2u);
    // The image is deleted by its number, and q=2 keeps the terminal from sending a reply that
    // would arrive among the keys.
    EXPECT_EQ(kitty.clear(), "\x1b_Ga=d,d=I,i=7,q=2\x1b\\");
}

std::u32string glyphRow(const term::BlockPicture& picture, int row, int columns) {
    std::u32string out;
    for (int c = 0; c < columns; ++c) out += picture.cells()[std::size_t(row) * columns + c].glyph;
    return out;
}

TEST(BlockPicture, SextantsMakeTheCellsOfALiteralPicture) {
    // Eight by six pixels fill four by two cells, each two pixels wide and three high.
    const char* art[] = {"##..#.##", "##..#.##", "......##", "#.#.....", ".#.#....", "#.#.####"};
    std::vector<std::uint8_t> rgb;
    for (const char* line : art)
        for (int x = 0; x < 8; ++x) rgb.insert(rgb.end(), 3, line[x] == '#' ? 0xFF : 0x00);
    term::BlockPicture picture({1, 1, 4, 2}, term::BlockStyle::Sextants);
    pictures::CellScreen screen(4, 2);
    screen.apply(picture.encode({8, 6, rgb}));
    // The first cell has its upper four pixels set, mask 15, and its glyph is 0x1FB00 + 15 - 1.
    // The last cell is all white and the second all black; both are spaces that differ only in
    // background.
    EXPECT_EQ(glyphRow(picture, 0, 4), U"\U0001FB0E \U0001FB04 ");
    EXPECT_EQ(glyphRow(picture, 1, 4), U"\U0001FB17\U0001FB17\U0001FB0E\U0001FB0E");
    // What reached the terminal, turned back into pixels, is the picture.
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const auto& cell = screen.cells[std::size_t(y / 3) * 4 + x / 2];
            // Bits run left to right and then down, so the left pixel of a cell's middle row is
            // bit 2.
            const int bit = (y % 3) * 2 + x % 2;
            int mask = 0;
            if (cell.glyph == U'\u2588')
                mask = 63;
            else if (cell.glyph >= 0x1FB00) {
                // The glyph range leaves out masks 0, 21, 42 and 63, as blank, half and full cells
                // have characters elsewhere. Each one passed shifts the numbering by one: 0x1FB17
                // gives 24, then 25 after the step over 21, which is bits 0, 3 and 4. A space
                // keeps mask 0 and shows its background.
                mask = int(cell.glyph - 0x1FB00) + 1;
                mask += mask >= 21 ? 1 : 0;
                mask += mask >= 42 ? 1 : 0;
            }
            const std::uint32_t color = (mask >> bit) & 1 ? cell.fg : cell.bg;
            EXPECT_EQ(color, art[y][x] == '#' ? 0xFFFFFFu : 0u) << x << "," << y;
        }
    }
}

TEST(BlockPicture, HalfBlocksShowTwoPixelsACellAndRewriteOnlyChangedCells) {
    const std::uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF;
    const std::uint32_t pixels[4][3] = {{R, G, B}, {R, R, W}, {B, B, B}, {G, W, B}};
    std::vector<std::uint8_t> rgb;
    for (const auto& row : pixels)
        for (std::uint32_t p : row)
            rgb.insert(rgb.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
    term::BlockPicture picture({5, 10, 3, 2}, term::BlockStyle::HalfBlocks);
    pictures::CellScreen screen(12, 6);
    screen.apply(picture.encode({3, 4, rgb}));
    // The upper pixel is the foreground of the half block and the lower one the background. Where
    // both are equal a space is enough, as in the first cell, red over red.
    const term::BlockCell expected[2][3] = {{{U' ', 0, R}, {U'\u2580', G, R}, {U'\u2580', B, W}},
                                            {{U'\u2580', B, G}, {U'\u2580', B, W}, {U' ', 0, B}}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(picture.cells()[std::size_t(r) * 3 + c], expected[r][c]) << r << "," << c;
            // The area's row 5 and column 10 count from 1, hence the offsets 4 and 9 into a screen
            // twelve cells wide.
            const auto& shown = screen.cells[std::size_t(4 + r) * 12 + 9 + c];
            EXPECT_EQ(shown.glyph, expected[r][c].glyph);
            EXPECT_EQ(shown.bg, expected[r][c].background);
        }
    }
    // Changes the red byte of a blue pixel, giving 128, 0, 255. Its cell was a blue space and now
    // needs a half block, at row 5 + 1 and column 10 + 2.
    rgb[(3 * 3 + 2) * 3] = 0x80;  // bottom right pixel
    const std::string update = picture.encode({3, 4, rgb});
    EXPECT_EQ(update, "\x1b[6;12H\x1b[38;2;0;0;255m\x1b[48;2;128;0;255m\u2580\x1b[0m");
    EXPECT_EQ(picture.encode({3, 4, rgb}), "");
}

TEST(BlockPicture, StyleFollowsTheDetailTheTerminalCanShow) {
    // One pixel across and two down for each cell is exactly what half blocks can show. One pixel
    // more in width, as in the last case, already calls for sextants.
    EXPECT_EQ(term::chooseBlockStyle(80, 100, 80, 50), term::BlockStyle::HalfBlocks);
    EXPECT_EQ(term::chooseBlockStyle(320, 200, 80, 50), term::BlockStyle::Sextants);
    EXPECT_EQ(term::chooseBlockStyle(81, 10, 80, 50), term::BlockStyle::Sextants);
}

}  // namespace
