// Key press to frame in the headless front end with a full screen of forms: the time from
// handing the engine a key to the frame reaching the front end, against a bare redraw of the
// same screen measured in the same run. The target is under 2 ms at the 95th percentile.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "support/test_driver.h"

namespace {

using engine::ControlKind;

// Six forms that cover the screen, each with buttons, labels, a list and a text box.
void buildDesktop(engine::TestDriver& t) {
    for (int i = 0; i < 6; ++i) {
        std::string name = "Form" + std::to_string(i);
        engine::FormDesign d{.name = name,
                             .caption = name,
                             .top = (i / 3) * 25,
                             .left = (i % 3) * 26,
                             .height = 25,
                             .width = 28};
        for (int b = 0; b < 4; ++b)
            d.controls.push_back(engine::row("cmd(" + std::to_string(b) + ")",
                                             ControlKind::CommandButton,
                                             "&Button" + std::to_string(b), b * 3, 1, 3, 10));
        for (int l = 0; l < 6; ++l)
            d.controls.push_back(engine::row("lbl(" + std::to_string(l) + ")", ControlKind::Label,
                                             "Label " + std::to_string(l), l, 12, 1, 12));
        d.controls.push_back(engine::row("lst", ControlKind::ListBox, {}, 12, 1, 8, 24));
        d.controls.push_back(
            engine::row("txt", ControlKind::TextBox, {}, 20, 1, 3, 24, {}, {.borderStyle = 1}));
        t.engine().registerForm(d, [](engine::Form& f) {
            auto& list = f.get<engine::ListBox>("lst");
            for (int k = 0; k < 100; ++k) list.addItem("item " + std::to_string(k));
        });
        t.engine().show(name);
    }
    t.get<engine::TextBox>("Form5.txt").setFocus();
}

double percentile95(std::vector<double>& samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() * 95 / 100];
}

// The peer: composing and presenting the same screen with no input at all.
double redrawMicros(engine::TestDriver& t) {
    auto start = std::chrono::steady_clock::now();
    t.engine().redraw();
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count();
}

void KeyPressToFrame(benchmark::State& state) {
    engine::TestDriver t;
    buildDesktop(t);
    std::vector<double> micros, peer;
    int n = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        t.type(n++ % 40 == 39 ? "\r" : "x");
        if (n % 200 == 0) t.get<engine::TextBox>("Form5.txt").setText("");
        auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        state.PauseTiming();
        peer.push_back(redrawMicros(t));
        state.ResumeTiming();
    }
    state.counters["p95_us"] = percentile95(micros);
    state.counters["p95_vs_redraw"] = percentile95(micros) / percentile95(peer);
}
BENCHMARK(KeyPressToFrame)->Iterations(2000);

void ListScrollKeyToFrame(benchmark::State& state) {
    engine::TestDriver t;
    buildDesktop(t);
    t.get<engine::ListBox>("Form4.lst").setFocus();
    std::vector<double> micros, peer;
    int n = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        t.press((n++ / 50) % 2 ? term::Key::Up : term::Key::Down);
        auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        state.PauseTiming();
        peer.push_back(redrawMicros(t));
        state.ResumeTiming();
    }
    state.counters["p95_us"] = percentile95(micros);
    state.counters["p95_vs_redraw"] = percentile95(micros) / percentile95(peer);
}
BENCHMARK(ListScrollKeyToFrame)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
