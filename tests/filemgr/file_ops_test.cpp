#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "filemgr_desk.h"

namespace {

using fmtest::Desk;
using fmtest::q;
using fmtest::sh;
using fmtest::write;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

std::string bytes(std::size_t n, char seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7 % 251);
    return s;
}

bool fsckClean(const fs::path& image) {
    return sh("fsck.fat -n " + q(image)).exitCode == 0;
}

// Three files in C:\SRC, tagged in this order, and the destination pane on A:\.
struct CopyToDiskette {
    explicit CopyToDiskette(fmtest::DeskOptions o = {}) : desk(o) {
        write(desk.c / "SRC" / "ONE.BIN", bytes(5000, 'a'));
        write(desk.c / "SRC" / "TWO.TXT", "two\r\n");
        write(desk.c / "SRC" / "THREE.BIN", bytes(70000, 'c'));
        desk.start();
        desk.setDir("Dir1", "C:\\SRC");
        for (const char* n : {"ONE.BIN", "TWO.TXT", "THREE.BIN"}) desk.tag(n);
        desk.setDir("Dir2", "A:\\");
    }
    Desk desk;
};

TEST(CopyButton, CopiesEveryTagToADisketteByteForByteAndClearsUp) {
    CopyToDiskette k;
    Desk& desk = k.desk;
    std::string freeBefore = desk.label("disk2rmlab");
    desk.click("cpybut");
    EXPECT_TRUE(desk.t->boxes().empty());
    for (const char* n : {"ONE.BIN", "TWO.TXT", "THREE.BIN"})
        EXPECT_EQ(desk.mtype(n).output, pc::TempDirectory::read(desk.c / "SRC" / n)) << n;
    EXPECT_TRUE(fsckClean(desk.image));
    EXPECT_EQ(desk.tags(), Names{});
    EXPECT_EQ(desk.label("tagamountlab"), "");
    EXPECT_EQ(desk.label("tclab"), "");
    EXPECT_NE(desk.label("disk2rmlab"), freeBefore);
    EXPECT_EQ(desk.files("File2"), (Names{"ONE.BIN", "THREE.BIN", "TWO.TXT"}));
}

TEST(CopyButton, AsksBeforeOverwritingAndSkipsAFileAnsweredNo) {
    CopyToDiskette k;
    Desk& desk = k.desk;
    auto put = sh("echo old > " + q(desk.user / "TWO.TXT") + " && mcopy -i " + q(desk.image) + " " +
                  q(desk.user / "TWO.TXT") + " ::TWO.TXT");
    ASSERT_EQ(put.exitCode, 0) << put.output;
    desk.t->get<engine::FileListBox>("Filepro.File2").refresh();
    desk.t->answerNextBox(engine::box::AnswerNo);
    desk.click("cpybut");
    ASSERT_EQ(desk.t->boxes().size(), 1u);
    EXPECT_EQ(desk.t->boxes()[0].text, "Overwrite File TWO.TXT?");
    EXPECT_EQ(desk.t->boxes()[0].title, "System Message");
    EXPECT_EQ(desk.t->boxes()[0].type, engine::box::YesNo);
    EXPECT_EQ(desk.mtype("TWO.TXT").output, "old\n");
    EXPECT_EQ(desk.mtype("THREE.BIN").output, bytes(70000, 'c'));
    // Yes overwrites.
    desk.tag("TWO.TXT");
    desk.t->answerNextBox(engine::box::AnswerYes);
    desk.click("cpybut");
    EXPECT_EQ(desk.mtype("TWO.TXT").output, "two\r\n");
}

TEST(CopyButton, StopsAtTheFirstFileOnAWriteProtectedDiskette) {
    CopyToDiskette k({.writeProtect = true});
    Desk& desk = k.desk;
    desk.click("cpybut");
    ASSERT_EQ(desk.t->boxes().size(), 1u);
    EXPECT_EQ(desk.t->lastBox()->text, "Error Check Disk");
    EXPECT_EQ(desk.t->lastBox()->title, "System Message");
    EXPECT_EQ(desk.tags(), (Names{"ONE.BIN", "TWO.TXT", "THREE.BIN"}));
    EXPECT_EQ(desk.label("tclab"), " 3/ 1");
    EXPECT_EQ(desk.mdir().output, "");
}

TEST(CopyButton, LeavesNoPartialFileOnANearlyFullDiskette) {
    CopyToDiskette k;
    Desk& desk = k.desk;
    // Fill the diskette to 40 KB short of full: ONE and TWO fit, THREE does not.
    write(desk.user / "FILL.BIN", std::string(1457664 - 40960, 'f'));
    ASSERT_EQ(
        sh("mcopy -i " + q(desk.image) + " " + q(desk.user / "FILL.BIN") + " ::FILL.BIN").exitCode,
        0);
    desk.click("cpybut");
    ASSERT_EQ(desk.t->boxes().size(), 1u);
    EXPECT_EQ(desk.t->lastBox()->text, "Error Check Disk");
    EXPECT_EQ(desk.label("tclab"), " 3/ 3");
    EXPECT_EQ(desk.mdir().output, "::/FILL.BIN\n::/ONE.BIN\n::/TWO.TXT\n");
    EXPECT_EQ(desk.mtype("ONE.BIN").output, bytes(5000, 'a'));
    EXPECT_TRUE(fsckClean(desk.image));
    EXPECT_EQ(desk.tags().size(), 3u);
}

TEST(CopyButton, RefusesToCopyADirectoryOntoItselfAndChangesNoFile) {
    Desk desk;
    write(desk.c / "A.TXT", "keep me");
    desk.start();
    desk.tag("A.TXT");
    desk.click("cpybut");
    ASSERT_EQ(desk.t->boxes().size(), 1u);
    EXPECT_EQ(desk.t->lastBox()->text, "Source and destination are the same directory");
    EXPECT_EQ(pc::TempDirectory::read(desk.c / "A.TXT"), "keep me");
}

TEST(CopyButton, WithNoTagsOnlyRefreshesAndClearsTheCounters) {
    Desk desk;
    desk.start();
    desk.setDir("Dir2", "D:\\");
    write(desk.d / "NEW.TXT", "appeared meanwhile");
    desk.click("cpybut");
    EXPECT_TRUE(desk.t->boxes().empty());
    EXPECT_EQ(desk.files("File2"), Names{"NEW.TXT"});
    EXPECT_EQ(desk.label("tagamountlab"), "");
}

// A freshly opened file manager has both panes on the program's drive root: COPY with no
// tags there is the quiet refresh too, the same-directory refusal being for real tags only.
TEST(CopyButton, WithNoTagsInOneDirectoryOnBothSidesStillOnlyRefreshes) {
    Desk desk;
    desk.start();
    write(desk.c / "ZEL" / "NEW.TXT", "appeared meanwhile");
    desk.setDir("Dir1", "C:\\ZEL");
    desk.setDir("Dir2", "C:\\ZEL");
    desk.click("cpybut");
    EXPECT_TRUE(desk.t->boxes().empty());
    EXPECT_EQ(desk.files("File2"), desk.files("File1"));
}

TEST(DeleteButton, DeletesEveryTagWithoutAQuestionAndStopsAtAFailure) {
    Desk desk;
    for (const char* n : {"A.TXT", "B.TXT", "C.TXT"}) write(desk.c / "DEL" / n, n);
    desk.start();
    desk.setDir("Dir1", "C:\\DEL");
    for (const char* n : {"B.TXT", "A.TXT", "C.TXT"}) desk.tag(n);
    fs::remove(desk.c / "DEL" / "A.TXT");  // the second tag can no longer be deleted
    desk.click("delbut");
    ASSERT_EQ(desk.t->boxes().size(), 1u);
    EXPECT_EQ(desk.t->lastBox()->text, "Error Check Disk");
    EXPECT_FALSE(fs::exists(desk.c / "DEL" / "B.TXT"));
    EXPECT_TRUE(fs::exists(desk.c / "DEL" / "C.TXT"));
    EXPECT_EQ(desk.label("tclab"), " 3/ 2");
    EXPECT_EQ(desk.tags().size(), 3u);
    desk.t->clearBoxes();
    desk.t->get<engine::FileListBox>("Filepro.File1").refresh();
    desk.click("ALLbut");
    EXPECT_EQ(desk.tags(), Names{"C.TXT"});
    desk.click("delbut");
    EXPECT_TRUE(desk.t->boxes().empty());
    EXPECT_EQ(desk.files("File1"), Names{});
    EXPECT_EQ(desk.tags(), Names{});
    EXPECT_EQ(desk.label("tclab"), "");
}

TEST(CreateButton, MakesTheDirectoryInTheSourceAndIgnoresEmptyOrExistingNames) {
    Desk desk;
    fs::create_directory(desk.c / "OLD");
    desk.start();
    const struct {
        std::optional<std::string> answer;
        bool made;
    } cases[] = {{"NEWDIR", true}, {std::string(), false}, {std::nullopt, false}, {"OLD", false}};
    for (const auto& k : cases) {
        desk.t->answerNextInput(k.answer);
        desk.click("crebut");
        auto box = desk.t->lastBox();
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->text, "Please enter Directory NAME");
        EXPECT_EQ(box->title, "Syetem Inquiery");
    }
    EXPECT_EQ(desk.t->boxes().size(), 4u);  // the questions alone: no message
    EXPECT_TRUE(fs::is_directory(desk.c / "NEWDIR"));
    auto& dir1 = desk.t->get<engine::DirListBox>("Filepro.Dir1");
    bool listed = false;
    for (int i = 0; i < dir1.listCount(); ++i) listed |= dir1.list(i) == "C:\\NEWDIR";
    EXPECT_TRUE(listed);
}

TEST(RenameButton, RenamesTheOneTagAndOtherwiseDropsTheFirstTag) {
    const struct {
        const char* why;
        Names tags;
        std::optional<std::string> answer;
        Names files;  // what C:\R holds afterwards
        Names tagsAfter;
    } cases[] = {
        {"one tag renamed", {"A.TXT"}, "Z.TXT", {"B.TXT", "Z.TXT"}, {}},
        {"same name", {"A.TXT"}, "A.TXT", {"A.TXT", "B.TXT"}, {}},
        {"cancelled", {"A.TXT"}, std::nullopt, {"A.TXT", "B.TXT"}, {}},
        {"name taken", {"A.TXT"}, "B.TXT", {"A.TXT", "B.TXT"}, {}},
        {"two tags", {"B.TXT", "A.TXT"}, "Z.TXT", {"A.TXT", "B.TXT"}, {"A.TXT"}},
        {"no tag", {}, "Z.TXT", {"A.TXT", "B.TXT"}, {}},
    };
    for (const auto& k : cases) {
        Desk desk;
        write(desk.c / "R" / "A.TXT", "a");
        write(desk.c / "R" / "B.TXT", "b");
        desk.start();
        desk.setDir("Dir1", "C:\\R");
        for (const auto& n : k.tags) desk.tag(n);
        desk.t->answerNextInput(k.answer);
        desk.click("renambut");
        EXPECT_EQ(desk.files("File1"), k.files) << k.why;
        EXPECT_EQ(desk.tags(), k.tagsAfter) << k.why;
        EXPECT_EQ(desk.label("tagamountlab"), "") << k.why;
        if (k.tags.size() == 1) {
            ASSERT_EQ(desk.t->boxes().size(), 1u) << k.why;
            EXPECT_EQ(desk.t->lastBox()->text, "Enter NEW name for A.TXT");
            EXPECT_EQ(desk.t->lastBox()->title, "System Inquiery");
            EXPECT_EQ(desk.t->lastBox()->defaultText, "A.TXT");
        } else {
            EXPECT_TRUE(desk.t->boxes().empty()) << k.why;
        }
    }
}

TEST(UnzipButton, RunsClsThenPkunzipWithTheSourceDirectoryAsTarget) {
    const struct {
        const char* dir;
        const char* tag;
        const char* line;
    } cases[] = {
        {"C:\\DL", "TOOLS.ZIP", "PKUNZIP C:\\DL\\TOOLS.ZIP C:\\DL\\"},
        {"A:\\", "TOOLS.ZIP", "PKUNZIP A:\\TOOLS.ZIP A:\\"},
        {"C:\\DL", nullptr, "PKUNZIP C:\\DL\\ C:\\DL\\"},
    };
    for (const auto& k : cases) {
        Desk desk;
        write(desk.c / "DL" / "TOOLS.ZIP", "PK");
        sh("mcopy -i " + q(desk.image) + " " + q(desk.c / "DL" / "TOOLS.ZIP") + " ::TOOLS.ZIP");
        desk.start();
        desk.setDir("Dir1", k.dir);
        if (k.tag) desk.tag(k.tag);
        desk.click("unzipbut");
        EXPECT_EQ(desk.commands.lines, (Names{"CLS", k.line})) << k.line;
        EXPECT_EQ(desk.tags().size(), k.tag ? 1u : 0u);
    }
}

TEST(UnzipButton, HandsPkunzipOnlyNamesThatStayOneWord) {
    const struct {
        const char* text;
        bool oneWord;
    } cases[] = {
        {"C:\\DL\\TOOLS.ZIP", true}, {"AB~1.ZIP", true}, {"a b.zip", false}, {"X.ZIP>NUL", false},
        {"A.ZIP|B", false},          {"A;B", false},     {"A\tB", false}};
    for (const auto& k : cases) EXPECT_EQ(filemgr::IsOneCommandWord(k.text), k.oneWord) << k.text;
}

}  // namespace
