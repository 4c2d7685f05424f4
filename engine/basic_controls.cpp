// Labels, buttons, check and option boxes, frames, picture boxes and timers.

#include <algorithm>

#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/engine_state.h"
#include "engine/form.h"
#include "engine/settings.h"
#include "engine/text_edit.h"

namespace engine {

namespace {

bool isPress(const term::MouseEvent& m) {
    return m.action == term::MouseAction::Press && m.button == term::MouseButton::Left;
}

bool isRelease(const term::MouseEvent& m) {
    return m.action == term::MouseAction::Release;
}

bool plainKey(const term::KeyEvent& k, term::Key key) {
    return k.key == key && k.mods == 0;
}

bool isSpace(const term::KeyEvent& k) {
    return k.key == term::Key::Char && k.ch == ' ' &&
           (k.mods & (term::mod::Alt | term::mod::Ctrl)) == 0;
}

// Breaks a text into lines of at most width cells, at blanks where it can.
std::vector<std::string> wrap(std::string_view text, int width) {
    std::vector<std::string> lines;
    if (width <= 0) return lines;
    auto w = static_cast<std::size_t>(width);
    while (text.size() > w) {
        std::size_t cut = text.rfind(' ', w);
        if (cut == std::string_view::npos || cut == 0) cut = w;
        lines.emplace_back(text.substr(0, cut));
        text.remove_prefix(cut);
        if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    lines.emplace_back(text);
    return lines;
}

int aligned(int alignment, int width, int length) {
    if (alignment == 1) return std::max(0, width - length);
    if (alignment == 2) return std::max(0, (width - length) / 2);
    return 0;
}

}  // namespace

Label::Label(Form& form, const ControlDesign& d)
    : Control(form, d),
      caption_(d.caption),
      alignment_(d.alignment),
      border_(d.borderStyle),
      autoSize_(d.autoSize) {
    fitCaption();
}

void Label::setCaption(std::string text) {
    if (caption_ == text) return;
    caption_ = std::move(text);
    fitCaption();
    changed();
}

// With AutoSize the label is as wide as its caption on one line (and its border).
void Label::fitCaption() {
    if (!autoSize_) return;
    int frame = border_ == 1 ? 2 : 0;
    setSize(std::max(height(), 1 + frame), std::max(1, static_cast<int>(caption_.size())) + frame);
}

void Label::draw(const Canvas& c) const {
    // The focus shows on a border where there is one, so the caption keeps the colours the
    // program gave it (a calendar day's note colour); a label without one is highlighted.
    const std::uint8_t focusLook = selectionAttr(*this, attr(), true);
    const std::uint8_t look = hasFocus() && border_ != 1 ? focusLook : attr();
    c.fillAll(look);
    Canvas inner = c;
    if (border_ == 1) {
        c.box({0, 0, c.height(), c.width()}, Line::Single, hasFocus() ? focusLook : look);
        inner = c.sub({1, 1, c.height() - 2, c.width() - 2});
    }
    auto lines = wrap(caption_, inner.width());
    for (int row = 0; row < inner.height() && row < static_cast<int>(lines.size()); ++row) {
        const auto& line = lines[static_cast<std::size_t>(row)];
        int len = std::min(static_cast<int>(line.size()), inner.width());
        inner.text(row, aligned(alignment_, inner.width(), len), line, look, inner.width());
    }
}

void Label::mouse(const term::MouseEvent& m, int, int) {
    if (isPress(m) && m.clicks >= 2) raise(dblClick_);
}

bool Label::key(const term::KeyEvent& k) {
    if (!(k.key == term::Key::Enter && k.mods == 0) && !isSpace(k)) return false;
    raise(dblClick_);
    return true;
}

CommandButton::CommandButton(Form& form, const ControlDesign& d)
    : Control(form, d), caption_(d.caption) {}

void CommandButton::setCaption(std::string text) {
    if (caption_ == text) return;
    caption_ = std::move(text);
    changed();
}

void CommandButton::click() {
    if (!enabled() || !visible()) return;
    raise(click_);
}

void CommandButton::draw(const Canvas& c) const {
    bool focus = hasFocus();
    int textColour =
        engine().screenSetting(focus ? setting::ButtonFocusColour : setting::ButtonTextColour);
    std::uint8_t a = attr(textColour, backColor());
    std::uint8_t face = pressed_ ? reverseAttr(a) : a;
    c.fillAll(a);
    int row = (c.height() - 1) / 2;
    int captionLength = static_cast<int>(shownCaption(caption_).size());
    // Marks beside a caption they would touch read as part of it (a triangle button would
    // show three triangles), so such a narrow button shows its focus by colour alone.
    bool marks = focus && c.height() < 3 && c.width() >= captionLength + 4;
    if (c.height() >= 3) {
        c.box({0, 0, c.height(), c.width()}, focus ? Line::Double : Line::Single, a);
        if (pressed_) c.fill({1, 1, c.height() - 2, c.width() - 2}, ' ', face);
    } else {
        if (pressed_) c.fillAll(face);
        if (marks) {
            c.put(row, 0, 0x10, face);
            c.put(row, c.width() - 1, 0x11, face);
        }
    }
    int room = c.height() >= 3 || marks ? c.width() - 2 : c.width();
    int len = std::min(captionLength, room);
    int col = (c.width() - len) / 2;
    std::uint8_t keyAttr =
        term::makeAttr(engine().screenSetting(setting::AccessKeyColour), term::backOf(face));
    if (!enabled()) keyAttr = face;
    drawAccessText(c, row, col, caption_, face, keyAttr, room);
}

bool CommandButton::key(const term::KeyEvent& k) {
    if (plainKey(k, term::Key::Enter) || isSpace(k)) {
        click();
        return true;
    }
    return false;
}

void CommandButton::mouse(const term::MouseEvent& m, int row, int col) {
    bool inside = row >= 0 && row < height() && col >= 0 && col < width();
    if (isPress(m)) {
        pressed_ = true;
        changed();
    } else if (m.action == term::MouseAction::Move && m.button == term::MouseButton::Left) {
        if (pressed_ != inside) {
            pressed_ = inside;
            changed();
        }
    } else if (isRelease(m)) {
        bool wasPressed = pressed_;
        pressed_ = false;
        changed();
        if (wasPressed && inside) click();
    }
}

char CommandButton::accessKey() const {
    return accessKeyLetter(caption_);
}

CheckBox::CheckBox(Form& form, const ControlDesign& d)
    : Control(form, d), caption_(d.caption), value_(d.value != 0 ? 1 : 0) {}

void CheckBox::setValue(int v) {
    if (v != 0 && v != 1) throw EngineError(Errc::InvalidValue, "Invalid property value");
    if (value_ == v) return;
    value_ = v;
    changed();
    raise(click_);
}

namespace {
void drawMarked(const Canvas& c, std::string_view mark, std::string_view caption, std::uint8_t a,
                std::uint8_t keyAttr, std::uint8_t focusAttr, bool focus) {
    c.fillAll(a);
    int row = (c.height() - 1) / 2;
    c.text(row, 0, mark, a);
    int len = std::min(static_cast<int>(shownCaption(caption).size()), c.width() - 4);
    if (focus) {
        c.fill({row, 4, 1, std::max(len, 0)}, ' ', focusAttr);
        drawAccessText(c, row, 4, caption, focusAttr, focusAttr, c.width() - 4);
    } else {
        drawAccessText(c, row, 4, caption, a, keyAttr, c.width() - 4);
    }
}
}  // namespace

void CheckBox::draw(const Canvas& c) const {
    drawMarked(c, value_ ? "[X]" : "[ ]", caption_, attr(), accessAttr(), engine().highlightAttr(),
               hasFocus());
}

bool CheckBox::key(const term::KeyEvent& k) {
    if (!isSpace(k)) return false;
    accessKeyPressed();
    return true;
}

void CheckBox::mouse(const term::MouseEvent& m, int, int) {
    if (isPress(m)) accessKeyPressed();
}

char CheckBox::accessKey() const {
    return accessKeyLetter(caption_);
}

void CheckBox::accessKeyPressed() {
    setValue(value_ ? 0 : 1);
}

OptionButton::OptionButton(Form& form, const ControlDesign& d)
    : Control(form, d), caption_(d.caption), value_(d.value != 0) {}

void OptionButton::setValue(bool on) {
    if (on) {
        select();
    } else if (value_) {
        value_ = false;
        changed();
    }
}

void OptionButton::select() {
    bool was = value_;
    form().selectOption(*this);
    changed();
    if (!was) raise(click_);
}

void OptionButton::draw(const Canvas& c) const {
    drawMarked(c, value_ ? "(\x07)" : "( )", caption_, attr(), accessAttr(),
               engine().highlightAttr(), hasFocus());
}

bool OptionButton::key(const term::KeyEvent& k) {
    if (isSpace(k)) {
        select();
        return true;
    }
    // The arrows move the choice round the form's group, as option buttons do everywhere.
    int step = 0;
    if (k.mods == 0 && (k.key == term::Key::Down || k.key == term::Key::Right)) step = 1;
    if (k.mods == 0 && (k.key == term::Key::Up || k.key == term::Key::Left)) step = -1;
    if (step == 0) return false;
    std::vector<OptionButton*> group;
    for (const auto& c : form().controls())
        if (auto* o = dynamic_cast<OptionButton*>(c.get()); o && o->visible() && o->enabled())
            group.push_back(o);
    auto at = std::find(group.begin(), group.end(), this);
    if (at == group.end()) return true;
    auto n = static_cast<int>(group.size());
    OptionButton* next = group[static_cast<std::size_t>(((at - group.begin()) + step + n) % n)];
    form().focus(next);
    next->select();
    return true;
}

void OptionButton::mouse(const term::MouseEvent& m, int, int) {
    if (isPress(m)) select();
}

char OptionButton::accessKey() const {
    return accessKeyLetter(caption_);
}

Frame::Frame(Form& form, const ControlDesign& d) : Control(form, d), caption_(d.caption) {}

void Frame::setCaption(std::string text) {
    if (caption_ == text) return;
    caption_ = std::move(text);
    changed();
}

void Frame::draw(const Canvas& c) const {
    c.fillAll(attr());
    c.box({0, 0, c.height(), c.width()}, Line::Single, attr());
    if (!caption_.empty() && c.width() > 4) {
        c.put(0, 1, ' ', attr());
        int n = drawAccessText(c, 0, 2, caption_, attr(), accessAttr(), c.width() - 4);
        c.put(0, 2 + n, ' ', attr());
    }
}

PictureBox::PictureBox(Form& form, const ControlDesign& d)
    : Control(form, d), border_(d.borderStyle) {}

void PictureBox::draw(const Canvas& c) const {
    c.fillAll(attr());
    if (border_ == 1) c.box({0, 0, c.height(), c.width()}, Line::Single, attr());
}

bool PictureBox::key(const term::KeyEvent& k) {
    if (k.mods & term::mod::Alt) return false;
    int code = -1;
    switch (k.key) {
        case term::Key::Char:
            code = k.ch;
            break;
        case term::Key::Enter:
            code = 13;
            break;
        case term::Key::Escape:
            code = 27;
            break;
        case term::Key::Backspace:
            code = 8;
            break;
        default:
            return false;
    }
    if (keyPress_) {
        auto h = keyPress_;
        auto ch = static_cast<std::int16_t>(code);
        engine().raise([h, ch] { h(ch); });
    }
    return true;
}

void PictureBox::mouse(const term::MouseEvent&, int, int) {}

Timer::Timer(Form& form, const ControlDesign& d) : Control(form, d), interval_(d.interval) {
    restart();
}

void Timer::setInterval(int ms) {
    if (ms < 0 || ms > 65535) throw EngineError(Errc::InvalidValue, "Invalid property value");
    interval_ = ms;
    restart();
}

void Timer::restart() {
    due_ = engine().clock().now() + std::chrono::milliseconds(interval_);
}

void Timer::fire() {
    auto now = engine().clock().now();
    due_ += std::chrono::milliseconds(interval_);
    if (due_ <= now) due_ = now + std::chrono::milliseconds(interval_);
    // Unloaded forms outlive the handler that unloads them, so the flag is still there after.
    firing_ = true;
    struct Done {
        bool& firing;
        ~Done() { firing = false; }
    } done{firing_};
    raise(timer_);
}

}  // namespace engine
