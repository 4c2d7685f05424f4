#include "pc/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "support/temp_directory.h"

namespace pc {
namespace {

const std::filesystem::path Home = "/home/u/.local/share/zel";
const std::filesystem::path UserHome = "/home/u";

MachineConfig parsed(std::string_view text) {
    MachineConfig config = MachineConfig::defaults(Home, UserHome);
    parseMachineIni(text, "/home/u/machine.ini", config, UserHome);
    return config;
}

TEST(MachineIni, GoodLinesSetTheirKeys) {
    using Check = std::function<bool(const MachineConfig&)>;
    struct Case {
        const char* text;
        Check check;
    } cases[] = {
        {"[drives]\nA = floppy type=720K image=a.img",
         [](auto& c) {
             return c.drives[0] ==
                    DriveConfig{FloppyDriveConfig{DisketteDriveType::K720, Home / "a.img"}};
         }},
        {"[drives]\nB = floppy type=1.2m",
         [](auto& c) {
             return c.drives[1] ==
                    DriveConfig{FloppyDriveConfig{DisketteDriveType::M1_2, Home / "floppy-b.img"}};
         }},
        {"[drives]\nA = floppy image=/img/x.img type=2.88M",
         [](auto& c) {
             return c.drives[0] ==
                    DriveConfig{FloppyDriveConfig{DisketteDriveType::M2_88, "/img/x.img"}};
         }},
        {"[drives]\nC = dir ~",
         [](auto& c) { return c.drives[2] == DriveConfig{DirDriveConfig{UserHome}}; }},
        {"[drives]\nE = dir ~/My Files   ; the shared folder",
         [](auto& c) { return c.drives[4] == DriveConfig{DirDriveConfig{UserHome / "My Files"}}; }},
        {"; a comment\n\n[DRIVES]\r\nd = DIR /srv\r\n",
         [](auto& c) { return c.drives[3] == DriveConfig{DirDriveConfig{"/srv"}}; }},
        {"[drives]\nD = none", [](auto& c) { return c.drives[3].index() == 0; }},
        {"[devices]\nCOM2 = /dev/pts/3", [](auto& c) { return c.serialPorts[1] == "/dev/pts/3"; }},
        {"[devices]\nCOM1 = none", [](auto& c) { return c.serialPorts[0].empty(); }},
        {"[devices]\nLPT1 = file printer.txt",
         [](auto& c) {
             return c.printer ==
                    PrinterConfig{PrinterConfig::Kind::File, (Home / "printer.txt").string()};
         }},
        {"[devices]\nLPT1 = lp -d office",
         [](auto& c) {
             return c.printer == PrinterConfig{PrinterConfig::Kind::Command, "lp -d office"};
         }},
        {"[dos]\nversion = 3.3",
         [](auto& c) { return c.dosVersion.major == 3 && c.dosVersion.minor == 30; }},
        {"[dos]\nversion = 5",
         [](auto& c) { return c.dosVersion.major == 5 && c.dosVersion.minor == 0; }},
        {"[dos]\nversion = 6.22",
         [](auto& c) { return c.dosVersion.major == 6 && c.dosVersion.minor == 22; }},
        {"[dos]\npath = C:\\BIN;C:\\DOS", [](auto& c) { return c.dosPath == "C:\\BIN;C:\\DOS"; }},
        {"", [](auto& c) { return c.dosPrograms == pc::MachineConfig::DosPrograms::Machine; }},
        {"[calendar]\nyears = 1992-2091",
         [](auto& c) {
             return c.calendarYears == pc::MachineConfig::CalendarYears{1992, 2091};
         }},
        {"",
         [](auto& c) {
             return c.calendarYears == pc::MachineConfig::CalendarYears{1992, 1999};
         }},
        {"[dos]\nprograms = dosbox",
         [](auto& c) { return c.dosPrograms == pc::MachineConfig::DosPrograms::DosBox; }},
        {"", [](auto& c) { return c.dosAnsi; }},
        {"[dos]\nansi = OFF", [](auto& c) { return !c.dosAnsi; }},
        {"", [](auto& c) { return c.drives[2] == DriveConfig{DirDriveConfig{UserHome}}; }},
        // A [drives] section names every drive there is: no A: or D: from the built-in table.
        {"[drives]\nC = dir ~",
         [](auto& c) {
             for (std::size_t d = 0; d < c.drives.size(); ++d)
                 if ((d == 2) != (c.drives[d].index() != 0)) return false;
             return true;
         }},
        {"[drives]\n[dos]\nversion = 5",
         [](auto& c) {
             return std::all_of(c.drives.begin(), c.drives.end(),
                                [](auto& d) { return d.index() == 0; });
         }},
        {"", [](auto& c) { return c.editorLineEnds == LineEnds::Host; }},
        {"[editor]\nline-ends = DOS", [](auto& c) { return c.editorLineEnds == LineEnds::Dos; }},
    };
    for (const auto& k : cases) {
        try {
            EXPECT_TRUE(k.check(parsed(k.text))) << k.text;
        } catch (const ConfigError& e) {
            ADD_FAILURE() << k.text << ": " << e.what();
        }
    }
}

TEST(MachineIni, ABadLineIsNamedWithWhatWasExpected) {
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {"A = floppy", "1: expected a section such as [drives] before the first setting"},
        {"[drive]", "1: expected the section [drives], [devices], [dos], [calendar] or [editor]"},
        {"[drives\n", "1: expected a section name in brackets, such as [drives]"},
        {"[drives]\nC dir ~", "2: expected a setting of the form KEY = VALUE"},
        {"[drives]\nCC = dir ~", "2: expected a drive letter A to Z"},
        {"[drives]\nC = floppy", "2: expected floppy drives on A or B only"},
        {"[drives]\nA = floppy type=5M", "2: expected type=360K, 1.2M, 720K, 1.44M or 2.88M"},
        {"[drives]\nA = floppy size=1", "2: expected type=TYPE or image=FILE after floppy"},
        {"[drives]\nC = dir", "2: expected a host directory after dir"},
        {"[drives]\nC = cdrom", "2: expected floppy, dir or none for drive C"},
        {"[drives]\nC = dir ~\n\nC = dir /", "4: expected C to be set only once in [drives]"},
        {"[devices]\nCOM5 = /dev/x", "2: expected COM1, COM2, COM3, COM4 or LPT1"},
        {"[devices]\nLPT1 = cups", "2: expected lp, file NAME or none for LPT1"},
        {"[dos]\nversion = six", "2: expected a DOS version such as 6.22"},
        {"[dos]\nversion = 6.2.2", "2: expected a DOS version such as 6.22"},
        {"[dos]\nversion = 12.0", "2: expected a DOS version such as 6.22"},
        {"[dos]\nshell = x", "2: expected version, path, programs or ansi"},
        {"[dos]\nprograms = emu", "2: expected programs = machine or programs = dosbox"},
        {"[dos]\nansi = yes", "2: expected ansi = on or ansi = off"},
        {"[calendar]\nyears = 1992-2092",
         "2: expected years = FIRST-LAST, at most 100 years from 1600 on (such as 1992-2091)"},
        {"[calendar]\nyears = 1999-1992",
         "2: expected years = FIRST-LAST, at most 100 years from 1600 on (such as 1992-2091)"},
        {"[calendar]\nyears = 92-99",
         "2: expected years = FIRST-LAST, at most 100 years from 1600 on (such as 1992-2091)"},
        {"[calendar]\nstart = 1992", "2: expected years"},
        {"[editor]\nline-ends = unix", "2: expected line-ends = host or line-ends = dos"},
        {"[editor]\nwrap = on", "2: expected line-ends"},
        {"[dos]\n\npath = " + std::string(5000, 'x'),
         "3: expected a line of at most 4096 characters, this one has 5007"},
    };
    for (const auto& k : cases) {
        try {
            parsed(k.text);
            ADD_FAILURE() << "accepted: " << k.text;
        } catch (const ConfigError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("/home/u/machine.ini:") + k.message)
                << k.text;
        }
    }
}

TEST(MachineConfigLoading, AFirstStartCreatesTheDesktopDirectoryWithTheDeliveredFiles) {
    TempDirectory user;
    auto home = user / "zel";
    // 2 January 2027 is a Saturday: the month begins in cell 5, so its first day is cell 005.
    loadMachineConfig(home, user.path(), {2027, 1, 2});
    std::filesystem::path data = std::filesystem::path(ZEL_SOURCE_DIR) / "data";
    EXPECT_EQ(TempDirectory::read(home / "tele.dat"), TempDirectory::read(data / "tele.dat"));
    EXPECT_EQ(TempDirectory::read(home / "tele.dat").substr(0, 9), "1,2,555\r\n");
    EXPECT_EQ(TempDirectory::read(home / "dates.dat"), "01-01-27.005\r\n")
        << "one sample note in today's month, not on today";
    EXPECT_NE(TempDirectory::read(home / "01-01-27.005"), "");
    const MachineConfig written = loadMachineConfig(home, user.path(), {2027, 1, 2});
    EXPECT_EQ(written.calendarYears, (MachineConfig::CalendarYears{1992, 2037}));
    EXPECT_EQ(written.drives, MachineConfig::defaults(home, user.path()).drives)
        << "the written file leaves the built-in drives";

    user.write("zel/tele.dat", "mine");
    user.write("zel/machine.ini", "");
    loadMachineConfig(home, user.path());
    EXPECT_EQ(TempDirectory::read(home / "tele.dat"), "mine")
        << "a later start keeps the user's files";
    EXPECT_EQ(TempDirectory::read(home / "machine.ini"), "");
    // The desktop writes its names in upper case; that file is the delivered one too.
    std::filesystem::remove(home / "dates.dat");
    user.write("zel/DATES.DAT", "05-19-93.024\r\n");
    loadMachineConfig(home, user.path());
    int lists = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home))
        lists += entry.path().filename() == "dates.dat" || entry.path().filename() == "DATES.DAT";
    EXPECT_EQ(lists, 1) << "a second, empty list was seeded beside the user's";
    EXPECT_EQ(TempDirectory::read(home / "DATES.DAT"), "05-19-93.024\r\n");

    // On the first of a month the sample goes to the second, so nothing is announced.
    TempDirectory other;
    loadMachineConfig(other / "zel", other.path(), {2095, 3, 1});
    EXPECT_EQ(TempDirectory::read(other / "zel" / "dates.dat"), "03-02-95.003\r\n");
    EXPECT_EQ(loadMachineConfig(other / "zel", other.path()).calendarYears,
              (MachineConfig::CalendarYears{2006, 2105}))
        << "at most 100 years";
}

// machine.ini must be a regular file of bounded size: a FIFO would hang the start, a device
// never end, and a directory or a dangling link would quietly give the built-in table.
TEST(MachineConfigLoading, AMachineFileThatIsNoRegularFileOrTooLongIsRefused) {
    TempDirectory user;
    auto home = user / "zel";
    const std::string ini = (home / "machine.ini").string();
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string message;
    } cases[] = {
        {"a FIFO", [&] { ::mkfifo(ini.c_str(), 0600); },
         ini + ": expected a regular file, it is a FIFO"},
        {"a device", [&] { std::filesystem::create_symlink("/dev/zero", ini); },
         ini + ": expected a regular file, it is a device"},
        {"a directory", [&] { std::filesystem::create_directory(ini); },
         ini + ": expected a regular file, it is a directory"},
        {"a dangling link", [&] { std::filesystem::create_symlink(user / "nothing", ini); },
         ini + ": expected a regular file, it is a link to nothing"},
        {"over 1 MB", [&] { user.write("zel/machine.ini", std::string(1024 * 1024 + 1, ';')); },
         ini + ": expected a file of at most 1 MB, it has 1048577 bytes"},
        {"just 1 MB of comments",
         [&] { user.write("zel/machine.ini", std::string(1024 * 1024 - 1, ';') + "\n"); },
         ini + ":1: expected a line of at most 4096 characters, this one has 1048575"},
    };
    for (const auto& k : cases) {
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        k.make();
        try {
            loadMachineConfig(home, user.path());
            ADD_FAILURE() << "accepted " << k.what;
        } catch (const ConfigError& e) {
            EXPECT_EQ(std::string(e.what()), k.message) << k.what;
            EXPECT_LT(std::string(e.what()).size(), 200u) << k.what;
        }
    }
}

TEST(MachineConfigLoading, AMalformedFileStopsTheStartWithStatusTwo) {
    TempDirectory user;
    user.write("zel/machine.ini", "[drives]\nC = somewhere\n");
    auto home = user / "zel";
    EXPECT_EXIT(
        {
            ::setenv("ZEL_HOME", home.c_str(), 1);
            loadMachineConfigOrExit();
        },
        ::testing::ExitedWithCode(2),
        "zeldesk: .*machine.ini:2: expected floppy, dir or none for drive C");
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

// What a drive line names is looked at when the desktop starts; a bad byte anywhere on a line
// is refused before that.
TEST(MachineConfigLoading, DrivesNamingNothingUsableAndControlBytesAreRefusedWithTheirLine) {
    TempDirectory user;
    user.write("zel/plain.txt", "not a directory");
    std::filesystem::create_directories(user / "zel" / "folder");
    const std::string zel = (user / "zel").string();
    struct Case {
        std::string text;
        std::string message;  // after "machine.ini:"; empty when the file is accepted
    } cases[] = {
        {"[drives]\nE = dir " + zel + "/missing",
         "2: expected a host directory for drive E, " + zel + "/missing does not exist"},
        {"[drives]\n\nE = dir plain.txt",
         "3: expected a host directory for drive E, " + zel + "/plain.txt is not a directory"},
        {"[drives]\nA = floppy image=folder", "2: expected a diskette image file for drive A, " +
                                                  zel +
                                                  "/folder is not a regular file or block device"},
        {"[drives]\nB = floppy image=nowhere/b.img",
         "2: expected a diskette image file for drive B, the directory " + zel +
             "/nowhere does not exist"},
        {std::string("[drives]\nE = dir folder\0/etc", 29),
         "2: expected no control characters (found byte 00h)"},
        {"[dos]\npath = C:\\BIN\x1b[2J", "2: expected no control characters (found byte 1Bh)"},
        {"[dos]\r\npath = C:\\BIN\tC:\\DOS\r\n", ""},
        // No diskette in the drive yet, and a directory reached through a link: both fine.
        {"[drives]\nA = floppy image=new.img\nE = dir folder\nF = dir /proc/self/cwd", ""},
    };
    for (const auto& k : cases) {
        user.write("zel/machine.ini", k.text);
        try {
            loadMachineConfig(user / "zel", user.path());
            EXPECT_EQ(k.message, "") << "accepted: " << k.text;
        } catch (const ConfigError& e) {
            EXPECT_EQ(std::string(e.what()), zel + "/machine.ini:" + k.message) << k.text;
        }
    }
}

TEST(MachineConfigLoading, AMissingDriveDirectoryStopsTheStartWithStatusTwo) {
    TempDirectory user;
    user.write("zel/machine.ini", "[drives]\nC = dir ~/no such folder\n");
    auto home = user / "zel";
    EXPECT_EXIT(
        {
            ::setenv("ZEL_HOME", home.c_str(), 1);
            ::setenv("HOME", user.path().c_str(), 1);
            loadMachineConfigOrExit();
        },
        ::testing::ExitedWithCode(2),
        "zeldesk: .*machine.ini:2: expected a host directory for drive C, .*/no such folder "
        "does not exist");
}

}  // namespace
}  // namespace pc
