// The internal commands and programs under redirection, pipes and the errorlevel, the screens
// DIR draws, and the messages of drives that refuse to be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "interp/batch_fixture.h"

namespace {

using interp_test::BatchMachine;
using interp_test::q;
using interp_test::sh;
namespace fs = std::filesystem;

// Dates and times of files are the host's: DIR's are masked for the picture.
std::string masked(const std::string& text) {
    static const std::regex stamp(R"(\d\d-\d\d-\d\d +\d{1,2}:\d\d[ap])");
    return std::regex_replace(text, stamp, "mm-dd-yy hh:mmx");
}

TEST(Commands, ErrorlevelPipesAndProgramOutputRedirected) {
    BatchMachine m;
    m.hostProgram("EXIT3", "exit 3");
    m.hostProgram("UPPER", "tr a-z A-Z");
    m.hostProgram("HELLO", "echo hello from the host");
    ASSERT_EQ(m.dos().makeDirectory("C:\\WORK"), pc::DosError::None);
    ASSERT_EQ(m.dos().changeDirectory("C:\\WORK"), pc::DosError::None);
    m.put("C:\\WORK\\T.BAT",
          "@echo off\r\nEXIT3\r\nif errorlevel 3 echo at least 3\r\nif errorlevel 4 echo never\r\n"
          "if not errorlevel 4 echo below 4\r\necho shout | UPPER > OUT.TXT\r\n"
          "HELLO >> OUT.TXT\r\nver | UPPER | UPPER > VER.TXT\r\nUPPER < VER.TXT > NUL\r\n");
    m.ci->runCommand("T");
    EXPECT_EQ(m.out, "at least 3\nbelow 4\n");
    EXPECT_EQ(m.get("C:\\WORK\\OUT.TXT"), "SHOUT\r\nhello from the host\n");
    EXPECT_EQ(m.get("C:\\WORK\\VER.TXT"), "\r\nMS-DOS VERSION 6.22\r\n\r\n");
    EXPECT_EQ(m.ci->errorLevel(), 0);
}

TEST(Commands, CommandRunsAChildInterpreterAndLeavesItsErrorlevel) {
    BatchMachine m;
    m.hostProgram("EXIT3", "exit 3");
    m.hostProgram("EXIT0", "exit 0");
    m.put("C:\\ZEL\\T.BAT",
          "@echo off\r\n%COMSPEC% /c EXIT3\r\nif errorlevel 3 echo three\r\n"
          "command /c EXIT0\r\nif not errorlevel 1 echo zero\r\ncall command /c EXIT3\r\n");
    ASSERT_EQ(m.ci->runCommand("C:\\ZEL\\T"), pc::command::LineOutcome::Done);
    EXPECT_EQ(m.out, "three\nzero\n");
    EXPECT_EQ(m.ci->errorLevel(), 3);

    // Without /C the child has a prompt of its own until EXIT (or the end of input); what it
    // set is gone afterwards, and EXIT there does not bring the desktop back.
    for (const char* keys : {"set X=1\rEXIT0\rexit\r", "set X=1\rEXIT0\r"}) {
        m.out.clear();
        m.keys = keys;
        m.keyPos = 0;
        EXPECT_EQ(m.ci->runCommand("command"), pc::command::LineOutcome::Done) << keys;
        EXPECT_EQ(m.ci->variable("X"), std::nullopt) << keys;
        EXPECT_EQ(m.ci->errorLevel(), 0) << keys;
        EXPECT_NE(m.out.find("\nC:\\ZEL>set X=1\n"), std::string::npos) << m.out;
    }
}

// DOS's device names as redirection targets reach the machine's printer (its jobs land in a
// file here) and serial port (a pseudo-terminal), in any case, with a colon, an extension or
// a directory before them; no host file of such a name is made or touched.
TEST(Commands, RedirectionToADeviceNameReachesTheDeviceNeverAFile) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    std::string port = ::ptsname(master);
    pc::TempDirectory spool;
    fs::path printed = spool / "printer.txt";
    BatchMachine m("1440", false, [&](pc::MachineConfig& config) {
        config.printer = {pc::PrinterConfig::Kind::File, printed.string()};
        config.serialPorts = {port, "", "", ""};
    });
    auto received = [&] {
        std::string got;
        char buffer[256];
        pollfd p{master, POLLIN, 0};
        while (::poll(&p, 1, 200) > 0) {
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    };
    fs::create_directories(m.c / "WORK");
    std::ofstream(m.c / "WORK" / "prn") << "a host file named prn";
    std::ofstream(m.c / "WORK" / "NOTE.TXT") << "a note\r\n";
    ASSERT_EQ(m.dos().changeDirectory("C:\\WORK"), pc::DosError::None);
    struct Case {
        std::string line, said, printer, serial;
    } cases[] = {
        {"echo to the printer > PRN", "", "to the printer\r\n", ""},
        {"echo appended>>lpt1:", "", "appended\r\n", ""},
        {"ver > Prn.Txt", "", "\r\nMS-DOS Version 6.22\r\n\r\n", ""},
        {"echo to the port > COM1", "", "", "to the port\r\n"},
        {"echo aux > c:\\work\\aux", "", "", "aux\r\n"},
        {"echo gone > NUL.TXT", "", "", ""},
        {"echo x > LPT2",
         "Write fault error writing device LPT2 (the machine has a printer on LPT1 only)\n", "",
         ""},
        {"echo x > COM3",
         "Write fault error writing device COM3 (COM3 is not mapped to a host device in "
         "machine.ini)\n",
         "", ""},
        {"pause < COM1", "Standard input from COM1 is not supported\n", "", ""},
        {"type PRN~1", "a host file named prn", "", ""},
        {"copy NOTE.TXT PRN", "        1 file(s) copied\n", "a note\r\n", ""},
        {"copy NOTE.TXT+NOTE.TXT com1:", "        1 file(s) copied\n", "", "a note\r\na note\r\n"},
        {"copy NOTE.TXT NUL", "        1 file(s) copied\n", "", ""},
        {"copy NUL EMPTY.TXT", "        1 file(s) copied\n", "", ""},
        {"copy NOTE.TXT LPT3",
         "Write fault error writing device LPT3 (the machine has a printer on LPT1 only)\n"
         "        0 file(s) copied\n",
         "", ""},
        {"if exist prn echo the printer is everywhere", "the printer is everywhere\n", "", ""},
    };
    for (const auto& k : cases) {
        m.out.clear();
        fs::remove(printed);
        m.ci->runCommand(k.line);
        EXPECT_EQ(m.out, k.said) << k.line;
        EXPECT_EQ(pc::TempDirectory::read(printed), k.printer) << k.line;
        EXPECT_EQ(received(), k.serial) << k.line;
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m.c / "WORK")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"EMPTY.TXT", "NOTE.TXT", "prn"}));
    EXPECT_EQ(pc::TempDirectory::read(m.c / "WORK" / "prn"), "a host file named prn");
    ::close(master);
}

// COPY CON takes typed lines until a Ctrl+Z, which ends the file as its end-of-file mark;
// input that ends first copies nothing.
TEST(Commands, CopyFromTheConsoleEndsAtCtrlZ) {
    BatchMachine m;
    m.keys = "first line\rsecond\r\x1a\r";
    m.ci->runCommand("copy con C:\\ZEL\\TYPED.TXT");
    EXPECT_EQ(m.get("C:\\ZEL\\TYPED.TXT"), "first line\r\nsecond\r\n\x1a");
    EXPECT_NE(m.out.find("first line\nsecond\n"), std::string::npos) << m.out;
    EXPECT_TRUE(m.out.ends_with("        1 file(s) copied\n")) << m.out;

    m.keys = "never ended\r";
    m.keyPos = 0;
    m.ci->runCommand("copy con C:\\ZEL\\LOST.TXT");
    EXPECT_FALSE(m.get("C:\\ZEL\\LOST.TXT"));
    EXPECT_TRUE(m.out.ends_with("        0 file(s) copied\n")) << m.out;
}

TEST(Commands, HostFileNamesWithShellSignsAreOneArgumentAndNeverACommand) {
    BatchMachine m;
    fs::path log = m.user / "args.log";
    m.hostProgram("ARGS", "echo \"$#:$1\" >> '" + log.string() + "'");
    fs::create_directories(m.c / "WORK");
    for (const char* name :
         {"a b;c.txt", "$(touch PWNED).txt", "`touch PWNED2`.txt", "x|y.txt", "q\"uote.txt"})
        std::ofstream(m.c / "WORK" / name) << "x";
    ASSERT_EQ(m.dos().changeDirectory("C:\\WORK"), pc::DosError::None);
    m.put("C:\\WORK\\T.BAT", "@for %%f in (*.TXT) do ARGS %%f\r\n");
    m.ci->runCommand("T");
    std::string calls = pc::TempDirectory::read(log);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n'), 5) << calls << m.out;
    std::istringstream lines(calls);
    for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.substr(0, 2), "1:") << line;
    for (const auto& e : fs::recursive_directory_iterator(m.c.path())) {
        std::string name = e.path().filename().string();
        EXPECT_TRUE(name != "PWNED" && name != "PWNED2") << e.path();
    }
}

TEST(Commands, AHostProgramDoesNotRunInADirectoryOnADisketteImage) {
    BatchMachine m;
    m.hostProgram("HELLO", "echo hello > \"$PWD/RAN.TXT\"");
    ASSERT_EQ(m.dos().setCurrentDrive(0), pc::DosError::None);
    EXPECT_EQ(m.ci->runCommand("C:\\BIN\\HELLO"), pc::command::LineOutcome::Failed);
    EXPECT_EQ(m.out, std::string(pc::command::HostProgramOnDisketteMessage) + "\n");
    for (const auto& e : fs::recursive_directory_iterator(m.c.path()))
        EXPECT_NE(e.path().filename(), "RAN.TXT");
}

TEST(Commands, DirListsAsDosDoes) {
    BatchMachine m;
    m.put("A:\\README.TXT", "hello");
    m.put("A:\\BIG.DAT", std::string(12345, 'x'));
    ASSERT_EQ(m.dos().makeDirectory("A:\\GAMES"), pc::DosError::None);
    ASSERT_EQ(m.dos().setCurrentDrive(0), pc::DosError::None);
    struct Case {
        std::string line, screen;
    } cases[] = {
        {"dir",
         "\n Volume in drive A has no label\n Directory of A:\\\n\n"
         "README   TXT             5 mm-dd-yy hh:mmx\n"
         "BIG      DAT        12,345 mm-dd-yy hh:mmx\n"
         "GAMES        <DIR>         mm-dd-yy hh:mmx\n"
         "        3 file(s)         12,350 bytes\n"
         "                       1,443,840 bytes free\n"},
        {"dir /w a:\\",
         "\n Volume in drive A has no label\n Directory of A:\\\n\n"
         "README.TXT      BIG.DAT         [GAMES]\n"
         "        3 file(s)         12,350 bytes\n"
         "                       1,443,840 bytes free\n"},
        {"DIR README",
         "\n Volume in drive A has no label\n Directory of A:\\\n\n"
         "README   TXT             5 mm-dd-yy hh:mmx\n"
         "        1 file(s)              5 bytes\n"
         "                       1,443,840 bytes free\n"},
        {"dir GAMES",
         "\n Volume in drive A has no label\n Directory of A:\\GAMES\n\n"
         ".            <DIR>         mm-dd-yy hh:mmx\n"
         "..           <DIR>         mm-dd-yy hh:mmx\n"
         "        2 file(s)              0 bytes\n"
         "                       1,443,840 bytes free\n"},
        {"dir *.EXE", "\n Volume in drive A has no label\n Directory of A:\\\n\nFile not found\n"},
    };
    for (const auto& k : cases) {
        m.out.clear();
        m.ci->runCommand(k.line);
        EXPECT_EQ(masked(m.out), k.screen) << k.line;
    }
    // mtools agrees on what is there.
    auto listing = sh("mdir -b -i " + q(m.image) + " ::");
    EXPECT_NE(listing.output.find("BIG.DAT"), std::string::npos) << listing.output;
}

// Switches of DOS 6's DIR on a diskette whose files have known dates, sizes and attributes.
TEST(Commands, DirSwitchesSelectSortAndDescendAsDos6) {
    BatchMachine m;
    auto file = [&](const std::string& path, std::size_t size, std::uint16_t date,
                    std::uint16_t time, std::uint8_t attributes = 0) {
        m.put(path, std::string(size, 'x'));
        auto h = m.dos().open(path, pc::OpenMode::ReadWrite);
        ASSERT_TRUE(h) << path;
        ASSERT_EQ(m.dos().setFileTime(h.value, {date, time}), pc::DosError::None);
        ASSERT_EQ(m.dos().close(h.value), pc::DosError::None);
        if (attributes) {
            ASSERT_EQ(m.dos().setAttributes(path, attributes), pc::DosError::None);
        }
    };
    // Dates packed as DOS packs them: 1994-05-31 6:22, 1993-01-02 13:05, 1995-12-24 0:00.
    constexpr std::uint16_t May94 = 14 << 9 | 5 << 5 | 31, Jan93 = 13 << 9 | 1 << 5 | 2,
                            Dec95 = 15 << 9 | 12 << 5 | 24;
    file("A:\\README.TXT", 5, May94, 6 << 11 | 22 << 5);
    file("A:\\BIG.DAT", 12345, Jan93, 13 << 11 | 5 << 5);
    file("A:\\SECRET.SYS", 10, Dec95, 0, pc::attr::Hidden | pc::attr::System);
    ASSERT_EQ(m.dos().makeDirectory("A:\\GAMES"), pc::DosError::None);
    file("A:\\GAMES\\PLAY.TXT", 7, Dec95, 0);
    ASSERT_EQ(m.dos().makeDirectory("A:\\CACHE"), pc::DosError::None);
    file("A:\\CACHE\\X.TXT", 1, Dec95, 0);
    ASSERT_EQ(m.dos().setAttributes("A:\\CACHE", pc::attr::Hidden), pc::DosError::None);
    ASSERT_EQ(m.dos().setCurrentDrive(0), pc::DosError::None);
    const std::string free = "                       1,441,792 bytes free\n";
    struct Case {
        std::string line, screen;
    } cases[] = {
        {"dir /b", "README.TXT\nBIG.DAT\nGAMES\n"},
        {"dir /b /a", "README.TXT\nBIG.DAT\nSECRET.SYS\nGAMES\nCACHE\n"},
        {"dir /b /a:h", "SECRET.SYS\nCACHE\n"},
        {"dir /b /a-d", "README.TXT\nBIG.DAT\nSECRET.SYS\n"},
        {"dir /b /ad", "GAMES\nCACHE\n"},
        {"dir /b /a:-h-d", "README.TXT\nBIG.DAT\n"},
        {"dir /b /o", "GAMES\nBIG.DAT\nREADME.TXT\n"},
        {"dir /b /o-s", "BIG.DAT\nREADME.TXT\nGAMES\n"},
        {"dir /b /o:d /a-d", "BIG.DAT\nREADME.TXT\nSECRET.SYS\n"},
        {"dir /b /oe", "GAMES\nBIG.DAT\nREADME.TXT\n"},
        {"dir /b /o-n /l", "readme.txt\ngames\nbig.dat\n"},
        {"dir /s /b", "A:\\README.TXT\nA:\\BIG.DAT\nA:\\GAMES\nA:\\GAMES\\PLAY.TXT\n"},
        {"dir /s /b /a-d",
         "A:\\README.TXT\nA:\\BIG.DAT\nA:\\SECRET.SYS\nA:\\GAMES\\PLAY.TXT\nA:\\CACHE\\X.TXT\n"},
        {"dir *.txt /s",
         "\n Volume in drive A has no label\n Directory of A:\\\n\n"
         "README   TXT             5 05-31-94   6:22a\n"
         "        1 file(s)              5 bytes\n\n"
         " Directory of A:\\GAMES\n\n"
         "PLAY     TXT             7 12-24-95  12:00a\n"
         "        1 file(s)              7 bytes\n\n"
         "Total files listed:\n"
         "        2 file(s)             12 bytes\n" +
             free},
        {"dir /w /o /a",
         "\n Volume in drive A has no label\n Directory of A:\\\n\n"
         "[CACHE]         [GAMES]         BIG.DAT         README.TXT      SECRET.SYS\n"
         "        5 file(s)         12,360 bytes\n" +
             free},
        {"dir /b *.zip", "File not found\n"},
        {"dir /q", "Invalid switch - /Q\n"},
        {"dir /a:x", "Parameter value not in allowed range - X\n"},
    };
    for (const auto& k : cases) {
        m.out.clear();
        m.ci->runCommand(k.line);
        EXPECT_EQ(m.out, k.screen) << k.line;
    }
    // DIRCMD's switches come first, and the line's own turn them off.
    m.ci->runCommand("set DIRCMD=/b /o-s");
    m.out.clear();
    m.ci->runCommand("dir /a-d");
    EXPECT_EQ(m.out, "BIG.DAT\nSECRET.SYS\nREADME.TXT\n");
    m.out.clear();
    m.ci->runCommand("dir /-b /-o GAMES");
    EXPECT_EQ(masked(m.out),
              "\n Volume in drive A has no label\n Directory of A:\\GAMES\n\n"
              ".            <DIR>         mm-dd-yy hh:mmx\n"
              "..           <DIR>         mm-dd-yy hh:mmx\n"
              "PLAY     TXT             7 mm-dd-yy hh:mmx\n"
              "        3 file(s)              7 bytes\n" +
                  free);
}

TEST(Commands, DirPausesAfterAScreenful) {
    BatchMachine m;
    for (int i = 0; i < 30; ++i) m.put("C:\\ZEL\\F" + std::to_string(i) + ".TXT", "x");
    m.keys = "  ";
    m.ci->runCommand("dir /p c:\\zel");
    std::size_t first = m.out.find("Press any key to continue . . .\n\n(continuing C:\\ZEL)\n");
    ASSERT_NE(first, std::string::npos) << m.out;
    // A 25-row screen: 23 lines, the notice, and the cursor on the last row.
    EXPECT_EQ(std::count(m.out.begin(), m.out.begin() + static_cast<long>(first), '\n'), 23);
    EXPECT_EQ(m.keyPos, 1u) << "one key for one full page";
}

TEST(Commands, RedirectionOntoARefusingDriveGivesTheDosMessageAndGoesOn) {
    struct Case {
        const char* name;
        std::string kilobytes;
        bool writeProtect;
        bool fill;
        std::string message;
    } cases[] = {
        {"write-protected", "1440", true, false,
         "Write protect error writing drive A\nFile creation error\n"},
        {"full", "360", false, true, "Insufficient disk space\n"},
    };
    for (const auto& k : cases) {
        BatchMachine m(k.kilobytes, k.writeProtect);
        if (k.fill) {
            auto h = m.dos().create("A:\\FILL.DAT", 0);
            ASSERT_TRUE(h);
            std::string chunk(4096, 'f');
            while (true) {
                auto w = m.dos().write(h.value, std::as_bytes(std::span(chunk)));
                if (!w || w.value < chunk.size()) break;
            }
            m.dos().close(h.value);
        }
        m.put("C:\\ZEL\\T.BAT", "@echo off\r\necho logged > A:\\LOG.TXT\r\necho went on\r\n");
        m.ci->runCommand("T");
        EXPECT_EQ(m.out, k.message + "went on\n") << k.name;
        if (!k.writeProtect) {
            auto fsck = sh("fsck.fat -n " + q(m.image));
            EXPECT_EQ(fsck.exitCode, 0) << fsck.output;
        }
    }
}

TEST(Commands, CopyOntoAFullDisketteLeavesNoPartialFile) {
    BatchMachine m("360");
    m.put("C:\\ZEL\\BIG.DAT", std::string(400 * 1024, 'b'));
    m.ci->runCommand("copy C:\\ZEL\\BIG.DAT A:\\");
    EXPECT_EQ(m.out, "Insufficient disk space\n        0 file(s) copied\n");
    EXPECT_FALSE(m.get("A:\\BIG.DAT"));
    EXPECT_EQ(sh("fsck.fat -n " + q(m.image)).exitCode, 0);
}

// Over a good file a copy is whole or refused: with room for both the new file is written
// beside the old, with room only in the old file's clusters it is written over them, and
// without even that nothing is touched.
TEST(Commands, CopyOverAGoodFileOnADisketteIsWholeOrRefused) {
    struct Case {
        const char* name;
        std::size_t kilobytes;
        std::string screen;
        bool replaced;
    } cases[] = {
        {"room for both", 100, "        1 file(s) copied\n", true},
        {"room in the old clusters only", 250, "        1 file(s) copied\n", true},
        {"no room even so", 400, "Insufficient disk space\n        0 file(s) copied\n", false},
    };
    for (const auto& k : cases) {
        BatchMachine m("360");
        const std::string old(200 * 1024, 'o');
        const std::string fresh(k.kilobytes * 1024, 'n');
        m.put("A:\\GOOD.DAT", old);
        m.put("C:\\ZEL\\NEW.DAT", fresh);
        auto before = m.dos().diskFree(1);
        m.ci->runCommand("copy C:\\ZEL\\NEW.DAT A:\\GOOD.DAT");
        EXPECT_EQ(m.out, k.screen) << k.name;
        EXPECT_EQ(m.get("A:\\GOOD.DAT"), k.replaced ? fresh : old) << k.name;
        if (!k.replaced) {
            EXPECT_EQ(m.dos().diskFree(1).value.availableClusters, before.value.availableClusters)
                << k.name << ": nothing was written";
        }
        auto fsck = sh("fsck.fat -n " + q(m.image));
        EXPECT_EQ(fsck.exitCode, 0) << k.name << "\n" << fsck.output;
    }
}

// A diskette that fails part-way through a read is named as the drive that failed, and the
// copy leaves what the destination held before, or nothing where there was nothing.
TEST(Commands, CopyFromAFailingDisketteNamesItAndLeavesTheDestinationAsItWas) {
    BatchMachine m;
    m.put("A:\\BIG.DAT", std::string(300 * 1024, 'b'));
    m.put("C:\\ZEL\\OLD.DAT", "old contents");
    pc::DisketteFaults::BadTrack bad;
    bad.cylinder = 10;
    bad.head = 0;
    m.machine->diskettes().faults(0).badTracks.push_back(bad);
    for (const char* target : {"C:\\ZEL\\OLD.DAT", "C:\\ZEL\\NEW.DAT"}) {
        m.out.clear();
        m.ci->runCommand(std::string("copy A:\\BIG.DAT ") + target);
        EXPECT_NE(m.out.find("error reading drive A"), std::string::npos) << target << m.out;
    }
    EXPECT_EQ(m.get("C:\\ZEL\\OLD.DAT"), "old contents");
    EXPECT_FALSE(m.get("C:\\ZEL\\NEW.DAT"));
    for (const auto& e : fs::directory_iterator(m.c / "ZEL"))
        EXPECT_EQ(e.path().filename().string().find("zelnew"), std::string::npos)
            << e.path() << ": a temporary left beside the files";
}

TEST(Commands, DeletingEveryFileAsksFirst) {
    BatchMachine m;
    ASSERT_EQ(m.dos().makeDirectory("A:\\D"), pc::DosError::None);
    m.put("A:\\D\\ONE.TXT", "1");
    m.put("A:\\D\\TWO.TXT", "2");
    m.keys = "xny";
    m.ci->runCommand("del A:\\D");
    EXPECT_TRUE(m.get("A:\\D\\ONE.TXT"));
    m.ci->runCommand("erase A:\\D\\*.*");
    EXPECT_FALSE(m.get("A:\\D\\ONE.TXT"));
    EXPECT_FALSE(m.get("A:\\D\\TWO.TXT"));
    const std::string ask = "All files in directory will be deleted!\nAre you sure (Y/N)?";
    EXPECT_EQ(m.out, ask + "\n" + ask + "n\n" + ask + "y\n");
    EXPECT_EQ(sh("fsck.fat -n " + q(m.image)).exitCode, 0);
}

TEST(Commands, TheMachineCommands) {
    BatchMachine m;
    m.keys = "\r\r";
    struct Case {
        std::string line, output;
    } cases[] = {
        {"ver", "\nMS-DOS Version 6.22\n\n"},
        {"vol a:", "\n Volume in drive A has no label\n\n"},
        {"vol q:", "Invalid drive specification\n"},
        {"path", "PATH=C:\\BIN\n"},
        {"path c:\\tools;c:\\bin", ""},
        {"path", "PATH=C:\\TOOLS;C:\\BIN\n"},
        {"path ;", ""},
        {"path", "No Path\n"},
        {"set NAME=some value", ""},
        {"set NOEQUALS", "Syntax error\n"},
        {"prompt $n$g", ""},
        {"set", "COMSPEC=C:\\COMMAND.COM\nPROMPT=$n$g\nNAME=some value\n"},
        {"prompt", ""},
    };
    for (const auto& k : cases) {
        m.out.clear();
        m.ci->runCommand(k.line);
        EXPECT_EQ(m.out, k.output) << k.line;
    }
    EXPECT_EQ(m.ci->prompt(), "C:\\ZEL>");
    m.out.clear();
    m.ci->runCommand("date");
    EXPECT_TRUE(std::regex_match(m.out, std::regex("Current date is (Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                                                   "\\d\\d-\\d\\d-\\d{4}\nEnter new date "
                                                   "\\(mm-dd-yy\\): \n")))
        << m.out;
    m.out.clear();
    m.ci->runCommand("time");
    EXPECT_TRUE(std::regex_match(
        m.out,
        std::regex("Current time is [ 1]\\d:\\d\\d:\\d\\d\\.\\d\\d[ap]\nEnter new time: \n")))
        << m.out;
}

TEST(Commands, DateAndTimeTakeANewValueAndRefuseABadOne) {
    BatchMachine m;
    m.keys = "13-40-99\r12-25-26\r";
    m.ci->runCommand("date");
    EXPECT_NE(m.out.find("Invalid date\nEnter new date (mm-dd-yy): "), std::string::npos) << m.out;
    m.out.clear();
    m.ci->runCommand("prompt $d");
    EXPECT_EQ(m.ci->prompt(), "Fri 12-25-2026");
    m.ci->runCommand("time 25:00");
    EXPECT_EQ(m.out, "Invalid time\n");
}

}  // namespace
