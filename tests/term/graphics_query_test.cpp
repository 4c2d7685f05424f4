// The capability query and the reading of its replies, as terminals of each kind answer it.
#include "term/graphics_query.h"

#include <gtest/gtest.h>

#include "term/image_setup.h"

namespace {

using term::GraphicsReplies;
using term::ImageProtocol;
using term::PixelSize;

// Terminals answer in the order they are asked, and those without pictures still answer the device
// attributes request. Its reply therefore marks the end of the wait, which would be lost if
// another request came after it.
TEST(GraphicsQuery, AsksForTheDeviceAttributesLast) {
    const std::string query = term::graphicsQuery();
    EXPECT_TRUE(query.starts_with("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"));
    EXPECT_TRUE(query.ends_with("\x1b[c"));
}

// An empty registers or cell means that the terminal did not report it. Size reports give height
// before width, while PixelSize takes width first: "6;38;17t" becomes {17, 38}.
struct ReplyCase {
    const char* terminal;
    std::string replies;
    ImageProtocol best;
    std::optional<int> registers;
    std::optional<PixelSize> cell;
};

TEST(GraphicsQuery, RepliesOfEachKindOfTerminal) {
    const ReplyCase cases[] = {
        {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;38;17t\x1b[4;950;1700t\x1b[?62;c",
         ImageProtocol::Kitty, std::nullopt, PixelSize{17, 38}},
        {"kitty refusing the format", "\x1b_Gi=31;EINVAL:bad format\x1b\\\x1b[?62;c",
         ImageProtocol::Blocks, std::nullopt, std::nullopt},
        {"xterm as a VT340",
         "\x1b[?1;0;16S\x1b[?2;0;1000;1000S\x1b[6;20;10t\x1b[?63;1;2;4;6;9;15;22c",
         ImageProtocol::Sixel, 16, PixelSize{10, 20}},
        {"a terminal without pictures", "\x1b[?1;2c", ImageProtocol::Blocks, std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        GraphicsReplies replies;
        // Collects what feed hands back as not belonging to a reply.
        std::string passed;
        // Replies arrive in pieces; a byte at a time is the hardest case.
        for (char ch : c.replies) passed += replies.feed(std::string_view(&ch, 1));
        EXPECT_EQ(passed, "") << c.terminal;
        // Each case ends with the device attributes reply, which is what completes the wait.
        EXPECT_TRUE(replies.done()) << c.terminal;
        EXPECT_EQ(replies.capabilities().best(), c.best) << c.terminal;
        EXPECT_EQ(replies.capabilities().colorRegisters, c.registers) << c.terminal;
        EXPECT_EQ(replies.capabilities().cell, c.cell) << c.terminal;
    }
}

TEST(GraphicsQuery, KeysTypedDuringTheQueryAreKept) {
    GraphicsReplies replies;
    // Typed keys and replies are interleaved here. feed must take out the two replies and return
    // the 'a', the cursor key and the 'b' in their order.
    std::string passed = replies.feed("a\x1b[A\x1b[?1;0;256Sb\x1b[?62;4c\x1b");
    EXPECT_EQ(passed, "a\x1b[Ab");
    EXPECT_TRUE(replies.done());
    EXPECT_EQ(replies.flush(), "\x1b");  // a lone Escape stays held until the wait ends
    EXPECT_EQ(replies.capabilities().colorRegisters, 256);

    // A sequence that never ends is not held back for ever.
    GraphicsReplies endless;
    // The start looks like a graphics reply, so the bytes are held at first. After 602 bytes
    // without an end, feed gives them all back, the opening Escape included.
    const std::string typed = "\x1b_" + std::string(600, 'x');
    EXPECT_EQ(endless.feed(typed), typed);
}

TEST(GraphicsQuery, CellSizeFallsBackToTheWindowDividedByTheCells) {
    term::GraphicsCapabilities caps;
    // With neither a cell nor a window size there is nothing to work from, so the result is empty
    // and not a guess.
    EXPECT_EQ(caps.cellSize(80, 50), std::nullopt);
    caps.window = PixelSize{800, 1000};
    EXPECT_EQ(caps.cellSize(80, 50), (PixelSize{10, 20}));
    // A reported cell size wins over the division, which would still give 10 x 20.
    caps.cell = PixelSize{9, 18};
    EXPECT_EQ(caps.cellSize(80, 50), (PixelSize{9, 18}));
}

// Frame sizes are in pixels, and the area is in character cells counted from 1.
struct SetupCase {
    const char* terminal;
    std::string replies;
    int columns, rows, frameWidth, frameHeight;
    ImageProtocol protocol;
    term::CellArea area;
    int scale;
};

// In the first case 1000 pixels across need 750 down, which is 37.5 rows and so 38. Of the 49 rows
// above the last one 11 are left over, 5 of them above the picture, so it starts at row 6. The
// sixel case with a size limit stays at scale 1, as 640 pixels would exceed 480; 320 x 200 pixels
// in cells of 6 x 13 take 54 columns and 16 rows.
TEST(ImageSetup, PictureKeepsTheMonitorShapeCentredAboveTheLastRow) {
    const SetupCase cases[] = {
        // 100 x 50 cells of 10 x 20 pixels: 1000 pixels across make 4:3 with 38 rows.
        {"kitty",
         "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62c",
         100,
         50,
         320,
         200,
         ImageProtocol::Kitty,
         {6, 1, 100, 38},
         1},
        {"kitty, cell unknown",
         "\x1b_Gi=31;OK\x1b\\\x1b[?62c",
         80,
         50,
         320,
         200,
         ImageProtocol::Kitty,
         {10, 1, 80, 30},
         1},
        // 960 x 600 is the largest whole scale that fits 1000 pixels across and 980 down.
        {"sixel",
         "\x1b[?1;0;256S\x1b[6;20;10t\x1b[?63;4c",
         100,
         50,
         320,
         200,
         ImageProtocol::Sixel,
         {10, 3, 96, 30},
         3},
        {"sixel within its largest image",
         "\x1b[?2;0;480;390S\x1b[6;13;6t\x1b[?63;4c",
         80,
         30,
         320,
         200,
         ImageProtocol::Sixel,
         {7, 14, 54, 16},
         1},
        {"sixel, cell unknown",
         "\x1b[?2;0;480;390S\x1b[?63;4c",
         80,
         30,
         320,
         200,
         ImageProtocol::Sixel,
         {1, 1, 80, 29},
         1},
        {"no pictures", "\x1b[?1;2c", 80, 50, 320, 200, ImageProtocol::Blocks, {10, 1, 80, 30}, 1},
    };
    for (const auto& c : cases) {
        GraphicsReplies replies;
        replies.feed(c.replies);
        const auto setup = term::chooseImageSetup(replies.capabilities(), c.columns, c.rows,
                                                  c.frameWidth, c.frameHeight);
        EXPECT_EQ(setup.protocol, c.protocol) << c.terminal;
        EXPECT_EQ(setup.area.row, c.area.row) << c.terminal;
        EXPECT_EQ(setup.area.column, c.area.column) << c.terminal;
        EXPECT_EQ(setup.area.columns, c.area.columns) << c.terminal;
        EXPECT_EQ(setup.area.rows, c.area.rows) << c.terminal;
        EXPECT_EQ(setup.scale, c.scale) << c.terminal;
        // The picture's bottom row may be at most the last but one.
        EXPECT_LE(setup.area.row + setup.area.rows - 1, c.rows - 1) << c.terminal;
        // Each protocol must have an encoder, block characters included.
        EXPECT_NE(term::makeImageEncoder(setup), nullptr);
    }
}

}  // namespace
