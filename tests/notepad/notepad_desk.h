#pragma once
// The message pad on the desktop's machine and its scripted clock. Every step of the blanker
// ends in a look at the keyboard; when nothing is queued the front end calls its idle hook,
// which is where a scenario records the frame of that step and may queue input for the next.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "notepad/blankp.h"
#include "notepad/winmess.h"
#include "support/test_desk.h"
#include "term/headless_frontend.h"

namespace notepadtest {

// One step of the blanker as the terminal got it.
struct Step {
    term::ScreenBuffer frame;
    std::chrono::nanoseconds at;
};

// The 21 cells of the marquee window on grid row r (1-based), as text.
inline std::string windowText(const term::ScreenBuffer& s, int gridRow) {
    std::string out;
    for (int col = notepad::WindowColumn - 1;
         col < notepad::WindowColumn - 1 + notepad::WindowWidth; ++col)
        out += static_cast<char>(s.at(notepad::ScreenRowOf(gridRow), col).ch);
    return out;
}

// Where on the screen something other than a blank is, as (row, col), if anywhere.
inline std::vector<std::pair<int, int>> inkCells(const term::ScreenBuffer& s) {
    std::vector<std::pair<int, int>> at;
    for (int r = 0; r < term::ScreenRows; ++r)
        for (int c = 0; c < term::ScreenCols; ++c)
            if (s.at(r, c).ch != ' ') at.emplace_back(r, c);
    return at;
}

struct Pad : desktop::TestDesk {
    // With no draws given the pad uses its own generator; otherwise they come in order.
    explicit Pad(std::vector<double> draws = {})
        : TestDesk({.windows = {shell::windows::MessagePad},
                    .nextRandom = draws.empty() ? std::function<double()>{}
                                                : [this] { return draws_.at(drawn++); }}),
          draws_(std::move(draws)) {}

    term::HeadlessFrontEnd& fe() {
        return dynamic_cast<term::HeadlessFrontEnd&>(t->engine().frontEnd());
    }
    void start() {
        t->start("Winmess");
        t->engine().show("Winmess");
    }

    // Records every step; after `steps` of them queues `ending` (a key, as a rule) and then
    // any `more` events on the way.
    void endAfter(int steps, term::InputEvent ending = term::KeyEvent{term::Key::Char, 'q', 0},
                  std::function<void(int step)> during = {}) {
        fe().setIdleHook([this, steps, ending, during](std::optional<std::chrono::nanoseconds>) {
            taken.push_back({fe().frame(), t->clock().now()});
            const int step = static_cast<int>(taken.size());
            if (during) during(step);
            if (step == steps) fe().push(ending);
            // A scenario that goes wrong must not scroll for ever.
            if (step > steps + 2000) fe().push(term::KeyEvent{term::Key::Escape, 0, 0});
        });
    }

    // Picks item i of the drop-down (the first eight show without scrolling).
    void pickMessage(int i) {
        const engine::Rect at = t->form("Winmess").client();
        const auto& combo = t->get<engine::ComboBox>("Winmess.Messcombo");
        t->clickAt(at.top + combo.top(), at.left + combo.left() + combo.width() - 1);
        t->clickAt(at.top + combo.top() + 1 + i, at.left + combo.left());
    }

    std::vector<Step> taken;
    std::size_t drawn = 0;

  private:
    std::vector<double> draws_;
};

}  // namespace notepadtest
