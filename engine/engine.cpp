// Forms and their states, z-order, settings, devices and the loop.

#include "engine/engine.h"

#include <algorithm>

#include "engine/design_check.h"
#include "engine/engine_state.h"
#include "pc/dos/dos.h"

namespace engine {

Engine::Engine(term::FrontEnd& frontEnd, pc::MonotonicClock& clock, Devices devices)
    : s_(std::make_unique<State>(*this, frontEnd, clock, devices)) {}

Engine::~Engine() {
    // Forms call back into the engine as they go; drop them while the state still stands.
    for (auto& e : s_->forms) {
        if (e.live && e.binding.unbind) e.binding.unbind();
        e.live.reset();
    }
    s_->graveyard.clear();
}

Engine::State::Entry* Engine::State::find(std::string_view name) {
    for (auto& e : forms)
        if (e.design.name == name) return &e;
    return nullptr;
}

Engine::State::Entry& Engine::State::entry(std::string_view name) {
    if (auto* e = find(name)) return *e;
    throw EngineError(Errc::NoSuchForm, "Form " + std::string(name) + " not found");
}

void Engine::registerForm(FormDesign design, FormBinding binding) {
    checkDesign(design);
    if (auto* e = s_->find(design.name)) {
        // The live form's handlers belong to the module being replaced.
        if (e->live) throw EngineError(Errc::BadDesign, "Form " + e->design.name + " is loaded");
        e->design = std::move(design);
        e->binding = std::move(binding);
        return;
    }
    s_->forms.push_back({std::move(design), std::move(binding), nullptr});
}

void Engine::registerForm(FormDesign design, FormBinder bind) {
    registerForm(std::move(design), FormBinding{.bind = std::move(bind)});
}

void Engine::State::discard(Entry& e) {
    if (!e.live) return;
    if (e.binding.unbind) e.binding.unbind();
    graveyard.push_back(std::move(e.live));
    timersKnown = false;
}

bool Engine::isRegistered(std::string_view name) const {
    return s_->find(name) != nullptr;
}

void* Engine::owner(std::string_view name, const std::type_info& type) const {
    const auto* e = s_->find(name);
    if (!e || !e->binding.ownerType || *e->binding.ownerType != type) return nullptr;
    return e->binding.owner.get();
}

void Engine::showIfRegistered(std::string_view name) {
    if (isRegistered(name)) show(name);
}

void Engine::hideIfRegistered(std::string_view name) {
    if (isRegistered(name)) hide(name);
}

void Engine::unloadIfRegistered(std::string_view name) {
    if (isRegistered(name)) unload(name);
}

Form& Engine::load(std::string_view name) {
    auto& e = s_->entry(name);
    if (e.live) return *e.live;
    e.live = std::make_unique<Form>(*this, e.design);
    s_->timersKnown = false;
    Form& f = *e.live;
    if (e.binding.bind) {
        try {
            e.binding.bind(f);
        } catch (...) {
            s_->discard(e);
            throw;
        }
    }
    // Handlers decide what can take the focus (a label that takes double clicks).
    if (!f.focused()) {
        auto order = f.tabOrder();
        if (!order.empty()) f.focus(order.front());
    }
    f.raiseLoad();
    return f;
}

void Engine::unload(std::string_view name) {
    auto& e = s_->entry(name);
    if (!e.live) return;
    Form* f = e.live.get();
    std::erase(s_->z, f);
    f->setVisibleFlag(false);
    if (s_->capture && &s_->capture->form() == f) s_->capture = nullptr;
    if (s_->drag.form == f) s_->drag.form = nullptr;
    for (const auto& c : f->controls()) c->closePopup();
    s_->discard(e);
    changed();
}

Form& Engine::show(std::string_view name) {
    Form& f = load(name);
    // Its Load may have unloaded it again, or ended the program: then nothing is shown.
    if (!isLoaded(name) || s_->ended) return f;
    Form& live = form(name);
    std::erase(s_->z, &live);
    s_->z.push_back(&live);
    live.setVisibleFlag(true);
    // Drawn before Show returns: a notice shown before a long task is on the terminal
    // however short the task turns out to be.
    s_->presentWhole();
    return live;
}

void Engine::hide(std::string_view name) {
    auto& e = s_->entry(name);
    if (!e.live || !e.live->visible()) return;
    std::erase(s_->z, e.live.get());
    e.live->setVisibleFlag(false);
    for (const auto& c : e.live->controls()) c->closePopup();
    changed();
}

void Engine::setFocus(std::string_view name) {
    auto& e = s_->entry(name);
    // A form that is not on screen cannot take the focus; asking for it changes nothing.
    if (!e.live || !e.live->visible()) return;
    Form* f = e.live.get();
    if (s_->z.back() != f) {
        if (Control* owner = s_->popupOwner()) owner->closePopup();
        std::erase(s_->z, f);
        s_->z.push_back(f);
    }
    changed();
}

bool Engine::isLoaded(std::string_view name) const {
    auto* e = s_->find(name);
    return e && e->live;
}

bool Engine::isVisible(std::string_view name) const {
    auto* e = s_->find(name);
    return e && e->live && e->live->visible();
}

Form& Engine::form(std::string_view name) const {
    auto& e = s_->entry(name);
    if (!e.live)
        throw EngineError(Errc::FormNotLoaded, "Form " + std::string(name) + " not loaded");
    return *e.live;
}

std::vector<const Form*> Engine::zOrder() const {
    return {s_->z.begin(), s_->z.end()};
}

Form* Engine::activeForm() const {
    return s_->z.empty() ? nullptr : s_->z.back();
}

void Engine::hideAllWindows() {
    if (Control* owner = s_->popupOwner()) owner->closePopup();
    s_->windowsHidden = true;
    s_->bare.cells().fill({' ', 0x07});
    s_->bare.present();
}

void Engine::showAllWindows() {
    s_->windowsHidden = false;
    s_->changed();
}

BareScreen& Engine::bareScreen() {
    return s_->bare;
}

std::optional<term::KeyEvent> BareScreenImpl::readKey() {
    while (auto ev = fe_->waitEvent(std::chrono::nanoseconds(0))) {
        if (auto* k = std::get_if<term::KeyEvent>(&*ev)) return *k;
    }
    return std::nullopt;
}

void Engine::setScreenRows(int rows) {
    // The screen is always 80 x 50; other heights the program never asks for are ignored.
    (void)rows;
    changed();
}

void Engine::setScreenSetting(int index, int value) {
    if (s_->settings.set(index, value)) changed();
}

int Engine::screenSetting(int index) const {
    return s_->settings.get(index);
}

std::uint8_t Engine::highlightAttr() const {
    return term::makeAttr(s_->settings.get(setting::HighlightFore),
                          s_->settings.get(setting::HighlightBack));
}

void Engine::setClipboardText(std::string text) {
    s_->clipboard = std::move(text);
    s_->out.write([this] { s_->fe.exportClipboard(s_->clipboard); });
}

std::string Engine::clipboardText() const {
    return s_->clipboard;
}

TextClipboard& Engine::textClipboard() {
    return s_->clipboardAdapter;
}

void Engine::printLine(std::string_view text) {
    if (!s_->devices.printer) throw EngineError(Errc::DeviceUnavailable, "Device unavailable");
    s_->devices.printer->print(std::string(text));
}

void Engine::runCommand(std::string_view commandLine) {
    if (!s_->devices.commands) throw EngineError(Errc::DeviceUnavailable, "Device unavailable");
    if (Control* owner = s_->popupOwner()) owner->closePopup();
    bool insert = s_->insert;
    s_->flush();
    s_->windowsHidden = true;
    s_->out.write([this] { s_->fe.releaseTerminal(); });
    struct Reclaim {
        State& s;
        bool insert;
        ~Reclaim() {
            s.out.write([&] { s.fe.reclaimTerminal(); });
            s.insert = insert;
            s.windowsHidden = false;
            s.presentWhole();
        }
    } reclaim{*s_, insert};
    s_->devices.commands->run(commandLine);
}

void Engine::endProgram() {
    if (s_->devices.dos) s_->devices.dos->closeAllHandles();
    s_->ended = true;
    s_->out.stop();
    s_->z.clear();
    for (auto& e : s_->forms)
        if (e.live) {
            e.live->setVisibleFlag(false);
            s_->discard(e);
        }
    if (s_->depth == 0) s_->graveyard.clear();
}

bool Engine::ended() const {
    return s_->ended;
}

// The frame last composed for the terminal: between handlers what it was last given; in a
// handler over a front end with a frame time, the latest change, which the terminal gets
// within that time.
const term::ScreenBuffer& Engine::screen() const {
    return s_->frame;
}

void Engine::redraw() {
    s_->presentWhole();
}

void Engine::setModalObserver(std::function<void(const ModalBox&)> observer) {
    s_->observer = std::move(observer);
}

std::optional<ModalBox> Engine::openBox() const {
    if (s_->boxInfo.empty()) return std::nullopt;
    return s_->boxInfo.back();
}

bool Engine::insertMode() const {
    return s_->insert;
}
void Engine::setInsertMode(bool on) {
    s_->insert = on;
}
pc::Dos* Engine::dos() const {
    return s_->devices.dos;
}
pc::MonotonicClock& Engine::clock() const {
    return s_->clock;
}
term::FrontEnd& Engine::frontEnd() const {
    return s_->fe;
}

void Engine::formDestroyed(const Form& f) {
    if (s_->capture && &s_->capture->form() == &f) s_->capture = nullptr;
    if (s_->drag.form == &f) s_->drag.form = nullptr;
    s_->wholeDirty = true;  // its controls may be listed as changed
    s_->dirtyControls.clear();
}

void Engine::unfocus(const Control& c) {
    if (s_->capture == &c) s_->capture = nullptr;
}

}  // namespace engine
