// The capability query and the reading of its replies, as terminals of each kind answer it.
#include "term/graphics_query.h"

#include <gtest/gtest.h>

namespace {

using term::GraphicsReplies;
using term::ImageProtocol;
using term::PixelSize;

TEST(GraphicsQuery, AsksForTheDeviceAttributesLast) {
    const std::string query = term::graphicsQuery();
    EXPECT_TRUE(query.starts_with("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"));
    EXPECT_TRUE(query.ends_with("\x1b[c"));
}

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
        std::string passed;
        // Replies arrive in pieces; a byte at a time is the hardest case.
        for (char ch : c.replies) passed += replies.feed(std::string_view(&ch, 1));
        EXPECT_EQ(passed, "") << c.terminal;
        EXPECT_TRUE(replies.done()) << c.terminal;
        EXPECT_EQ(replies.capabilities().best(), c.best) << c.terminal;
        EXPECT_EQ(replies.capabilities().colorRegisters, c.registers) << c.terminal;
        EXPECT_EQ(replies.capabilities().cell, c.cell) << c.terminal;
    }
}

TEST(GraphicsQuery, KeysTypedDuringTheQueryAreKept) {
    GraphicsReplies replies;
    std::string passed = replies.feed("a\x1b[A\x1b[?1;0;256Sb\x1b[?62;4c\x1b");
    EXPECT_EQ(passed, "a\x1b[Ab");
    EXPECT_TRUE(replies.done());
    EXPECT_EQ(replies.flush(), "\x1b");  // a lone Escape stays held until the wait ends
    EXPECT_EQ(replies.capabilities().colorRegisters, 256);
}

TEST(GraphicsQuery, CellSizeFallsBackToTheWindowDividedByTheCells) {
    term::GraphicsCapabilities caps;
    EXPECT_EQ(caps.cellSize(80, 50), std::nullopt);
    caps.window = PixelSize{800, 1000};
    EXPECT_EQ(caps.cellSize(80, 50), (PixelSize{10, 20}));
    caps.cell = PixelSize{9, 18};
    EXPECT_EQ(caps.cellSize(80, 50), (PixelSize{9, 18}));
}

}  // namespace
