// How much faster than real time the speaker renders: the device sink's thread must render
// each 10 ms period well within those 10 ms. The counter x_realtime is seconds of sound per
// second of processor time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "pc/sound/music_macro.h"
#include "pc/sound/speaker.h"

namespace {

void BM_RenderAlarmMusic(benchmark::State& state) {
    const pc::Music music = pc::ParseMusic("T255L16O6CO4GEDCBT255L16O6CO4GEDCBT255L16O6CO4GEDC");
    std::int64_t samples = 0;
    for (auto _ : state) {
        pc::SpeakerRenderer renderer;
        std::chrono::nanoseconds t{};
        for (const pc::MusicNote& note : music.notes) {
            renderer.schedule({t, note.hz});
            renderer.schedule({t + note.sounding, 0});
            t += note.length;
        }
        std::vector<std::int16_t> out;
        renderer.renderUntil(t + renderer.releaseTime(), out);
        samples += static_cast<std::int64_t>(out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(samples) / pc::SpeakerRenderer::DefaultSampleRate,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderAlarmMusic);

}  // namespace

BENCHMARK_MAIN();
