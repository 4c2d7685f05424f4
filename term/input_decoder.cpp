#include "term/input_decoder.h"

#include <array>
#include <span>
#include <vector>

#include "term/cp437.h"

namespace term {
namespace {

constexpr char Esc = '\x1b';

struct FinalKey {
    char final;
    Key key;
    std::uint8_t ch;
    std::uint8_t mods;
};

// CSI sequences told apart by their final byte (modifiers come as a second parameter).
constexpr std::array<FinalKey, 15> CsiFinals = {{
    {'A', Key::Up, 0, 0},
    {'B', Key::Down, 0, 0},
    {'C', Key::Right, 0, 0},
    {'D', Key::Left, 0, 0},
    {'H', Key::Home, 0, 0},
    {'F', Key::End, 0, 0},
    {'Z', Key::Tab, 0, mod::Shift},
    {'P', Key::F1, 0, 0},
    {'Q', Key::F2, 0, 0},
    {'R', Key::F3, 0, 0},
    {'S', Key::F4, 0, 0},
    // rxvt's shifted arrows
    {'a', Key::Up, 0, mod::Shift},
    {'b', Key::Down, 0, mod::Shift},
    {'c', Key::Right, 0, mod::Shift},
    {'d', Key::Left, 0, mod::Shift},
}};

// SS3 sequences: cursor keys in application mode, F1-F4, the keypad in application mode.
constexpr std::array<FinalKey, 35> Ss3Finals = {{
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

const FinalKey* findFinal(std::span<const FinalKey> table, char final) {
    for (const auto& f : table) {
        if (f.final == final) return &f;
    }
    return nullptr;
}

// xterm's modifier parameter is 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
std::uint8_t modsFromParameter(int p) {
    if (p < 2) return 0;
    const int bits = p - 1;
    std::uint8_t mods = 0;
    if (bits & 1) mods |= mod::Shift;
    if (bits & 2) mods |= mod::Alt;
    if (bits & 4) mods |= mod::Ctrl;
    if (bits & 8) mods |= mod::Alt;
    return mods;
}

std::vector<int> splitParameters(std::string_view s) {
    std::vector<int> params{0};
    for (const char c : s) {
        if (c == ';' || c == ':') {
            params.push_back(0);
        } else if (c >= '0' && c <= '9') {
            int& p = params.back();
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
        if (auto* key = std::get_if<KeyEvent>(&*event)) key->mods |= mod::Alt;
    }
}

int utf8Length(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

void InputDecoder::feed(std::string_view bytes, TimePoint now) {
    if (buffer_.empty()) heldSince_ = now;
    buffer_.append(bytes);
    now_ = now;
}

void InputDecoder::expire() {
    expired_ = true;
}

std::optional<InputEvent> InputDecoder::next() {
    while (!buffer_.empty()) {
        std::optional<InputEvent> event;
        std::size_t used = 0;
        const Result r = decode(event, used);
        if (r == Result::Incomplete) return std::nullopt;
        buffer_.erase(0, used);
        heldSince_ = now_;
        // Expiry covers only the bytes held when it was declared.
        if (buffer_.empty()) expired_ = false;
        if (r == Result::Event) return event;
    }
    return std::nullopt;
}

InputDecoder::Result InputDecoder::decode(std::optional<InputEvent>& event, std::size_t& used) {
    if (buffer_[0] == Esc) return decodeEscape(event, used);
    return decodePlain(0, event, used);
}

InputDecoder::Result InputDecoder::decodePlain(std::size_t at, std::optional<InputEvent>& event,
                                               std::size_t& used) {
    const auto b = static_cast<std::uint8_t>(buffer_[at]);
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
    if (buffer_.size() < at + static_cast<std::size_t>(length)) {
        return expired_ ? Result::Skip : Result::Incomplete;
    }
    char32_t cp = b & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
        const auto c = static_cast<std::uint8_t>(buffer_[at + static_cast<std::size_t>(i)]);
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
    if (buffer_.size() == 1) {
        if (!expired_) return Result::Incomplete;
        event = KeyEvent{Key::Escape, 0, 0};
        used = 1;
        return Result::Event;
    }
    const char second = buffer_[1];
    if (second == '[') return decodeCsi(0, event, used);
    if (second == 'O') return decodeSs3(0, event, used);
    if (second == Esc) {
        // ESC ESC [ ... is how rxvt sends Alt with a cursor key; anything else is two Escapes.
        if (buffer_.size() == 2 && !expired_) return Result::Incomplete;
        if (buffer_.size() > 2 && (buffer_[2] == '[' || buffer_[2] == 'O')) {
            const Result r =
                buffer_[2] == '[' ? decodeCsi(1, event, used) : decodeSs3(1, event, used);
            addAlt(event);
            return r;
        }
        event = KeyEvent{Key::Escape, 0, 0};
        used = 1;
        return Result::Event;
    }
    const Result r = decodePlain(1, event, used);
    addAlt(event);
    return r;
}

InputDecoder::Result InputDecoder::decodeCsi(std::size_t at, std::optional<InputEvent>& event,
                                             std::size_t& used) {
    std::size_t i = at + 2;
    if (i == buffer_.size()) {
        if (!expired_) return Result::Incomplete;
        event = KeyEvent{Key::Char, '[', mod::Alt};
        used = i;
        return Result::Event;
    }
    if (buffer_[i] == 'M') return decodeX10Mouse(at, event, used);
    if (buffer_[i] == '[') {
        // The Linux console's F1-F5: ESC [ [ A to E.
        if (i + 1 == buffer_.size())
            return expired_ ? (used = i + 1, Result::Skip) : Result::Incomplete;
        used = i + 2;
        const char c = buffer_[i + 1];
        if (c < 'A' || c > 'E') return Result::Skip;
        event = KeyEvent{static_cast<Key>(static_cast<int>(Key::F1) + (c - 'A')), 0, 0};
        return Result::Event;
    }
    const bool mouse = buffer_[i] == '<';
    const bool privateMarker = buffer_[i] >= '<' && buffer_[i] <= '?';
    const std::size_t paramStart = i;
    while (i < buffer_.size()) {
        const char c = buffer_[i];
        // rxvt ends a shifted editing key with '$', which is otherwise an intermediate.
        if (c == '$' && !privateMarker) break;
        if (c >= 0x40 && c <= 0x7E) break;
        if (c < 0x20 || c > 0x3F) {
            used = i;
            return Result::Skip;
        }
        ++i;
    }
    if (i == buffer_.size()) {
        if (!expired_) return Result::Incomplete;
        used = i;
        return Result::Skip;
    }
    used = i + 1;
    const char final = buffer_[i];
    const std::string_view paramText = std::string_view(buffer_).substr(paramStart, i - paramStart);
    const std::vector<int> params = splitParameters(paramText);
    if (mouse) {
        if ((final != 'M' && final != 'm') || params.size() < 3) return Result::Skip;
        event = mouseEvent(params[0], params[1], params[2], final == 'm');
        return event ? Result::Event : Result::Skip;
    }
    if (privateMarker || paramText.find_first_of(" !\"#%&'()*+,-./") != std::string_view::npos) {
        return Result::Skip;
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
    std::size_t i = start;
    while (i < buffer_.size() && buffer_[i] >= '0' && buffer_[i] <= '9') ++i;
    if (i == buffer_.size()) {
        if (!expired_) return Result::Incomplete;
        used = i;
        if (i > start) return Result::Skip;
        event = KeyEvent{Key::Char, 'O', mod::Alt};
        return Result::Event;
    }
    used = i + 1;
    const std::vector<int> params =
        splitParameters(std::string_view(buffer_).substr(start, i - start));
    const FinalKey* f = findFinal(Ss3Finals, buffer_[i]);
    if (!f) return Result::Skip;
    event = keyWithMods(*f, modsFromParameter(params[0]));
    return Result::Event;
}

InputDecoder::Result InputDecoder::decodeX10Mouse(std::size_t at, std::optional<InputEvent>& event,
                                                  std::size_t& used) {
    if (buffer_.size() < at + 6) {
        if (!expired_) return Result::Incomplete;
        used = buffer_.size();
        return Result::Skip;
    }
    used = at + 6;
    auto value = [this, at](std::size_t i) {
        return static_cast<std::uint8_t>(buffer_[at + i]) - 32;
    };
    const int code = value(3);
    const bool release = (code & 3) == 3 && (code & (32 | 64)) == 0;
    event = mouseEvent(code, value(4), value(5), release);
    return event ? Result::Event : Result::Skip;
}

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
    lastClicks_ = m.button == MouseButton::Left && !again ? 1 : 0;
    lastClickRow_ = m.row;
    lastClickCol_ = m.col;
    lastClickTime_ = now_;
    return m;
}

}  // namespace term
