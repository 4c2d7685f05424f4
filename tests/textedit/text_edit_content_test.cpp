#include <gtest/gtest.h>

#include <random>

#include "marked_text.h"

namespace {

using engine::TextEdit;
using term::Key;
using namespace textedit_test;

TEST(TextEditContent, SelTextReadsAndReplacesTheSelection) {
    struct Case {
        const char* start;
        const char* replacement;
        const char* selected;
        const char* expected;
    };
    const Case cases[] = {
        {"a^bc|d", "XY", "bc", "aXY|d"},
        {"a|bc^d", "", "bc", "a|d"},
        {"ab|cd", "XY", "", "abXY|cd"},
        {"ab|cd", "", "", "ab|cd"},
        {"a^b\nc|d", "-", "b\r\nc", "a-|d"},
        {"a|b", "1\r\n2", "", "a1\n2|b"},
        {"|", "one", "", "one|"},
    };
    for (const Case& c : cases) {
        TextEdit edit(true);
        load(edit, c.start);
        EXPECT_EQ(edit.selText(), c.selected) << c.start;
        edit.replaceSelection(c.replacement);
        EXPECT_EQ(marked(edit), c.expected) << c.start << " replaced by " << c.replacement;
        EXPECT_EQ(edit.selLength(), 0u);
    }
}

TEST(TextEditContent, SelectionIsClampedAndNeverSplitsALineBreak) {
    TextEdit edit(true);
    edit.setText("ab\r\ncd");
    edit.setSelection(1, 2);
    EXPECT_EQ(edit.selStart(), 1u);
    EXPECT_EQ(edit.selLength(), 1u) << "the end between CR and LF moves back before the CR";
    EXPECT_EQ(edit.caret(), 2u);
    edit.setSelection(4, 100);
    EXPECT_EQ(edit.selStart(), 4u);
    EXPECT_EQ(edit.selLength(), 2u);
    edit.setSelection(100, 5);
    EXPECT_EQ(edit.selStart(), 6u);
    EXPECT_EQ(edit.selLength(), 0u);
    edit.setSelection(1, std::string::npos);
    EXPECT_EQ(edit.selLength(), 5u);
    edit.setSelection(std::string::npos, std::string::npos);
    EXPECT_EQ(edit.selStart(), 6u);
    edit.setCaret(3);
    EXPECT_EQ(edit.caret(), 2u);
}

TEST(TextEditContent, SetTextPutsTheCaretAtTheStartAndClearsTheSelection) {
    TextEdit edit(true);
    edit.setViewSize(2, 3);
    load(edit, "one\ntwo\nth^re|e");
    edit.setText("new text");
    EXPECT_EQ(marked(edit), "|new text");
    EXPECT_EQ(edit.topLine(), 0);
    EXPECT_EQ(edit.leftColumn(), 0);
}

TEST(TextEditContent, RevisionAndCallbackFollowEveryChangeOfTheText) {
    TextEdit edit(true);
    TestClipboard clipboard;
    int calls = 0;
    edit.setOnChange([&] { ++calls; });
    const auto changesAfter = [&](const Steps& steps) {
        const auto before = edit.revision();
        press(edit, steps, clipboard);
        return edit.revision() - before;
    };
    edit.setText("abc");
    EXPECT_EQ(edit.revision(), 1u);
    EXPECT_EQ(changesAfter({"xy"}), 2u);
    EXPECT_EQ(changesAfter({key(Key::Left), key(Key::End), key(Key::Insert)}), 0u);
    EXPECT_EQ(changesAfter({key(Key::Home), key(Key::Backspace)}), 0u) << "nothing to erase";
    EXPECT_EQ(changesAfter({key(Key::Delete)}), 1u);
    edit.setText(edit.text());
    edit.replaceSelection("");
    EXPECT_EQ(calls, static_cast<int>(edit.revision()));
    EXPECT_EQ(edit.revision(), 4u) << "setting the same text or deleting nothing is no change";
}

TEST(TextEditContent, OnlyCrLfPairsBreakLines) {
    TextEdit edit(true);
    edit.setText("a\rb\nc\r\n\r\nd\n\r");
    EXPECT_EQ(edit.lineCount(), 3);
    EXPECT_EQ(edit.lineLength(0), 5u);
    EXPECT_EQ(edit.lineLength(1), 0u);
    EXPECT_EQ(edit.lineStart(2), 9u);
    EXPECT_EQ(edit.lineLength(2), 3u);
}

TEST(TextEditContent, ErasingBetweenALoneCrAndLfMakesALineBreak) {
    TextEdit edit(true);
    TestClipboard clipboard;
    edit.setText("a\rX\nb");
    edit.setCaret(3);
    press(edit, {key(Key::Backspace)}, clipboard);
    EXPECT_EQ(edit.text(), "a\r\nb");
    EXPECT_EQ(edit.lineCount(), 2);
    EXPECT_EQ(edit.caret(), 1u) << "the caret may not rest inside the new pair";
}

TEST(TextEditContent, SwitchingMultiLineReindexesTheText) {
    TextEdit edit(false);
    edit.setText("a\r\nb");
    EXPECT_EQ(edit.lineCount(), 1);
    edit.setMultiLine(true);
    EXPECT_EQ(edit.lineCount(), 2);
    EXPECT_EQ(edit.lineStart(1), 3u);
}

// After every edit the line index must equal one built from scratch for the same text.
TEST(TextEditContent, LineIndexStaysExactThroughRandomEdits) {
    std::mt19937 random(20261222);
    const std::string alphabet = "ab\r\n\r\n";
    TextEdit edit(true);
    for (int round = 0; round < 3000; ++round) {
        const std::size_t size = edit.text().size();
        const std::size_t start = random() % (size + 1);
        edit.setSelection(start, random() % 4);
        std::string insert;
        for (std::size_t n = random() % 4; n > 0; --n)
            insert += alphabet[random() % alphabet.size()];
        edit.replaceSelection(insert);

        TextEdit fresh(true);
        fresh.setText(edit.text());
        ASSERT_EQ(edit.lineCount(), fresh.lineCount()) << "round " << round;
        for (int line = 0; line < fresh.lineCount(); ++line) {
            ASSERT_EQ(edit.lineStart(line), fresh.lineStart(line)) << "round " << round;
        }
    }
}

std::string largeText() {
    std::string text;
    for (int line = 0; text.size() < 32767; ++line) {
        text += "line " + std::to_string(line) + std::string(60, '.') + "\r\n";
    }
    text.resize(32767);
    return text;
}

TEST(TextEditContent, LargeTextEditsNearTheEndAndMovesCorrectly) {
    const std::string text = largeText();
    TextEdit edit(true);
    TestClipboard clipboard;
    edit.setViewSize(33, 78);
    edit.setText(text);
    const int lines = edit.lineCount();
    ASSERT_GT(lines, 400);

    press(edit, {key(Key::End, term::mod::Ctrl)}, clipboard);
    EXPECT_EQ(edit.caret(), 32767u);
    EXPECT_EQ(edit.topLine(), lines - 33);
    press(edit, {key(Key::Backspace), "END", key(Key::Enter)}, clipboard);
    EXPECT_EQ(edit.text().size(), 32767u + 4u);
    EXPECT_EQ(edit.text().substr(32760), text.substr(32760, 6) + "END\r\n");
    EXPECT_EQ(edit.lineCount(), lines + 1);
    EXPECT_EQ(edit.caret(), edit.text().size());

    press(edit, {key(Key::Up), key(Key::Home), key(Key::Up), key(Key::End)}, clipboard);
    EXPECT_EQ(edit.lineOf(edit.caret()), lines - 2);
    EXPECT_EQ(edit.caret(), edit.lineStart(lines - 1) - 2);
    press(edit, {key(Key::PageUp)}, clipboard);
    EXPECT_EQ(edit.lineOf(edit.caret()), lines - 35);
    press(edit, {key(Key::Home, term::mod::Ctrl)}, clipboard);
    EXPECT_EQ(edit.caret(), 0u);
    EXPECT_EQ(edit.topLine(), 0);
}

TEST(TextEditContent, MaximumLengthOf32767RefusesTheNextByte) {
    TextEdit edit(true);
    TestClipboard clipboard;
    edit.setMaxLength(32767);
    edit.setText(largeText());
    press(edit, {key(Key::End, term::mod::Ctrl), "x"}, clipboard);
    EXPECT_EQ(edit.text().size(), 32767u);
    press(edit, {key(Key::Backspace), "xy"}, clipboard);
    EXPECT_EQ(edit.text().size(), 32767u);
    EXPECT_EQ(edit.text().back(), 'x');
}

TEST(TextEditContent, ProgramWritesAreNotCutToTheMaximumLength) {
    TextEdit edit(true);
    edit.setMaxLength(3);
    edit.setText("abcdef");
    EXPECT_EQ(edit.text(), "abcdef");
    edit.setCaret(6);
    edit.replaceSelection("gh");
    EXPECT_EQ(edit.text(), "abcdefgh");
}

}  // namespace

namespace {

// The line starts a text has, as the model keeps them after every edit; rebuilt from nothing
// they must come out the same.
std::vector<std::size_t> starts(const engine::TextEdit& edit) {
    std::vector<std::size_t> out;
    for (int line = 0; line < edit.lineCount(); ++line) out.push_back(edit.lineStart(line));
    return out;
}

}  // namespace

// With host line ends a lone LF ends a line as CR LF does: the caret steps over it as one
// break, Delete and Backspace take it whole, Enter inserts the line end chosen, and edits that
// make or break a CR LF pair keep the line index right.
TEST(TextEditContent, ALoneLfEndsALineWhenAskedTo) {
    struct Case {
        const char* what;
        std::size_t caret;
        Steps steps;
        std::string expected;
        std::size_t caretAfter;
    };
    const std::string text = "ab\ncd\r\nef";
    const Case cases[] = {
        {"Right over the LF", 2, {key(Key::Right)}, text, 3},
        {"Left back over it", 3, {key(Key::Left)}, text, 2},
        {"End stops before it", 0, {key(Key::End)}, text, 2},
        {"Down keeps the column", 1, {key(Key::Down)}, text, 4},
        {"Delete takes the LF", 2, {key(Key::Delete)}, "abcd\r\nef", 2},
        {"Backspace takes the LF", 3, {key(Key::Backspace)}, "abcd\r\nef", 2},
        {"Delete takes a CR LF pair whole", 5, {key(Key::Delete)}, "ab\ncdef", 5},
        {"Enter inserts LF", 9, {key(Key::Enter), "g"}, "ab\ncd\r\nef\ng", 11},
        {"a CR typed before the LF joins it into a pair", 2, {"\r"}, "ab\r\ncd\r\nef", 2},
    };
    for (const Case& c : cases) {
        TextEdit edit(true);
        edit.setLineBreaks(engine::LineBreaks::CrLfOrLf);
        edit.setNewline("\n");
        edit.setViewSize(5, 20);
        TestClipboard clipboard;
        edit.setText(text);
        edit.setCaret(c.caret);
        press(edit, c.steps, clipboard);
        EXPECT_EQ(edit.text(), c.expected) << c.what;
        EXPECT_EQ(edit.caret(), c.caretAfter) << c.what;
        TextEdit fresh(true);
        fresh.setLineBreaks(engine::LineBreaks::CrLfOrLf);
        fresh.setText(edit.text());
        EXPECT_EQ(starts(edit), starts(fresh)) << c.what;
    }
    TextEdit dos(true);
    dos.setText(text);
    EXPECT_EQ(dos.lineCount(), 2) << "only CR LF ends a line by default";
    dos.setLineBreaks(engine::LineBreaks::CrLfOrLf);
    EXPECT_EQ(dos.lineCount(), 3);
    EXPECT_EQ(dos.lineLength(0), 2u);
}

// A one-line field scrolled along a long text shows its start again once the text is short
// enough to fit: typing over the whole selection must not leave "HORT" for SHORT.
TEST(TextEditContent, AFieldWhoseTextShrankScrollsBackToItsStart) {
    for (const char* replacement : {"SHORT", "E2.TXT", ""}) {
        TextEdit field(false);
        field.setViewSize(1, 12);
        TestClipboard clipboard;
        field.setText("A MUCH LONGER TEXT THAN THE FIELD");
        press(field, {key(Key::End)}, clipboard);
        ASSERT_GT(field.leftColumn(), 0);
        press(field, {key(Key::Home), key(Key::End, term::mod::Shift), replacement}, clipboard);
        if (*replacement == '\0') press(field, {key(Key::Delete)}, clipboard);
        EXPECT_EQ(field.text(), replacement);
        EXPECT_EQ(field.leftColumn(), 0) << replacement;
    }
}
