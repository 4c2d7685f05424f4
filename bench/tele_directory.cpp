// The telephone directory with 10,000 entries: its Load up to the first frame, and a letter
// search through the whole list (the letter that matches last, so every item is looked at),
// each with the frames it sends. The peer is the least any directory must do: read the file
// and sort its lines. An in-process micro benchmark; from the click to the screen against less
// is bench/desktop_tele.py.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "pc/dos/dos.h"
#include "pc/dos/host_drive.h"
#include "pc/serial_port.h"
#include "phone/tele.h"
#include "phone/tele_file.h"
#include "support/scripted_clock.h"
#include "support/temp_directory.h"
#include "term/headless_frontend.h"

namespace {

constexpr int Entries = 10000;

std::string directoryFile() {
    std::string f = "1,2,555\r\n";
    for (int i = 0; i < Entries; ++i) {
        char line[64];
        // Names in scrambled order, every initial but Z; one Z name sorts last.
        std::snprintf(line, sizeof line, "%c%-18d1-555-010-%04d\r\n", 'A' + (i * 7) % 25,
                      (i * 7919) % Entries, i % 10000);
        f += line;
    }
    return f + "Zimmer            1-555-010-9999\r\n";
}

struct Desk {
    Desk() {
        home.write("TELE.DAT", directoryFile());
        std::vector<std::unique_ptr<pc::Drive>> drives(26);
        drives[2] = std::make_unique<pc::HostDrive>(home.path());
        dos = std::make_unique<pc::Dos>(std::move(drives), pc::DosVersionNumber{}, 2);
        // A terminal's frame time, so that frames within a handler coalesce as on the desktop.
        frontEnd.setFrameTime(std::chrono::milliseconds(16));
        e = std::make_unique<engine::Engine>(frontEnd, clock, engine::Devices{.dos = dos.get()});
        engine::registerModule<phone::Tele>(*e, *dos, pc::SerialPorts({}));
    }
    void click(int row, int col) {
        using term::MouseAction, term::MouseButton;
        e->dispatch(term::MouseEvent{MouseAction::Press, MouseButton::Left, row, col});
        e->dispatch(term::MouseEvent{MouseAction::Release, MouseButton::Left, row, col});
    }

    pc::TempDirectory home;
    pc::ScriptedClock clock;
    term::HeadlessFrontEnd frontEnd;
    std::unique_ptr<pc::Dos> dos;
    std::unique_ptr<engine::Engine> e;
};

void BM_PeerReadAndSort(benchmark::State& state) {
    Desk desk;
    for (auto _ : state) {
        std::vector<std::string> lines = phone::ReadTeleFile(*desk.dos).lines.toVector();
        std::sort(lines.begin() + 1, lines.end());
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_PeerReadAndSort)->Unit(benchmark::kMillisecond);

void BM_LoadToFirstFrame(benchmark::State& state) {
    Desk desk;
    int frames = 0;
    for (auto _ : state) {
        int before = desk.frontEnd.frameCount();
        // As the control panel's Telephone button does, from within a handler.
        desk.e->raise([&desk] { desk.e->show("Tele"); });
        frames += desk.frontEnd.frameCount() - before;
        state.PauseTiming();
        desk.e->unload("Tele");
        state.ResumeTiming();
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_LetterSearchClick(benchmark::State& state) {
    Desk desk;
    desk.e->show("Tele");
    // The Z button: client row 27, column 3 of the form at row 3, column 38.
    const int row = 3 + 1 + 27 + 1, col = 38 + 1 + 3 + 1;
    int frames = 0;
    for (auto _ : state) {
        int before = desk.frontEnd.frameCount();
        desk.click(row, col);
        frames += desk.frontEnd.frameCount() - before;
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LetterSearchClick)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
