#include "engine/form.h"

#include <algorithm>

#include "engine/engine_state.h"

namespace engine {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

std::unique_ptr<Control> makeControl(Form& f, const ControlDesign& d) {
    switch (d.kind) {
        case ControlKind::Label:
            return std::make_unique<Label>(f, d);
        case ControlKind::CommandButton:
            return std::make_unique<CommandButton>(f, d);
        case ControlKind::CheckBox:
            return std::make_unique<CheckBox>(f, d);
        case ControlKind::OptionButton:
            return std::make_unique<OptionButton>(f, d);
        case ControlKind::Frame:
            return std::make_unique<Frame>(f, d);
        case ControlKind::TextBox:
            return std::make_unique<TextBox>(f, d);
        case ControlKind::ComboBox:
            return std::make_unique<ComboBox>(f, d);
        case ControlKind::ListBox:
            return std::make_unique<ListBox>(f, d);
        case ControlKind::DriveListBox:
            return std::make_unique<DriveListBox>(f, d);
        case ControlKind::DirListBox:
            return std::make_unique<DirListBox>(f, d);
        case ControlKind::FileListBox:
            return std::make_unique<FileListBox>(f, d);
        case ControlKind::PictureBox:
            return std::make_unique<PictureBox>(f, d);
        case ControlKind::Timer:
            return std::make_unique<Timer>(f, d);
    }
    return nullptr;
}

void checkRange(int v, int lo, int hi) {
    if (v < lo || v > hi) throw EngineError(Errc::InvalidValue, "Invalid property value");
}

}  // namespace

Form::Form(Engine& engine, const FormDesign& design)
    : engine_(&engine),
      name_(design.name),
      caption_(design.caption),
      top_(design.top),
      left_(design.left),
      height_(design.height),
      width_(design.width),
      back_(design.backColor),
      fore_(design.foreColor),
      border_(design.borderStyle),
      mousePointer_(design.mousePointer),
      autoRedraw_(design.autoRedraw),
      enabled_(design.enabled) {
    int position = 0;
    for (const ControlDesign& d : design.controls) {
        ControlDesign placed = d;
        if (placed.tabIndex < 0) placed.tabIndex = position;
        ++position;
        controls_.push_back(makeControl(*this, placed));
    }
    auto order = tabOrder();
    if (!order.empty()) focused_ = order.front();
}

Form::~Form() {
    engine_->formDestroyed(*this);
}

Control& Form::control(std::string_view controlName, int index) const {
    for (const auto& c : controls_)
        if (sameName(c->name(), controlName) && c->index() == index) return *c;
    std::string what = std::string(controlName);
    if (index != NotAnArray) what += "(" + std::to_string(index) + ")";
    throw EngineError(Errc::NoSuchControl, "Control " + what + " not found on " + name_);
}

std::vector<Control*> Form::arrayElements(std::string_view controlName) const {
    std::vector<Control*> found;
    for (const auto& c : controls_)
        if (sameName(c->name(), controlName) && c->index() != NotAnArray) found.push_back(c.get());
    if (found.empty())
        throw EngineError(Errc::NoSuchControl,
                          "Control array " + std::string(controlName) + " not found on " + name_);
    return found;
}

EngineError Form::wrongKind(std::string_view controlName) const {
    return EngineError(Errc::NoSuchControl,
                       "Control " + std::string(controlName) + " on " + name_ + " is another kind");
}

void Form::setCaption(std::string text) {
    if (caption_ == text) return;
    caption_ = std::move(text);
    engine_->changed();
}

void Form::move(int top, int left, int height, int width) {
    checkRange(height, 1, 255);
    checkRange(width, 1, 255);
    bool resized = height != height_ || width != width_;
    top_ = top;
    left_ = left;
    height_ = height;
    width_ = width;
    engine_->changed();
    if (resized) raiseResize();
}

void Form::setWindowState(int state) {
    checkRange(state, 0, 2);
    if (state == windowState_) return;
    windowState_ = state;
    engine_->changed();
    raiseResize();
}

void Form::setMousePointer(int shape) {
    checkRange(shape, 0, 15);
    if (mousePointer_ == shape) return;
    mousePointer_ = shape;
    engine_->changed();  // the pointer changes at once, even in the middle of a long handler
}

void Form::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    engine_->changed();
}

void Form::show() {
    engine_->show(name_);
}
void Form::hide() {
    engine_->hide(name_);
}
void Form::unload() {
    engine_->unload(name_);
}
void Form::setFocus() {
    engine_->setFocus(name_);
}

Rect Form::outer() const {
    if (windowState_ == 2) return {0, 0, term::ScreenRows, term::ScreenCols};
    if (windowState_ == 1)
        return {top_, left_, 1, std::min(width_, static_cast<int>(caption_.size()) + 4)};
    return {top_, left_, height_, width_};
}

Rect Form::client() const {
    Rect o = outer();
    if (windowState_ == 1) return {o.top, o.left, 0, 0};
    // A borderless form keeps the one-cell margin where a border would be.
    return o.inset(1);
}

void Form::draw(term::ScreenBuffer& screen, bool active) const {
    Rect o = outer();
    Rect whole{0, 0, term::ScreenRows, term::ScreenCols};
    Canvas c(screen, o, whole);
    std::uint8_t a = term::makeAttr(fore_, back_);
    c.fillAll(a);
    Rect box{0, 0, o.height, o.width};
    if (windowState_ != 1) {
        // A single-line frame is drawn double while its window is the one the keyboard works
        // in, so that window always shows; a solid frame is shaded while it is not. The
        // colours stay the design's.
        const Line line = active ? Line::Double : Line::Single;
        if (border_ == 1 || border_ == 2 || border_ == 4) c.box(box, line, a);
        if (border_ == 3) c.box(box, Line::Double, a);
        if (border_ == 5) c.box(box, active ? Line::Solid : Line::Shaded, a);
        if (border_ == 2) c.put(o.height - 1, o.width - 1, 0xFE, a);
    }
    if (border_ != 0 || windowState_ == 1) {
        int room = o.width - 4;
        int len = std::min(static_cast<int>(caption_.size()), room);
        if (len > 0) {
            int col = (o.width - len - 2) / 2;
            std::uint8_t ca = a;
            if (active)
                ca = term::makeAttr(engine_->screenSetting(setting::ActiveCaptionColour), back_);
            c.put(0, col, ' ', ca);
            c.text(0, col + 1, caption_, ca, len);
            c.put(0, col + 1 + len, ' ', ca);
        }
    }
    if (windowState_ == 1) return;
    Rect cl = client();
    auto paint = [&](const Control& ctl) {
        if (!ctl.visible() || ctl.kind() == ControlKind::Timer) return;
        Rect at{cl.top + ctl.top(), cl.left + ctl.left(), ctl.height(), ctl.width()};
        ctl.draw(Canvas(screen, at, cl));
    };
    for (const auto& ctl : controls_)
        if (ctl->kind() == ControlKind::Frame) paint(*ctl);
    for (const auto& ctl : controls_)
        if (ctl->kind() != ControlKind::Frame) paint(*ctl);
}

void Form::focus(Control* c) {
    if (c == focused_) return;
    Control* old = focused_;
    focused_ = c;
    if (old) old->focusChanged(false);
    if (c) c->focusChanged(true);
    engine_->changed();
}

std::vector<Control*> Form::tabOrder() const {
    std::vector<Control*> order;
    for (const auto& c : controls_)
        if (c->canFocus() && c->tabStop() && c->visible() && c->enabled()) order.push_back(c.get());
    std::stable_sort(order.begin(), order.end(),
                     [](Control* a, Control* b) { return a->tabIndex() < b->tabIndex(); });
    return order;
}

void Form::focusNext(bool backwards) {
    auto order = tabOrder();
    if (order.empty()) {
        if (focused_ && !(focused_->visible() && focused_->enabled())) focus(nullptr);
        return;
    }
    auto at = std::find(order.begin(), order.end(), focused_);
    if (at == order.end()) {
        // Continue from where the focused control would stand in the tab order.
        int from = focused_ ? focused_->tabIndex() : -1;
        auto next = std::find_if(order.begin(), order.end(),
                                 [from](Control* c) { return c->tabIndex() > from; });
        focus(next == order.end() ? order.front() : *next);
        return;
    }
    auto i = at - order.begin();
    auto n = static_cast<std::ptrdiff_t>(order.size());
    i = backwards ? (i + n - 1) % n : (i + 1) % n;
    focus(order[static_cast<std::size_t>(i)]);
}

Control* Form::controlAt(int row, int col) const {
    Rect cl = client();
    if (!cl.contains(row, col)) return nullptr;
    auto hit = [&](const Control& c) {
        return c.visible() && c.kind() != ControlKind::Timer &&
               Rect{cl.top + c.top(), cl.left + c.left(), c.height(), c.width()}.contains(row, col);
    };
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if ((*it)->kind() != ControlKind::Frame && hit(**it)) return it->get();
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if ((*it)->kind() == ControlKind::Frame && hit(**it)) return it->get();
    return nullptr;
}

void Form::selectOption(OptionButton& chosen) {
    for (const auto& c : controls_)
        if (auto* o = dynamic_cast<OptionButton*>(c.get())) o->value_ = (o == &chosen);
}

void Form::raiseLoad() const {
    if (load_) engine_->raise(load_);
}
void Form::raiseResize() const {
    if (resize_) engine_->raise(resize_);
}
void Form::raiseMouseMove() const {
    if (mouseMove_) engine_->raise(mouseMove_);
}

bool Form::previewKey(const term::KeyEvent& k) const {
    return keyPreview_ && keyPreview_(k);
}

}  // namespace engine
