/*
 * Drives an Engine with scripted input and records what it shows. Ordinary keys and mouse events
 * go straight to Engine::dispatch, while input meant for a modal box is pushed into the headless
 * front end by the callback that runs when the box opens. That callback takes its input from a
 * queue of prepared answers, so an answer has to be queued before the call that opens its box.
 * Timers run as advance steps the clock from one due time to the next. The rest turns the screen
 * buffer into text and colour digits for comparison.
 */
#include "support/test_driver.h"

#include <variant>

#include "support/scripted_clock.h"
#include "term/headless_frontend.h"

namespace engine {

namespace {

term::KeyEvent keyOf(term::Key k, std::uint8_t mods = 0) {
    return {k, 0, mods};
}
// Going through an unsigned byte keeps code page characters from 0x80 up at their own value where
// char is signed.
term::KeyEvent charOf(char c, std::uint8_t mods = 0) {
    return {term::Key::Char, static_cast<std::uint8_t>(c), mods};
}

term::MouseEvent mouseAt(term::MouseAction a, int row, int col, int clicks = 1,
                         term::MouseButton b = term::MouseButton::Left) {
    return {a, b, row, col, 0, clicks};
}

using Answer = std::variant<int, std::optional<std::string>, std::vector<term::InputEvent>>;

}  // namespace

// Members are built in the order they are declared: the engine is constructed from frontEnd and
// clock, so both must stay above it. The observer is set in the constructor's body, when the
// answer queue and the box list it uses exist as well.
struct TestDriver::Impl {
    Impl(Devices devices, pc::MonotonicClock* given)
        : clock(given ? *given : ownClock), engine(frontEnd, clock, devices) {
        engine.setModalObserver([this](const ModalBox& box) { opened(box); });
    }

    // Runs as a box opens and uses up at most one queued answer, which it turns into input events
    // for the front end. With no answer queued it records the box and pushes nothing.
    void opened(const ModalBox& box) {
        boxes.push_back(box);
        // Copied before any answer is pushed, so the picture shows nothing of the answer's effect.
        atLastBox = engine.screen();
        if (answers.empty()) return;
        Answer a = std::move(answers.front());
        answers.pop_front();
        if (auto* events = std::get_if<std::vector<term::InputEvent>>(&a)) {
            for (const auto& e : *events) frontEnd.push(e);
        } else if (auto* text = std::get_if<std::optional<std::string>>(&a)) {
            if (!*text) {
                frontEnd.push(keyOf(term::Key::Escape));
                return;
            }
            // Home, Shift+End and Delete select and remove the text already in the field, so the
            // answer replaces a default instead of being added to it. An empty answer therefore
            // confirms an empty field, unlike nullopt, which sends Escape.
            frontEnd.push(keyOf(term::Key::Home));
            frontEnd.push(keyOf(term::Key::End, term::mod::Shift));
            frontEnd.push(keyOf(term::Key::Delete));
            for (char c : **text) frontEnd.push(charOf(c));
            frontEnd.push(keyOf(term::Key::Enter));
        } else {
            frontEnd.push(resultKey(std::get<int>(a)));
        }
    }

    // Maps a button result to the key that chooses it: 6 becomes 'y', 2 becomes Escape. Result 1
    // has no case of its own and gets Enter, as does a value outside 2 to 7.
    static term::KeyEvent resultKey(int result) {
        switch (result) {
            case 2:
                return keyOf(term::Key::Escape);
            case 3:
                return charOf('a');
            case 4:
                return charOf('r');
            case 5:
                return charOf('i');
            case 6:
                return charOf('y');
            case 7:
                return charOf('n');
            default:
                return keyOf(term::Key::Enter);
        }
    }

    // Built even when the caller passes a clock, in which case the reference below is bound to the
    // caller's and this one stays idle.
    pc::ScriptedClock ownClock;
    pc::MonotonicClock& clock;
    term::HeadlessFrontEnd frontEnd;
    Engine engine;
    std::deque<Answer> answers;
    std::vector<ModalBox> boxes;
    term::ScreenBuffer atLastBox;
};

TestDriver::TestDriver(Devices devices, pc::MonotonicClock* clock)
    : impl_(std::make_unique<Impl>(devices, clock)) {}
TestDriver::~TestDriver() = default;

Engine& TestDriver::engine() {
    return impl_->engine;
}
pc::MonotonicClock& TestDriver::clock() {
    return impl_->clock;
}
void TestDriver::start(std::string_view startupForm) {
    impl_->engine.start(startupForm);
}

Form& TestDriver::form(std::string_view formName) {
    return impl_->engine.form(formName);
}

// Splits at the first dot, then at the first parenthesis: "Calen.l1(24)" gives form "Calen", name
// "l1" and index 24. Without a parenthesis the index stays NotAnArray. A path without a dot throws
// EngineError, and a parenthesis not followed by a number makes std::stoi throw.
Control& TestDriver::control(std::string_view path) {
    auto dot = path.find('.');
    if (dot == std::string_view::npos)
        throw EngineError(Errc::NoSuchControl, "No control named in " + std::string(path));
    Form& f = form(path.substr(0, dot));
    std::string_view rest = path.substr(dot + 1);
    int index = NotAnArray;
    if (auto open = rest.find('('); open != std::string_view::npos) {
        // std::stoi stops at the first character that is not a digit, so the closing parenthesis
        // need not be cut off.
        index = std::stoi(std::string(rest.substr(open + 1)));
        rest = rest.substr(0, open);
    }
    return f.control(rest, index);
}

namespace {
// Adds the control's position to the client area's origin to get a screen cell. Sizes are halved
// after taking one off, so height 3 and width 10 give offsets 1 and 4, and a size of 1 gives 0.
std::pair<int, int> centreOf(const Control& c) {
    Rect client = c.form().client();
    return {client.top + c.top() + (c.height() - 1) / 2,
            client.left + c.left() + (c.width() - 1) / 2};
}
}  // namespace

void TestDriver::click(std::string_view path) {
    auto [r, c] = centreOf(control(path));
    clickAt(r, c);
}

void TestDriver::doubleClick(std::string_view path) {
    auto [r, c] = centreOf(control(path));
    doubleClickAt(r, c);
}

void TestDriver::clickAt(int row, int col) {
    pressAt(row, col);
    releaseAt(row, col);
}

// Sends press, release, press, release. Events given to dispatch bypass the input decoder, so the
// second press has to carry its click count of 2 itself.
void TestDriver::doubleClickAt(int row, int col) {
    clickAt(row, col);
    impl_->engine.dispatch(mouseAt(term::MouseAction::Press, row, col, 2));
    releaseAt(row, col);
}

void TestDriver::pressAt(int row, int col) {
    impl_->engine.dispatch(mouseAt(term::MouseAction::Press, row, col));
}

void TestDriver::releaseAt(int row, int col) {
    impl_->engine.dispatch(mouseAt(term::MouseAction::Release, row, col));
}

// Differs from moveTo only in the button: mouseAt defaults to Left, which marks the move as a
// drag.
void TestDriver::dragTo(int row, int col) {
    impl_->engine.dispatch(mouseAt(term::MouseAction::Move, row, col));
}

void TestDriver::moveTo(int row, int col) {
    impl_->engine.dispatch(mouseAt(term::MouseAction::Move, row, col, 1, term::MouseButton::None));
}

void TestDriver::moveOver(std::string_view path) {
    auto [r, c] = centreOf(control(path));
    moveTo(r, c);
}

// Sends one event for each notch: -3 gives three WheelUp events, and 0 gives none.
void TestDriver::wheel(int row, int col, int notches) {
    auto action = notches > 0 ? term::MouseAction::WheelDown : term::MouseAction::WheelUp;
    for (int i = 0; i < std::abs(notches); ++i)
        impl_->engine.dispatch(mouseAt(action, row, col, 1, term::MouseButton::None));
}

namespace {
// Tries the three list classes in turn and calls f with the concrete type. The body of f is
// compiled for each of them, so it may use only what all three offer.
template <class F>
void withList(Control& c, F f) {
    if (auto* l = dynamic_cast<ListBox*>(&c)) return f(*l);
    if (auto* l = dynamic_cast<FileListBox*>(&c)) return f(*l);
    if (auto* l = dynamic_cast<DirListBox*>(&c)) return f(*l);
    throw EngineError(Errc::NoSuchControl, c.name() + " is not a list");
}
}  // namespace

void TestDriver::clickItem(std::string_view path, int item) {
    Control& c = control(path);
    withList(c, [&](auto& list) {
        // Showing the item may scroll the list, so topIndex must be read after this call.
        list.showItem(item);
        Rect client = c.form().client();
        // Item 12 in a list whose top item is 8 lies four rows below the list's first row.
        clickAt(client.top + c.top() + item - list.topIndex(), client.left + c.left());
    });
}

void TestDriver::doubleClickItem(std::string_view path, int item) {
    Control& c = control(path);
    withList(c, [&](auto& list) {
        list.showItem(item);
        Rect client = c.form().client();
        doubleClickAt(client.top + c.top() + item - list.topIndex(), client.left + c.left());
    });
}

// Sends one event a byte, with no modifiers. Bytes that have a named key go through press; "\r\n"
// therefore gives Enter twice.
void TestDriver::type(std::string_view text) {
    for (char ch : text) {
        switch (ch) {
            case '\r':
            case '\n':
                press(term::Key::Enter);
                break;
            case '\t':
                press(term::Key::Tab);
                break;
            case '\b':
                press(term::Key::Backspace);
                break;
            case 27:
                press(term::Key::Escape);
                break;
            default:
                impl_->engine.dispatch(charOf(ch));
        }
    }
}

void TestDriver::press(term::Key key, std::uint8_t mods) {
    impl_->engine.dispatch(keyOf(key, mods));
}

void TestDriver::alt(char letter) {
    impl_->engine.dispatch(charOf(letter, term::mod::Alt));
}

// Setting bit 0x20 folds upper case to lower, and the letter becomes its control code: 'C' and 'c'
// both give 3 with the Ctrl modifier. The arithmetic holds for letters only.
void TestDriver::ctrl(char letter) {
    char lower = static_cast<char>(letter | 0x20);
    impl_->engine.dispatch(term::KeyEvent{
        term::Key::Char, static_cast<std::uint8_t>(lower - 'a' + 1), term::mod::Ctrl});
}

// Stops the clock at each due time, so a handler sees the time its timer was due and not the end
// of the span. The next due time is asked for afresh after each firing, which takes in timers set
// by a handler. A timer due exactly at the target still fires.
void TestDriver::advance(std::chrono::milliseconds by) {
    auto target = impl_->clock.now() + by;
    while (auto due = impl_->engine.nextTimerDue()) {
        if (*due > target || impl_->engine.ended()) break;
        impl_->clock.sleepUntil(*due);
        impl_->engine.fireDueTimers();
    }
    // Covers the stretch after the last due timer, and brings the clock to the target even when
    // the loop broke off because the engine ended.
    impl_->clock.sleepUntil(target);
    impl_->engine.fireDueTimers();
}

// The three kinds of answer share one queue, so they are used in the order of the calls, whatever
// their kind.
void TestDriver::answerNextBox(int result) {
    impl_->answers.emplace_back(result);
}

void TestDriver::answerNextInput(std::optional<std::string> text) {
    impl_->answers.emplace_back(std::move(text));
}

void TestDriver::inputForNextBox(std::vector<term::InputEvent> events) {
    impl_->answers.emplace_back(std::move(events));
}

const std::vector<ModalBox>& TestDriver::boxes() const {
    return impl_->boxes;
}

// Returns a copy, which stays valid after clearBoxes or the opening of another box.
std::optional<ModalBox> TestDriver::lastBox() const {
    if (impl_->boxes.empty()) return std::nullopt;
    return impl_->boxes.back();
}

// Leaves the queued answers and the saved screen as they are.
void TestDriver::clearBoxes() {
    impl_->boxes.clear();
}

const term::ScreenBuffer& TestDriver::screenAtLastBox() const {
    return impl_->atLastBox;
}

const term::ScreenBuffer& TestDriver::screen() const {
    return impl_->engine.screen();
}

// Bytes below 0x80 without a case pass through unchanged, a zero cell reads as a space, and bytes
// from 0x80 up without a case become '?'.
char plainGlyph(std::uint8_t ch) {
    switch (ch) {
        case 0xDA:
        case 0xBF:
        case 0xC0:
        case 0xD9:
        case 0xC9:
        case 0xBB:
        case 0xC8:
        case 0xBC:
            return '+';
        case 0xC4:
            return '-';
        case 0xCD:
            return '=';
        case 0xB3:
        case 0xBA:
            return '|';
        case 0xDB:
        case 0xDC:
        case 0xDF:
        case 0xFE:
            return '#';
        case 0xB0:
            return '.';
        case 0xB1:
            return ':';
        case 0xB2:
            return '%';
        case 0x18:
            return '^';
        case 0x19:
            return 'v';
        case 0x1A:
        case 0x10:
            return '>';
        case 0x1B:
        case 0x11:
            return '<';
        case 0x07:
            return '*';
        case 0:
            return ' ';
        default:
            return ch < 0x80 ? static_cast<char>(ch) : '?';
    }
}

// Cells outside the screen read as spaces, so each row has the full width of the area whatever
// part of it is visible.
std::string TestDriver::screenText(Rect area, bool raw) const {
    const auto& s = screen();
    std::string out;
    for (int r = area.top; r < area.bottom(); ++r) {
        for (int c = area.left; c < area.right(); ++c) {
            std::uint8_t ch = s.contains(r, c) ? s.at(r, c).ch : ' ';
            out += raw ? static_cast<char>(ch) : plainGlyph(ch);
        }
        out += '\n';
    }
    return out;
}

std::string TestDriver::colours(Rect area) const {
    static constexpr char hex[] = "0123456789ABCDEF";
    const auto& s = screen();
    std::string out;
    for (int r = area.top; r < area.bottom(); ++r) {
        for (int c = area.left; c < area.right(); ++c) {
            std::uint8_t a = s.contains(r, c) ? s.at(r, c).attr : 0;
            // The mask keeps the background within the sixteen digits of the table.
            out += hex[term::backOf(a) & 15];
            out += hex[term::foreOf(a)];
        }
        out += '\n';
    }
    return out;
}

std::string TestDriver::rowText(int row) const {
    std::string t = screenText({row, 0, 1, term::ScreenCols});
    // Drops the newline that screenText puts after the one row asked for.
    t.pop_back();
    return t;
}

}  // namespace engine
