#include <gtest/gtest.h>

#include "marked_text.h"

namespace {

using engine::TextEdit;
using term::Key;
using namespace textedit_test;
namespace mod = term::mod;

struct KeyCase {
    const char* start;
    Steps steps;
    const char* expected;
};

void runCases(bool multiLine, const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
        TextEdit edit(multiLine);
        edit.setViewSize(3, 40);
        TestClipboard clipboard;
        load(edit, c.start);
        press(edit, c.steps, clipboard);
        EXPECT_EQ(marked(edit), c.expected) << "starting from \"" << c.start << "\"";
    }
}

const auto Left = key(Key::Left);
const auto Right = key(Key::Right);
const auto Up = key(Key::Up);
const auto Down = key(Key::Down);
const auto Home = key(Key::Home);
const auto End = key(Key::End);
const auto PgUp = key(Key::PageUp);
const auto PgDn = key(Key::PageDown);
const auto Ins = key(Key::Insert);
const auto Del = key(Key::Delete);
const auto Bksp = key(Key::Backspace);
const auto Enter = key(Key::Enter);
const auto CtrlLeft = key(Key::Left, mod::Ctrl);
const auto CtrlRight = key(Key::Right, mod::Ctrl);
const auto CtrlHome = key(Key::Home, mod::Ctrl);
const auto CtrlEnd = key(Key::End, mod::Ctrl);
const auto ShiftLeft = key(Key::Left, mod::Shift);
const auto ShiftRight = key(Key::Right, mod::Shift);
const auto ShiftUp = key(Key::Up, mod::Shift);
const auto ShiftDown = key(Key::Down, mod::Shift);
const auto ShiftHome = key(Key::Home, mod::Shift);
const auto ShiftEnd = key(Key::End, mod::Shift);
const auto ShiftPgDn = key(Key::PageDown, mod::Shift);
const auto ShiftCtrlRight = key(Key::Right, mod::Shift | mod::Ctrl);
const auto ShiftCtrlLeft = key(Key::Left, mod::Shift | mod::Ctrl);
const auto ShiftCtrlEnd = key(Key::End, mod::Shift | mod::Ctrl);

TEST(TextEditKeys, CaretMovesInMultiLineText) {
    runCases(true, {
                       {"ab|c", {Left, Left}, "|abc"},
                       {"|abc", {Left}, "|abc"},
                       {"ab|c", {Right, Right}, "abc|"},
                       {"ab|\ncd", {Right}, "ab\n|cd"},
                       {"ab\n|cd", {Left}, "ab|\ncd"},
                       {"ab\nc|de", {Home}, "ab\n|cde"},
                       {"ab\nc|de\nf", {End}, "ab\ncde|\nf"},
                       {"ab\nc|de", {CtrlHome}, "|ab\ncde"},
                       {"a|b\ncde", {CtrlEnd}, "ab\ncde|"},
                       {"abc|d\nx\nabcd", {Down}, "abcd\nx|\nabcd"},
                       {"abc|d\nx\nabcd", {Down, Down}, "abcd\nx\nabc|d"},
                       {"abcd\nx\nab|cd", {Up, Up}, "ab|cd\nx\nabcd"},
                       {"abc|d\nxy\nabcd", {Down, Left, Down}, "abcd\nxy\na|bcd"},
                       {"a|b", {Down}, "a|b"},
                       {"a|b", {Up}, "a|b"},
                       {"|1\n2\n3\n4\n5\n6", {PgDn}, "1\n2\n3\n|4\n5\n6"},
                       {"|1\n2\n3\n4\n5\n6", {PgDn, PgDn}, "1\n2\n3\n4\n5\n|6"},
                       {"1\n2\n3\n4\n5\n|6", {PgUp}, "1\n2\n|3\n4\n5\n6"},
                       {"|one two  three", {CtrlRight}, "one |two  three"},
                       {"|one two  three", {CtrlRight, CtrlRight}, "one two  |three"},
                       {"|one two  three", {CtrlRight, CtrlRight, CtrlRight}, "one two  three|"},
                       {"one two  three|", {CtrlLeft}, "one two  |three"},
                       {"one two  th|ree", {CtrlLeft, CtrlLeft}, "one |two  three"},
                       {"|a+=b", {CtrlRight, CtrlRight}, "a+=|b"},
                       {"on|e\n  two", {CtrlRight}, "one\n  |two"},
                       {"one\n|two", {CtrlLeft}, "|one\ntwo"},
                   });
}

TEST(TextEditKeys, ShiftExtendsSelectionAndPlainMovesCollapseIt) {
    runCases(true, {
                       {"|abc", {ShiftRight, ShiftRight}, "^ab|c"},
                       {"ab|c", {ShiftLeft, ShiftLeft}, "|ab^c"},
                       {"a|bc\nd", {ShiftEnd}, "a^bc|\nd"},
                       {"ab|c", {ShiftHome}, "|ab^c"},
                       {"a|bc\nde", {ShiftDown}, "a^bc\nd|e"},
                       {"ab\nd|e", {ShiftUp}, "a|b\nd^e"},
                       {"ab|\ncd", {ShiftRight}, "ab^\n|cd"},
                       {"|one two", {ShiftCtrlRight}, "^one |two"},
                       {"one two|", {ShiftCtrlLeft}, "one |two^"},
                       {"a|b\nc", {ShiftCtrlEnd}, "a^b\nc|"},
                       {"|1\n2\n3\n4", {ShiftPgDn}, "^1\n2\n3\n|4"},
                       {"|abc", {ShiftRight, ShiftRight, ShiftLeft}, "^a|bc"},
                       {"^ab|c", {Left}, "|abc"},
                       {"a|bc^", {Right}, "abc|"},
                       {"^ab|c", {Home}, "|abc"},
                       {"^ab|c", {CtrlRight}, "abc|"},
                   });
}

TEST(TextEditKeys, TypingAndErasing) {
    runCases(true, {
                       {"|", {"abc"}, "abc|"},
                       {"a|d", {"bc"}, "abc|d"},
                       {"^ab|c", {"x"}, "x|c"},
                       {"ab|c", {Bksp}, "a|c"},
                       {"|abc", {Bksp}, "|abc"},
                       {"ab\n|cd", {Bksp}, "ab|cd"},
                       {"a|bc", {Del}, "a|c"},
                       {"ab|\ncd", {Del}, "ab|cd"},
                       {"abc|", {Del}, "abc|"},
                       {"a^bc|d", {Bksp}, "a|d"},
                       {"a^b\nc|d", {Del}, "a|d"},
                       {"ab|cd", {Enter}, "ab\n|cd"},
                       {"ab|cd", {Enter, Bksp}, "ab|cd"},
                       {"ab|cd", {Enter, Left, Del}, "ab|cd"},
                       {"|", {Enter, Enter, "x"}, "\n\nx|"},
                   });
}

TEST(TextEditKeys, OverwriteReplacesBytesButNeverALineBreak) {
    runCases(true, {
                       {"|abc", {Ins, "xy"}, "xy|c"},
                       {"a|\nb", {Ins, "xy"}, "axy|\nb"},
                       {"^ab|c", {Ins, "x"}, "x|c"},
                       {"|abc", {Ins, "x", Ins, "y"}, "xy|bc"},
                       {"ab|", {Ins, "cd"}, "abcd|"},
                   });
}

TEST(TextEditKeys, SingleLineTextIsOneLineWhateverItHolds) {
    runCases(false, {
                        {"a\nb|", {Home}, "|a\r\nb"},
                        {"|a\nb", {End}, "a\r\nb|"},
                        {"a\nb|", {Left, Left}, "a\r|\nb"},
                        {"a|b", {Enter, Up, Down, PgDn}, "a|b"},
                        {"a|b", {"x"}, "ax|b"},
                    });
}

TEST(TextEditKeys, KeysTheBoxLeavesToTheEngine) {
    struct Case {
        const char* name;
        term::KeyEvent event;
        bool multiLine;
        bool consumed;
    };
    const Case cases[] = {
        {"Enter single-line", Enter, false, false},
        {"Enter multi-line", Enter, true, true},
        {"Tab", key(Key::Tab), true, false},
        {"Shift+Tab", key(Key::Tab, mod::Shift), true, false},
        {"Escape", key(Key::Escape), true, false},
        {"F1", key(Key::F1), true, false},
        {"Up single-line", Up, false, false},
        {"Down single-line", Down, false, false},
        {"PgDn single-line", PgDn, false, false},
        {"Up multi-line", Up, true, true},
        {"Alt+x", {Key::Char, 'x', mod::Alt}, true, false},
        {"Alt+Left", key(Key::Left, mod::Alt), true, false},
        {"Ctrl+A", ctrlChar('A'), true, false},
        {"Ctrl+V", ctrlChar('V'), false, true},
        {"Left single-line", Left, false, true},
        {"Insert", Ins, false, true},
        {"character", {Key::Char, 'q', 0}, false, true},
    };
    for (const Case& c : cases) {
        TextEdit edit(c.multiLine);
        TestClipboard clipboard;
        load(edit, "a|b");
        EXPECT_EQ(edit.handleKey(c.event, clipboard), c.consumed) << c.name;
    }
}

TEST(TextEditKeys, TabInsertsItsByteWhenTheBoxAcceptsIt) {
    TextEdit edit(true);
    TestClipboard clipboard;
    edit.setAcceptsTab(true);
    load(edit, "a|b");
    EXPECT_TRUE(edit.handleKey(key(Key::Tab), clipboard));
    EXPECT_EQ(edit.text(), "a\tb");
    EXPECT_FALSE(edit.handleKey(key(Key::Tab, mod::Shift), clipboard));
}

TEST(TextEditKeys, InsertKeyTogglesTheStateThatTheEngineCanReadAndSet) {
    TextEdit edit;
    TestClipboard clipboard;
    EXPECT_TRUE(edit.insertMode());
    edit.handleKey(Ins, clipboard);
    EXPECT_FALSE(edit.insertMode());
    edit.setInsertMode(true);
    load(edit, "|ab");
    press(edit, {"x"}, clipboard);
    EXPECT_EQ(marked(edit), "x|ab");
}

TEST(TextEditKeys, ClipboardKeys) {
    struct Case {
        const char* start;
        Steps steps;
        const char* clipBefore;
        const char* expected;
        const char* clipAfter;
        bool multiLine = true;
    };
    const auto ShiftDel = key(Key::Delete, mod::Shift);
    const auto CtrlIns = key(Key::Insert, mod::Ctrl);
    const auto ShiftIns = key(Key::Insert, mod::Shift);
    const Case cases[] = {
        {"^ab|c", {ctrlChar('X')}, "old", "|c", "ab"},
        {"a|bc^", {ShiftDel}, "old", "a|", "bc"},
        {"^ab|c", {ctrlChar('C')}, "old", "^ab|c", "ab"},
        {"a^b\nc|", {CtrlIns}, "old", "a^b\nc|", "b\r\nc"},
        {"a|c", {ctrlChar('V')}, "XY", "aXY|c", "XY"},
        {"^ab|c", {ShiftIns}, "XY", "XY|c", "XY"},
        {"^ab|c", {ctrlChar('V')}, "", "|c", ""},
        {"a|c", {ctrlChar('X')}, "old", "a|c", "old"},
        {"a|c", {ctrlChar('C')}, "old", "a|c", "old"},
        {"a|c", {ctrlChar('V')}, "1\r\n2", "a1\n2|c", "1\r\n2"},
        {"a|c", {ctrlChar('V')}, "1\r\n2", "a1|c", "1\r\n2", false},
        {"|abc", {ShiftRight, ctrlChar('X'), End, ctrlChar('V')}, "", "bca|", "a"},
    };
    for (const Case& c : cases) {
        TextEdit edit(c.multiLine);
        TestClipboard clipboard;
        clipboard.text = c.clipBefore;
        load(edit, c.start);
        EXPECT_TRUE(press(edit, c.steps, clipboard)) << c.start;
        EXPECT_EQ(marked(edit), c.expected) << "from \"" << c.start << "\"";
        EXPECT_EQ(clipboard.text, c.clipAfter) << "from \"" << c.start << "\"";
    }
}

TEST(TextEditKeys, MaximumLengthLimitsWhatTheUserTypesAndPastes) {
    struct Case {
        const char* start;
        Steps steps;
        const char* clip;
        const char* expected;
    };
    const Case cases[] = {
        {"ab|", {"cde"}, "", "abcd|"},
        {"abcd|", {Enter}, "", "abcd|"},
        {"ab|", {Enter}, "", "ab\n|"},
        {"abc|", {Enter}, "", "abc|"},
        {"a|", {ctrlChar('V')}, "XYZ", "aXYZ|"},
        {"a|", {ctrlChar('V')}, "XYZW", "aXYZ|"},
        {"ab|", {ctrlChar('V')}, "X\r\nY", "abX|"},
        {"^ab|cd", {"xyz"}, "", "xy|cd"},
        {"abc|d", {Ins, "x"}, "", "abcx|"},
    };
    for (const Case& c : cases) {
        TextEdit edit(true);
        TestClipboard clipboard;
        clipboard.text = c.clip;
        edit.setMaxLength(4);
        load(edit, c.start);
        press(edit, c.steps, clipboard);
        EXPECT_EQ(marked(edit), c.expected) << "from \"" << c.start << "\"";
    }
}

}  // namespace
