// Graphics programs run by the machine itself: nasm programs draw through the adapter's
// ports, its memory window and the BIOS, and the frame the terminal is given equals a
// picture worked out here from the program's own drawing steps and the colours it loaded.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cpu/cpu_fixture.h"
#include "pc/cpu/headless_terminal.h"
#include "pc/vga/bios_font.h"
#include "vga/drawings.h"

namespace {

// A terminal at which someone presses Enter each time a picture appears, and which keeps
// every picture and text screen it was shown, in order.
class PictureTerminal final : public pc::DosProgramTerminal {
  public:
    struct Picture {
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgb;
    };
    void show(const pc::DosTextScreen& screen) override {
        text_.show(screen);
        order += 'T';
    }
    void showPicture(const pc::DosPicture& p) override {
        pictures.push_back({p.width, p.height, {p.rgb.begin(), p.rgb.end()}});
        order += 'P';
        keys_.push_back({.kind = pc::DosTerminalEvent::Kind::Key, .key = 0x1C0D});
    }
    std::optional<pc::DosTerminalEvent> poll(std::chrono::milliseconds wait) override {
        if (keys_.empty()) return text_.poll(wait);
        auto k = keys_.front();
        keys_.pop_front();
        return k;
    }
    std::vector<std::string> lines() const { return text_.lines(); }

    std::vector<Picture> pictures;
    std::string order;  // T for each text screen, P for each picture

  private:
    pc::HeadlessDosTerminal text_;
    std::deque<pc::DosTerminalEvent> keys_;
};

struct GraphicsProgram : cpu_test::CpuTest {
    PictureTerminal screen;

    static std::string dosName(std::string name) {
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return name + ".COM";
    }
    void assembleHere(const std::string& name) {
        const cpu_test::fs::path programs =
            cpu_test::fs::path(ZEL_SOURCE_DIR) / "tests/vga/programs";
        const std::string cmd = "nasm -f bin -o '" + (c / dosName(name)).string() + "' '" +
                                (programs / (name + ".asm")).string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    pc::DosProgramResult runHere(const std::string& name) {
        pc::DosProgramOptions options;
        options.instructionLimit = 50'000'000;
        return pc::RunDosProgram(*machine, "C:\\" + vgatest::dosName(name), "", screen, options);
    }
};

TEST_F(GraphicsProgram, EachModeDrawsThePictureItsStepsMake) {
    for (const vgatest::Drawing& d : vgatest::Drawings) {
        SCOPED_TRACE(d.program);
        screen = {};
        vgatest::assemble(d.program, c.path());
        const auto result = runHere(d.program);
        ASSERT_TRUE(result.ok()) << result.failure;
        EXPECT_FALSE(result.needsGraphics);
        ASSERT_FALSE(screen.pictures.empty());
        const auto& p = screen.pictures.back();
        ASSERT_EQ(p.width, d.width);
        ASSERT_EQ(p.height, d.height);
        int wrong = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const std::uint8_t* at = &p.rgb[(std::size_t(y) * p.width + x) * 3];
                const vgatest::Rgb want = d.pixel(x, y);
                if (vgatest::Rgb{at[0], at[1], at[2]} != want && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(at[0]) << ","
                                  << int(at[1]) << "," << int(at[2]) << ", wanted " << int(want[0])
                                  << "," << int(want[1]) << "," << int(want[2]);
            }
        EXPECT_EQ(wrong, 0);
        // The program ended in its graphics mode: the text console is shown again last.
        EXPECT_EQ(screen.order.back(), 'T');
    }
}

TEST_F(GraphicsProgram, DosTextIsDrawnInTheFontAndModeThreeBringsTheConsoleBack) {
    vgatest::assemble("gtext", c.path());
    const auto result = runHere("gtext");
    ASSERT_TRUE(result.ok()) << result.failure;
    // The picture the key was pressed at (an empty screen may have come before it).
    ASSERT_FALSE(screen.pictures.empty());
    const auto& p = screen.pictures.back();
    // "AB" in light grey on black in the first two 8 x 8 cells, nothing beyond them.
    auto lit = [&](int left, int right) {
        int n = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = left; x < right; ++x) n += p.rgb[(std::size_t(y) * p.width + x) * 3] != 0;
        return n;
    };
    EXPECT_GT(lit(0, 8), 8);
    EXPECT_GT(lit(8, 16), 8);
    EXPECT_EQ(lit(16, 320), 0);
    // Pictures, then only text screens.
    const auto text = screen.order.find('T', screen.order.find('P'));
    ASSERT_NE(text, std::string::npos);
    EXPECT_EQ(screen.order.find('P', text), std::string::npos);
    EXPECT_EQ(screen.lines().at(0), "Back in text");
}

TEST_F(GraphicsProgram, TheFontsAreWhereAx1130hAndVector43hPoint) {
    vgatest::assemble("fontptr", c.path());
    const auto result = runHere("fontptr");
    ASSERT_TRUE(result.ok()) << result.failure;
    std::ifstream file(c / "FONT.BIN", std::ios::binary);
    std::vector<std::uint8_t> got(32);
    ASSERT_TRUE(file.read(reinterpret_cast<char*>(got.data()), 32));
    auto glyph = [](std::span<const std::uint8_t> font, int height) {
        return std::vector<std::uint8_t>(font.begin() + 'A' * height,
                                         font.begin() + ('A' + 1) * height);
    };
    std::vector<std::uint8_t> want = glyph(pc::vga::Font8x8, 8);
    for (auto b : glyph(pc::vga::Font8x16, 16)) want.push_back(b);
    for (auto b : glyph(pc::vga::Font8x8, 8)) want.push_back(b);
    EXPECT_EQ(got, want);
}

TEST_F(GraphicsProgram, VesaProbesFailAndFontCallsSetTheRowsAsTheBiosDoes) {
    vgatest::assemble("biosmisc", c.path());
    const auto result = runHere("biosmisc");
    ASSERT_TRUE(result.ok()) << result.failure;
    std::ifstream file(c / "MISC.BIN", std::ios::binary);
    std::array<std::uint16_t, 5> got{};
    ASSERT_TRUE(file.read(reinterpret_cast<char*>(got.data()), 10));
    EXPECT_EQ(got[0], 0x4F00) << "no VESA BIOS";
    EXPECT_EQ(got[1], 59) << "the last row";
    EXPECT_EQ(got[2], 8) << "the character height";
    EXPECT_EQ(got[3], got[4]) << "vector 43h at the 8 x 8 set";
}

TEST_F(GraphicsProgram, ATextProgramIsNeverGivenAPicture) {
    assemble("hello", "HELLO.COM");
    const auto result = pc::RunDosProgram(*machine, "C:\\HELLO.COM", "", screen);
    ASSERT_TRUE(result.ok()) << result.failure;
    EXPECT_TRUE(screen.pictures.empty());
    EXPECT_NE(screen.order.find('T'), std::string::npos);
}

}  // namespace
