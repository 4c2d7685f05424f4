// Frames and bytes a user action sends to a real terminal: the engine over the terminal front
// end on a pseudo-terminal, the windows themselves, the bytes read back on the other side.
// The press of a click, which only shows the pressed button, is left out of the month step.
// Each action is checked against its targets: one frame for each input event of a quick action
// (a click is a press, which shows the pressed button, and a release), the bytes within 1.1x
// of the diff between the screens before and after it, and a property write composing the
// screen in under 20 us. The format must have its wait notice on the terminal while it runs.

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "calc/calc.h"
#include "calendar/calen.h"
#include "engine/engine.h"
#include "engine/module.h"
#include "format/floppy_format.h"
#include "format/waitple.h"
#include "pc/bios_diskette.h"
#include "pc/dos/dos.h"
#include "pc/dos/host_drive.h"
#include "shell/ccswitch.h"
#include "support/scripted_clock.h"
#include "support/temp_directory.h"
#include "term/tty_frontend.h"
#include "term/tty_output.h"

namespace {

// The terminal front end, counting the frames that reach it changed.
class Counting : public term::FrontEnd {
  public:
    explicit Counting(term::FrontEnd& real) : real_(real) {}
    void present(const term::ScreenBuffer& frame) override {
        if (!last_ || !(*last_ == frame)) ++frames;
        last_ = frame;
        real_.present(frame);
    }
    std::optional<term::InputEvent> waitEvent(
        std::optional<std::chrono::nanoseconds> timeout) override {
        return real_.waitEvent(timeout);
    }
    void releaseTerminal() override { real_.releaseTerminal(); }
    void reclaimTerminal() override { real_.reclaimTerminal(); }
    void bell() override { real_.bell(); }
    void exportClipboard(std::string_view text) override { real_.exportClipboard(text); }
    void setPointerShape(int shape) override { real_.setPointerShape(shape); }
    std::optional<std::chrono::nanoseconds> frameTime() const override { return real_.frameTime(); }
    std::atomic<int> frames = 0;

  private:
    term::FrontEnd& real_;
    std::optional<term::ScreenBuffer> last_;
};

// The terminal's side: a thread reads everything the program writes, so a large frame never
// blocks the writer.
struct Pty {
    Pty() {
        winsize ws{.ws_row = 50, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
        if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) std::perror("openpty");
        reader = std::thread([this] {
            std::array<char, 65536> buf{};
            for (;;) {
                pollfd p{master, POLLIN, 0};
                if (::poll(&p, 1, 20) < 0 || quit) return;
                if (!(p.revents & POLLIN)) continue;
                const ssize_t n = ::read(master, buf.data(), buf.size());
                if (n <= 0) return;
                std::lock_guard lock(m);
                bytes.append(buf.data(), static_cast<std::size_t>(n));
                last = std::chrono::steady_clock::now();
            }
        });
    }
    ~Pty() {
        quit = true;
        reader.join();
        ::close(master);
        ::close(slave);
    }
    // What the program wrote, once the terminal has been quiet for a moment.
    std::string drain() {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::lock_guard lock(m);
            if (std::chrono::steady_clock::now() - last < std::chrono::milliseconds(40)) continue;
            return std::exchange(bytes, {});
        }
    }
    int master = -1, slave = -1;
    std::mutex m;
    std::string bytes;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    std::atomic<bool> quit = false;
    std::thread reader;
};

// Everything the actions need: the real windows over a real DOS and a diskette image.
struct Desk {
    Desk()
        : tty(pty.slave),
          fe(tty),
          bios({pc::DisketteDriveConfig{pc::DisketteDriveType::M1_44, images.path() / "a.img"},
                std::nullopt}) {
        pty.drain();
        std::ofstream(images.path() / "a.img").put('\0');
        std::vector<std::unique_ptr<pc::Drive>> drives(26);
        drives[2] = std::make_unique<pc::HostDrive>(home.path());
        dos = std::make_unique<pc::Dos>(std::move(drives), pc::DosVersionNumber{}, 2);
        e = std::make_unique<engine::Engine>(fe, clock, engine::Devices{.dos = dos.get()});
        engine::registerModule<calendar::Calen>(*e, *dos, [] {
            return calendar::CalendarDate{1993, 6, 15};
        });
        engine::registerModule<shell::Ccswitch>(*e);
        engine::registerModule<calc::FrmCalc>(*e, [] { return std::string("."); });
        engine::registerModule<format::Waitple>(*e);
        engine::FormDesign lists{
            .name = "Lists",
            .caption = "Lists",
            .top = 30,
            .left = 2,
            .height = 16,
            .width = 30,
            .visible = true,
            .controls = {engine::row("lst", engine::ControlKind::ListBox, {}, 0, 1, 12, 26)}};
        e->registerForm(lists, [](engine::Form& f) {
            auto& l = f.get<engine::ListBox>("lst");
            for (int i = 0; i < 100; ++i) l.addItem("entry " + std::to_string(i));
            l.setListIndex(0);
        });
        e->start("Lists");
        e->show("Calen");
        e->show("Ccswitch");
        e->show("frmCalc");
        pty.drain();
    }
    void click(const engine::Control& c, term::MouseAction action) {
        const engine::Rect client = c.form().client();
        const int row = client.top + c.top(), col = client.left + c.left() + c.width() / 2;
        e->dispatch(term::MouseEvent{action, term::MouseButton::Left, row, col, 0});
    }

    Pty pty;
    term::TtyFrontEnd tty;
    Counting fe;
    pc::ScriptedClock clock;
    pc::TempDirectory home, images;
    pc::ImageDisketteBios bios;
    std::unique_ptr<pc::Dos> dos;
    std::unique_ptr<engine::Engine> e;
};

struct Action {
    const char* name;
    int events;  // input events the action takes; 0 for a handler run directly
    bool quick;
    std::function<void(Desk&)> prepare;  // not measured
    std::function<void(Desk&)> run;
};

bool sentText(const std::string& bytes, std::string_view text) {
    return bytes.find(text) != std::string::npos;
}

}  // namespace

int main() {
    Desk d;
    std::array<std::uint16_t, format::FormatBufferWords> buffer{};
    const std::vector<Action> actions{
        {"calendar month step (release)", 1, true,
         [](Desk& k) {
             k.e->setFocus("Calen");
             k.click(k.e->form("Calen").control("MonFbut"), term::MouseAction::Press);
         },
         [](Desk& k) {
             k.click(k.e->form("Calen").control("MonFbut"), term::MouseAction::Release);
         }},
        {"calculator digit (key 9)", 1, true, [](Desk& k) { k.e->setFocus("frmCalc"); },
         [](Desk& k) {
             k.e->dispatch(term::KeyEvent{term::Key::Char, '9', 0});
         }},
        {"list move (Down)", 1, true,
         [](Desk& k) {
             k.e->setFocus("Lists");
             k.e->form("Lists").get<engine::ListBox>("lst").setFocus();
         },
         [](Desk& k) {
             k.e->dispatch(term::KeyEvent{term::Key::Down, 0, 0});
         }},
        {"1,000 AddItem on a shown list", 0, true,
         [](Desk& k) {
             k.e->setFocus("Lists");
             k.e->form("Lists").get<engine::ListBox>("lst").clear();
         },
         [](Desk& k) {
             k.e->raise([&k] {
                 auto& l = k.e->form("Lists").get<engine::ListBox>("lst");
                 for (int i = 0; i < 1000; ++i) l.addItem("added " + std::to_string(i));
             });
         }},
        {"format of a 1.44 MB image", 0, false, [](Desk&) {},
         [&buffer](Desk& k) {
             k.e->raise([&] {
                 k.e->show("Waitple");
                 const auto t0 = std::chrono::steady_clock::now();
                 const auto result = format::FormatFloppy(k.bios, 0, 1440, buffer);
                 std::printf("  format: result %u in %.0f ms\n", unsigned(result),
                             std::chrono::duration<double, std::milli>(
                                 std::chrono::steady_clock::now() - t0)
                                 .count());
                 k.e->hide("Waitple");
             });
         }},
    };
    bool pass = true;
    std::printf("%-32s %6s %7s %7s %7s %6s\n", "action", "frames", "target", "bytes", "diff",
                "ratio");
    for (const auto& a : actions) {
        a.prepare(d);
        d.pty.drain();
        const term::ScreenBuffer before = d.e->screen();
        const int frames = d.fe.frames;
        a.run(d);
        const std::string sent = d.pty.drain();
        const int shown = d.fe.frames - frames;
        term::FrameEncoder peer;
        peer.encode(before);
        const std::size_t diff = peer.encode(d.e->screen()).size();
        const double ratio = diff ? double(sent.size()) / double(diff) : 0.0;
        const int target = std::max(1, a.events);
        const bool ok = !a.quick || (shown <= target && sent.size() <= diff * 11 / 10 + 1);
        pass &= ok;
        std::printf("%-32s %6d %7s %7zu %7zu %6.2f %s\n", a.name, shown,
                    a.quick ? std::to_string(target).c_str() : "-", sent.size(), diff, ratio,
                    ok ? "PASS" : "FAIL");
        if (!a.quick) {
            const bool notice = sentText(sent, "Disk is being Formatted");
            pass &= notice;
            std::printf("  wait notice on the terminal while it ran: %s\n",
                        notice ? "yes PASS" : "no FAIL");
        }
    }

    // Compose time per write: a label written many times in one handler, each write composing
    // the whole screen for the presenter.
    constexpr int Writes = 2000;
    auto& label = d.e->form("Calen").get<engine::Label>("datlab");
    const auto start = std::chrono::steady_clock::now();
    d.e->raise([&] {
        for (int i = 0; i < Writes; ++i) label.setCaption("June " + std::to_string(i));
    });
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count() /
        Writes;
    d.pty.drain();
    const bool composeOk = us < 20.0;
    pass &= composeOk;
    std::printf("compose per property write: %.2f us (target < 20 us) %s\n", us,
                composeOk ? "PASS" : "FAIL");
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
