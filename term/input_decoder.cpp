#include "term/input_decoder.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <vector>

#include "term/cp437.h"

namespace term {
namespace {

constexpr char Esc = '\x1b';

// ch matters only when key is Key::Char. mods holds what the final byte implies by itself, as 'Z'
// implies Shift; modifiers from a parameter are added to it.
struct FinalKey {
    char final;
    Key key;
    std::uint8_t ch;
    std::uint8_t mods;
};

// Final bytes that mean the same key after CSI and after SS3 (modifiers come as a parameter).
constexpr std::array<FinalKey, 10> SharedFinals = {{
    {'A', Key::Up, 0, 0},
    {'B', Key::Down, 0, 0},
    {'C', Key::Right, 0, 0},
    {'D', Key::Left, 0, 0},
    {'H', Key::Home, 0, 0},
    {'F', Key::End, 0, 0},
    {'P', Key::F1, 0, 0},
    {'Q', Key::F2, 0, 0},
    {'R', Key::F3, 0, 0},
    {'S', Key::F4, 0, 0},
}};

// CSI's own final bytes.
constexpr std::array<FinalKey, 5> CsiFinals = {{
    {'Z', Key::Tab, 0, mod::Shift},
    // rxvt's shifted arrows
    {'a', Key::Up, 0, mod::Shift},
    {'b', Key::Down, 0, mod::Shift},
    {'c', Key::Right, 0, mod::Shift},
    {'d', Key::Left, 0, mod::Shift},
}};

// SS3's own: Enter and the keypad in application mode.
constexpr std::array<FinalKey, 25> Ss3Finals = {{
    {'M', Key::Enter, 0, 0},
    {'j', Key::Char, '*', 0},
    {'k', Key::Char, '+', 0},
    {'l', Key::Char, ',', 0},
    {'m', Key::Char, '-', 0},
    {'n', Key::Char, '.', 0},
    {'o', Key::Char, '/', 0},
    {'X', Key::Char, '=', 0},
    {'p', Key::Char, '0', 0},
    {'q', Key::Char, '1', 0},
    {'r', Key::Char, '2', 0},
    {'s', Key::Char, '3', 0},
    {'t', Key::Char, '4', 0},
    {'u', Key::Char, '5', 0},
    {'v', Key::Char, '6', 0},
    {'w', Key::Char, '7', 0},
    {'x', Key::Char, '8', 0},
    {'y', Key::Char, '9', 0},
    {'E', Key::Char, '5', 0},
    // rxvt's control arrows
    {'a', Key::Up, 0, mod::Ctrl},
    {'b', Key::Down, 0, mod::Ctrl},
    {'c', Key::Right, 0, mod::Ctrl},
    {'d', Key::Left, 0, mod::Ctrl},
    {'I', Key::Tab, 0, 0},
    {' ', Key::Char, ' ', 0},
}};

// Several numbers may lead to one key: 1 and 7 are both Home, 4 and 8 both End.
struct TildeKey {
    int number;
    Key key;
};

// CSI n ~ (xterm, VT220 and rxvt numbering).
constexpr std::array<TildeKey, 20> TildeKeys = {{
    {1, Key::Home},     {2, Key::Insert}, {3, Key::Delete}, {4, Key::End},  {5, Key::PageUp},
    {6, Key::PageDown}, {7, Key::Home},   {8, Key::End},    {11, Key::F1},  {12, Key::F2},
    {13, Key::F3},      {14, Key::F4},    {15, Key::F5},    {17, Key::F6},  {18, Key::F7},
    {19, Key::F8},      {20, Key::F9},    {21, Key::F10},   {23, Key::F11}, {24, Key::F12},
}};

// The key of a final byte: the introducer's own table first, then the shared one.
const FinalKey* findFinal(std::span<const FinalKey> own, char final) {
    for (const auto table : {own, std::span<const FinalKey>(SharedFinals)}) {
        for (const auto& f : table) {
            if (f.final == final) return &f;
        }
    }
    return nullptr;
}

// xterm's modifier parameter is 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
std::uint8_t modsFromParameter(int p) {
    // Parameter 6 leaves bits 5, which is Shift and Ctrl. An absent parameter arrives as 0 and,
    // like 1, means no modifiers. Alt and Meta both become mod::Alt.
    if (p < 2) return 0;
    const int bits = p - 1;
    std::uint8_t mods = 0;
    if (bits & 1) mods |= mod::Shift;
    if (bits & 2) mods |= mod::Alt;
    if (bits & 4) mods |= mod::Ctrl;
    if (bits & 8) mods |= mod::Alt;
    return mods;
}

// The result has at least one entry, so callers may read params[0] unchecked; an empty field
// counts as 0. Characters that are neither digits nor separators are passed over, which is why the
// SGR mouse text may keep its marker: "<0;10;5" gives 0, 10 and 5.
std::vector<int> splitParameters(std::string_view s) {
    std::vector<int> params{0};
    for (const char c : s) {
        if (c == ';' || c == ':') {
            params.push_back(0);
        } else if (c >= '0' && c <= '9') {
            int& p = params.back();
            // Once p reaches 100000 further digits are ignored, so it stays at or below 999999 and
            // a long run of digits cannot overflow int.
            if (p < 100000) p = p * 10 + (c - '0');
        }
    }
    return params;
}

KeyEvent keyWithMods(const FinalKey& f, std::uint8_t extra) {
    return {f.key, f.ch, static_cast<std::uint8_t>(f.mods | extra)};
}

void addAlt(std::optional<InputEvent>& event) {
    if (event) {
        // Mouse events keep the modifiers from their own report.
        if (auto* key = std::get_if<KeyEvent>(&*event)) key->mods |= mod::Alt;
    }
}

// A key code (a character's code point, or 9, 13, 27, 127 for Tab, Enter, Escape and
// Backspace) with xterm's modifier parameter. Shift is already in a character's code; Ctrl
// with a letter gives its control code, as the plain bytes do, so a key means the same
// whether the terminal sends it in this form or not.
std::optional<KeyEvent> modifiedKey(int code, int modifiers) {
    std::uint8_t mods = modsFromParameter(modifiers);
    switch (code) {
        case 9:
            return KeyEvent{Key::Tab, 0, mods};
        case 13:
            return KeyEvent{Key::Enter, 0, mods};
        case 27:
            return KeyEvent{Key::Escape, 0, mods};
        case 8:
        case 127:
            return KeyEvent{Key::Backspace, 0, mods};
        default:
            break;
    }
    if (code < 0x20 || code == 0x7F || code > 0x10FFFF) return std::nullopt;
    mods &= static_cast<std::uint8_t>(~mod::Shift);
    if (code >= 0x80) {
        const auto byte = unicodeToCp437(static_cast<char32_t>(code));
        if (!byte) return std::nullopt;
        return KeyEvent{Key::Char, *byte, mods};
    }
    auto ch = static_cast<std::uint8_t>(code);
    if ((modsFromParameter(modifiers) & mod::Shift) && ch >= 'a' && ch <= 'z')
        ch = static_cast<std::uint8_t>(ch - 'a' + 'A');
    if ((mods & mod::Ctrl) && ((ch >= 'a' && ch <= 'z') || (ch >= '@' && ch <= '_'))) ch &= 0x1F;
    if ((mods & mod::Ctrl) && (ch == ' ' || ch == '2')) ch = 0;  // Ctrl+@ as the NUL byte
    // Ctrl+I, Ctrl+M, Ctrl+H and Ctrl+[ are Tab, Enter, Backspace and Escape, as their bytes
    // are where the terminal sends no sequence.
    const std::uint8_t alt = mods & mod::Alt;
    if (ch == '\t') return KeyEvent{Key::Tab, 0, alt};
    if (ch == '\r') return KeyEvent{Key::Enter, 0, alt};
    if (ch == 0x08) return KeyEvent{Key::Backspace, 0, alt};
    if (ch == 0x1B) return KeyEvent{Key::Escape, 0, alt};
    return KeyEvent{Key::Char, ch, mods};
}

// C0 and C1 could only begin overlong forms and F5 upwards lies beyond U+10FFFF, so they give 0,
// as does a continuation byte without a lead.
int utf8Length(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

void InputDecoder::feed(std::string_view bytes, TimePoint now) {
    if (bytes.empty()) return;
    if (!holding()) heldSince_ = now;
    // Bytes already decoded go before more come; what is held is short (at most one read's
    // worth and an unfinished sequence).
    base_ += start_;
    buffer_.erase(0, start_);
    start_ = 0;
    if (!buffer_.empty() && buffer_.back() == Esc) readEnds_.push_back(base_ + buffer_.size() - 1);
    buffer_.append(bytes);
    now_ = now;
}

void InputDecoder::expire() {
    expired_ = true;
}

bool InputDecoder::splitAfter(std::size_t at) const {
    const std::uint64_t p = position(at);
    return std::find(readEnds_.begin(), readEnds_.end(), p) != readEnds_.end();
}

std::optional<InputEvent> InputDecoder::next() {
    while (holding()) {
        in_ = std::string_view(buffer_).substr(start_);
        std::optional<InputEvent> event;
        std::size_t used = 0;
        const Result r = decode(event, used);
        if (r == Result::Incomplete) return std::nullopt;
        start_ += used;
        heldSince_ = now_;
        std::erase_if(readEnds_, [this](std::uint64_t p) { return p < position(0); });
        if (!holding()) {
            // Expiry covers only the bytes held when it was declared.
            expired_ = false;
            base_ += start_;
            buffer_.clear();
            start_ = 0;
        }
        if (r == Result::Event) return event;
    }
    return std::nullopt;
}

InputDecoder::Result InputDecoder::decode(std::optional<InputEvent>& event, std::size_t& used) {
    if (discarding_) {
        // The rest of a dropped sequence: its parameters and intermediates, then its final
        // byte; anything else ends it and is read as itself.
        std::size_t i = 0;
        while (i < in_.size() && in_[i] >= 0x20 && in_[i] <= 0x3F) ++i;
        if (i < in_.size()) {
            discarding_ = false;
            if (in_[i] >= 0x40 && in_[i] <= 0x7E) ++i;
        }
        if (i > 0) {
            used = i;
            return Result::Skip;
        }
    }
    if (in_[0] == Esc) return decodeEscape(event, used);
    return decodePlain(0, event, used);
}

InputDecoder::Result InputDecoder::decodePlain(std::size_t at, std::optional<InputEvent>& event,
                                               std::size_t& used) {
    const auto b = static_cast<std::uint8_t>(in_[at]);
    used = at + 1;
    auto key = [&event](Key k, std::uint8_t ch = 0, std::uint8_t mods = 0) {
        event = KeyEvent{k, ch, mods};
        return Result::Event;
    };
    switch (b) {
        case '\r':
        case '\n':
            return key(Key::Enter);
        case '\t':
            return key(Key::Tab);
        case 0x7F:
        case 0x08:
            return key(Key::Backspace);
        case 0x1B:
            return key(Key::Escape);
        default:
            break;
    }
    if (b < 0x20) return key(Key::Char, b, mod::Ctrl);
    if (b < 0x80) return key(Key::Char, b);
    const int length = utf8Length(b);
    if (length == 0) return Result::Skip;
    if (in_.size() < at + static_cast<std::size_t>(length)) {
        return expired_ ? Result::Skip : Result::Incomplete;
    }
    char32_t cp = b & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
        const auto c = static_cast<std::uint8_t>(in_[at + static_cast<std::size_t>(i)]);
        if ((c & 0xC0) != 0x80) return Result::Skip;
        cp = (cp << 6) | (c & 0x3F);
    }
    used = at + static_cast<std::size_t>(length);
    const auto byte = unicodeToCp437(cp);
    if (!byte) return Result::Skip;
    return key(Key::Char, *byte);
}

InputDecoder::Result InputDecoder::decodeEscape(std::optional<InputEvent>& event,
                                                std::size_t& used) {
    const auto escapeKey = [&] {
        event = KeyEvent{Key::Escape, 0, 0};
        used = 1;
        return Result::Event;
    };
    if (in_.size() == 1) return expired_ ? escapeKey() : Result::Incomplete;
    const char second = in_[1];
    if (second == '[') return decodeCsi(0, event, used);
    if (second == 'O') return decodeSs3(0, event, used);
    // A terminal sends Alt and a key in one write; Escape pressed before a key is two keys.
    if (splitAfter(0)) return escapeKey();
    if (second == Esc) {
        // ESC ESC [ ... is how rxvt sends Alt with a cursor key; anything else is two Escapes.
        if (in_.size() == 2 && !expired_) return Result::Incomplete;
        if (in_.size() > 2 && (in_[2] == '[' || in_[2] == 'O')) {
            const Result r = in_[2] == '[' ? decodeCsi(1, event, used) : decodeSs3(1, event, used);
            addAlt(event);
            return r;
        }
        return escapeKey();
    }
    const Result r = decodePlain(1, event, used);
    addAlt(event);
    return r;
}

// ESC and one byte that waited in vain for the rest of a sequence: Alt with that byte when
// one read brought both, else the Escape key alone (the byte is read next, as typed).
InputDecoder::Result InputDecoder::cutShort(std::size_t at, std::optional<InputEvent>& event,
                                            std::size_t& used) {
    if (splitAfter(at)) {
        event = KeyEvent{Key::Escape, 0, 0};
        used = at + 1;
    } else {
        event = KeyEvent{Key::Char, static_cast<std::uint8_t>(in_[at + 1]), mod::Alt};
        used = at + 2;
    }
    return Result::Event;
}

InputDecoder::Result InputDecoder::tooLong(std::size_t i, std::size_t& used) {
    used = i;
    discarding_ = true;
    return Result::Skip;
}

std::size_t InputDecoder::resumeScan(std::size_t at, std::size_t from) const {
    if (pendingAt_ != position(at)) return from;
    return std::max<std::size_t>(from, static_cast<std::size_t>(pendingScanned_ - position(0)));
}

InputDecoder::Result InputDecoder::waitForMore(std::size_t at, std::size_t scanned) {
    pendingAt_ = position(at);
    pendingScanned_ = position(scanned);
    return Result::Incomplete;
}

InputDecoder::Result InputDecoder::decodeCsi(std::size_t at, std::optional<InputEvent>& event,
                                             std::size_t& used) {
    std::size_t i = at + 2;
    if (i == in_.size()) return expired_ ? cutShort(at, event, used) : Result::Incomplete;
    if (in_[i] == 'M') return decodeX10Mouse(at, event, used);
    if (in_[i] == '[') {
        // The Linux console's F1-F5: ESC [ [ A to E.
        if (i + 1 == in_.size())
            return expired_ ? (used = i + 1, Result::Skip) : Result::Incomplete;
        used = i + 2;
        const char c = in_[i + 1];
        if (c < 'A' || c > 'E') return Result::Skip;
        event = KeyEvent{static_cast<Key>(static_cast<int>(Key::F1) + (c - 'A')), 0, 0};
        return Result::Event;
    }
    const bool mouse = in_[i] == '<';
    const bool privateMarker = in_[i] >= '<' && in_[i] <= '?';
    const std::size_t paramStart = i;
    for (i = resumeScan(at, i); i < in_.size(); ++i) {
        const char c = in_[i];
        // rxvt ends a shifted editing key with '$', which is otherwise an intermediate.
        if (c == '$' && !privateMarker) break;
        if (c >= 0x40 && c <= 0x7E) break;
        if (c < 0x20 || c > 0x3F) {
            used = i;
            return Result::Skip;
        }
        if (i - at >= MaxSequence) return tooLong(i, used);
    }
    if (i == in_.size()) {
        if (!expired_) return waitForMore(at, i);
        // What still comes of a sequence that time cut short is its tail, not typing.
        discarding_ = true;
        used = i;
        return Result::Skip;
    }
    used = i + 1;
    const char final = in_[i];
    const std::string_view paramText = in_.substr(paramStart, i - paramStart);
    const std::vector<int> params = splitParameters(paramText);
    if (mouse) {
        if ((final != 'M' && final != 'm') || params.size() < 3) return Result::Skip;
        event = mouseEvent(params[0], params[1], params[2], final == 'm');
        return event ? Result::Event : Result::Skip;
    }
    if (privateMarker || paramText.find_first_of(" !\"#%&'()*+,-./") != std::string_view::npos) {
        return Result::Skip;
    }
    // A key with modifiers in xterm's modifyOtherKeys form and in the fixed CSI u form.
    std::optional<KeyEvent> other;
    if (final == '~' && params.size() >= 3 && params[0] == 27)
        other = modifiedKey(params[2], params[1]);
    if (final == 'u') other = modifiedKey(params[0], params.size() > 1 ? params[1] : 1);
    if (final == 'u' || other) {
        if (!other) return Result::Skip;
        event = *other;
        return Result::Event;
    }
    const std::uint8_t mods = params.size() > 1 ? modsFromParameter(params[1]) : 0;
    if (final == '~' || final == '$' || final == '^' || final == '@') {
        for (const auto& t : TildeKeys) {
            if (t.number != params[0]) continue;
            std::uint8_t extra = final == '$'   ? mod::Shift
                                 : final == '^' ? mod::Ctrl
                                 : final == '@' ? mod::Ctrl | mod::Shift
                                                : 0;
            event = KeyEvent{t.key, 0, static_cast<std::uint8_t>(mods | extra)};
            return Result::Event;
        }
        return Result::Skip;
    }
    // With a first parameter other than 1, CSI ... R is a cursor report, not F3.
    if (params[0] > 1) return Result::Skip;
    const FinalKey* f = findFinal(CsiFinals, final);
    if (!f) return Result::Skip;
    event = keyWithMods(*f, mods);
    return Result::Event;
}

InputDecoder::Result InputDecoder::decodeSs3(std::size_t at, std::optional<InputEvent>& event,
                                             std::size_t& used) {
    const std::size_t start = at + 2;
    std::size_t i = resumeScan(at, start);
    for (; i < in_.size() && in_[i] >= '0' && in_[i] <= '9'; ++i)
        if (i - at >= MaxSequence) return tooLong(i, used);
    if (i == in_.size()) {
        if (!expired_) return waitForMore(at, i);
        if (i == start) return cutShort(at, event, used);
        discarding_ = true;
        used = i;
        return Result::Skip;
    }
    used = i + 1;
    const std::vector<int> params = splitParameters(in_.substr(start, i - start));
    const FinalKey* f = findFinal(Ss3Finals, in_[i]);
    if (!f) return Result::Skip;
    event = keyWithMods(*f, modsFromParameter(params[0]));
    return Result::Event;
}

InputDecoder::Result InputDecoder::decodeX10Mouse(std::size_t at, std::optional<InputEvent>& event,
                                                  std::size_t& used) {
    if (in_.size() < at + 6) {
        if (!expired_) return Result::Incomplete;
        used = in_.size();
        return Result::Skip;
    }
    used = at + 6;
    auto value = [this, at](std::size_t i) { return static_cast<std::uint8_t>(in_[at + i]) - 32; };
    const int code = value(3);
    const bool release = (code & 3) == 3 && (code & (32 | 64)) == 0;
    event = mouseEvent(code, value(4), value(5), release);
    return event ? Result::Event : Result::Skip;
}

// Takes 1-based positions from both mouse forms. Only presses and releases change the remembered
// state; motion and wheel events return before it, so they do not break up a double click.
std::optional<InputEvent> InputDecoder::mouseEvent(int code, int col, int row, bool release) {
    if (col < 1 || row < 1 || (code & 128)) return std::nullopt;
    MouseEvent m;
    m.row = row - 1;
    m.col = col - 1;
    if (code & 4) m.mods |= mod::Shift;
    if (code & 8) m.mods |= mod::Alt;
    if (code & 16) m.mods |= mod::Ctrl;
    if (code & 64) {
        if (release || (code & 3) > 1) return std::nullopt;
        m.action = (code & 3) == 0 ? MouseAction::WheelUp : MouseAction::WheelDown;
        return m;
    }
    constexpr std::array<MouseButton, 4> Buttons = {MouseButton::Left, MouseButton::Middle,
                                                    MouseButton::Right, MouseButton::None};
    m.button = Buttons[static_cast<std::size_t>(code & 3)];
    if (code & 32) {
        m.action = MouseAction::Move;
        return m;
    }
    if (release) {
        m.action = MouseAction::Release;
        // The X10 form does not say which button came up.
        if (m.button == MouseButton::None) m.button = x10Held_;
        x10Held_ = MouseButton::None;
        return m;
    }
    m.action = MouseAction::Press;
    x10Held_ = m.button;
    const bool again = m.button == MouseButton::Left && lastClicks_ == 1 &&
                       lastClickRow_ == m.row && lastClickCol_ == m.col &&
                       now_ - lastClickTime_ <= DoubleClickInterval;
    m.clicks = again ? 2 : 1;
    // A double click stores 0, so a third quick press counts as a single click again and a fourth
    // can complete a new pair. A press of another button also breaks the pair.
    lastClicks_ = m.button == MouseButton::Left && !again ? 1 : 0;
    lastClickRow_ = m.row;
    lastClickCol_ = m.col;
    lastClickTime_ = now_;
    return m;
}

}  // namespace term
