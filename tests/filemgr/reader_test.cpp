#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "filemgr_desk.h"

namespace {

using fmtest::Desk;
using fmtest::write;
using Names = std::vector<std::string>;

std::string viewerText(Desk& desk) {
    return desk.t->get<engine::TextBox>("Reader.Text1").text();
}

TEST(ReadButton, ShowsTheTaggedFilesOneAfterAnotherInTagOrder) {
    Desk desk;
    write(desk.c / "SUB" / "ONE.TXT", "first\r\nfile");
    write(desk.c / "SUB" / "TWO.TXT", "second");
    write(desk.c / "SUB" / "EMPTY.TXT", "");
    desk.start();
    desk.setDir("Dir1", "C:\\SUB");
    for (const char* name : {"TWO.TXT", "ONE.TXT", "EMPTY.TXT"}) desk.tag(name);
    const Names shown[] = {{"second"}, {"first\r\nfile"}, {""}};
    for (int i = 0; i < 3; ++i) {
        desk.click("readbut");
        ASSERT_TRUE(desk.t->engine().isVisible("Reader")) << i;
        EXPECT_EQ(viewerText(desk), shown[i][0]);
        EXPECT_EQ(desk.tags().size(), static_cast<std::size_t>(2 - i));
        EXPECT_EQ(desk.label("tagamountlab"), "");
        desk.t->click("Reader.exitbut");
        EXPECT_FALSE(desk.t->engine().isLoaded("Reader"));
    }
    EXPECT_TRUE(desk.t->boxes().empty());
}

TEST(ReadButton, ShowsTheViewerOverTheWholeScreenWithItsExitButtonBelow) {
    Desk desk;
    write(desk.c / "NOTE.TXT", "Dear diary,\r\n\r\n  the disk is full.");
    desk.start();
    desk.tag("NOTE.TXT");
    desk.click("readbut");
    EXPECT_EQ(desk.t->screenText({0, 0, 5, 80}),
              "################################# Text Viewer ##################################\n"
              "#Dear diary,                                                                  ^#\n"
              "#                                                                             ##\n"
              "#  the disk is full.                                                          ##\n"
              "#                                                                             ##\n");
    EXPECT_EQ(desk.t->screenText({43, 0, 7, 80}),
              "#                                                                             ##\n"
              "#                                                                             v#\n"
              "#<###########################################################################> #\n"
              "#+----------------------------------------------------------------------------+#\n"
              "#|                       Get me out of this Text Viewer                       |#\n"
              "#+----------------------------------------------------------------------------+#\n"
              "################################################################################\n");
    // The text on bright blue inside a blue frame.
    EXPECT_EQ(desk.t->colours({3, 0, 1, 3}), "1F9F9F\n");
}

TEST(ReadButton, ShowsATabAsBlanksToTheNextTabStop) {
    Desk desk;
    write(desk.c / "TABS.TXT", "name\tnumber\r\n\tindented\r\nlong name\tx");
    desk.start();
    desk.tag("TABS.TXT");
    desk.click("readbut");
    EXPECT_EQ(desk.t->screenText({1, 0, 3, 30}),
              "#name    number               \n"
              "#        indented             \n"
              "#long name       x            \n");
    EXPECT_EQ(viewerText(desk), "name\tnumber\r\n\tindented\r\nlong name\tx");
}

TEST(ReadButton, WithNoTagOrAMissingFileShowsNothingAndSaysNothing) {
    Desk desk;
    write(desk.c / "GONE.TXT", "x");
    desk.start();
    desk.click("readbut");
    EXPECT_TRUE(desk.t->engine().isLoaded("Reader"));
    EXPECT_FALSE(desk.t->engine().isVisible("Reader"));
    desk.tag("GONE.TXT");
    std::filesystem::remove(desk.c / "GONE.TXT");
    desk.click("readbut");
    EXPECT_FALSE(desk.t->engine().isVisible("Reader"));
    EXPECT_EQ(desk.tags(), Names{});
    EXPECT_TRUE(desk.t->boxes().empty());
}

TEST(ReadButton, RefusesFilesTooLongOrHoldingAnEndOfFileCharacter) {
    const struct {
        const char* why;
        std::string bytes;
        bool shown;
    } cases[] = {
        {"just short enough", std::string(32767, 'a'), true},
        {"one byte too long", std::string(32768, 'a'), false},
        {"much too long", std::string(100000, 'a'), false},
        {"Ctrl-Z at the end", "text\x1a", false},
        {"Ctrl-Z in the middle", "te\x1axt", false},
    };
    for (const auto& k : cases) {
        Desk desk;
        write(desk.c / "F.TXT", k.bytes);
        desk.start();
        desk.tag("F.TXT");
        desk.click("readbut");
        EXPECT_EQ(desk.t->engine().isVisible("Reader"), k.shown) << k.why;
        if (k.shown) {
            EXPECT_EQ(viewerText(desk), k.bytes) << k.why;
            EXPECT_TRUE(desk.t->boxes().empty()) << k.why;
        } else {
            ASSERT_EQ(desk.t->boxes().size(), 1u) << k.why;
            EXPECT_EQ(desk.t->lastBox()->text, "Cannot load this SIZE/TYPE of file");
            EXPECT_EQ(desk.t->lastBox()->title, "System Message");
        }
        EXPECT_EQ(desk.tags(), Names{}) << k.why;  // the tag is gone all the same
    }
}

TEST(ReadButton, TypingIntoTheViewerLeavesTheFileAlone) {
    Desk desk;
    write(desk.c / "KEEP.TXT", "original");
    desk.start();
    desk.tag("KEEP.TXT");
    desk.click("readbut");
    desk.t->click("Reader.Text1");
    desk.t->type("typed over");
    EXPECT_NE(viewerText(desk), "original");
    desk.t->click("Reader.exitbut");
    EXPECT_EQ(pc::TempDirectory::read(desk.c / "KEEP.TXT"), "original");
    EXPECT_TRUE(desk.t->engine().isVisible("Filepro"));
}

// Files kept on Linux end their lines with a lone LF: on a host drive the viewer shows them
// line by line; a diskette's files are DOS's own, where only CR LF ends a line.
TEST(ReadButton, ShowsLfLinesOfHostFilesAndKeepsDosLinesOnADiskette) {
    Desk desk;
    const std::string text = "one\ntwo\r\nthree\n";
    write(desk.c / "UNIX.TXT", text);
    ASSERT_EQ(desk.machine->dos().replaceFile("A:\\UNIX.TXT", std::as_bytes(std::span(text))),
              pc::DosError::None);
    desk.start();
    for (const auto& [drive, lines] : {std::pair{"C:\\", 4}, std::pair{"A:\\", 2}}) {
        desk.setDir("Dir1", drive);
        desk.tag("UNIX.TXT");
        desk.click("readbut");
        ASSERT_TRUE(desk.t->engine().isVisible("Reader")) << drive;
        auto& shown = desk.t->get<engine::TextBox>("Reader.Text1");
        EXPECT_EQ(shown.text(), text) << drive << ": the bytes are kept";
        EXPECT_EQ(shown.editor().lineCount(), lines) << drive;
        desk.t->click("Reader.exitbut");
    }
}

}  // namespace
