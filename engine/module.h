#pragma once
// The one shape of a window module. A module is a class named after its form, deriving from
// engine::Module<Self, Controls>, that holds, in this order:
//   - `static FormDesign design()`: the window's table, rows written with engine::row;
//   - `struct Controls` and `static Controls bind(Form&)`: the controls its handlers use, found
//     by name once per Load (the only place a control is looked up by name), written with
//     designated initialisers so that two swapped fields do not compile; c() is that struct
//     while the form is loaded and an EngineError after Unload;
//   - `void connect(Form&)`: attaches the handlers to the form and the bound controls;
//   - its module state as plain members: they live as long as the registration (one boot of
//     the machine), outside the live form;
//   - its handlers as member functions named after the control and the event
//     (`Drive1_Change`, `cmdNumber_Click(int index)`, `Calen_Load`).
//
//   class FrmClock : public engine::Module<FrmClock, FrmClockControls> {
//     public:
//       FrmClock(engine::Engine& e, ClockServices s);
//       static engine::FormDesign design();
//       static Controls bind(engine::Form& f) { return {.lblTime = f.get<...>("lblTime"), ...}; }
//       void connect(engine::Form& f) {
//           f.onLoad(handler(&FrmClock::frmClock_Load));
//           c().tmrClockTick.onTimer(handler(&FrmClock::tmrClockTick_Timer));
//       }
//       void frmClock_Load();
//       void tmrClockTick_Timer();
//   };
//   FrmClock& clock = engine::registerModule<FrmClock>(e, services);
//
// Other directories export routines (FormatFloppy, StuffKeys), never handlers; a module
// reaches another window only through the engine by name.

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/controls.h"
#include "engine/design.h"
#include "engine/engine.h"
#include "engine/form.h"

namespace engine {

struct NoControls {};

template <class Self, class ControlsT = NoControls>
class Module {
  public:
    using Controls = ControlsT;

    explicit Module(Engine& engine) : engine_(&engine) {}
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool loaded() const { return controls_.has_value(); }

    // Defaults for a window that needs no controls or handlers of its own.
    static Controls bind(Form&) requires std::is_default_constructible_v<Controls> { return {}; }
    void connect(Form&) {}

    // The engine's side, called through registerModule's binding.
    void bindForm(Form& f) {
        controls_.emplace(Self::bind(f));
        static_cast<Self*>(this)->connect(f);
    }
    void unbindForm() { controls_.reset(); }

  protected:
    Engine& engine() const { return *engine_; }
    Controls& c() {
        if (!controls_) notLoaded();
        return *controls_;
    }
    const Controls& c() const {
        if (!controls_) notLoaded();
        return *controls_;
    }
    // A handler that calls one of the module's member functions.
    template <class... A>
    auto handler(void (Self::*f)(A...)) {
        return [self = static_cast<Self*>(this), f](A... a) { (self->*f)(a...); };
    }

  private:
    [[noreturn]] static void notLoaded() {
        throw EngineError(Errc::FormNotLoaded, "Form " + Self::design().name + " not loaded");
    }
    Engine* engine_;
    std::optional<Controls> controls_;
};

// Registers the module's form; the engine keeps the module as long as the registration.
template <class M, class... Args>
M& registerModule(Engine& e, Args&&... args) {
    auto module = std::make_shared<M>(e, std::forward<Args>(args)...);
    M& m = *module;
    e.registerForm(M::design(), FormBinding{.bind = [&m](Form& f) { m.bindForm(f); },
                                            .unbind = [&m] { m.unbindForm(); },
                                            .owner = std::move(module),
                                            .ownerType = &typeid(M)});
    return m;
}

// The module registerModule<M> registered; EngineError when M's form has none.
template <class M>
M& registeredModule(const Engine& e) {
    const std::string name = M::design().name;
    if (void* m = e.owner(name, typeid(M))) return *static_cast<M*>(m);
    throw EngineError(Errc::NoSuchForm, "Form " + name + " has no module");
}

}  // namespace engine
