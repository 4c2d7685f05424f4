#include "term/tty_output.h"

#include <gtest/gtest.h>

#include <random>

#include "sample_desktop.h"
#include "term/cp437.h"
#include "vt_model.h"

namespace {

using term::FrameEncoder;
using term::ScreenBuffer;

std::size_t count(std::string_view bytes, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = bytes.find(what); at != std::string_view::npos;
         at = bytes.find(what, at + 1)) {
        ++n;
    }
    return n;
}

std::size_t glyphBytes(const ScreenBuffer& frame) {
    std::size_t n = 0;
    for (int r = 0; r < term::ScreenRows; ++r) {
        for (int c = 0; c < term::ScreenCols; ++c) n += term::cp437ToUtf8(frame.at(r, c).ch).size();
    }
    return n;
}

TEST(Colours, BiosNumbersSwapRedAndBlueAgainstAnsi) {
    struct Case {
        int bios, fore, back;
    };
    const Case cases[] = {{0, 30, 40},   {1, 34, 44},   {2, 32, 42},   {3, 36, 46},
                          {4, 31, 41},   {5, 35, 45},   {6, 33, 43},   {7, 37, 47},
                          {8, 90, 100},  {9, 94, 104},  {10, 92, 102}, {11, 96, 106},
                          {12, 91, 101}, {13, 95, 105}, {14, 93, 103}, {15, 97, 107}};
    for (const auto& c : cases) {
        EXPECT_EQ(term::ansiForeground(c.bios), c.fore) << "colour " << c.bios;
        EXPECT_EQ(term::ansiBackground(c.bios), c.back) << "colour " << c.bios;
    }
}

// Random edits of the kinds the desktop makes: single cells, runs of text, colour-only
// changes, blanks whose foreground alone changes, and whole repaints.
ScreenBuffer mutate(ScreenBuffer frame, std::mt19937& rng) {
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int kind = pick(5);
    const int edits = 1 + pick(12);
    for (int e = 0; e < edits; ++e) {
        const int row = pick(term::ScreenRows);
        const int col = pick(term::ScreenCols);
        const int len = kind == 0 ? 1 : 1 + pick(term::ScreenCols - col);
        const auto attr = static_cast<std::uint8_t>(pick(256));
        const auto ch = static_cast<std::uint8_t>(pick(256));
        for (int c = col; c < col + len; ++c) {
            auto& cell = frame.at(row, c);
            switch (kind) {
                case 0:
                case 1:
                    cell = {ch, attr};
                    break;
                case 2:
                    cell.attr = attr;
                    break;
                case 3:
                    cell = {' ', term::makeAttr(pick(16), term::backOf(cell.attr))};
                    break;
                default:
                    cell.ch = static_cast<std::uint8_t>(pick(256));
                    break;
            }
        }
    }
    return frame;
}

TEST(FrameEncoder, EverySequenceOfFramesShowsEachFrameExactly) {
    struct Case {
        int termRows, termCols, top, left;
    };
    const Case cases[] = {{50, 80, 0, 0}, {60, 100, 5, 10}, {51, 81, 0, 0}, {50, 81, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "terminal " << c.termCols << "x" << c.termRows);
        vt::Model model(c.termRows, c.termCols);
        FrameEncoder encoder;
        encoder.setOrigin(c.top, c.left);
        std::mt19937 rng(7);
        ScreenBuffer frame = sample::desktop();
        for (int step = 0; step < 300; ++step) {
            model.apply(encoder.encode(frame));
            ASSERT_TRUE(model.shows(frame, c.top, c.left)) << "after frame " << step;
            if (step % 97 == 0) encoder.invalidate();
            frame = mutate(frame, rng);
        }
        EXPECT_TRUE(model.defaultOutside(c.top, c.left));
    }
}

TEST(FrameEncoder, UnchangedFrameSendsNothing) {
    FrameEncoder encoder;
    const ScreenBuffer frame = sample::desktop();
    encoder.encode(frame);
    EXPECT_EQ(encoder.encode(frame), "");
}

// Told which cells changed, it sends those alone; what it was not told of goes with the next
// frame told of everything.
TEST(FrameEncoder, ADamagedFrameSendsOnlyItsAreasAndAWholeOneTheRest) {
    FrameEncoder encoder;
    vt::Model terminal(50, 80);
    ScreenBuffer frame = sample::desktop();
    terminal.apply(encoder.encode(frame));
    frame.at(2, 63) = {'7', 0x1E};
    frame.at(2, 64) = {'8', 0x1E};  // in the area
    frame.at(40, 5) = {'X', 0x1E};  // outside it
    auto damage = term::Damage::nothing();
    damage.add({2, 60, 1, 11});
    const std::string sent = encoder.encode(frame, damage);
    terminal.apply(sent);
    EXPECT_EQ(terminal.at(2, 63).ch, '7');
    EXPECT_EQ(terminal.at(2, 64).ch, '8');
    EXPECT_NE(terminal.at(40, 5).ch, 'X');
    EXPECT_LE(sent.size(), 20u);  // a cursor move, a colour and the two glyphs
    terminal.apply(encoder.encode(frame));
    EXPECT_TRUE(terminal.shows(frame));
}

TEST(FrameEncoder, ForegroundChangeOnBlanksSendsNothing) {
    FrameEncoder encoder;
    ScreenBuffer frame;
    encoder.encode(frame);
    for (int c = 0; c < term::ScreenCols; ++c) frame.at(3, c).attr = term::makeAttr(14, 0);
    EXPECT_EQ(encoder.encode(frame), "");
}

TEST(FrameEncoder, RepaintAfterInvalidateClearsAndPaintsEverything) {
    FrameEncoder encoder;
    const ScreenBuffer frame = sample::desktop();
    encoder.encode(frame);
    encoder.invalidate();
    const std::string bytes = encoder.encode(frame);
    EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[2J", 0), 0u);
    vt::Model fresh(50, 80);
    fresh.apply(bytes);
    EXPECT_TRUE(fresh.shows(frame));
}

TEST(FrameEncoder, ColourCodeOnlyWhereTheColourChanges) {
    FrameEncoder encoder;
    ScreenBuffer frame;
    encoder.encode(frame);
    sample::putText(frame, 10, 5, "one colour all along", term::makeAttr(15, 1));
    const std::string bytes = encoder.encode(frame);
    EXPECT_EQ(count(bytes, "m"), 1u) << bytes;
    EXPECT_EQ(count(bytes, "\x1b["), 2u) << "one move and one colour: " << bytes;
}

TEST(FrameEncoder, OneCellChangeTakesAtMost32Bytes) {
    struct Case {
        int row, col, top, left;
    };
    const Case cases[] = {{0, 0, 0, 0},   {25, 40, 0, 0},   {49, 79, 0, 0},
                          {12, 79, 0, 0}, {49, 79, 10, 20}, {0, 0, 10, 20}};
    for (const auto& c : cases) {
        FrameEncoder encoder;
        encoder.setOrigin(c.top, c.left);
        ScreenBuffer frame = sample::desktop();
        encoder.encode(frame);
        frame.at(c.row, c.col) = {0xDB, term::makeAttr(14, 5)};
        const std::string bytes = encoder.encode(frame);
        EXPECT_LE(bytes.size(), 32u)
            << "cell " << c.row << "," << c.col << " at origin " << c.top << "," << c.left;
    }
}

TEST(FrameEncoder, MovingAListSelectionOneLineTakesAtMost100Bytes) {
    FrameEncoder encoder;
    encoder.encode(sample::desktop(0));
    for (int selected = 1; selected < sample::ListRows; ++selected) {
        const std::string bytes = encoder.encode(sample::desktop(selected));
        EXPECT_LE(bytes.size(), 100u) << "selection to row " << selected;
    }
}

TEST(FrameEncoder, FullRepaintOfADesktopStaysNearItsGlyphBytes) {
    FrameEncoder encoder;
    const ScreenBuffer frame = sample::desktop();
    const std::string bytes = encoder.encode(frame);
    EXPECT_LE(static_cast<double>(bytes.size()), 1.3 * static_cast<double>(glyphBytes(frame)));
    EXPECT_LT(bytes.size(), 12u * 1024u);
}

}  // namespace
