#include "shell/launcher.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "command/command_interpreter_process.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "shell/launch_routines.h"
#include "shell/winmenu.h"
#include "support/scripted_clock.h"
#include "support/temp_directory.h"
#include "support/test_driver.h"

namespace {

namespace fs = std::filesystem;

// The control panel on a machine with the desktop in C:\ZEL, its file list double-clicked.
struct Launcher : ::testing::Test {
    pc::TempDirectory c, d, user;
    pc::ScriptedClock clock;
    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<engine::TestDriver> t;

    void SetUp() override {
        fs::create_directories(c / "ZEL");
        fs::create_directories(c / "GAMES");
        fs::create_directories(d / "GAMES");
        std::ofstream(c / "GAMES" / "PAC.EXE") << "x";
        std::ofstream(d / "GAMES" / "GAME.EXE") << "x";
        pc::MachineConfig config = pc::loadMachineConfig(c / "ZEL", user.path());
        config.drives = {};
        config.drives[2] = pc::DirDriveConfig{c.path()};
        config.drives[3] = pc::DirDriveConfig{d.path()};
        machine = std::make_unique<pc::Machine>(std::move(config), clock);
        t = std::make_unique<engine::TestDriver>(engine::Devices{.dos = &machine->dos()});
        engine::registerModule<shell::Winmenu>(t->engine(),
                                               shell::WinmenuServices{.machine = *machine});
        t->start("Winmenu");
    }

    void launch(std::string_view dir) {
        t->get<engine::DirListBox>("Winmenu.Dir1").setPath(dir);
        t->doubleClickItem("Winmenu.File1", 0);
    }
};

TEST_F(Launcher, WritesTheBatchLeavesTheCommandAndEnds) {
    struct Case {
        std::string dir, batch;
    } cases[] = {
        {"C:\\GAMES", "cd C:\\GAMES\r\nPAC.EXE\r\ncd \\\r\ncd C:\\ZEL\r\nzeldesk.exe\r\n"},
        {"D:\\GAMES",
         "D:\r\ncd D:\\GAMES\r\nGAME.EXE\r\ncd \\\r\ncd C:\\ZEL\r\nC:\r\nzeldesk.exe\r\n"},
    };
    for (const auto& k : cases) {
        SetUp();
        launch(k.dir);
        EXPECT_TRUE(t->engine().ended()) << k.dir;
        EXPECT_EQ(pc::TempDirectory::read(c / "ZEL" / "ZEL.BAT"), k.batch) << k.dir;
        auto handOff = pc::command::pendingCommand(*machine);
        ASSERT_TRUE(handOff) << k.dir;
        EXPECT_EQ(handOff->typedLine, "ZEL.BAT");
        // The lists never moved DOS from the desktop directory, so ZEL.BAT is found there.
        EXPECT_EQ(handOff->currentDrive, 2);
        EXPECT_EQ(machine->dos().currentDirectory(2).value, "C:\\ZEL");
    }
}

TEST_F(Launcher, ABatchFileThatCannotBeWrittenKeepsTheDesktopAndTheKeyboardBuffer) {
    std::ofstream(c / "ZEL" / "zel.bat") << "old";
    ::chmod((c / "ZEL" / "zel.bat").c_str(), 0444);
    launch("C:\\GAMES");
    EXPECT_FALSE(t->engine().ended());
    ASSERT_TRUE(t->lastBox());
    EXPECT_EQ(t->lastBox()->text, pc::describe(pc::DosError::AccessDenied));
    EXPECT_EQ(machine->bios().readWord(pc::KeyboardHead),
              machine->bios().readWord(pc::KeyboardTail));
    EXPECT_EQ(pc::TempDirectory::read(c / "ZEL" / "zel.bat"), "old");
}

TEST_F(Launcher, AReadOnlyDesktopDirectoryKeepsTheDesktopAndTheKeyboardBuffer) {
    ::chmod((c / "ZEL").c_str(), 0555);
    launch("C:\\GAMES");
    ::chmod((c / "ZEL").c_str(), 0755);
    EXPECT_FALSE(t->engine().ended());
    ASSERT_TRUE(t->lastBox());
    EXPECT_EQ(t->lastBox()->text, pc::describe(pc::DosError::AccessDenied));
    EXPECT_EQ(machine->bios().readWord(pc::KeyboardHead),
              machine->bios().readWord(pc::KeyboardTail));
    EXPECT_FALSE(fs::exists(c / "ZEL" / "ZEL.BAT"));
    EXPECT_FALSE(fs::exists(c / "ZEL" / "zel.bat"));
}

TEST_F(Launcher, ABatchFileThatFillsTheDiskKeepsTheDesktopAndTheKeyboardBuffer) {
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 20;  // the batch needs more than 40 bytes
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    launch("C:\\GAMES");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(t->engine().ended());
    ASSERT_TRUE(t->lastBox());
    EXPECT_EQ(t->lastBox()->text, pc::describe(pc::DosError::DiskFull));
    EXPECT_EQ(machine->bios().readWord(pc::KeyboardHead),
              machine->bios().readWord(pc::KeyboardTail));
}

TEST(InterpreterHandOff, ArgumentsCarryTheLineAndTheDirectories) {
    pc::command::InterpreterHandOff h{"ZEL.BAT", 3, {"C:\\ZEL", "D:\\", "E:\\A B;C"}};
    auto args = pc::command::interpreterArguments(h);
    EXPECT_EQ(args.front(), "--interpret");
    auto back = pc::command::parseInterpreterArguments(args);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->typedLine, h.typedLine);
    EXPECT_EQ(back->currentDrive, h.currentDrive);
    EXPECT_EQ(back->directories, h.directories);
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {}, {"--interpret"}, {"--interpret", "C", "ZEL.BAT"}, {"--other", "C", "--", "x"}})
        EXPECT_FALSE(pc::command::parseInterpreterArguments(bad)) << bad.size();
}

TEST_F(Launcher, OnlyAnEnteredLineIsHandedToTheInterpreter) {
    struct Case {
        std::string keys;
        std::optional<std::string> line;
    } cases[] = {
        {"ZEL.BAT\r", "ZEL.BAT"},
        {"", std::nullopt},
        {"DIR", std::nullopt},
        {std::string("A\0\x3B"
                     "B\r",
                     5),
         "AB"},
    };
    for (const auto& k : cases) {
        machine->bios().flushKeyboard();
        StuffKeys(machine->bios(), k.keys);
        auto h = pc::command::pendingCommand(*machine);
        EXPECT_EQ(h ? std::optional(h->typedLine) : std::nullopt, k.line) << k.keys;
    }
}

}  // namespace
