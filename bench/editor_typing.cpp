// Typing at the start of a full editor document: a 32,767-byte file of short lines opened in
// the editor window, then keys typed at its first line. Measured: key press to the frame
// reaching the front end (target under 2 ms at the 95th percentile), and the bytes the
// terminal gets per key against the cells that key changed (target within 1.1x). The peer is
// a bare redraw of the same screen, measured in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "editor/text50.h"
#include "pc/dos/dos.h"
#include "pc/dos/host_drive.h"
#include "support/temp_directory.h"
#include "support/test_driver.h"
#include "term/tty_output.h"

namespace {

std::string shortLines() {
    std::string text;
    for (int line = 0; text.size() < 32767; ++line) text += "line " + std::to_string(line) + "\r\n";
    text.resize(32767);
    return text;
}

double percentile95(std::vector<double>& samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() * 95 / 100];
}

int changedCells(const term::ScreenBuffer& a, const term::ScreenBuffer& b) {
    int n = 0;
    for (int r = 0; r < term::ScreenRows; ++r)
        for (int c = 0; c < term::ScreenCols; ++c) n += a.at(r, c) == b.at(r, c) ? 0 : 1;
    return n;
}

void TypingAtTheStartOfAFullDocument(benchmark::State& state) {
    pc::TempDirectory home;
    home.write("BIG.TXT", shortLines());
    std::vector<std::unique_ptr<pc::Drive>> drives(3);
    drives[2] = std::make_unique<pc::HostDrive>(home.path());
    pc::Dos dos(std::move(drives), pc::DosVersionNumber{}, 2);
    engine::TestDriver t(engine::Devices{.dos = &dos});
    engine::registerModule<editor::Text50>(t.engine(), dos);
    t.engine().show("Text50");
    t.get<engine::TextBox>("Text50.filname").setText("BIG.TXT");
    t.click("Text50.openbut");
    if (t.get<engine::TextBox>("Text50.Text1").text().size() != 32767) {
        state.SkipWithError("the document did not load");
        return;
    }
    t.clickAt(2, 2);
    t.press(term::Key::Home, term::mod::Ctrl);

    term::FrameEncoder encoder;
    encoder.encode(t.screen());
    std::vector<double> micros, peer;
    double bytes = 0, cells = 0;
    int n = 0;
    for (auto _ : state) {
        const term::ScreenBuffer before = t.screen();
        auto start = std::chrono::steady_clock::now();
        // Typing and rubbing out in turn keeps the document at its size.
        if (n++ % 2 == 0) {
            t.type("x");
        } else {
            t.press(term::Key::Backspace);
        }
        auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        state.PauseTiming();
        bytes += static_cast<double>(encoder.encode(t.screen()).size());
        cells += changedCells(before, t.screen());
        auto redrawStart = std::chrono::steady_clock::now();
        t.engine().redraw();
        auto redrawEnd = std::chrono::steady_clock::now();
        peer.push_back(std::chrono::duration<double, std::micro>(redrawEnd - redrawStart).count());
        state.ResumeTiming();
    }
    state.counters["p95_us"] = percentile95(micros);
    state.counters["p95_vs_redraw"] = percentile95(micros) / percentile95(peer);
    state.counters["bytes_per_key"] = bytes / n;
    state.counters["cells_per_key"] = cells / n;
    state.counters["bytes_vs_cells"] = bytes / std::max(cells, 1.0);
    const double p95 = percentile95(micros);
    if (p95 > 2000) {
        const std::string over = "over 2 ms at the 95th percentile: " + std::to_string(p95) + " us";
        state.SkipWithError(over.c_str());
    }
}
BENCHMARK(TypingAtTheStartOfAFullDocument)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
