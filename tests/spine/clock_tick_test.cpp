// A tick of the clock redraws and sends the cells of its time and nothing else, and leaves
// a window over the clock, its shadow and the mouse pointer as they were.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "clock/clock.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "support/scripted_clock.h"
#include "term/headless_frontend.h"
#include "term/tty_frontend.h"
#include "term/vt_model.h"

namespace {

using namespace std::chrono_literals;
using engine::ControlKind;

// The clock's time on the screen: the window at row 0, column 59, the label at client row 1,
// column 3, eleven cells wide.
constexpr term::Area TimeCells{2, 63, 1, 11};

struct Cover {
    const char* what;
    int top, left, height, width;  // a window shown over the clock; height 0 for none
    bool pointer;                  // the engine's pointer on the time
};

const Cover Covers[] = {
    {"the clock alone", 0, 0, 0, 0, false},
    {"a window over the time's right half", 1, 68, 6, 12, false},
    {"a window whose shadow falls on the time", 0, 50, 3, 13, false},
    {"the pointer on the time", 0, 0, 0, 0, true},
};

engine::FormDesign coverDesign(const Cover& c) {
    return {.name = "Cover",
            .caption = "Cover",
            .top = c.top,
            .left = c.left,
            .height = c.height,
            .width = c.width,
            .backColor = 4,
            .foreColor = 15,
            .borderStyle = 1};
}

// Records what each frame said it changed.
class Recording : public term::HeadlessFrontEnd {
  public:
    void presentChanged(const term::ScreenBuffer& frame, const term::Damage& damage) override {
        damages.push_back(damage);
        present(frame);
    }
    std::vector<term::Damage> damages;
};

struct Desk {
    Desk(term::FrontEnd& fe, const Cover& cover) : e(fe, clock) {
        engine::registerModule<clockapp::FrmClock>(
            e, clockapp::ClockServices{[this] { return now; }, {}});
        if (cover.height) e.registerForm(coverDesign(cover));
        e.start("frmClock");
        e.show("frmClock");
        e.setScreenSetting(engine::setting::Shadows, 1);
        if (cover.height) e.show("Cover");
        if (cover.pointer) {
            e.setScreenSetting(engine::setting::ShowPointer, 1);
            e.dispatch(term::MouseEvent{.row = 2, .col = 66});
        }
    }
    // One second on: the clock's timer fires and shows the next second.
    void tick() {
        now.second += 1;
        clock.advance(1s);
        e.fireDueTimers();
    }
    pc::ScriptedClock clock;
    clockapp::TimeOfDay now{10, 20, 30, 0};
    engine::Engine e;
};

TEST(ClockTick, RedrawsOnlyTheTimeAndShowsWhatAWholeFrameShows) {
    for (const Cover& cover : Covers) {
        SCOPED_TRACE(cover.what);
        Recording fe;
        Desk d(fe, cover);
        fe.damages.clear();
        d.tick();
        auto changed = term::Damage::nothing();
        for (const auto& damage : fe.damages) changed.merge(damage);
        ASSERT_FALSE(changed.whole());
        ASSERT_EQ(changed.areas().size(), 1u);
        EXPECT_EQ(changed.areas()[0], TimeCells);
        const term::ScreenBuffer ticked = d.e.screen();
        d.e.redraw();
        EXPECT_TRUE(fe.damages.back().whole());
        EXPECT_TRUE(ticked == d.e.screen()) << "the tick's frame differs from a whole one";
    }
}

// The terminal's side of a pseudo-terminal: a thread reads everything written as it comes,
// so a whole frame never fills the pseudo-terminal.
class Pty {
  public:
    Pty() {
        winsize ws{.ws_row = 50, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
        if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) ADD_FAILURE() << "openpty";
        reader_ = std::thread([this] {
            char buf[4096];
            for (;;) {
                pollfd p{master_, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0) {
                    if (stop_) return;
                    continue;
                }
                const ssize_t n = ::read(master_, buf, sizeof buf);
                if (n <= 0) return;
                std::lock_guard lock(m_);
                got_.append(buf, static_cast<std::size_t>(n));
                last_ = std::chrono::steady_clock::now();
            }
        });
    }
    ~Pty() {
        stop_ = true;
        reader_.join();
        ::close(master_);
        ::close(slave_);
    }
    int slave() const { return slave_; }
    // What was written since the last call, once nothing more has come for a moment.
    std::string take() {
        for (;;) {
            std::this_thread::sleep_for(50ms);
            std::lock_guard lock(m_);
            if (std::chrono::steady_clock::now() - last_ > 150ms) return std::exchange(got_, {});
        }
    }

  private:
    int master_ = -1, slave_ = -1;
    std::mutex m_;
    std::string got_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    std::atomic<bool> stop_ = false;
    std::thread reader_;
};

TEST(ClockTick, SendsTheTerminalOnlyTheCellsOfTheTime) {
    for (const Cover& cover : Covers) {
        SCOPED_TRACE(cover.what);
        Pty pty;
        auto fe = std::make_unique<term::TtyFrontEnd>(pty.slave());
        vt::Model terminal(50, 80);
        {
            Desk d(*fe, cover);
            std::string before = pty.take();
            // The terminal's set-up comes first; the model knows only a frame's sequences.
            terminal.apply(before.substr(before.find("\x1b[0m\x1b[2J")));
            ASSERT_TRUE(terminal.shows(d.e.screen()));
            const vt::Model was = terminal;
            d.tick();
            const std::string sent = pty.take();
            terminal.apply(sent);
            EXPECT_TRUE(terminal.shows(d.e.screen()));
            EXPECT_LE(sent.size(), 20u) << "one changed digit and a cursor move";
            for (int r = 0; r < 50; ++r)
                for (int c = 0; c < 80; ++c) {
                    const bool inTime = r == TimeCells.top && c >= TimeCells.left &&
                                        c < TimeCells.left + TimeCells.width;
                    if (!inTime) {
                        EXPECT_EQ(terminal.at(r, c).ch, was.at(r, c).ch) << r << "," << c;
                    }
                }
        }
        fe.reset();
    }
}

}  // namespace
