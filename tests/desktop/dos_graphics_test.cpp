// A DOS program's graphics on a real pseudo-terminal, the test playing the terminal: its
// answer to the capability query picks the protocol, and what arrives, decoded, is the
// program's picture. A text program is never asked about nor sent pictures.
#include "desktop/dos_graphics.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "cpu/cpu_fixture.h"
#include "term/picture_decoders.h"
#include "term/tty_frontend.h"
#include "vga/drawings.h"

namespace {

// The terminal end of a pseudo-terminal: everything the program writes is kept, and the
// graphics query is answered with `replies` as soon as its last part arrives, and `typed`
// is sent once the first picture has come.
class PlayedTerminal {
  public:
    explicit PlayedTerminal(std::string replies, std::string typed = {})
        : replies_(std::move(replies)), typed_(std::move(typed)) {
        winsize ws{};
        ws.ws_row = 50;
        ws.ws_col = 80;
        if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) ADD_FAILURE() << "openpty";
        reader_ = std::thread([this] { read(); });
    }
    ~PlayedTerminal() {
        if (reader_.joinable()) stop();
        ::close(master_);
        ::close(slave_);
    }
    int slave() const { return slave_; }
    // Everything written until now, once the program has finished writing.
    std::string stop() {
        done_ = true;
        reader_.join();
        return written_;
    }

  private:
    void read() {
        char buf[65536];
        bool answered = false, typed = false;
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                if (done_) return;
                continue;
            }
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) return;
            written_.append(buf, static_cast<std::size_t>(n));
            if (!answered && written_.find("\x1b[c") != std::string::npos) {
                answered = true;
                (void)::write(master_, replies_.data(), replies_.size());
            }
            if (!typed && !typed_.empty() && written_.find("a=T") != std::string::npos) {
                typed = true;
                (void)::write(master_, typed_.data(), typed_.size());
            }
        }
    }

    std::string replies_, typed_;
    int master_ = -1, slave_ = -1;
    std::thread reader_;
    std::atomic<bool> done_ = false;
    std::string written_;
};

// The kitty graphics commands in what the terminal was sent, up to the picture's deletion.
std::string kittyCommands(const std::string& out) {
    std::string commands;
    for (auto at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at)) {
        const auto end = out.find("\x1b\\", at) + 2;
        const std::string command = out.substr(at, end - at);
        if (command.find("a=d") != std::string::npos) break;
        if (command.find("i=31") == std::string::npos) commands += command;  // the query's
        at = end;
    }
    return commands;
}

// Each sixel image in what the terminal was sent, with the cursor move before it.
std::string sixelImages(const std::string& out) {
    std::string images;
    for (auto at = out.find("\x1bP"); at != std::string::npos; at = out.find("\x1bP", at)) {
        const auto move = out.rfind("\x1b[", at);
        const auto end = out.find("\x1b\\", at) + 2;
        images += out.substr(move, end - move);
        at = end;
    }
    return images;
}

struct DosGraphics : cpu_test::CpuTest {
    pc::DosProgramResult runOn(PlayedTerminal& played, const std::string& program) {
        term::TtyFrontEnd tty(played.slave());
        desktop::DosGraphicsScreen screen(tty);
        pc::DosProgramOptions options;
        options.instructionLimit = 50'000'000;
        return pc::RunDosProgram(*machine, "C:\\" + program, "", screen, options);
    }
};

TEST_F(DosGraphics, AKittyTerminalGetsThePictureAndLosesItWhenTheProgramEnds) {
    const vgatest::Drawing& d = vgatest::Drawings[0];
    vgatest::assemble(d.program, c.path());
    PlayedTerminal played("\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c");
    const auto result = runOn(played, vgatest::dosName(d.program));
    ASSERT_TRUE(result.ok()) << result.failure;
    const std::string out = played.stop();
    ASSERT_EQ(out.find("\x1b[c"), out.rfind("\x1b[c")) << "asked once";

    pictures::KittyImages kitty;
    kitty.apply(kittyCommands(out));
    ASSERT_EQ(kitty.images.size(), 1u);
    const auto& image = kitty.images.begin()->second;
    ASSERT_EQ(image.width, d.width);
    ASSERT_EQ(image.height, d.height);
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const auto want = d.pixel(x, y);
            const auto* got = &image.rgb[(std::size_t(y) * d.width + x) * 3];
            ASSERT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2])
                << "pixel " << x << "," << y;
        }
    // Back to the text console: the picture deleted, the text screen painted after it.
    const auto deleted = out.find("a=d");
    ASSERT_NE(deleted, std::string::npos);
    EXPECT_NE(out.find("\x1b[2J", deleted), std::string::npos);
}

TEST_F(DosGraphics, ASixelTerminalGetsThePictureScaledToItsCells) {
    const vgatest::Drawing& d = vgatest::Drawings[0];
    vgatest::assemble(d.program, c.path());
    // 10 x 20 cells: 80 x 50 of them take the 320 x 200 frame twice over, 64 x 20 cells
    // centred on the rows above the last.
    PlayedTerminal played("\x1b[?1;0;256S\x1b[6;20;10t\x1b[?62;4c");
    const auto result = runOn(played, vgatest::dosName(d.program));
    ASSERT_TRUE(result.ok()) << result.failure;
    const std::string out = played.stop();
    EXPECT_EQ(out.find("\x1b_G", out.find("\x1b[c")), std::string::npos) << "no kitty";

    pictures::SixelScreen screen(800, 1000, 10, 20);
    screen.apply(sixelImages(out));
    const int left = 8 * 10, top = 14 * 20;
    for (int y = 0; y < 2 * d.height; ++y)
        for (int x = 0; x < 2 * d.width; ++x) {
            const auto want = d.pixel(x / 2, y / 2);
            const auto& got = screen.pixels[std::size_t(top + y) * 800 + left + x];
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(got[static_cast<std::size_t>(k)], want[static_cast<std::size_t>(k)], 3)
                    << "screen pixel " << x << "," << y;
        }
}

TEST_F(DosGraphics, TheMouseOverThePictureIsWhereTheDriverSaysInTheModesPixels) {
    vgatest::assemble("mouse13", c.path());
    // A click in the middle of the 80 x 50 terminal, the middle of the picture.
    PlayedTerminal played("\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c",
                          "\x1b[<0;41;25M\x1b[<0;41;25m");
    const auto result = runOn(played, "MOUSE13.COM");
    ASSERT_TRUE(result.ok()) << result.failure;
    played.stop();
    std::ifstream file(c / "MOUSE.BIN", std::ios::binary);
    std::array<unsigned char, 8> where{};
    ASSERT_TRUE(file.read(reinterpret_cast<char*>(where.data()), 8));
    // The middle of the picture: of the range 0-319 the program set across, and of mode
    // 13h's 200 lines down.
    EXPECT_NEAR(where[0] | where[1] << 8, 160, 4);
    EXPECT_NEAR(where[2] | where[3] << 8, 100, 8);
    // A reset puts the pointer in the middle of the driver's screen, 640 across.
    EXPECT_EQ(where[4] | where[5] << 8, 320);
    EXPECT_EQ(where[6] | where[7] << 8, 100);
}

TEST_F(DosGraphics, ATextProgramSendsNoQueryAndNoPicture) {
    assemble("hello", "HELLO.COM");
    PlayedTerminal played("\x1b_Gi=31;OK\x1b\\\x1b[?62;4c");
    const auto result = runOn(played, "HELLO.COM");
    ASSERT_TRUE(result.ok()) << result.failure;
    const std::string out = played.stop();
    EXPECT_NE(out.find("Hello from DOS"), std::string::npos);
    EXPECT_EQ(out.find("\x1b_G"), std::string::npos);
    EXPECT_EQ(out.find("\x1bP"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[c"), std::string::npos);
}

}  // namespace
