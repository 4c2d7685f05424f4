// In-process figures for a mode 13h program's frames on their way to the terminal: each
// frame changes a band of 20 of the 200 lines (10% of the screen), or the whole screen, and
// is rendered from video memory and encoded for kitty graphics, sixel (scale 2 on 10 x 20
// cells) or sextants (80 x 49 cells). bytes_per_frame is what the terminal gets;
// core_percent_at_30fps is the share of one core that 30 such frames a second take to render
// and encode. BM_FillScreen is the adapter's part of a program filling the screen a byte at a
// time. These are in-process timings of this code alone, with no peer and no verdict.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>

#include "pc/vga/vga.h"
#include "pc/vga/vga_bios.h"
#include "pc/vga/vga_render.h"
#include "term/block_picture.h"
#include "term/kitty_graphics.h"
#include "term/sixel.h"

namespace {

class Data : public pc::vga::VideoDataArea {
  public:
    std::uint8_t readByte(std::uint16_t offset) const override { return bytes_[offset & 0xFF]; }
    void writeByte(std::uint16_t offset, std::uint8_t value) override {
        bytes_[offset & 0xFF] = value;
    }

  private:
    std::array<std::uint8_t, 256> bytes_{};
};

std::unique_ptr<term::ImageEncoder> encoder(int kind) {
    switch (kind) {
        case 0:
            return std::make_unique<term::KittyGraphics>(term::CellArea{1, 1, 80, 49});
        case 1:
            return std::make_unique<term::Sixel>(
                term::SixelOptions{{1, 1, 80, 49}, 10, 20, 2, 256});
        default:
            return std::make_unique<term::BlockPicture>(term::CellArea{1, 1, 80, 49},
                                                        term::BlockStyle::Sextants);
    }
}

void BM_Mode13hFrame(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int bandLines = static_cast<int>(state.range(1));
    pc::vga::Vga vga([] { return std::chrono::nanoseconds(0); });
    Data data;
    pc::vga::VideoBios bios(vga, data);
    bios.setMode(0x13);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            vga.writeMemory(0xA0000 + y * 320 + x,
                            static_cast<std::uint8_t>(32 + (x / 8 + y / 8) % 72));
    pc::vga::Renderer renderer;
    auto out = encoder(kind);
    renderer.render(vga);
    const auto& frame = renderer.frame();
    out->encode({frame.width, frame.height, frame.rgb});

    std::size_t bytes = 0;
    int band = 0, color = 0;
    for (auto _ : state) {
        const int top = (band++ * bandLines) % 200;
        color = (color + 1) % 200;
        for (int y = top; y < top + bandLines && y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                vga.writeMemory(0xA0000 + y * 320 + x,
                                static_cast<std::uint8_t>(32 + (color + x / 16) % 72));
        renderer.render(vga);
        const std::string sent = out->encode({frame.width, frame.height, frame.rgb});
        bytes += sent.size();
        benchmark::DoNotOptimize(sent.data());
    }
    state.counters["bytes_per_frame"] =
        benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
    // Inverted, iterations / 3000 per second becomes 3000 x seconds a frame: percent at 30 fps.
    state.counters["core_percent_at_30fps"] =
        benchmark::Counter(double(state.iterations()) / 3000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mode13hFrame)
    ->ArgNames({"kitty0_sixel1_sextants2", "changed_lines"})
    ->ArgsProduct({{0, 1, 2}, {20, 200}})
    ->Unit(benchmark::kMillisecond);

// The adapter's side of a program filling the mode 13h screen a byte at a time, and of a
// 16-colour program filling the mode 12h screen through set/reset: what each byte the
// processor hands over costs.
void BM_FillScreen(benchmark::State& state) {
    const auto mode = static_cast<std::uint8_t>(state.range(0));
    pc::vga::Vga vga([] { return std::chrono::nanoseconds(0); });
    Data data;
    pc::vga::VideoBios bios(vga, data);
    bios.setMode(mode);
    const std::uint32_t bytes = mode == 0x13 ? 64000 : 38400;
    if (mode == 0x12) {
        vga.writePort(0x3CE, 1);
        vga.writePort(0x3CF, 0x0F);
    }
    std::uint8_t value = 0;
    for (auto _ : state) {
        ++value;
        for (std::uint32_t i = 0; i < bytes; ++i) vga.writeMemory(0xA0000 + i, value);
    }
    state.counters["bytes_per_second"] =
        benchmark::Counter(double(bytes) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillScreen)->ArgName("mode")->Arg(0x13)->Arg(0x12)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
