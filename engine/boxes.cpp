// The modal message and input boxes.

#include <algorithm>

#include "engine/engine_state.h"
#include "pc/ascii.h"

namespace engine {

namespace {

struct BoxButton {
    std::string caption;  // with its "&" marker
    int result;
};

std::vector<BoxButton> buttonsOf(int type) {
    switch (type & 7) {
        case 1:
            return {{"OK", 1}, {"Cancel", 2}};
        case 2:
            return {{"&Abort", 3}, {"&Retry", 4}, {"&Ignore", 5}};
        case 3:
            return {{"&Yes", 6}, {"&No", 7}, {"Cancel", 2}};
        case 4:
            return {{"&Yes", 6}, {"&No", 7}};
        case 5:
            return {{"&Retry", 4}, {"Cancel", 2}};
        default:
            return {{"OK", 1}};
    }
}

// What Esc and the end of input answer: the declining button.
int declineOf(int type) {
    switch (type & 7) {
        case 1:
        case 3:
        case 5:
            return 2;
        case 2:
            return 3;
        case 4:
            return 7;
        default:
            return 1;
    }
}

std::vector<std::string> wrapLines(std::string_view text, int width) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        std::string_view para =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        auto w = static_cast<std::size_t>(width);
        do {
            std::size_t cut = para.size() <= w ? para.size() : para.rfind(' ', w);
            if (cut == std::string_view::npos || cut == 0) cut = std::min(w, para.size());
            out.emplace_back(para.substr(0, cut));
            para.remove_prefix(cut);
            if (!para.empty() && para.front() == ' ') para.remove_prefix(1);
        } while (!para.empty());
        if (end == std::string_view::npos) break;
        start =
            end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return out;
}

// A box's width: wide enough for `least` and for its lines inside a three-column margin on
// each side, but never wider than the screen.
int boxWidth(const std::vector<std::string>& lines, int least) {
    int w = least;
    for (const auto& l : lines) w = std::max(w, static_cast<int>(l.size()) + 6);
    return std::min(w, term::ScreenCols);
}

int buttonWidth(const BoxButton& b) {
    return static_cast<int>(shownCaption(b.caption).size()) + 4;
}

int buttonsWidth(const std::vector<BoxButton>& bs) {
    int w = 0;
    for (const auto& b : bs) w += buttonWidth(b) + 2;
    return w - 2;
}

// A row of buttons: layout, drawing, and which one a cell or letter picks.
struct ButtonRow {
    std::vector<BoxButton> buttons;
    int focus = 0;
    int row = 0, left = 0;  // screen cells of the first button

    int at(int r, int c) const {
        if (r != row) return -1;
        int x = left;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            int w = buttonWidth(buttons[i]);
            if (c >= x && c < x + w) return static_cast<int>(i);
            x += w + 2;
        }
        return -1;
    }
    int byLetter(char letter) const {
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (accessKeyLetter(buttons[i].caption) == letter) return static_cast<int>(i);
        return -1;
    }
    void draw(const Canvas& c, std::uint8_t a, std::uint8_t hi, std::uint8_t key,
              bool focused) const {
        int x = left - c.screenArea().left;
        int y = row - c.screenArea().top;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            bool f = focused && static_cast<int>(i) == focus;
            std::uint8_t ba = f ? hi : a;
            int w = buttonWidth(buttons[i]);
            c.fill({y, x, 1, w}, ' ', ba);
            c.put(y, x, f ? 0x10 : '[', ba);
            c.put(y, x + w - 1, f ? 0x11 : ']', ba);
            drawAccessText(c, y, x + 2, buttons[i].caption, ba,
                           term::makeAttr(term::foreOf(key), term::backOf(ba)));
            x += w + 2;
        }
    }
};

char letterOf(const term::KeyEvent& k) {
    if (k.key != term::Key::Char) return 0;
    char ch = static_cast<char>(k.ch);
    return pc::upperAscii(ch);
}

struct Colours {
    std::uint8_t box, highlight, key;
};

Colours coloursOf(const Engine& e) {
    return {term::makeAttr(e.screenSetting(setting::BoxFore), e.screenSetting(setting::BoxBack)),
            e.highlightAttr(), term::makeAttr(e.screenSetting(setting::AccessKeyColour), 0)};
}

void drawFrame(const Canvas& c, std::string_view title, std::uint8_t a) {
    c.fillAll(a);
    c.box({0, 0, c.height(), c.width()}, Line::Double, a);
    if (!title.empty()) {
        int len = std::min(static_cast<int>(title.size()), c.width() - 4);
        int col = (c.width() - len - 2) / 2;
        c.put(0, col, ' ', a);
        c.text(0, col + 1, title, a, len);
        c.put(0, col + 1 + len, ' ', a);
    }
}

class MessageLayer : public ModalLayer {
  public:
    MessageLayer(const Engine& e, std::string_view text, int type, std::string_view title)
        : engine_(&e), title_(title), type_(type) {
        row_.buttons = buttonsOf(type);
        row_.focus = std::clamp((type >> 8) & 3, 0, static_cast<int>(row_.buttons.size()) - 1);
        lines_ = wrapLines(text, 60);
        const int w = boxWidth(lines_, std::max({static_cast<int>(title.size()) + 6,
                                                 buttonsWidth(row_.buttons) + 6, 24}));
        int h = std::min(static_cast<int>(lines_.size()) + 6, term::ScreenRows);
        area_ = {(term::ScreenRows - h) / 2, (term::ScreenCols - w) / 2, h, w};
        row_.row = area_.top + h - 3;
        row_.left = area_.left + (w - buttonsWidth(row_.buttons)) / 2;
    }
    void draw(term::ScreenBuffer& screen) const override {
        Colours k = coloursOf(*engine_);
        Canvas c(screen, area_, {0, 0, term::ScreenRows, term::ScreenCols});
        drawFrame(c, title_, k.box);
        for (std::size_t i = 0; i < lines_.size(); ++i)
            c.text(2 + static_cast<int>(i), 3, lines_[i], k.box, area_.width - 6);
        row_.draw(c, k.box, k.highlight, k.key, true);
    }
    void handle(const term::InputEvent& e) override {
        if (const auto* k = std::get_if<term::KeyEvent>(&e)) return key(*k);
        if (const auto* m = std::get_if<term::MouseEvent>(&e)) {
            int i = row_.at(m->row, m->col);
            if (m->action == term::MouseAction::Press && m->button == term::MouseButton::Left) {
                pressed_ = i;
                if (i >= 0) row_.focus = i;
            } else if (m->action == term::MouseAction::Release) {
                if (i >= 0 && i == pressed_)
                    answer(row_.buttons[static_cast<std::size_t>(i)].result);
                pressed_ = -1;
            }
        }
    }
    bool done() const override { return result_ != 0; }
    void decline() override { result_ = declineOf(type_); }
    int result() const { return result_; }

  private:
    void key(const term::KeyEvent& k) {
        int n = static_cast<int>(row_.buttons.size());
        switch (k.key) {
            case term::Key::Enter:
                answer(row_.buttons[static_cast<std::size_t>(row_.focus)].result);
                return;
            case term::Key::Escape:
                decline();
                return;
            case term::Key::Tab:
                row_.focus =
                    (k.mods & term::mod::Shift) ? (row_.focus + n - 1) % n : (row_.focus + 1) % n;
                return;
            case term::Key::Right:
                row_.focus = (row_.focus + 1) % n;
                return;
            case term::Key::Left:
                row_.focus = (row_.focus + n - 1) % n;
                return;
            case term::Key::Char:
                if (k.ch == ' ') {
                    answer(row_.buttons[static_cast<std::size_t>(row_.focus)].result);
                } else if (int i = row_.byLetter(letterOf(k)); i >= 0) {
                    answer(row_.buttons[static_cast<std::size_t>(i)].result);
                }
                return;
            default:
                return;
        }
    }
    void answer(int r) { result_ = r; }

    const Engine* engine_;
    std::string title_;
    int type_;
    std::vector<std::string> lines_;
    ButtonRow row_;
    Rect area_;
    int pressed_ = -1;
    int result_ = 0;
};

class InputLayer : public ModalLayer {
  public:
    InputLayer(Engine& e, std::string_view prompt, std::string_view title, std::string_view def,
               std::optional<int> left, std::optional<int> top)
        : engine_(&e), title_(title), editor_(false) {
        row_.buttons = {{"OK", 1}, {"Cancel", 2}};
        lines_ = wrapLines(prompt, 56);
        const int w = boxWidth(lines_, std::max(44, static_cast<int>(title.size()) + 6));
        int h = std::min(static_cast<int>(lines_.size()) + 8, term::ScreenRows);
        int t = top ? std::clamp(*top, 0, term::ScreenRows - h) : (term::ScreenRows - h) / 2;
        int l = left ? std::clamp(*left, 0, term::ScreenCols - w) : (term::ScreenCols - w) / 2;
        area_ = {t, l, h, w};
        field_ = {t + h - 5, l + 3, 1, w - 6};
        row_.row = t + h - 3;
        row_.left = l + (w - buttonsWidth(row_.buttons)) / 2;
        editor_.setViewSize(1, field_.width);
        editor_.setMaxLength(255);
        editor_.setText(def);
        editor_.setSelection(0, editor_.text().size());
    }
    void draw(term::ScreenBuffer& screen) const override {
        Colours k = coloursOf(*engine_);
        Rect whole{0, 0, term::ScreenRows, term::ScreenCols};
        Canvas c(screen, area_, whole);
        drawFrame(c, title_, k.box);
        for (std::size_t i = 0; i < lines_.size(); ++i)
            c.text(2 + static_cast<int>(i), 3, lines_[i], k.box, area_.width - 6);
        auto fieldAttr = term::makeAttr(engine_->screenSetting(setting::FieldFore),
                                        engine_->screenSetting(setting::FieldBack));
        drawEditor(editor_, Canvas(screen, field_, whole), fieldAttr, focus_ == 0);
        ButtonRow shown = row_;
        shown.focus = focus_ - 1;
        shown.draw(c, k.box, k.highlight, k.key, focus_ > 0);
    }
    void handle(const term::InputEvent& e) override {
        if (const auto* k = std::get_if<term::KeyEvent>(&e)) return key(*k);
        const auto* m = std::get_if<term::MouseEvent>(&e);
        if (!m) return;
        if (m->action == term::MouseAction::Press && field_.contains(m->row, m->col)) focus_ = 0;
        if (focus_ == 0 && (field_.contains(m->row, m->col) || dragging_)) {
            dragging_ = m->action == term::MouseAction::Press ||
                        (dragging_ && m->action == term::MouseAction::Move);
            editor_.handleMouse(*m, field_.top, field_.left);
        }
        int i = row_.at(m->row, m->col);
        if (m->action == term::MouseAction::Press && m->button == term::MouseButton::Left) {
            pressed_ = i;
            if (i >= 0) focus_ = i + 1;
        } else if (m->action == term::MouseAction::Release) {
            if (i >= 0 && i == pressed_) finish(i == 0);
            pressed_ = -1;
        }
    }
    bool done() const override { return done_; }
    void decline() override { finish(false); }
    const std::optional<std::string>& result() const { return result_; }
    bool cursorInField() const { return focus_ == 0; }

  private:
    void key(const term::KeyEvent& k) {
        if (k.key == term::Key::Enter) return finish(focus_ != 2);
        if (k.key == term::Key::Escape) return finish(false);
        if (k.key == term::Key::Tab) {
            focus_ = (k.mods & term::mod::Shift) ? (focus_ + 2) % 3 : (focus_ + 1) % 3;
            return;
        }
        if (focus_ == 0) {
            editor_.setInsertMode(engine_->insertMode());
            editor_.handleKey(k, engine_->textClipboard());
            engine_->setInsertMode(editor_.insertMode());
        } else if (k.key == term::Key::Char && k.ch == ' ') {
            finish(focus_ == 1);
        } else if (k.key == term::Key::Left || k.key == term::Key::Right) {
            focus_ = focus_ == 1 ? 2 : 1;
        }
    }
    void finish(bool ok) {
        result_ = ok ? std::optional(editor_.text()) : std::nullopt;
        done_ = true;
    }

    Engine* engine_;
    std::string title_;
    TextEdit editor_;
    std::vector<std::string> lines_;
    ButtonRow row_;
    Rect area_, field_;
    int focus_ = 0;  // 0 the field, 1 OK, 2 Cancel
    int pressed_ = -1;
    bool dragging_ = false;
    bool done_ = false;
    std::optional<std::string> result_;
};

}  // namespace

int Engine::msgBox(std::string_view message, int type, std::string_view title) {
    // A timer's notice under another box waits behind it; OK is its only answer anyway.
    if (s_->timersUnderBox > 0 && type == box::Ok) {
        s_->notices.push_back({std::string(message), std::string(title)});
        return box::AnswerOk;
    }
    MessageLayer layer(*this, message, type, title);
    s_->modal(layer, {ModalBox::Kind::Message, std::string(title), std::string(message), type, {}});
    return layer.result();
}

std::string Engine::inputBox(std::string_view prompt, std::string_view title,
                             std::string_view defaultText, std::optional<int> left,
                             std::optional<int> top) {
    return inputBoxAnswer(prompt, title, defaultText, left, top).value_or(std::string());
}

std::optional<std::string> Engine::inputBoxAnswer(std::string_view prompt, std::string_view title,
                                                  std::string_view defaultText,
                                                  std::optional<int> left, std::optional<int> top) {
    InputLayer layer(*this, prompt, title, defaultText, left, top);
    s_->modal(layer, {ModalBox::Kind::Input, std::string(title), std::string(prompt), 0,
                      std::string(defaultText)});
    return layer.result();
}

}  // namespace engine
