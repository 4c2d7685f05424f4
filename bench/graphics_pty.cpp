// A mode 13h program's frames reaching a terminal: the real session runs a program that
// waits for each vertical retrace and then changes a band of 20 of the 200 lines (10% of the
// screen) or the whole screen, for 210 frames (three seconds at 70 Hz), drawn through the
// desktop's own DOS screen onto a pseudo-terminal whose far end answers the graphics query as
// a kitty, a sixel or a plain terminal and reads everything at once. frames_per_second is
// what reached the terminal; encode_core_percent the share of one core the drawing thread
// (zel-pictures) took to encode and write them; behind_ms how long after the program's end
// the last frame was still being written. The goal is 30 frames a second for the 10% change
// under 20% of a core, and the whole-screen change at the terminal's pace. Unpaced, the
// program fills the screen without waiting: fills_per_second and ns_per_byte are what the
// memory window costs it, a byte at a time through the adapter. An in-process figure with
// no peer (no other program draws these modes in a terminal) and no verdict.
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "desktop/dos_graphics.h"
#include "pc/config.h"
#include "pc/cpu/dos_program.h"
#include "pc/machine.h"
#include "support/temp_directory.h"

namespace {

// COUNT bytes a frame from A000:DI, a band of 20 lines that moves down the screen each frame
// (or the whole screen), in a pattern that shifts with the frame.
constexpr const char* Program = R"(
        org 100h
        mov ax, 0013h
        int 10h
        push 0A000h
        pop es
        xor bx, bx              ; frame
.frame:
%ifndef UNPACED
        mov dx, 3DAh
.out:   in al, dx
        test al, 8
        jnz .out
.in:    in al, dx
        test al, 8
        jz .in
%endif
        xor di, di
        mov cx, COUNT
        cmp cx, 64000
        je .fill
        mov ax, bx
        xor dx, dx
        mov cx, 10
        div cx
        mov ax, dx
        mov cx, 6400
        mul cx
        mov di, ax
        mov cx, COUNT
.fill:  mov al, bl
.px:    stosb
        add al, 7
        loop .px
        inc bx
        cmp bx, 210
        jb .frame
        mov ax, 4C00h
        int 21h
)";

// The time on a processor of the process's thread of that name, from its scheduler figures.
double threadNamed(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm != name) continue;
        double ns = 0;
        std::ifstream(task.path() / "schedstat") >> ns;
        return ns / 1e9;
    }
    return 0;
}

// The far end of the pseudo-terminal: answers the query, reads and counts every byte.
class FarEnd {
  public:
    FarEnd(int master, std::string replies) : master_(master), replies_(std::move(replies)) {
        thread_ = std::thread([this] { read(); });
    }
    ~FarEnd() {
        done_ = true;
        thread_.join();
    }
    std::size_t bytes() const { return bytes_; }

  private:
    void read() {
        std::string seen;
        bool answered = false;
        char buf[1 << 16];
        while (!done_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            bytes_ += static_cast<std::size_t>(n);
            if (!answered) {
                seen.append(buf, static_cast<std::size_t>(n));
                if (seen.find("\x1b[c") != std::string::npos) {
                    answered = true;
                    (void)::write(master_, replies_.data(), replies_.size());
                }
            }
        }
    }
    int master_;
    std::string replies_;
    std::atomic<bool> done_ = false;
    std::atomic<std::size_t> bytes_ = 0;

    std::thread thread_;
};

// The desktop's DOS screen, with its pictures counted.
class TimedScreen final : public pc::DosProgramTerminal {
  public:
    explicit TimedScreen(int fd) : tty_(fd), screen_(tty_) {}
    void show(const pc::DosTextScreen& s) override { screen_.show(s); }
    void showPicture(const pc::DosPicture& p) override {
        screen_.showPicture(p);
        ++frames;
        last = std::chrono::steady_clock::now();
    }
    std::optional<pc::DosTerminalEvent> poll(std::chrono::milliseconds wait) override {
        return screen_.poll(wait);
    }
    int frames = 0;
    std::chrono::steady_clock::time_point last;

  private:
    term::TtyFrontEnd tty_;
    desktop::DosGraphicsScreen screen_;
};

struct Terminal {
    const char* name;
    const char* replies;
};

}  // namespace

int main() {
    pc::TempDirectory c, user;
    std::filesystem::create_directory(c / "ZEL");
    struct Workload {
        const char* change;
        const char* defines;
    };
    for (const Workload& w :
         {Workload{"10%", "%define COUNT 6400\n"}, Workload{"whole", "%define COUNT 64000\n"},
          Workload{"unpaced", "%define COUNT 64000\n%define UNPACED\n"}}) {
        const char* change = w.change;
        const auto source = c / "frames.asm";
        std::ofstream(source) << w.defines << Program;
        const std::string cmd =
            "nasm -f bin -o '" + (c / "FRAMES.COM").string() + "' '" + source.string() + "'";
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "nasm failed\n");
            return 1;
        }
        for (const Terminal& t :
             {Terminal{"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c"},
              Terminal{"sixel", "\x1b[6;20;10t\x1b[?62;4c"}, Terminal{"blocks", "\x1b[?62;c"}}) {
            pc::MachineConfig config = pc::loadMachineConfig(c / "ZEL", user.path());
            config.drives = {};
            config.drives[2] = pc::DirDriveConfig{c.path()};
            pc::Machine machine(std::move(config));
            machine.dos().setCurrentDrive(2);
            int master = -1, slave = -1;
            winsize ws{};
            ws.ws_row = 50;
            ws.ws_col = 80;
            if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return 1;
            double wall = 0, behind = 0, run = 0;
            int frames = 0;
            double cpu = 0;
            std::size_t bytes = 0;
            {
                {
                    FarEnd far(master, t.replies);
                    {
                        TimedScreen screen(slave);
                        const auto start = std::chrono::steady_clock::now();
                        const auto result =
                            pc::RunDosProgram(machine, "C:\\FRAMES.COM", "", screen);
                        run =
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                                .count();
                        if (!result.ok()) std::fprintf(stderr, "%s\n", result.failure.c_str());
                        frames = screen.frames;
                        wall = std::chrono::duration<double>(screen.last - start).count();
                        behind = std::chrono::duration<double, std::milli>(
                                     std::chrono::steady_clock::now() - screen.last)
                                     .count();
                        cpu = threadNamed("zel-pictures");
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    bytes = far.bytes();
                }
            }
            ::close(master);
            ::close(slave);
            std::printf(
                "%-7s change, %-6s: frames_per_second %.1f  encode_core_percent %.1f  "
                "bytes_per_frame %.0f  behind_ms %.1f (%d frames in %.2f s)\n",
                change, t.name, frames / wall, 100 * cpu / wall, double(bytes) / frames, behind,
                frames, wall);
            if (std::string(change) == "unpaced")
                std::printf("%-7s fills, %-6s:  fills_per_second %.1f  ns_per_byte %.1f\n", change,
                            t.name, 210 / run, run * 1e9 / (210.0 * 64000));
        }
    }
    return 0;
}
