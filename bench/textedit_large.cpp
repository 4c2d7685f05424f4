// A keystroke in a 32K document: the edit, the caret kept in view and the visible rows drawn.
// The peer re-reads the whole text into the model at every keystroke, which is what a model
// without an incremental line index costs; the ratio of the two is the point.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "engine/text_edit.h"

namespace {

struct NoClipboard : engine::TextClipboard {
    std::string clipboardText() const override { return {}; }
    void setClipboardText(std::string_view) override {}
};

std::string document() {
    std::string text;
    for (int line = 0; text.size() < 32767; ++line) {
        text += "line " + std::to_string(line) + " of a document full of text, to be edited.\r\n";
    }
    text.resize(32767);
    return text;
}

// The editor's text box: 31 rows by 76 columns inside its border, both scroll bars.
engine::TextEdit editorBox() {
    engine::TextEdit edit(true);
    edit.setScrollBars(engine::ScrollBars::Both);
    edit.setViewSize(31, 76);
    edit.setText(document());
    return edit;
}

const term::KeyEvent Char{term::Key::Char, 'x', 0};
const term::KeyEvent Backspace{term::Key::Backspace, 0, 0};

void BM_TypeNearTheEndAndDraw(benchmark::State& state) {
    engine::TextEdit edit = editorBox();
    NoClipboard clipboard;
    term::ScreenBuffer screen;
    edit.setCaret(edit.text().size() - 100);
    bool typing = true;
    for (auto _ : state) {
        edit.handleKey(typing ? Char : Backspace, clipboard);
        typing = !typing;
        edit.draw(screen, 1, 1, {});
        benchmark::DoNotOptimize(screen);
    }
}
BENCHMARK(BM_TypeNearTheEndAndDraw);

void BM_EnterAtTheStartAndDraw(benchmark::State& state) {
    engine::TextEdit edit = editorBox();
    NoClipboard clipboard;
    term::ScreenBuffer screen;
    bool enter = true;
    for (auto _ : state) {
        edit.handleKey(enter ? term::KeyEvent{term::Key::Enter, 0, 0} : Backspace, clipboard);
        enter = !enter;
        edit.draw(screen, 1, 1, {});
        benchmark::DoNotOptimize(screen);
    }
}
BENCHMARK(BM_EnterAtTheStartAndDraw);

void BM_CaretDownAndUpAndDraw(benchmark::State& state) {
    engine::TextEdit edit = editorBox();
    NoClipboard clipboard;
    term::ScreenBuffer screen;
    edit.setCaret(edit.text().size() / 2);
    bool down = true;
    for (auto _ : state) {
        edit.handleKey({down ? term::Key::PageDown : term::Key::PageUp, 0, 0}, clipboard);
        down = !down;
        edit.draw(screen, 1, 1, {});
        benchmark::DoNotOptimize(screen);
    }
}
BENCHMARK(BM_CaretDownAndUpAndDraw);

void BM_PeerReloadWholeTextPerKeystroke(benchmark::State& state) {
    engine::TextEdit edit = editorBox();
    term::ScreenBuffer screen;
    std::string text = edit.text();
    for (auto _ : state) {
        text.insert(text.size() - 100, 1, 'x');
        text.erase(text.size() - 101, 1);
        edit.setText(text);
        edit.setCaret(text.size() - 100);
        edit.draw(screen, 1, 1, {});
        benchmark::DoNotOptimize(screen);
    }
}
BENCHMARK(BM_PeerReloadWholeTextPerKeystroke);

// Prints the usual table, then how many times slower the peer is than each keystroke.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatios() const {
        const auto peer = times_.find("BM_PeerReloadWholeTextPerKeystroke");
        if (peer == times_.end()) return;
        for (const auto& [name, time] : times_) {
            if (name != peer->first && time > 0) {
                std::printf("peer / %s: %.1f\n", name.c_str(), peer->second / time);
            }
        }
    }

  private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
}
