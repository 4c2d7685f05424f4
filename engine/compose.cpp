// Composing the frame: the desktop fill, the visible forms bottom to top with their
// shadows, an open drop-down, the modal boxes; and the modal loop that waits on them.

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

bool Engine::State::composeFrame() {
    // After the end nothing more is shown; nothing is on the screen yet while the desktop
    // starts, but a box it asks is drawn at once.
    if (ended || (startingUp && layers.empty())) return false;
    if (windowsHidden) {
        if (layers.empty()) return false;
        frame = bare.cells();
        for (const ModalLayer* layer : layers) layer->draw(frame);
        return true;
    }
    compose();
    return true;
}

void Engine::State::present() {
    dirty = false;
    if (composeFrame()) out.presentNow(frame, pointerShape());
}

void Engine::State::changed() {
    if (depth == 0 || !out.writeBehind()) {
        present();
        return;
    }
    dirty = true;
    if (composeFrame()) out.offer(frame, pointerShape());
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
        auto ev = fe.waitEvent(std::nullopt);
        if (!ev) {
            layer.decline();
            break;
        }
        layer.handle(*ev);
        present();
    }
    return 0;
}

}  // namespace engine
