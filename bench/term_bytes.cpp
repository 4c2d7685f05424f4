// Bytes the terminal receives per frame: a one-cell change, a list selection moving one line,
// and a full repaint of a desktop, each against its budget and against a naive peer that
// positions and colours every cell it writes.

#include <benchmark/benchmark.h>

#include <string>

#include "term/cp437.h"
#include "term/tty_output.h"
#include "tests/term/sample_desktop.h"

namespace {

using term::FrameEncoder;
using term::ScreenBuffer;

// The peer: every changed cell gets its own cursor position and colours.
std::string naive(const ScreenBuffer* last, const ScreenBuffer& frame) {
    // The result depends only on the two buffers, since no position or colour carries over from
    // one cell to the next.
    std::string out;
    for (int r = 0; r < term::ScreenRows; ++r) {
        for (int c = 0; c < term::ScreenCols; ++c) {
            const auto& cell = frame.at(r, c);
            // With a null last there is no earlier frame, so no cell is skipped and the whole
            // screen is written.
            if (last && last->at(r, c) == cell) continue;
            // Terminal rows and columns count from 1 and the buffer's from 0: cell (0, 0) is
            // addressed as ESC[1;1H.
            out += "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H\x1b[" +
                   std::to_string(term::ansiForeground(term::foreOf(cell.attr))) + ";" +
                   std::to_string(term::ansiBackground(term::backOf(cell.attr))) + "m";
            out += term::cp437ToUtf8(cell.ch);
        }
    }
    return out;
}

// Called after the timing loop with the size of one encoded frame. The budget is inclusive: 32
// bytes against a budget of 32 passes, 33 marks the run as failed.
void report(benchmark::State& state, std::size_t bytes, std::size_t peer, double budget) {
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["peer_bytes"] = static_cast<double>(peer);
    state.counters["ratio_to_peer"] = static_cast<double>(bytes) / static_cast<double>(peer);
    state.counters["budget"] = budget;
    if (static_cast<double>(bytes) > budget) state.SkipWithError("over budget");
}

void OneCellChange(benchmark::State& state) {
    const ScreenBuffer before = sample::desktop();
    ScreenBuffer after = before;
    after.at(25, 40) = {0xDB, term::makeAttr(14, 5)};
    FrameEncoder encoder;
    // Encoding the starting frame before the loop keeps the cost of a first frame out of the
    // measured change.
    encoder.encode(before);
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = encoder.encode(after).size();
        // Going back to the starting frame lets the next iteration encode the same change again.
        // The time therefore covers two encodes, while bytes counts only the step forward.
        benchmark::DoNotOptimize(encoder.encode(before));
    }
    report(state, bytes, naive(&before, after).size(), 32);
}
BENCHMARK(OneCellChange);

void ListSelectionMove(benchmark::State& state) {
    const ScreenBuffer before = sample::desktop(4);
    const ScreenBuffer after = sample::desktop(5);
    FrameEncoder encoder;
    encoder.encode(before);
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = encoder.encode(after).size();
        benchmark::DoNotOptimize(encoder.encode(before));
    }
    report(state, bytes, naive(&before, after).size(), 100);
}
BENCHMARK(ListSelectionMove);

void FullRepaint(benchmark::State& state) {
    const ScreenBuffer frame = sample::desktop();
    // Bytes of the characters alone, without positions or colours: the part of a repaint that no
    // encoder of these cells can leave out.
    std::size_t glyphs = 0;
    for (int r = 0; r < term::ScreenRows; ++r) {
        for (int c = 0; c < term::ScreenCols; ++c)
            glyphs += term::cp437ToUtf8(frame.at(r, c).ch).size();
    }
    FrameEncoder encoder;
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Without this the encoder would be given the frame it has just sent, and there would be
        // no full repaint to measure.
        encoder.invalidate();
        bytes = encoder.encode(frame).size();
    }
    state.counters["glyph_bytes"] = static_cast<double>(glyphs);
    state.counters["ratio_to_glyphs"] = static_cast<double>(bytes) / static_cast<double>(glyphs);
    // The budget is the smaller of 1.3 times the glyph bytes and 12287: 8000 glyph bytes allow
    // 10400, while 10000 would give 13000 and are held to 12287.
    report(state, bytes, naive(nullptr, frame).size(),
           std::min(1.3 * static_cast<double>(glyphs), 12.0 * 1024 - 1));
}
BENCHMARK(FullRepaint);

// Times the peer by itself; it doesn't go through report, so no budget can fail it.
void NaivePeerFullRepaint(benchmark::State& state) {
    const ScreenBuffer frame = sample::desktop();
    std::size_t bytes = 0;
    for (auto _ : state) bytes = naive(nullptr, frame).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(NaivePeerFullRepaint);

}  // namespace

BENCHMARK_MAIN();
