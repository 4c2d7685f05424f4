/*
 * Runs the manual reader without a terminal: tests pass key and mouse events to handle, then look
 * at its state or at a screen buffer that render fills. Expected search hits and printed text are
 * worked out here from the manual itself, so its wording can change without new numbers. Print
 * output goes to a directory that each test gets for itself. A Reader takes the printer settings
 * when it is made, so a test that alters them does that first. Letters are commands or typed text
 * depending on the question open at that moment, so the order of keys matters.
 */
#include "manual/reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "manual/manual_text.h"

namespace {

using manual::Reader;
using term::Key;
using term::KeyEvent;

namespace fs = std::filesystem;

KeyEvent key(Key k) {
    return KeyEvent{k, 0, 0};
}
KeyEvent ch(char c) {
    return KeyEvent{Key::Char, static_cast<std::uint8_t>(c), 0};
}

const manual::Document& manualDocument() {
    static const manual::Document doc = manual::Document::fromUtf8(manual::manualText());
    return doc;
}

std::string rowText(const term::ScreenBuffer& screen, int row) {
    std::string text;
    for (int col = 0; col < term::ScreenCols; ++col)
        text += static_cast<char>(screen.at(row, col).ch);
    // On a blank row find_last_not_of gives npos, and adding 1 turns that into 0, an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string lowered(std::string s) {
    // tolower is undefined for negative values, which code page 437 letters would be where char is
    // signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The manual as a user would expect it in a file: UTF-8, tabs expanded to 8 columns.
std::vector<std::string> expectedLines() {
    std::vector<std::string> lines;
    // Splits the raw text itself rather than asking Document, so that the printed files have an
    // independent measure.
    std::istringstream in{std::string(manual::manualText())};
    for (std::string line; std::getline(in, line);) {
        std::string out;
        std::size_t column = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line[i]);
            if (c == '\t') {
                // Spaces up to the next multiple of 8: é and a tab give 7, because é is two bytes
                // but one column.
                const std::size_t pad = 8 - column % 8;
                out.append(pad, ' ');
                column += pad;
                continue;
            }
            out += line[i];
            if ((c & 0xC0) != 0x80) ++column;  // continuation bytes take no column
        }
        lines.push_back(out);
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines, std::size_t first, std::size_t count) {
    std::string text;
    for (std::size_t i = first; i < std::min(lines.size(), first + count); ++i)
        text += lines[i] + "\n";
    return text;
}

class ReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static int count = 0;
        // The process number keeps parallel runs apart and the counter keeps tests of one run
        // apart.
        dir_ = fs::temp_directory_path() /
               ("zeldocs-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        fs::create_directories(dir_);
        // Print jobs go to this file unless a test clears it, which keeps them away from a real
        // printer.
        printer_.file = (dir_ / "printer.out").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    Reader makeReader() const {
        return Reader(manualDocument(), manual::colourSchemes()[0], printer_);
    }
    static void press(Reader& reader, std::initializer_list<KeyEvent> keys) {
        for (const auto& k : keys) reader.handle(k);
    }
    static void type(Reader& reader, std::string_view text) {
        for (char c : text) reader.handle(ch(c));
    }
    static void find(Reader& reader, std::string_view text) {
        // F opens the prompt; from then until Enter the letters are text, not commands.
        reader.handle(ch('F'));
        type(reader, text);
        reader.handle(key(Key::Enter));
    }
    static term::ScreenBuffer screenOf(const Reader& reader) {
        term::ScreenBuffer screen;
        reader.render(screen);
        return screen;
    }
    // Body lines that hold the text, as the reader's search should find them.
    static std::vector<int> linesHolding(const std::string& text) {
        std::vector<int> hits;
        // Indexes count from the first body line, the manual's second line, as topLine and
        // lastMatch do.
        const auto body = manualDocument().body();
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (lowered(body[i]).find(lowered(text)) != std::string::npos)
                hits.push_back(static_cast<int>(i));
        }
        return hits;
    }

    fs::path dir_;
    manual::PrinterSettings printer_;
};

TEST_F(ReaderTest, FirstScreenShowsHeaderThenTheManualFromItsSecondLine) {
    const Reader reader = makeReader();
    const auto screen = screenOf(reader);
    const auto& lines = manualDocument().lines();
    EXPECT_EQ(rowText(screen, 0), lines[0]);
    // Row 0 belongs to the header, so screen rows and manual lines have the same number on the
    // first page.
    for (int row = 1; row <= Reader::PageRows; ++row) {
        EXPECT_EQ(rowText(screen, row), lines[static_cast<std::size_t>(row)]) << "row " << row;
    }
    EXPECT_NE(rowText(screen, 49).find("F1 Help"), std::string::npos);
}

TEST_F(ReaderTest, EverySchemeColoursHeaderTextAndStatusLine) {
    for (int n = 0; n < manual::SchemeCount; ++n) {
        const auto& scheme = manual::colourSchemes()[static_cast<std::size_t>(n)];
        const Reader reader(manualDocument(), scheme, printer_);
        const auto screen = screenOf(reader);
        // A manual line has at most 79 characters, so column 79 is blank here and shows that the
        // colour fills the row to its end.
        EXPECT_EQ(screen.at(0, 79).attr, scheme.header) << "scheme " << n;
        EXPECT_EQ(screen.at(25, 0).attr, scheme.text) << "scheme " << n;
        EXPECT_EQ(screen.at(49, 40).attr, scheme.status) << "scheme " << n;
    }
}

TEST_F(ReaderTest, BoxCharactersReachTheScreenAsCodePage437) {
    const auto screen = screenOf(makeReader());
    bool corner = false;
    for (int row = 1; row < 12; ++row)
        corner |= rowText(screen, row).find("\xDA\xC4\xC4") != std::string::npos;
    EXPECT_TRUE(corner);
}

TEST_F(ReaderTest, PagingAndJumpingStayWithinTheManualAndKeepTheHeader) {
    Reader reader = makeReader();
    const int last = reader.maxTopLine();
    // With a shorter manual the second PageDown would be stopped by the end and the steps below
    // would not hold.
    ASSERT_GT(last, 2 * Reader::PageRows) << "the manual should be several pages long";
    struct Step {
        KeyEvent key;
        int expectedTop;
    };
    // One reader takes all steps in turn, so each expected top line builds on the one before. The
    // keys after End and Home show that the position is held at both limits.
    const std::vector<Step> steps = {
        {key(Key::PageDown), Reader::PageRows},
        {key(Key::PageDown), 2 * Reader::PageRows},
        {key(Key::PageUp), Reader::PageRows},
        {key(Key::Down), Reader::PageRows + 1},
        {key(Key::Up), Reader::PageRows},
        {key(Key::End), last},
        {key(Key::PageDown), last},
        {key(Key::Down), last},
        {key(Key::Home), 0},
        {key(Key::PageUp), 0},
        {key(Key::Up), 0},
    };
    const auto header = std::string(manualDocument().header());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        reader.handle(steps[i].key);
        EXPECT_EQ(reader.topLine(), steps[i].expectedTop) << "after step " << i;
        EXPECT_EQ(rowText(screenOf(reader), 0), header) << "after step " << i;
    }
}

TEST_F(ReaderTest, EndShowsTheLastLineOfTheManualOnTheLastTextRow) {
    Reader reader = makeReader();
    reader.handle(key(Key::End));
    const auto body = manualDocument().body();
    // The highest top line is thus the one that leaves a full page, not the last line alone on the
    // screen.
    EXPECT_EQ(rowText(screenOf(reader), Reader::PageRows), body.back());
    EXPECT_NE(body.back().find("major upgrade"), std::string::npos);
}

TEST_F(ReaderTest, MouseWheelScrollsThreeLines) {
    Reader reader = makeReader();
    reader.handle(term::MouseEvent{term::MouseAction::WheelDown});
    reader.handle(term::MouseEvent{term::MouseAction::WheelDown});
    EXPECT_EQ(reader.topLine(), 6);
    reader.handle(term::MouseEvent{term::MouseAction::WheelUp});
    EXPECT_EQ(reader.topLine(), 3);
}

TEST_F(ReaderTest, FindStartsAfterTheTopLineIgnoresCaseAndHighlightsTheHit) {
    Reader reader = makeReader();
    const auto hits = linesHolding("telephone directory");
    ASSERT_GE(hits.size(), 3u);
    find(reader, "TELEPHONE Directory");
    ASSERT_EQ(reader.lastMatch(), hits[0]);
    // The matching line becomes the top line and is drawn on row 1, right under the header.
    EXPECT_EQ(reader.topLine(), hits[0]);
    EXPECT_NE(reader.message().find("found on line"), std::string_view::npos);
    const auto screen = screenOf(reader);
    const std::string shown = rowText(screen, 1);
    const auto col = static_cast<int>(lowered(shown).find("telephone directory"));
    EXPECT_EQ(screen.at(1, col).attr, manual::colourSchemes()[0].match);
    // The highlight covers the hit and not the row: column 0 has the match colour exactly when the
    // hit starts there.
    EXPECT_EQ(screen.at(1, 0).attr == manual::colourSchemes()[0].match, col == 0);
}

TEST_F(ReaderTest, RepeatVisitsEveryMatchInOrderThenWrapsToTheFirst) {
    Reader reader = makeReader();
    const auto hits = linesHolding("zel");
    ASSERT_GT(hits.size(), 10u);
    find(reader, "zel");
    for (std::size_t i = 0; i < hits.size(); ++i) {
        ASSERT_EQ(reader.lastMatch(), hits[i]) << "match " << i;
        // Matches on the last page cannot come to the top, so the view stops at the highest top
        // line while lastMatch still names the hit.
        EXPECT_EQ(reader.topLine(), std::min(hits[i], reader.maxTopLine()));
        // A line with several matches is visited once, since hits lists it once. After the last
        // hit this press wraps, which the checks below see.
        reader.handle(ch('r'));
    }
    EXPECT_EQ(reader.lastMatch(), hits[0]);
    EXPECT_NE(reader.message().find("wrapped"), std::string_view::npos) << reader.message();
}

TEST_F(ReaderTest, SearchFromTheEndWrapsToTheStart) {
    Reader reader = makeReader();
    reader.handle(key(Key::End));
    // From here the search has to run past the end to reach the contents page, so the message must
    // mention the wrap.
    find(reader, "contents");
    EXPECT_EQ(reader.lastMatch(), linesHolding("contents").front());
    EXPECT_NE(reader.message().find("wrapped"), std::string_view::npos);
}

TEST_F(ReaderTest, SearchThatFindsNothingSaysSoAndMovesNothing) {
    Reader reader = makeReader();
    reader.handle(key(Key::PageDown));
    find(reader, "xyzzy plugh");
    EXPECT_EQ(reader.topLine(), Reader::PageRows);
    EXPECT_EQ(reader.message(), "\"xyzzy plugh\" not found");
    EXPECT_EQ(rowText(screenOf(reader), 49), "\"xyzzy plugh\" not found");
    // The failed text is remembered, so R looks for it again and reports the same.
    reader.handle(ch('R'));
    EXPECT_EQ(reader.topLine(), Reader::PageRows);
    EXPECT_EQ(reader.message(), "\"xyzzy plugh\" not found");
}

TEST_F(ReaderTest, RepeatBeforeAnySearchExplainsItself) {
    Reader reader = makeReader();
    reader.handle(ch('R'));
    EXPECT_EQ(reader.topLine(), 0);
    EXPECT_NE(reader.message().find("press F"), std::string_view::npos);
}

TEST_F(ReaderTest, FindPromptEditsAndEscapeCancels) {
    Reader reader = makeReader();
    reader.handle(ch('f'));
    type(reader, "Clocx");
    reader.handle(key(Key::Backspace));
    // The status row shows the text typed so far; the underscore marks the cursor and the x is
    // gone.
    EXPECT_EQ(rowText(screenOf(reader), 49), "Find: Cloc_");
    reader.handle(key(Key::Escape));
    EXPECT_FALSE(reader.finished());
    EXPECT_EQ(reader.topLine(), 0);
    reader.handle(ch('k'));  // no longer typing: k is not a command
    EXPECT_EQ(reader.topLine(), 0);
}

TEST_F(ReaderTest, HelpScreenListsTheKeysAndAnyKeyClosesIt) {
    Reader reader = makeReader();
    reader.handle(key(Key::F1));
    ASSERT_TRUE(reader.showingHelp());
    std::string all;
    const auto screen = screenOf(reader);
    for (int row = 0; row < term::ScreenRows; ++row) all += rowText(screen, row) + "\n";
    for (const char* k : {"PgDn", "PgUp", "Home", "End", "Esc", "F1", "repeat", "print"}) {
        EXPECT_NE(all.find(k), std::string::npos) << k;
    }
    // The first Escape only closes the help; it takes a second to leave the reader.
    reader.handle(key(Key::Escape));
    EXPECT_FALSE(reader.showingHelp());
    EXPECT_FALSE(reader.finished());
    reader.handle(key(Key::Escape));
    EXPECT_TRUE(reader.finished());
}

TEST_F(ReaderTest, PrintingTheWholeManualToAFileWritesItWithTabsExpanded) {
    Reader reader = makeReader();
    const fs::path out = dir_ / "manual.txt";
    // P starts printing, D picks the whole manual where S picks the screen, and F asks for a file
    // name where P uses the printer.
    press(reader, {ch('P'), ch('D'), ch('F')});
    type(reader, out.string());
    reader.handle(key(Key::Enter));
    const auto lines = expectedLines();
    EXPECT_EQ(readFile(out), joined(lines, 0, lines.size()));
    EXPECT_EQ(reader.message(), "Wrote the manual to " + out.string());
}

TEST_F(ReaderTest, PrintingTheScreenWritesTheHeaderAndTheLinesShown) {
    Reader reader = makeReader();
    press(reader, {key(Key::PageDown), key(Key::Down)});
    const fs::path out = dir_ / "screen.txt";
    press(reader, {ch('p'), ch('s'), ch('f')});
    type(reader, out.string());
    reader.handle(key(Key::Enter));
    const auto lines = expectedLines();
    // PageDown and Down put the top at body line PageRows + 1; the header comes before the body,
    // so that is manual line PageRows + 2.
    const auto first = static_cast<std::size_t>(Reader::PageRows + 2);
    EXPECT_EQ(readFile(out), lines[0] + "\n" + joined(lines, first, Reader::PageRows));
}

TEST_F(ReaderTest, PrintingToAnExistingFileAsksAndKeepsItUnlessTold) {
    Reader reader = makeReader();
    const fs::path out = dir_ / "kept.txt";
    std::ofstream(out) << "precious\n";
    press(reader, {ch('P'), ch('S'), ch('F')});
    type(reader, out.string());
    reader.handle(key(Key::Enter));
    EXPECT_EQ(rowText(screenOf(reader), 49), out.string() + " exists. Overwrite it? (Y/N)");
    reader.handle(ch('n'));
    EXPECT_EQ(readFile(out), "precious\n");
    press(reader, {ch('P'), ch('S'), ch('F')});
    type(reader, out.string());
    press(reader, {key(Key::Enter), ch('y')});
    EXPECT_TRUE(readFile(out).starts_with(std::string(expectedLines()[0]) + "\n"));
}

TEST_F(ReaderTest, FileThatCannotBeWrittenGivesTheReason) {
    Reader reader = makeReader();
    press(reader, {ch('P'), ch('S'), ch('F')});
    type(reader, (dir_ / "no-such-dir" / "x.txt").string());
    // The directory is missing, so opening the file fails and the system's own text must reach the
    // message.
    reader.handle(key(Key::Enter));
    EXPECT_NE(reader.message().find("No such file or directory"), std::string_view::npos)
        << reader.message();
}

TEST_F(ReaderTest, PrinterFileCollectsJobsAndTheMessageSaysWhere) {
    Reader reader = makeReader();
    press(reader, {ch('P'), ch('S'), ch('P')});
    press(reader, {ch('P'), ch('S'), ch('P')});
    const auto lines = expectedLines();
    // One job is the header and PageRows lines. Two in a row must add to the file, not replace it.
    const std::string page = joined(lines, 0, Reader::PageRows + 1);
    EXPECT_EQ(readFile(*printer_.file), page + page);
    EXPECT_NE(reader.message().find("ZEL_PRINTER_FILE"), std::string_view::npos);
}

TEST_F(ReaderTest, PrinterCommandGetsTheTextOnItsInput) {
    const fs::path script = dir_ / "fake-lp";
    const fs::path spool = dir_ / "spool.txt";
    // The temporary stream closes at the end of the statement; Linux refuses to run a file still
    // open for writing.
    std::ofstream(script) << "#!/bin/sh\ncat > '" << spool.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    // With a file set the job would go there and the script would not run.
    printer_.file.reset();
    printer_.command = script.string();
    Reader reader = makeReader();
    press(reader, {ch('P'), ch('D'), ch('P')});
    const auto lines = expectedLines();
    // Read at once, so handle must not return before the command has finished.
    EXPECT_EQ(readFile(spool), joined(lines, 0, lines.size()));
    EXPECT_EQ(reader.message(), "Printed the manual with " + script.string());
}

TEST_F(ReaderTest, MissingPrinterCommandIsReportedClearly) {
    printer_.file.reset();
    printer_.command = "zel-no-such-printer-command";
    Reader reader = makeReader();
    press(reader, {ch('P'), ch('S'), ch('P')});
    EXPECT_NE(reader.message().find("zel-no-such-printer-command not found"),
              std::string_view::npos)
        << reader.message();
}

TEST_F(ReaderTest, EscapeCancelsPrintingAtEveryQuestion) {
    Reader reader = makeReader();
    for (int depth = 1; depth <= 3; ++depth) {
        const std::vector<KeyEvent> keys = {ch('P'), ch('D'), ch('F')};
        // Depth 1 stops at the choice of what to print, 2 at where to, 3 at the file name.
        for (int i = 0; i < depth; ++i) reader.handle(keys[static_cast<std::size_t>(i)]);
        reader.handle(key(Key::Escape));
        EXPECT_FALSE(reader.finished()) << "depth " << depth;
        EXPECT_EQ(reader.message(), "Cancelled") << "depth " << depth;
    }
    EXPECT_FALSE(fs::exists(*printer_.file));
}

}  // namespace
