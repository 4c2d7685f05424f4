// The event loop: start-up, waiting for input or the next timer, and running handlers under
// the dispatch rules (one at a time; an error no handler traps becomes one message box).

#include <algorithm>

#include "engine/engine_state.h"

namespace engine {

void Engine::start(std::string_view startupForm) {
    auto& e = s_->entry(startupForm);
    bool visible = e.design.visible;
    s_->startingUp = true;
    struct FirstFrame {
        State& s;
        ~FirstFrame() { s.startingUp = false; }
    } firstFrame{*s_};
    raise([this, name = std::string(startupForm), visible] {
        load(name);
        if (visible && isLoaded(name) && !ended()) show(name);
    });
    s_->startingUp = false;
    s_->present();
}

void Engine::run(std::string_view startupForm) {
    start(startupForm);
    while (!ended() && step()) {
    }
}

bool Engine::step() {
    if (s_->ended) return false;
    auto due = nextTimerDue();
    std::optional<std::chrono::nanoseconds> timeout;
    if (due) timeout = std::max(std::chrono::nanoseconds(0), *due - s_->clock.now());
    auto ev = s_->fe.waitEvent(timeout);
    if (ev) dispatch(*ev);
    if (!ev && s_->fe.inputEnded()) {
        // Nobody can answer any more: a running timer must not keep the program alive.
        s_->inputEnded = true;
        return false;
    }
    fireDueTimers();
    return ev.has_value() || timeout.has_value();
}

// The timers of the live forms, found again only once a form has been made or thrown away:
// the loop asks at every wake-up, and walking every control of every window each time costs
// an idle tick more than all its drawing.
const std::vector<Timer*>& Engine::State::liveTimers() {
    if (!timersKnown) {
        timers.clear();
        for (auto& e : forms)
            if (e.live)
                for (const auto& c : e.live->controls())
                    if (c->kind() == ControlKind::Timer)
                        timers.push_back(static_cast<Timer*>(c.get()));
        timersKnown = true;
    }
    return timers;
}

namespace {
std::vector<Timer*> runningTimers(Engine::State& s) {
    std::vector<Timer*> running;
    // A timer whose handler is still running (a box of its own is up) is not due again.
    for (Timer* t : s.liveTimers())
        if (t->running() && !t->firing()) running.push_back(t);
    return running;
}
}  // namespace

// The due timers, earliest first, each once; true when one fired.
bool Engine::State::fireTimers(std::chrono::nanoseconds now) {
    std::vector<const Timer*> fired;
    for (;;) {
        Timer* next = nullptr;
        for (Timer* t : runningTimers(*this))
            if (t->due() <= now && std::find(fired.begin(), fired.end(), t) == fired.end() &&
                (!next || t->due() < next->due()))
                next = t;
        if (!next || ended) break;
        fired.push_back(next);
        // A timer's handler changes the screen only through properties, each with its
        // notice, so the frame after it need redraw no more than they name.
        noticesOnly = true;
        struct Off {
            bool& on;
            ~Off() { on = false; }
        } off{noticesOnly};
        next->fire();
    }
    return !fired.empty();
}

void Engine::fireDueTimers() {
    if (s_->depth > 0 || s_->ended) return;
    auto now = s_->clock.now();
    s_->fireTimers(now);
    repeatHeldPress(now);
}

bool Engine::fireTimersUnderBox() {
    if (s_->ended) return false;
    ++s_->timersUnderBox;
    struct Down {
        int& n;
        ~Down() { --n; }
    } down{s_->timersUnderBox};
    // Inside a handler a timer's own raise runs it directly, so its errors come here: they
    // wait like its notices instead of ending the box.
    try {
        return s_->fireTimers(s_->clock.now());
    } catch (const std::exception& e) {
        s_->notices.push_back({e.what(), "Error Message"});
        return true;
    }
}

void Engine::repeatHeldPress(std::chrono::nanoseconds now) {
    Control* c = s_->capture;
    if (!c || !s_->heldDue || *s_->heldDue > now || s_->ended) return;
    bool again = false;
    raise([this, c, &again] {
        Rect at = screenRect(*c);
        again = c->mouseHeld(s_->heldRow - at.top, s_->heldCol - at.left);
    });
    if (again && s_->capture == c)
        s_->heldDue = now + HeldRepeat;
    else
        s_->heldDue.reset();
}

std::optional<std::chrono::nanoseconds> Engine::nextTimerDue() const {
    std::optional<std::chrono::nanoseconds> due;
    for (Timer* t : runningTimers(*s_))
        if (!due || t->due() < *due) due = t->due();
    if (s_->capture && s_->heldDue && (!due || *s_->heldDue < *due)) due = s_->heldDue;
    return due;
}

void Engine::raise(const Handler& h) {
    if (!h) return;
    Handler run = h;  // the control holding h may be rebound or unloaded meanwhile
    if (s_->depth > 0) {
        ++s_->depth;
        struct Down {
            int& d;
            ~Down() { --d; }
        } down{s_->depth};
        run();
        return;
    }
    // Forms unloaded by the last event go now, not at its end: a form that its own Load
    // unloaded must outlive the Load or Show that is still returning it.
    s_->graveyard.clear();
    std::string failure;
    ++s_->depth;
    try {
        run();
    } catch (const EngineError& e) {
        failure = e.what();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    --s_->depth;
    if (!failure.empty() && !s_->ended) msgBox(failure, box::Ok, "Error Message");
    showNotices();
    s_->present();
}

// What timers said while a box was up, now that no handler runs; a notice shown here may let
// more timers speak, whose notices follow.
void Engine::showNotices() {
    while (!s_->notices.empty() && !s_->ended) {
        State::Notice n = std::move(s_->notices.front());
        s_->notices.erase(s_->notices.begin());
        msgBox(n.message, box::Ok, n.title);
    }
}

void Engine::changed() {
    s_->changed();
}

void Engine::changed(const Control& only) {
    s_->changed(only);
}

}  // namespace engine
