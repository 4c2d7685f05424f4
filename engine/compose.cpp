// Composing the frame: the desktop fill, the visible forms bottom to top with their
// shadows, an open drop-down, the modal boxes; and the modal loop that waits on them.

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/engine_state.h"

namespace engine {

Control* Engine::State::popupOwner() const {
    if (z.empty()) return nullptr;
    Control* c = z.back()->focused();
    return c && c->popup() ? c : nullptr;
}

void Engine::State::compose() {
    auto fill = settings.get(setting::DesktopFill);
    auto desk =
        term::makeAttr(settings.get(setting::DesktopFore), settings.get(setting::DesktopBack));
    frame.fill({fill, desk});
    Rect whole{0, 0, term::ScreenRows, term::ScreenCols};
    for (const Form* f : z) {
        if (settings.get(setting::Shadows)) {
            Rect o = f->outer();
            auto shade = [&](int r, int c) {
                if (frame.contains(r, c)) frame.at(r, c).attr = 0x08;
            };
            for (int r = o.top + 1; r <= o.bottom(); ++r) {
                shade(r, o.right());
                shade(r, o.right() + 1);
            }
            for (int c = o.left + 2; c < o.right(); ++c) shade(o.bottom(), c);
        }
        f->draw(frame, f == z.back());
    }
    if (Control* owner = popupOwner()) {
        Rect r = *owner->popup();
        owner->drawPopup(Canvas(frame, r, whole));
    }
    for (const ModalLayer* layer : layers) layer->draw(frame);
    if (settings.get(setting::ShowPointer) && pointer &&
        frame.contains(pointer->first, pointer->second)) {
        auto& cell = frame.at(pointer->first, pointer->second);
        cell.attr = static_cast<std::uint8_t>(cell.attr ^ 0x77);
    }
}

// The shape asked for where the pointer is: a form's own shape covers its controls too (a
// busy form is busy all over), otherwise the control's; boxes and the desktop use the default.
int Engine::State::pointerShape() const {
    if (!pointer || !layers.empty() || windowsHidden) return 0;
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        const Form* f = *it;
        if (!f->outer().contains(pointer->first, pointer->second)) continue;
        if (f->mousePointer() != 0) return f->mousePointer();
        const Control* c = f->controlAt(pointer->first, pointer->second);
        return c ? c->mousePointer() : 0;
    }
    return 0;
}

bool Engine::State::composeControls(term::Damage& damage) {
    if (!layers.empty() || windowsHidden || popupDrawn || popupOwner()) return false;
    for (const Control* c : dirtyControls) {
        if (c->kind() == ControlKind::Timer) continue;
        const Form& f = c->form();
        if (!f.visible() || f.windowState() == 1 || std::find(z.begin(), z.end(), &f) == z.end())
            return false;
        // Another control under or over it would have to be drawn again too.
        const Rect at = screenRect(*c).intersect(f.client());
        for (const auto& other : f.controls())
            if (other.get() != c && other->visible() && other->kind() != ControlKind::Timer &&
                !screenRect(*other).intersect(at).empty())
                return false;
    }
    const bool shadows = settings.get(setting::Shadows) != 0;
    for (const Control* c : dirtyControls) {
        if (c->kind() == ControlKind::Timer) continue;
        const Form& f = c->form();
        const Rect client = f.client();
        const Rect at =
            screenRect(*c).intersect(client).intersect({0, 0, term::ScreenRows, term::ScreenCols});
        if (at.empty()) continue;
        std::vector<term::Cell> before;  // the rectangle as it was, row by row
        before.reserve(static_cast<std::size_t>(at.height * at.width));
        for (int r = at.top; r < at.bottom(); ++r)
            for (int col = at.left; col < at.right(); ++col) before.push_back(frame.at(r, col));
        const Canvas area(frame, at, at);
        area.fillAll(term::makeAttr(f.foreColor(), f.backColor()));
        if (c->visible()) c->draw(Canvas(frame, screenRect(*c), at));
        // Windows above keep their cells, and their shadows darken the new ones.
        const auto above = std::next(std::find(z.begin(), z.end(), &f));
        const bool showPointer = settings.get(setting::ShowPointer) && pointer;
        for (int r = at.top; r < at.bottom(); ++r)
            for (int col = at.left; col < at.right(); ++col) {
                auto& cell = frame.at(r, col);
                bool covered = false;
                for (auto it = above; it != z.end() && !covered; ++it) {
                    const Rect o = (*it)->outer();
                    covered = o.contains(r, col);
                    const bool side =
                        (col == o.right() || col == o.right() + 1) && r > o.top && r <= o.bottom();
                    const bool under = r == o.bottom() && col >= o.left + 2 && col < o.right();
                    if (!covered && shadows && (side || under)) cell.attr = 0x08;
                }
                if (covered)
                    cell =
                        before[static_cast<std::size_t>((r - at.top) * at.width + col - at.left)];
                else if (showPointer && pointer->first == r && pointer->second == col)
                    cell.attr = static_cast<std::uint8_t>(cell.attr ^ 0x77);
            }
        damage.add({at.top, at.left, at.height, at.width});
    }
    return true;
}

bool Engine::State::composeFrame(term::Damage& damage, bool noticedOnly) {
    // After the end nothing more is shown; nothing is on the screen yet while the desktop
    // starts, but a box it asks is drawn at once.
    if (ended || (startingUp && layers.empty())) return false;
    if (!noticesOnly && !noticedOnly) wholeDirty = true;
    if (windowsHidden) {
        if (layers.empty()) return false;
        frame = bare.cells();
        for (const ModalLayer* layer : layers) layer->draw(frame);
        wholeDirty = true;  // this frame is not the desktop's
        damage.addWhole();
        return true;
    }
    if (wholeDirty || !composeControls(damage)) {
        compose();
        popupDrawn = popupOwner() != nullptr;
        damage.addWhole();
    }
    wholeDirty = false;
    dirtyControls.clear();
    return true;
}

void Engine::State::present() {
    dirty = false;
    auto damage = term::Damage::nothing();
    if (composeFrame(damage)) out.presentNow(frame, pointerShape(), damage);
}

void Engine::State::presentWhole() {
    wholeDirty = true;
    dirtyControls.clear();
    present();
}

void Engine::State::changed() {
    wholeDirty = true;
    dirtyControls.clear();
    offerChange();
}

void Engine::State::changed(const Control& only) {
    if (!wholeDirty &&
        std::find(dirtyControls.begin(), dirtyControls.end(), &only) == dirtyControls.end())
        dirtyControls.push_back(&only);
    offerChange();
}

void Engine::State::offerChange() {
    if (depth == 0 || !out.writeBehind()) {
        present();
        return;
    }
    dirty = true;
    // While an offered frame waits for its time, a change that came with its notice is drawn
    // over it alone: a handler that changes a label for each of thousands of files then
    // composes the whole screen once a frame time, not once a file. Whatever changed without
    // a notice shows in the next whole frame, the handler's last one at the latest.
    auto damage = term::Damage::nothing();
    if (composeFrame(damage, out.offerWaiting())) out.offer(frame, pointerShape(), damage);
}

void Engine::State::flush() {
    if (dirty) present();
}

int Engine::State::modal(ModalLayer& layer, ModalBox info) {
    if (Control* owner = popupOwner()) owner->closePopup();
    capture = nullptr;
    layers.push_back(&layer);
    boxInfo.push_back(std::move(info));
    struct Pop {
        State& s;
        ~Pop() {
            s.layers.pop_back();
            s.boxInfo.pop_back();
            s.changed();
        }
    } pop{*this};
    present();
    if (observer) observer(boxInfo.back());
    while (!layer.done()) {
        if (ended) {
            layer.decline();
            break;
        }
        // Timers keep running under the box: the wait ends when the next one is due.
        const auto due = engine.nextTimerDue();
        const auto before = clock.now();
        std::optional<std::chrono::nanoseconds> timeout;
        if (due) timeout = std::max(std::chrono::nanoseconds(0), *due - before);
        auto ev = fe.waitEvent(timeout);
        // No input and no time passed: nobody will ever answer (the input has ended, or a
        // scripted front end has nothing more to give).
        if (!ev && (fe.inputEnded() || !timeout || clock.now() - before < *timeout / 2)) {
            layer.decline();
            break;
        }
        if (ev) layer.handle(*ev);
        if (!layer.done()) engine.fireTimersUnderBox();
        present();
    }
    return 0;
}

}  // namespace engine
