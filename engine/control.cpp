#include <utility>

#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/form.h"

namespace engine {

namespace {
void checkColour(int colour) {
    if (colour < 0 || colour > 15) throw EngineError(Errc::InvalidValue, "Invalid property value");
}
}  // namespace

Control::Control(Form& form, const ControlDesign& d)
    : form_(&form),
      name_(d.name),
      index_(d.index),
      kind_(d.kind),
      top_(d.top),
      left_(d.left),
      height_(d.height),
      width_(d.width),
      back_(d.backColor),
      fore_(d.foreColor),
      enabled_(d.enabled),
      visible_(d.visible),
      tabIndex_(d.tabIndex),
      tabStop_(d.tabStop),
      mousePointer_(d.mousePointer) {}

Control::~Control() = default;

Engine& Control::engine() const {
    return form_->engine();
}

void Control::setBackColor(int colour) {
    checkColour(colour);
    if (back_ == colour) return;
    back_ = colour;
    changed();
}

void Control::setForeColor(int colour) {
    checkColour(colour);
    if (fore_ == colour) return;
    fore_ = colour;
    changed();
}

void Control::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!on && form_->focused() == this) form_->focusNext(false);
    enabledChanged();
    changed();
}

void Control::setVisible(bool on) {
    if (visible_ == on) return;
    visible_ = on;
    if (!on) {
        closePopup();
        if (form_->focused() == this) form_->focusNext(false);
        engine().unfocus(*this);
    }
    changed();
}

void Control::setMousePointer(int shape) {
    if (shape < 0 || shape > 15) throw EngineError(Errc::InvalidValue, "Invalid property value");
    if (mousePointer_ == shape) return;
    mousePointer_ = shape;
    changed();
}

void Control::setFocus() {
    if (!visible_ || !enabled_ || !canFocus())
        throw EngineError(Errc::InvalidValue, "Invalid procedure call");
    form_->focus(this);
    if (form_->visible()) engine().setFocus(form_->name());
    if (form_->visible()) engine().changed();  // the focus shows on two controls
}

bool Control::hasFocus() const {
    return form_->focused() == this && engine().activeForm() == form_;
}

std::uint8_t Control::attr(int fore, int back) const {
    int f = fore >= 0 ? fore : form_->foreColor();
    int b = back >= 0 ? back : form_->backColor();
    if (!enabled_ || !form_->enabled()) f = engine().screenSetting(13);
    return term::makeAttr(f, b);
}

std::uint8_t Control::attr() const {
    return attr(fore_, back_);
}

std::uint8_t Control::accessAttr() const {
    return attr(engine().screenSetting(0), back_);
}

void Control::changed() {
    // A form that is not on the screen cannot change it: a Load that fills a list before the
    // form is first shown composes nothing.
    if (!form_->visible()) return;
    // Other kinds change what lies around them as well: an option button its group, a list
    // its drop-down, a frame what is inside it.
    const bool ownCellsOnly = kind_ == ControlKind::Label || kind_ == ControlKind::CommandButton ||
                              kind_ == ControlKind::CheckBox || kind_ == ControlKind::TextBox;
    if (ownCellsOnly && !std::exchange(resized_, false))
        engine().changed(*this);
    else
        engine().changed();
}

void Control::raise(const Handler& h) const {
    if (h) engine().raise(h);
}

}  // namespace engine
