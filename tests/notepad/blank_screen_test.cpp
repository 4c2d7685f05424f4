// BlankScreen on its own, on the engine's bare screen: the marquee of a one-character
// message step by step, the padding it leaves in the caller's copy, and the rows it draws.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "notepad_desk.h"

namespace {

using notepadtest::inkCells;
using Cells = std::vector<std::pair<int, int>>;

struct Blanked {
    explicit Blanked(std::vector<double> draws) : draws_(std::move(draws)) {}

    // Blanks with the message until `steps` steps have been shown.
    void run(std::string& message, int steps) {
        auto& fe = dynamic_cast<term::HeadlessFrontEnd&>(t.engine().frontEnd());
        fe.setIdleHook([&](std::optional<std::chrono::nanoseconds>) {
            frames.push_back(fe.frame());
            if (static_cast<int>(frames.size()) == steps)
                fe.push(term::KeyEvent{term::Key::Char, ' ', 0});
        });
        t.engine().hideAllWindows();
        notepad::BlankScreen(
            message, {t.engine().bareScreen(), bios, [this] { return draws_.at(drawn++); }});
    }

    engine::TestDriver t;
    pc::BiosDataArea bios{t.clock()};
    std::vector<term::ScreenBuffer> frames;
    std::size_t drawn = 0;

  private:
    std::vector<double> draws_;
};

TEST(BlankScreen, OneCharacterEntersAtColumn50AndLeavesAtColumn30In24Frames) {
    Blanked b({0.0, 0.99999});  // rows 1 and 23, the first and the last
    std::string message = "x";
    b.run(message, 24 * 2 + 2);
    // Grid rows 14, 1 and 23 on the terminal's rows 27, 1 and 45 (counted from 1).
    const int row14 = 26, row1 = 0, row23 = 44;
    struct Frame {
        int step;
        Cells ink;
    };
    for (const Frame& f : std::vector<Frame>{{1, {}},
                                             {2, {{row14, 49}}},
                                             {3, {{row14, 48}}},
                                             {21, {{row14, 30}}},
                                             {22, {{row14, 29}}},
                                             {23, {}},
                                             {24, {}},
                                             {25, {}},
                                             {26, {{row1, 49}}},
                                             {46, {{row1, 29}}},
                                             {50, {{row23, 49}}}})
        EXPECT_EQ(inkCells(b.frames[static_cast<std::size_t>(f.step - 1)]), f.ink)
            << "step " << f.step;
    EXPECT_EQ(b.drawn, 2u);
    EXPECT_EQ(message, std::string(21, ' ') + "x   ");
}

TEST(BlankScreen, OnlyASingleSpaceStandsForTheBanner) {
    struct Case {
        std::string message, padded;
    };
    for (const auto& k : std::vector<Case>{
             {" ", std::string(21, ' ') + std::string(notepad::ProductBanner) + "   "},
             {"  ", std::string(21 + 2 + 3, ' ')},
             {"", std::string(21 + 3, ' ')}}) {
        SCOPED_TRACE("\"" + k.message + "\"");
        Blanked b({0.5});
        std::string message = k.message;
        b.run(message, 1);
        EXPECT_EQ(message, k.padded);
    }
    EXPECT_EQ(notepad::ProductBanner.size(), 51u);
    EXPECT_EQ(notepad::ProductBanner.substr(0, 21), "         ZEL Desktop,") << "nine blanks";
    EXPECT_EQ(notepad::ProductBanner.substr(49), ". ");
}

TEST(BlankScreen, TheGeneratorGivesFractionsBelowOneAndTheSameSequenceEveryBoot) {
    notepad::ProgramRandom a, b;
    std::vector<int> rows(23, 0);
    for (int i = 0; i < 5000; ++i) {
        const double f = a.next();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
        ASSERT_EQ(f, b.next());
        ++rows[static_cast<std::size_t>(f * 23)];
    }
    for (int r = 0; r < 23; ++r)
        EXPECT_GT(rows[static_cast<std::size_t>(r)], 120) << "row " << r + 1;
}

}  // namespace
