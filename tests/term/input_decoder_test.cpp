/*
 * Checks how raw terminal bytes become key and mouse events. feed takes bytes in with the time
 * they were read, next gives out finished events until none is left, and expire releases bytes
 * held back as a possible start of something longer. The table tests go through check and decode,
 * which feed a whole string in one read to a new decoder. The tests of split reads, expiry and
 * double clicks drive a decoder directly, because there the cuts and times decide the result.
 */
#include "term/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using term::InputDecoder;
using term::InputEvent;
using term::Key;
using term::KeyEvent;
using term::MouseAction;
using term::MouseButton;
using term::MouseEvent;
namespace mod = term::mod;

// An arbitrary origin for the times passed to feed. The decoder is told the time, so the tests can
// go through delays without waiting.
const InputDecoder::TimePoint T0{};

// An empty result from next means no finished event, not that all bytes are used up: some may
// still be held.
std::vector<InputEvent> decodeAll(InputDecoder& d) {
    std::vector<InputEvent> out;
    while (auto e = d.next()) out.push_back(*e);
    return out;
}

// Feeds the bytes at once, lets held bytes expire, and collects every event.
std::vector<InputEvent> decode(std::string_view bytes) {
    InputDecoder d;
    d.feed(bytes, T0);
    // Finished events are taken out first, then expire settles what is left. Without that second
    // round a lone Escape, or one followed only by '[', would give no event here.
    auto out = decodeAll(d);
    d.expire();
    for (auto& e : decodeAll(d)) out.push_back(e);
    return out;
}

// Words an event for failure messages, with enumerators as their numbers. What is neither a key
// nor a mouse event is taken for a resize.
std::string show(const InputEvent& e) {
    if (const auto* k = std::get_if<KeyEvent>(&e)) {
        return "key " + std::to_string(int(k->key)) + " ch " + std::to_string(k->ch) + " mods " +
               std::to_string(k->mods);
    }
    if (const auto* m = std::get_if<MouseEvent>(&e)) {
        return "mouse " + std::to_string(int(m->action)) + " button " +
               std::to_string(int(m->button)) + " at " + std::to_string(m->row) + "," +
               std::to_string(m->col) + " mods " + std::to_string(m->mods) + " clicks " +
               std::to_string(m->clicks);
    }
    return "resize";
}

std::string showAll(const std::vector<InputEvent>& events) {
    std::string s;
    for (const auto& e : events) s += "[" + show(e) + "] ";
    return s;
}

KeyEvent key(Key k, std::uint8_t mods = 0) {
    return {k, 0, mods};
}
KeyEvent ch(std::uint8_t c, std::uint8_t mods = 0) {
    return {Key::Char, c, mods};
}
// Leaves clicks at its default. Click counts have a test of their own further down.
MouseEvent mouse(MouseAction a, MouseButton b, int row, int col, std::uint8_t mods = 0) {
    MouseEvent m;
    m.action = a;
    m.button = b;
    m.row = row;
    m.col = col;
    m.mods = mods;
    return m;
}

// The bytes are a std::string so that a case can contain a zero byte, given with an explicit
// length.
struct Case {
    std::string bytes;
    std::vector<InputEvent> expected;
};

std::string printable(std::string_view bytes) {
    std::string s;
    for (const char c : bytes) {
        // Made unsigned first, as a negative char would count as below 0x20 and give a wrong table
        // index.
        const auto b = static_cast<unsigned char>(c);
        if (b == 0x1b) {
            s += "\\e";
        } else if (b < 0x20 || b >= 0x7F) {
            static constexpr char Hex[] = "0123456789abcdef";
            s += "\\x";
            s += Hex[b >> 4];
            s += Hex[b & 15];
        } else {
            s += c;
        }
    }
    return s;
}

// Each case gets a decoder of its own, so nothing held or remembered carries over to the next.
void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        const auto got = decode(c.bytes);
        EXPECT_EQ(got, c.expected) << "bytes \"" << printable(c.bytes) << "\" gave " << showAll(got)
                                   << " expected " << showAll(c.expected);
    }
}

TEST(InputDecoder, TextAndControlKeys) {
    // A control byte keeps its code and gets Ctrl, except where a key of its own exists, such as
    // Tab for 9. The last two cases are broken UTF-8: stray bytes give nothing, and a lead byte
    // without its continuation does not take the '(' with it. Some literals are split because a
    // hex escape would otherwise run on into letters such as the 'b' of "ber".
    check({
        {"a", {ch('a')}},
        {"Zz 9~", {ch('Z'), ch('z'), ch(' '), ch('9'), ch('~')}},
        {"\r", {key(Key::Enter)}},
        {"\n", {key(Key::Enter)}},
        {"\t", {key(Key::Tab)}},
        {"\x7f", {key(Key::Backspace)}},
        {"\x08", {key(Key::Backspace)}},
        {"\x1b", {key(Key::Escape)}},
        {"\x01", {ch(1, mod::Ctrl)}},
        {"\x03", {ch(3, mod::Ctrl)}},
        {"\x1a", {ch(26, mod::Ctrl)}},
        {"\x1c", {ch(0x1c, mod::Ctrl)}},
        {std::string("\0", 1), {ch(0, mod::Ctrl)}},  // Ctrl+@ (Ctrl+2, Ctrl+Space)
        // UTF-8 text arrives as code page 437 bytes; what it lacks is dropped.
        {"\xc3\xa9", {ch(0x82)}},
        {"\xc3\x9c"
         "ber",
         {ch(0x9a), ch('b'), ch('e'), ch('r')}},
        {"\xe2\x96\x91", {ch(0xB0)}},
        {"\xc2\xa3", {ch(0x9c)}},
        {"\xe4\xb8\x80x", {ch('x')}},
        {"\xf0\x9f\x98\x80!", {ch('!')}},
        {"\xff\xc3", {}},
        {"\xc3(", {ch('(')}},
    });
}

TEST(InputDecoder, AltAndEscapeSequences) {
    // An introducer alone, Escape with '[' or 'O', ends up as Alt and that character, but once a
    // parameter has followed, as in "1;", the held bytes are dropped instead. A report such as
    // "12;40R" gives nothing, although the same final byte in "1;5R" is Ctrl+F3.
    check({
        {"\x1bx", {ch('x', mod::Alt)}},
        {"\x1bQ", {ch('Q', mod::Alt)}},
        {"\x1b\x01", {ch(1, mod::Ctrl | mod::Alt)}},
        {"\x1b\x7f", {key(Key::Backspace, mod::Alt)}},
        {"\x1b\r", {key(Key::Enter, mod::Alt)}},
        {"\x1b\x1b", {key(Key::Escape), key(Key::Escape)}},
        {"\x1b[", {ch('[', mod::Alt)}},
        {"\x1bO", {ch('O', mod::Alt)}},
        {"\x1b\x1b[A", {key(Key::Up, mod::Alt)}},
        // Broken or unknown sequences vanish without swallowing what follows.
        {"\x1b[1;", {}},
        {"\x1b[99~a", {ch('a')}},
        {"\x1b[?1;2c"
         "b",
         {ch('b')}},
        {"\x1b[12;40R"
         "c",
         {ch('c')}},
        {"\x1b[200~", {}},
    });
}

TEST(InputDecoder, CursorAndEditingKeysInEveryForm) {
    // The modifier parameter is 1 plus Shift 1, Alt 2 and Ctrl 4, so 6 means Shift and Ctrl.
    // Another style puts the modifier in the last byte: '$' for Shift and '^' for Ctrl after a
    // number, a small letter for Shift after '[' and for Ctrl after 'O'.
    check({
        {"\x1b[A", {key(Key::Up)}},
        {"\x1b[B", {key(Key::Down)}},
        {"\x1b[C", {key(Key::Right)}},
        {"\x1b[D", {key(Key::Left)}},
        {"\x1bOA", {key(Key::Up)}},
        {"\x1bOD", {key(Key::Left)}},
        {"\x1b[H", {key(Key::Home)}},
        {"\x1b[F", {key(Key::End)}},
        {"\x1bOH", {key(Key::Home)}},
        {"\x1bOF", {key(Key::End)}},
        {"\x1b[1~", {key(Key::Home)}},
        {"\x1b[4~", {key(Key::End)}},
        {"\x1b[7~", {key(Key::Home)}},
        {"\x1b[8~", {key(Key::End)}},
        {"\x1b[2~", {key(Key::Insert)}},
        {"\x1b[3~", {key(Key::Delete)}},
        {"\x1b[5~", {key(Key::PageUp)}},
        {"\x1b[6~", {key(Key::PageDown)}},
        {"\x1b[Z", {key(Key::Tab, mod::Shift)}},
        {"\x1b[1;2A", {key(Key::Up, mod::Shift)}},
        {"\x1b[1;5C", {key(Key::Right, mod::Ctrl)}},
        {"\x1b[1;3D", {key(Key::Left, mod::Alt)}},
        {"\x1b[1;6B", {key(Key::Down, mod::Shift | mod::Ctrl)}},
        {"\x1b[1;2H", {key(Key::Home, mod::Shift)}},
        {"\x1b[3;5~", {key(Key::Delete, mod::Ctrl)}},
        {"\x1b[5;2~", {key(Key::PageUp, mod::Shift)}},
        {"\x1b[2$", {key(Key::Insert, mod::Shift)}},
        {"\x1b[3^", {key(Key::Delete, mod::Ctrl)}},
        {"\x1b[a", {key(Key::Up, mod::Shift)}},
        {"\x1bOd", {key(Key::Left, mod::Ctrl)}},
    });
}

TEST(InputDecoder, FunctionKeysInEveryForm) {
    // The numbers have gaps: F5 is 15 but F6 is 17, and F10 is 21 but F11 is 23, so a key cannot
    // be found by adding to a base. In "[[A" the second bracket belongs to the sequence, although
    // '[' lies in the range of final bytes.
    check({
        {"\x1bOP", {key(Key::F1)}},
        {"\x1bOQ", {key(Key::F2)}},
        {"\x1bOR", {key(Key::F3)}},
        {"\x1bOS", {key(Key::F4)}},
        {"\x1b[11~", {key(Key::F1)}},
        {"\x1b[15~", {key(Key::F5)}},
        {"\x1b[17~", {key(Key::F6)}},
        {"\x1b[18~", {key(Key::F7)}},
        {"\x1b[19~", {key(Key::F8)}},
        {"\x1b[20~", {key(Key::F9)}},
        {"\x1b[21~", {key(Key::F10)}},
        {"\x1b[23~", {key(Key::F11)}},
        {"\x1b[24~", {key(Key::F12)}},
        {"\x1b[[A", {key(Key::F1)}},
        {"\x1b[[E", {key(Key::F5)}},
        {"\x1b[1;2P", {key(Key::F1, mod::Shift)}},
        {"\x1b[1;5R", {key(Key::F3, mod::Ctrl)}},
        {"\x1b[15;2~", {key(Key::F5, mod::Shift)}},
        {"\x1bO2Q", {key(Key::F2, mod::Shift)}},
    });
}

// What a terminal sends for keys with modifiers once asked for modifyOtherKeys (xterm's
// CSI 27;m;k~) or in the fixed CSI u form (CSI k;m u), tmux's among them.
TEST(InputDecoder, KeysWithModifiersInModifyOtherKeysAndCsiUForms) {
    // The first form has the modifier before the key code, the second has it after. Shift goes
    // into the character: modifier 4 is Shift and Alt, so 113, 'q', comes out as 'Q' with Alt
    // only. Ctrl+I, code 105, becomes control code 9 and so a plain Tab, whereas code 9 with the
    // same modifier is the Tab key and keeps its Ctrl.
    check({
        {"\x1b[27;5;9~", {key(Key::Tab, mod::Ctrl)}},
        {"\x1b[9;5u", {key(Key::Tab, mod::Ctrl)}},
        {"\x1b[27;6;9~", {key(Key::Tab, mod::Ctrl | mod::Shift)}},
        {"\x1b[9;6u", {key(Key::Tab, mod::Ctrl | mod::Shift)}},
        {"\x1b[9;2u", {key(Key::Tab, mod::Shift)}},
        {"\x1b[27;5;13~", {key(Key::Enter, mod::Ctrl)}},
        {"\x1b[13;5u", {key(Key::Enter, mod::Ctrl)}},
        {"\x1b[27;3;113~", {ch('q', mod::Alt)}},
        {"\x1b[113;3u", {ch('q', mod::Alt)}},
        {"\x1b[27;4;113~", {ch('Q', mod::Alt)}},
        {"\x1b[27;3;81~", {ch('Q', mod::Alt)}},
        // Ctrl with a letter is its control code, as the plain byte gives it.
        {"\x1b[27;5;99~", {ch(3, mod::Ctrl)}},
        {"\x1b[99;5u", {ch(3, mod::Ctrl)}},
        {"\x1b[27;7;97~", {ch(1, mod::Ctrl | mod::Alt)}},
        // What has no sequence of its own is the same key either way.
        {"\x1b[27;5;105~", {key(Key::Tab)}},
        {"\x1b[27;5;32~", {ch(0, mod::Ctrl)}},
        {"\x1b[64;5u", {ch(0, mod::Ctrl)}},
        {"\x1b[109;5u", {key(Key::Enter)}},
        {"\x1b[27;5;104~", {key(Key::Backspace)}},
        {"\x1b[27;7;91~", {key(Key::Escape, mod::Alt)}},
        {"\x1b[27;5;49~", {ch('1', mod::Ctrl)}},
        // Shift is in the character already.
        {"\x1b[27;2;65~", {ch('A')}},
        {"\x1b[97;2u", {ch('A')}},
        {"\x1b[97u", {ch('a')}},
        {"\x1b[27;5;127~", {key(Key::Backspace, mod::Ctrl)}},
        {"\x1b[27;3;27~", {key(Key::Escape, mod::Alt)}},
        {"\x1b[233;3u", {ch(0x82, mod::Alt)}},
        // Codes with no key here vanish without swallowing what follows.
        {"\x1b[57399u"
         "a",
         {ch('a')}},
        {"\x1b[19968;3u", {}},
        {"\x1b[27;5~", {}},
    });
}

TEST(InputDecoder, KeypadInApplicationMode) {
    // The final letter is the keypad character plus 0x40: 'p' is 0x70 and stands for '0', 0x30,
    // and 'k' is 0x6B and stands for '+', 0x2B. 'M' gives 0x0D in the same way, which is Enter.
    check({
        {"\x1bOM", {key(Key::Enter)}},
        {"\x1bOp\x1bOq\x1bOy", {ch('0'), ch('1'), ch('9')}},
        {"\x1bOk\x1bOm\x1bOj\x1bOo\x1bOn", {ch('+'), ch('-'), ch('*'), ch('/'), ch('.')}},
    });
}

TEST(InputDecoder, MouseReports) {
    using A = MouseAction;
    using B = MouseButton;
    MouseEvent rightPress = mouse(A::Press, B::Right, 9, 19);
    // Reports give the column before the row and count from 1, so "11;6" is row 5, column 10. The
    // button number adds 4 for Shift, 8 for Alt, 16 for Ctrl, 32 for movement and 64 for the
    // wheel; 35 is thus a move with no button. In the older form "+&" is 43 and 38, less 32 column
    // 11 and row 6. Its release carries only the value 3, so the expected Left must come from the
    // press before it.
    check({
        {"\x1b[<0;11;6M", {mouse(A::Press, B::Left, 5, 10)}},
        {"\x1b[<0;11;6m", {mouse(A::Release, B::Left, 5, 10)}},
        {"\x1b[<1;1;1M", {mouse(A::Press, B::Middle, 0, 0)}},
        {"\x1b[<2;20;10M", {rightPress}},
        {"\x1b[<32;12;6M", {mouse(A::Move, B::Left, 5, 11)}},
        {"\x1b[<35;80;50M", {mouse(A::Move, B::None, 49, 79)}},
        {"\x1b[<64;3;4M", {mouse(A::WheelUp, B::None, 3, 2)}},
        {"\x1b[<65;3;4M", {mouse(A::WheelDown, B::None, 3, 2)}},
        {"\x1b[<66;3;4M", {}},
        {"\x1b[<4;5;5M", {mouse(A::Press, B::Left, 4, 4, mod::Shift)}},
        {"\x1b[<16;5;5M", {mouse(A::Press, B::Left, 4, 4, mod::Ctrl)}},
        {"\x1b[<8;5;5M", {mouse(A::Press, B::Left, 4, 4, mod::Alt)}},
        {"\x1b[<0;200;120M", {mouse(A::Press, B::Left, 119, 199)}},
        // X10 form: button, column and row each plus 32; a release does not name its button.
        {"\x1b[M +&\x1b[M#+&",
         {mouse(A::Press, B::Left, 5, 10), mouse(A::Release, B::Left, 5, 10)}},
        {"\x1b[M\"!!", {mouse(A::Press, B::Right, 0, 0)}},
        {"\x1b[MC+&", {mouse(A::Move, B::None, 5, 10)}},
        {"\x1b[M@,&", {mouse(A::Move, B::Left, 5, 11)}},
        {"\x1b[M`!!\x1b[Ma!!",
         {mouse(A::WheelUp, B::None, 0, 0), mouse(A::WheelDown, B::None, 0, 0)}},
    });
}

TEST(InputDecoder, SequencesSplitAcrossReadsWaitForTheirEnd) {
    const std::vector<std::string> whole = {"\x1b[1;2A",    "\x1b[<0;11;6M", "\x1bOP",
                                            "\xe2\x96\x91", "\x1b[M +&",     "\x1b[15~"};
    for (const auto& bytes : whole) {
        // Tries each cut that leaves bytes on both sides, including the one right after the Escape
        // and those inside a UTF-8 character.
        for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
            InputDecoder d;
            d.feed(bytes.substr(0, cut), T0);
            EXPECT_FALSE(d.next().has_value()) << printable(bytes) << " cut at " << cut;
            EXPECT_TRUE(d.holding());
            d.feed(bytes.substr(cut), T0 + 1ms);
            // The expected events are those of the uncut bytes, so a cut may change neither their
            // number nor their content.
            EXPECT_EQ(decodeAll(d), decode(bytes)) << printable(bytes) << " cut at " << cut;
            EXPECT_FALSE(d.holding());
        }
    }
}

TEST(InputDecoder, LoneEscapeWaitsUntilExpiredThenIsTheEscapeKey) {
    InputDecoder d;
    d.feed("\x1b", T0);
    EXPECT_FALSE(d.next().has_value());
    EXPECT_TRUE(d.holding());
    // The time is that of the read which brought the held byte, from which a caller can work out
    // how long to go on waiting.
    EXPECT_EQ(d.heldSince(), T0);
    d.expire();
    EXPECT_EQ(d.next(), InputEvent(key(Key::Escape)));
    // Expiry covers only the bytes held when it was declared.
    d.feed("\x1b", T0 + 1ms);
    EXPECT_FALSE(d.next().has_value());
    d.expire();
    EXPECT_EQ(decodeAll(d), std::vector<InputEvent>{key(Key::Escape)});
    // After expiry, a new sequence waits for its end again.
    d.feed("\x1b[", T0 + 1s);
    // This time the held bytes are a started sequence. The 'B' completes it, and no Escape or '['
    // key may appear.
    EXPECT_FALSE(d.next().has_value());
    d.feed("B", T0 + 1s);
    EXPECT_EQ(decodeAll(d), std::vector<InputEvent>{key(Key::Down)});
}

// A terminal sends Alt and a letter in one write; Escape and then a letter, however quickly,
// come in two reads and stay two keys (a slip never turns into Alt+Q).
TEST(InputDecoder, EscapeThenALetterInTwoReadsIsNeverAlt) {
    struct Reads {
        const char* name;
        std::vector<std::string> reads;  // 20 ms apart
        std::vector<InputEvent> expected;
    };
    // How the bytes are divided decides the meaning: Escape and 'q' in one read are Alt+q, in two
    // reads they are two keys. The exception is a second read that completes a sequence, such as
    // "[A", which still gives the cursor key.
    const Reads cases[] = {
        {"one read", {"\x1bq"}, {ch('q', mod::Alt)}},
        {"two reads", {"\x1b", "q"}, {key(Key::Escape), ch('q')}},
        {"typed text before", {"ab\x1b", "q"}, {ch('a'), ch('b'), key(Key::Escape), ch('q')}},
        {"Escape twice", {"\x1b", "\x1b", "q"}, {key(Key::Escape), key(Key::Escape), ch('q')}},
        {"Escape then O", {"\x1b", "O"}, {key(Key::Escape), ch('O')}},
        {"Escape then [", {"\x1b", "["}, {key(Key::Escape), ch('[')}},
        {"a sequence split after its Escape", {"\x1b", "[A"}, {key(Key::Up)}},
        {"Escape then Alt+q", {"\x1b", "\x1bq"}, {key(Key::Escape), ch('q', mod::Alt)}},
    };
    for (const auto& c : cases) {
        InputDecoder d;
        std::vector<InputEvent> got;
        auto at = T0;
        for (const auto& r : c.reads) {
            d.feed(r, at);
            // Events are taken out after each read, so the decoder has to decide with no knowledge
            // of the reads to come.
            for (auto& e : decodeAll(d)) got.push_back(e);
            at += 20ms;
        }
        // Needed for the cases ending in 'O' or '[', which could still be the start of a sequence.
        d.expire();
        for (auto& e : decodeAll(d)) got.push_back(e);
        EXPECT_EQ(got, c.expected) << c.name << ": " << showAll(got);
    }
}

// An escape sequence that never ends is dropped after MaxSequence bytes, and so is the rest
// of it up to its final byte, however long; what follows is read as usual.
TEST(InputDecoder, AnUnendingSequenceIsDroppedAfterItsBound) {
    const std::size_t bound = InputDecoder::MaxSequence;
    // Leading zeros leave a parameter's value alone, so these lengthen a sequence without changing
    // its meaning. The first case stays 10 bytes under the bound and is still Shift+Up; 32 more
    // zeros take the second over it. This needs a bound greater than 16, as the subtraction is
    // unsigned.
    const std::string zeros(bound - 16, '0');
    check({
        {"\x1b[" + zeros + "1;2A", {key(Key::Up, mod::Shift)}},
        {"\x1b[" + zeros + std::string(32, '0') + "1;2Az", {ch('z')}},
        {"\x1bO" + std::string(bound + 1, '5') + "Pz", {ch('z')}},
        {"\x1b[<" + std::string(bound, ';') + "M\x1b[A", {key(Key::Up)}},
    });
    // A megabyte of it, read by read: nothing comes of it, and the decoder holds no more
    // than one sequence's worth meanwhile.
    InputDecoder d;
    d.feed("\x1b[", T0);
    const std::string chunk(4096, ';');
    for (int i = 0; i < 256; ++i) {
        d.feed(chunk, T0);
        EXPECT_FALSE(d.next().has_value());
    }
    // The decoder is still skipping the sequence at this point but keeps none of its bytes, so
    // there is nothing for a caller to expire.
    EXPECT_FALSE(d.holding());
    // The 'H' is the final byte of the dropped sequence. It ends the skipping and must not come
    // out as Home or as text.
    d.feed("1;2H", T0);
    d.feed("x\x1b[B", T0);
    EXPECT_EQ(decodeAll(d), (std::vector<InputEvent>{ch('x'), key(Key::Down)}));
    // The tail of a sequence that time cut short is not typing either.
    d.feed("\x1b[1;", T0);
    EXPECT_FALSE(d.next().has_value());
    // Expiring a sequence with parameters gives no event, but the decoder remembers that its end
    // is outstanding. That is why "5C" disappears a second later and only the 'y' is a key.
    d.expire();
    EXPECT_FALSE(d.next().has_value());
    d.feed("5Cy", T0 + 1s);
    EXPECT_EQ(decodeAll(d), std::vector<InputEvent>{ch('y')});
}

TEST(InputDecoder, SecondLeftPressOnTheSameCellSoonAfterIsADoubleClick) {
    // Each step is one press and release fed in a single read. The time is counted from T0, not
    // from the step before.
    struct Press {
        std::string bytes;
        std::chrono::milliseconds at;
        int clicks;
    };
    struct Sequence {
        const char* name;
        std::vector<Press> presses;
    };
    const std::string left = "\x1b[<0;11;6M\x1b[<0;11;6m";
    const std::string leftElsewhere = "\x1b[<0;12;6M\x1b[<0;12;6m";
    const std::string right = "\x1b[<2;11;6M\x1b[<2;11;6m";
    const std::string x10Left = "\x1b[M +&\x1b[M#+&";
    // The limit of 400 ms is inclusive. A double click uses up the press before it, so a third
    // press counts as 1 again, and a press of another button in between also breaks the pair.
    const Sequence cases[] = {
        {"quick second press", {{left, 0ms, 1}, {left, 300ms, 2}}},
        {"at the limit", {{left, 0ms, 1}, {left, 400ms, 2}}},
        {"too slow", {{left, 0ms, 1}, {left, 401ms, 1}}},
        {"other cell", {{left, 0ms, 1}, {leftElsewhere, 100ms, 1}}},
        {"third press starts over", {{left, 0ms, 1}, {left, 100ms, 2}, {left, 200ms, 1}}},
        {"right button between", {{left, 0ms, 1}, {right, 50ms, 1}, {left, 100ms, 1}}},
        {"right button never doubles", {{right, 0ms, 1}, {right, 100ms, 1}}},
        {"X10 form too", {{x10Left, 0ms, 1}, {x10Left, 200ms, 2}}},
    };
    for (const auto& c : cases) {
        // One decoder serves a whole sequence, since it has to remember the previous press between
        // reads.
        InputDecoder d;
        for (std::size_t i = 0; i < c.presses.size(); ++i) {
            d.feed(c.presses[i].bytes, T0 + c.presses[i].at);
            const auto events = decodeAll(d);
            // The press and its release. The test must stop here on any other number, as the first
            // event is read next.
            ASSERT_EQ(events.size(), 2u) << c.name;
            EXPECT_EQ(std::get<MouseEvent>(events[0]).clicks, c.presses[i].clicks)
                << c.name << ", press " << i;
        }
    }
}

}  // namespace
