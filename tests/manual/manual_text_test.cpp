/*
 * Checks the manual built into the program against its source file and against a fixed layout. The
 * layout tests work on one shared Document, so they see code page 437 lines with one byte to a
 * column and tabs expanded. The list of expected sections drives the checks of the contents page,
 * the section order and the phrases a section must hold, so a title changed in the manual has to
 * change there too.
 */
#include "manual/manual_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "manual/document.h"

namespace {

struct Section {
    std::string number;
    std::string title;
};

// The titles must hold no full stop, because the contents test takes the last one on a line as the
// end of its dots.
const std::vector<Section> ExpectedSections = {
    {"1.0", "What is ZEL Desktop"},
    {"2.0", "Requirements"},
    {"3.0", "Legal Considerations"},
    {"4.0", "Installation"},
    {"5.0", "Instructions"},
    {"5.1", "File Directory Menu"},
    {"5.2", "Format Disk Tool"},
    {"5.3", "Just A Note"},
    {"5.4", "Calculator"},
    {"5.5", "Calendar"},
    {"5.6", "Telephone Directory"},
    {"5.7", "ZEL Text Editor"},
    {"5.8", "ZEL File Manager"},
    {"5.9", "Clock"},
    {"5.10", "Rebooter"},
    {"6.0", "How to Contribute to Future Development"},
    {"7.0", "List of Files"},
    {"8.0", "Support"},
};

std::string sourceText() {
    // Binary mode keeps the line ends as stored, since the built-in text is compared byte for
    // byte.
    std::ifstream in(std::string(ZEL_SOURCE_DIR) + "/manual/zeldocs.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const manual::Document& manualDocument() {
    // Built on the first call and kept for the whole run, so references to it stay valid between
    // calls.
    static const manual::Document doc = manual::Document::fromUtf8(manual::manualText());
    return doc;
}

int lineIndex(const std::vector<std::string>& lines, const std::string& wanted, int from = 0) {
    // The whole line must match, indentation included; -1 means not found at or after from.
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
        if (lines[static_cast<std::size_t>(i)] == wanted) return i;
    }
    return -1;
}

TEST(ManualText, BuiltInTextIsTheSourceFile) {
    EXPECT_EQ(manual::manualText(), sourceText());
}

TEST(ManualText, HeaderLineNamesTheProductAndVersion) {
    EXPECT_TRUE(manualDocument().header().starts_with("ZEL Desktop Version 1.10"));
}

TEST(ManualText, TitleBoxIsAClosedSingleLineBoxHoldingTheVersion) {
    const auto& lines = manualDocument().lines();
    int top = -1;
    // Stops at the first line with an upper left corner; its two corner columns then fix where
    // each later border has to stand.
    for (int i = 0; i < static_cast<int>(lines.size()) && top < 0; ++i) {
        if (lines[static_cast<std::size_t>(i)].find('\xDA') != std::string::npos) top = i;
    }
    ASSERT_GE(top, 0) << "no box corner in the manual";
    const std::string& first = lines[static_cast<std::size_t>(top)];
    const std::size_t left = first.find('\xDA');
    const std::size_t right = first.find('\xBF');
    ASSERT_NE(right, std::string::npos);
    // The first character after the corner that is not a horizontal bar must be the right corner,
    // so the top edge has no gap.
    EXPECT_EQ(first.find_first_not_of('\xC4', left + 1), right);
    bool holdsVersion = false;
    int row = top + 1;
    // Ends at the first line without a side bar at the left, which must be the bottom edge.
    for (; lines[static_cast<std::size_t>(row)][left] == '\xB3'; ++row) {
        const std::string& line = lines[static_cast<std::size_t>(row)];
        ASSERT_GT(line.size(), right) << "box line " << row;
        EXPECT_EQ(line[right], '\xB3') << "box line " << row;
        holdsVersion |= line.find("ZEL Desktop Version 1.10") != std::string::npos;
    }
    const std::string& last = lines[static_cast<std::size_t>(row)];
    EXPECT_EQ(last[left], '\xC0');
    EXPECT_EQ(last[right], '\xD9');
    EXPECT_TRUE(holdsVersion);
}

TEST(ManualText, ContentsListsEverySectionWithDotsToOneColumn) {
    const auto& lines = manualDocument().lines();
    const int heading = lineIndex(lines, "        CONTENTS");
    ASSERT_GE(heading, 0);
    int row = heading + 1;
    while (lines[static_cast<std::size_t>(row)].empty()) ++row;
    std::size_t titleColumn = 0;
    for (const auto& [number, title] : ExpectedSections) {
        const std::string& line = lines[static_cast<std::size_t>(row++)];
        SCOPED_TRACE(line);
        ASSERT_TRUE(line.starts_with("        " + number + " ."));
        const std::size_t dotsEnd = line.find_last_of('.');
        EXPECT_EQ(line.substr(dotsEnd + 1), " " + title);
        // Eight spaces, the number and one space come before the dots: they start at index 12 for
        // 1.0 and 13 for 5.10, which therefore has one dot fewer.
        const std::size_t dotsBegin = 8 + number.size() + 1;
        EXPECT_EQ(line.find_first_not_of('.', dotsBegin), dotsEnd + 1);
        if (titleColumn == 0) titleColumn = dotsEnd + 2;
        EXPECT_EQ(dotsEnd + 2, titleColumn) << "the titles do not line up";
    }
    // An entry in the manual that the list lacks would stand here.
    EXPECT_TRUE(lines[static_cast<std::size_t>(row)].empty());
}

TEST(ManualText, SectionsFollowInContentsOrderEachOpenedByItsTitleAndAColon) {
    const auto& lines = manualDocument().lines();
    // Starts below the contents heading. The contents entries cannot match, since they are
    // indented and have dots.
    int from = lineIndex(lines, "        CONTENTS");
    for (const auto& [number, title] : ExpectedSections) {
        const int at = lineIndex(lines, number + " " + title + ":", from + 1);
        EXPECT_GT(at, from) << "section " << number << " missing or out of order";
        // A missing section leaves the start where it was, so the ones after it are still checked.
        if (at > from) from = at;
    }
}

TEST(ManualText, EveryLineFitsTheScreenAndEveryCharacterIsInCodePage437) {
    const auto& lines = manualDocument().lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 79u) << "line " << i + 1 << ": " << lines[i];
        EXPECT_EQ(lines[i].find('\t'), std::string::npos) << "line " << i + 1;
    }
    // Undecodable characters would turn into question marks.
    const std::string text = sourceText();
    // Question marks that belong to the text are in both counts, so only replaced characters make
    // them differ.
    std::size_t sourceMarks = std::count(text.begin(), text.end(), '?');
    std::size_t shownMarks = 0;
    for (const auto& line : lines) shownMarks += std::count(line.begin(), line.end(), '?');
    EXPECT_EQ(shownMarks, sourceMarks);
}

TEST(ManualText, SectionsStateWhatTheSystemDoesOnLinux) {
    struct Fact {
        std::string section;
        std::string phrase;
    };
    const std::vector<Fact> facts = {
        {"4.0", "./scripts/run-desktop"},
        {"4.0", "./scripts/run-tests"},
        {"4.0", "ZEL_HOME"},
        {"4.0", "~/.local/share/zel"},
        {"4.0", "A = floppy type=1.44M image=floppy-a.img"},
        {"4.0", "C = dir ~"},
        {"4.0", "must stay ZELDESK.EXE"},
        {"5.2", "write-protected"},
        {"5.2", "the drive cannot take the capacity"},
        {"5.2", "bad tracks also brings \"Format Failed\""},
        {"5.2", "truncate -s 0"},
        {"5.4", "Esc) clears everything"},
        {"5.6", "the wrong COM"},
        {"5.7", "no page breaks"},
        {"5.8", "PKUNZIP on the DOS path"},
        {"5.9", "hh:mm:ss"},
        {"5.9", "An empty answer clears"},
        {"7.0", "05-19-93.009"},
        {"8.0", "1.01   minor fixes"},
    };
    const auto& lines = manualDocument().lines();
    for (const auto& [section, phrase] : facts) {
        std::string title;
        for (const auto& s : ExpectedSections) {
            if (s.number == section) title = s.number + " " + s.title + ":";
        }
        const int begin = lineIndex(lines, title);
        ASSERT_GE(begin, 0) << title;
        std::string text;
        for (int i = begin + 1; i < static_cast<int>(lines.size()); ++i) {
            const std::string& line = lines[static_cast<std::size_t>(i)];
            // Text in the first column is the next section's title; body lines are indented or
            // empty.
            if (!line.empty() && line[0] != ' ') break;
            // Indentation goes and each line end becomes one space, so a phrase may run over two
            // lines. A blank line uses its own length as the start, because substr throws on npos.
            text += line.substr(line.find_first_not_of(' ') == std::string::npos
                                    ? line.size()
                                    : line.find_first_not_of(' '));
            text += ' ';
        }
        EXPECT_NE(text.find(phrase), std::string::npos)
            << "section " << section << " does not say \"" << phrase << "\"";
    }
}

}  // namespace
