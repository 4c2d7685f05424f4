#include <gtest/gtest.h>
#include <sys/stat.h>

#include <span>
#include <string>

#include "editor/text_file.h"
#include "editor_desk.h"

namespace {

using edtest::Desk;
using edtest::hostFile;
using edtest::hostWrite;
namespace fs = std::filesystem;

std::string dosFile(pc::Dos& dos, const std::string& path) {
    return editor::LoadTextFile(dos, path).value_or("(unreadable)");
}

TEST(Save, WritesTheTextAndCrLfUnderTheDirectoryShown) {
    struct Case {
        const char* why;
        std::string directory;  // below C:
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"root: no doubled backslash", "", "hello", "hello\r\n"},
        {"subdirectory: one backslash", "WORK", "a\r\nb", "a\r\nb\r\n"},
        {"empty document", "", "", "\r\n"},
    };
    for (const Case& k : cases) {
        Desk desk;
        if (!k.directory.empty()) fs::create_directory(desk.c.path() / k.directory);
        desk.open();
        desk.t->get<engine::DirListBox>("Text50.Dir1").setPath("C:\\" + k.directory);
        desk.text().setText(k.text);
        desk.save("NEW.TXT");
        EXPECT_EQ(hostFile(desk.c.path() / k.directory / "NEW.TXT"), k.written) << k.why;
        EXPECT_EQ(desk.t->boxes().size(), 1u) << k.why << ": a new name asks once";
        EXPECT_EQ(desk.listed(), std::vector<std::string>{"NEW.TXT"}) << k.why;
        EXPECT_EQ(desk.bells(), 1) << k.why;
        EXPECT_EQ(desk.t->form("Text50").mousePointer(), 0) << k.why;
    }
}

TEST(Save, OntoAnExistingFileAsksTwice) {
    Desk desk;
    hostWrite(desk.c.path() / "AUTOEXEC.BAT", "@echo off\r\n");
    desk.open();
    desk.load("AUTOEXEC.BAT");
    desk.save("AUTOEXEC.BAT");
    ASSERT_EQ(desk.t->boxes().size(), 2u);
    EXPECT_EQ(desk.t->boxes()[0].text, "Are You Sure?");
    EXPECT_EQ(desk.t->boxes()[0].title, "System Message");
    EXPECT_EQ(desk.t->boxes()[1].text, "Overwrite File?");
    EXPECT_EQ(desk.t->boxes()[1].title, "System Message");
    EXPECT_EQ(hostFile(desk.c.path() / "AUTOEXEC.BAT"), "@echo off\r\n");
    EXPECT_EQ(desk.listed(), std::vector<std::string>{"AUTOEXEC.BAT"}) << "no temporary file";
}

// Every file comes back byte for byte when saved unchanged, whatever its line ends; one edit
// (a new last line typed after the text) keeps the line end the file uses. On the host a lone
// LF ends a line; on a diskette, or with line-ends = dos, only CR LF does, as under DOS.
TEST(Save, AnUnchangedFileIsWrittenBackAsItWasAndAnEditKeepsItsLineEnd) {
    struct File {
        const char* what;
        std::string bytes;
        int hostLines;           // lines the editor shows on the host
        std::string hostEdited;  // after Ctrl+End, Enter, "z" and SAVE on the host
        int dosLines;
        std::string dosEdited;
    };
    const std::string longest = std::string(32765, 'x') + "\r\n";
    const File files[] = {
        {"CR LF", "a\r\nb\r\n", 3, "a\r\nb\r\n\r\nz\r\n", 3, "a\r\nb\r\n\r\nz\r\n"},
        {"LF", "a\nb\n", 3, "a\nb\n\nz\n", 1, "a\nb\n\r\nz\r\n"},
        {"CR", "a\rb\r", 1, "a\rb\r\r\nz\r\n", 1, "a\rb\r\r\nz\r\n"},
        {"mixed", "a\r\nb\nc\r\n", 4, "a\r\nb\nc\r\n\r\nz\r\n", 3, "a\r\nb\nc\r\n\r\nz\r\n"},
        {"no final line end", "a\nb", 2, "a\nb\nz\n", 1, "a\nb\r\nz\r\n"},
        {"empty", "", 1, "\r\nz\r\n", 1, "\r\nz\r\n"},
        {"32,767 bytes", longest, 2, "", 2, ""},
    };
    enum class Where { Host, Diskette, HostKeptAsDos };
    for (Where where : {Where::Host, Where::Diskette, Where::HostKeptAsDos}) {
        const bool host = where == Where::Host;
        for (const File& f : files) {
            SCOPED_TRACE(std::string(f.what) + (host ? " on the host"
                                                : where == Where::Diskette
                                                    ? " on a diskette"
                                                    : " with line-ends = dos"));
            Desk desk({pc::PrinterConfig::Kind::None, ""},
                      where == Where::HostKeptAsDos ? pc::LineEnds::Dos : pc::LineEnds::Host);
            if (where == Where::Diskette) desk.formatDiskette();
            const std::string dir = where == Where::Diskette ? "A:\\" : "C:\\";
            const std::string path = dir + "F.TXT";
            desk.open();
            desk.t->get<engine::DirListBox>("Text50.Dir1").setPath(dir);
            ASSERT_TRUE(desk.machine->dos().replaceFile(path, std::as_bytes(std::span(f.bytes))) ==
                        pc::DosError::None);
            auto read = [&] { return dosFile(desk.machine->dos(), path); };
            desk.load("F.TXT");
            const std::string before = read();
            ASSERT_EQ(desk.text().text(), before);
            desk.save("F.TXT");
            EXPECT_EQ(read(), before) << "saved unchanged";
            if (where == Where::Diskette) continue;
            EXPECT_EQ(desk.text().editor().lineCount(), host ? f.hostLines : f.dosLines);
            if (f.hostEdited.empty()) continue;
            desk.t->click("Text50.Text1");
            desk.t->press(term::Key::End, term::mod::Ctrl);
            desk.t->press(term::Key::Enter);
            desk.t->type("z");
            desk.save("F.TXT");
            EXPECT_EQ(read(), host ? f.hostEdited : f.dosEdited) << "edited once";
        }
    }
}

TEST(Save, NoAtEitherQuestionWritesNothingButStillBeepsAndRefreshesTheList) {
    for (int declined : {0, 1}) {
        Desk desk;
        hostWrite(desk.c.path() / "KEEP.TXT", "kept\r\n");
        desk.open();
        desk.text().setText("new text");
        desk.name().setText("KEEP.TXT");
        // A file that appears behind the editor's back shows after the refresh.
        hostWrite(desk.c.path() / "LATER.TXT", "");
        if (declined == 1) desk.t->answerNextBox(engine::box::AnswerYes);
        desk.t->answerNextBox(engine::box::AnswerNo);
        desk.click("savebut");
        EXPECT_EQ(desk.t->boxes().size(), static_cast<std::size_t>(declined + 1));
        EXPECT_EQ(hostFile(desk.c.path() / "KEEP.TXT"), "kept\r\n") << declined;
        EXPECT_EQ(desk.bells(), 1) << declined;
        EXPECT_EQ(desk.listed(), (std::vector<std::string>{"KEEP.TXT", "LATER.TXT"})) << declined;
        EXPECT_EQ(desk.text().text(), "new text");
    }
}

TEST(Save, KeepsTheHostFilesLowerCaseName) {
    Desk desk;
    hostWrite(desk.c.path() / "notes.txt", "old\r\n");
    desk.open();
    desk.text().setText("new");
    desk.save("NOTES.TXT");
    EXPECT_EQ(hostFile(desk.c.path() / "notes.txt"), "new\r\n");
    EXPECT_FALSE(fs::exists(desk.c.path() / "NOTES.TXT"));
}

TEST(Save, KeepsTheHostFilesPermissions) {
    Desk desk;
    const fs::path secret = desk.c.path() / "SECRET.TXT";
    hostWrite(secret, "old\r\n");
    ::chmod(secret.c_str(), 0600);
    desk.open();
    desk.text().setText("new");
    desk.save("SECRET.TXT");
    EXPECT_EQ(hostFile(secret), "new\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
