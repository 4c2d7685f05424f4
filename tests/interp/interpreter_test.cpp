#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "command/command_dos_machine.h"
#include "command/command_interpreter_process.h"
#include "interp/interpreter_fixture.h"

namespace {

using interp_test::InterpreterTest;
namespace fs = std::filesystem;

TEST_F(InterpreterTest, DriveSwitchAndDirectoryForms) {
    struct Case {
        std::string line, output, current;
    } steps[] = {
        {"cd", "C:\\ZEL\n", "C:\\ZEL"},
        {"cd \\GAMES", "", "C:\\GAMES"},
        {"cd..", "", "C:\\"},
        {"chdir WORK", "", "C:\\WORK"},
        {"cd\\", "", "C:\\"},
        {"cd NOPE", "Invalid directory\n", "C:\\"},
        {"cd D:SUB", "", "C:\\"},  // that drive's directory, without switching to it
        {"cd D:", "D:\\SUB\n", "C:\\"},
        {"d:", "", "D:\\SUB"},
        {"cd \\", "", "D:\\"},
        {"C:", "", "C:\\"},
        {"Q:", "Invalid drive specification\n", "C:\\"},
        {"cd Q:\\X", "Invalid drive specification\n", "C:\\"},
        {"cd Q:", "Invalid drive specification\n", "C:\\"},
    };
    for (const auto& s : steps) {
        out.clear();
        ci->runCommand(s.line);
        EXPECT_EQ(out, s.output) << s.line;
        EXPECT_EQ(currentDirectory(), s.current) << s.line;
    }
}

TEST_F(InterpreterTest, ProgramsAreFoundInTheCurrentDirectoryThenThePathComExeBat) {
    hostScript(c / "WORK" / "TOOL.COM", "WORK\\TOOL.COM");
    hostScript(c / "WORK" / "TOOL.EXE", "WORK\\TOOL.EXE");
    hostScript(c / "BIN" / "TOOL.COM", "BIN\\TOOL.COM");
    hostScript(c / "WORK" / "PICK.EXE", "WORK\\PICK.EXE");
    writeFile(c / "WORK" / "PICK.BAT", "@echo WORK\\PICK.BAT\r\n");
    hostScript(c / "BIN" / "INPATH.EXE", "BIN\\INPATH.EXE");
    hostScript(d / "TOOLS" / "INPATH.COM", "TOOLS\\INPATH.COM");
    hostScript(d / "TOOLS" / "LATER.EXE", "TOOLS\\LATER.EXE");
    hostScript(d / "TOOLS" / "RUN.SH", "TOOLS\\RUN.SH");
    writeFile(d / "TOOLS" / "NOTES.TXT", "not a program\r\n");
    // Host programs mostly carry no extension at all.
    hostScript(d / "TOOLS" / "hello", "TOOLS\\hello");
    writeFile(c / "WORK" / "README", "not a program either\r\n");
    ASSERT_EQ(machine->dos().changeDirectory("C:\\WORK"), pc::DosError::None);

    struct Case {
        std::string line, ran;
    } cases[] = {
        {"TOOL", "WORK\\TOOL.COM"},
        {"tool.exe", "WORK\\TOOL.EXE"},
        {"PICK", "WORK\\PICK.EXE"},
        {"pick.bat", "WORK\\PICK.BAT"},
        {"INPATH", "BIN\\INPATH.EXE"},
        {"LATER", "TOOLS\\LATER.EXE"},
        {"C:\\BIN\\TOOL", "BIN\\TOOL.COM"},
        {"..\\BIN\\TOOL", "BIN\\TOOL.COM"},
        {"RUN.SH", "TOOLS\\RUN.SH"},
        {"NOTES.TXT", "Bad command or file name"},
        {"NOTES", "Bad command or file name"},
        {"HELLO", "TOOLS\\hello"},
        {"D:\\TOOLS\\hello", "TOOLS\\hello"},
        {"README", "Bad command or file name"},
    };
    for (const auto& k : cases) {
        out.clear();
        fs::remove(log);
        ci->runCommand(k.line);
        std::string first = logText();
        first = first.substr(0, first.find('\n'));
        std::string seen = out.empty() ? first : out.substr(0, out.find('\n'));
        EXPECT_EQ(seen, k.ran) << k.line;
    }
}

TEST_F(InterpreterTest, HostProgramGetsItsArgumentsAndTheCurrentDirectoryWithoutAShell) {
    hostScript(c / "BIN" / "ARGS.EXE", "ARGS");
    hostScript(c / "WORK" / "A&B.COM", "A&B");
    ASSERT_EQ(machine->dos().changeDirectory("D:\\SUB"), pc::DosError::None);
    ASSERT_EQ(machine->dos().setCurrentDrive(3), pc::DosError::None);

    ci->runCommand("ARGS a;b $(touch PWNED) && `touch PWNED2` 'q' \"r s\"");
    EXPECT_EQ(logText(), "ARGS\n" + (d / "SUB").string() +
                             "\na;b\n$(touch\nPWNED)\n&&\n`touch\nPWNED2`\n'q'\n\"r\ns\"\n");
    ci->runCommand("C:\\WORK\\A&B x");
    EXPECT_EQ(out, "");
    EXPECT_NE(logText().find("A&B\n" + (d / "SUB").string() + "\nx\n"), std::string::npos);
    for (const auto* root : {&c, &d, &user})
        for (const auto& e : fs::recursive_directory_iterator(root->path()))
            EXPECT_EQ(e.path().filename().string().find("PWNED"), std::string::npos) << e.path();
}

TEST_F(InterpreterTest, AHostProgramStartsWithTheSignalsAtTheirDefaults) {
    writeFile(
        c / "BIN" / "SIGNALS.EXE",
        "#!/bin/sh\nsed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status > '" + log.string() + "'\n");
    ::chmod((c / "BIN" / "SIGNALS.EXE").c_str(), 0755);
    ASSERT_EQ(ci->runCommand("SIGNALS"), pc::command::LineOutcome::Done);
    std::uint64_t ignored = std::stoull(logText(), nullptr, 16);
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ})
        EXPECT_EQ(ignored & (std::uint64_t{1} << (sig - 1)), 0u) << "signal " << sig;
}

TEST_F(InterpreterTest, BatchChainsWithoutReturnAndGoesOnAfterUnknownNames) {
    writeFile(c / "ZEL" / "FIRST.BAT",
              "@echo off\r\necho one %1\r\nNOSUCH\r\necho after\r\nSECOND two\r\necho never\r\n");
    writeFile(c / "ZEL" / "SECOND.BAT",
              "echo %0 %1\r\n\x1A"
              "echo past the end\r\n");
    EXPECT_EQ(ci->runTypedLine("FIRST x"), pc::command::LineOutcome::Done);
    EXPECT_EQ(out, "C:\\ZEL>FIRST x\none x\nBad command or file name\nafter\nSECOND two\n");
    EXPECT_TRUE(ci->echo()) << "the prompt echoes again after the batch";
}

TEST_F(InterpreterTest, EchoShowsEachBatchLineWithThePromptUnlessQuieted) {
    writeFile(c / "ZEL" / "SHOW.BAT",
              "cd \\GAMES\n@rem quiet\nrem shown\necho\n:label\necho.\n@cls\n");
    ci->runCommand("SHOW");
    EXPECT_EQ(out,
              "\nC:\\ZEL>cd \\GAMES\n"
              "\nC:\\GAMES>rem shown\n"
              "\nC:\\GAMES>echo\nECHO is on\n"
              "\nC:\\GAMES>echo.\n\n"
              "\x1b[H\x1b[2J");
}

TEST_F(InterpreterTest, TheRestartBatchRunsTheProgramAndReachesTheDesktop) {
    hostScript(d / "SUB" / "GAME.EXE", "GAME");
    writeFile(c / "ZEL" / "zel.bat",
              "D:\r\ncd D:\\SUB\r\nGAME.EXE\r\ncd \\\r\ncd C:\\ZEL\r\nC:\r\nzeldesk.exe\r\n");
    ASSERT_EQ(machine->dos().changeDirectory("C:\\GAMES"), pc::DosError::None);
    ASSERT_EQ(machine->dos().changeDirectory("C:\\ZEL"), pc::DosError::None);
    EXPECT_EQ(ci->runTypedLine("ZEL.BAT"), pc::command::LineOutcome::RestartDesktop);
    EXPECT_EQ(logText(), "GAME\n" + (d / "SUB").string() + "\n");
    EXPECT_EQ(currentDirectory(), "C:\\ZEL");
    EXPECT_EQ(machine->dos().currentDirectory(3).value, "D:\\");
}

TEST_F(InterpreterTest, TheDesktopRestartsOnlyFromTheDesktopDirectory) {
    struct Case {
        std::string directory, line;
        pc::command::LineOutcome outcome;
    } cases[] = {
        {"C:\\ZEL", "zeldesk.exe", pc::command::LineOutcome::RestartDesktop},
        {"C:\\ZEL", "ZELDESK", pc::command::LineOutcome::RestartDesktop},
        {"C:\\GAMES", "C:\\ZEL\\ZELDESK.EXE", pc::command::LineOutcome::RestartDesktop},
        {"C:\\GAMES", "zeldesk.exe", pc::command::LineOutcome::Failed},
        {"C:\\ZEL", "zeldesk.com", pc::command::LineOutcome::Failed},
    };
    for (const auto& k : cases) {
        ASSERT_EQ(machine->dos().changeDirectory(k.directory), pc::DosError::None);
        EXPECT_EQ(ci->runCommand(k.line), k.outcome) << k.directory << " " << k.line;
    }
}

// WRITE.COM creates MADE.TXT in the current directory and writes "made by dos" to it.
constexpr unsigned char WriteCom[] = {
    0xb4, 0x3c, 0x31, 0xc9, 0xba, 0x20, 0x01, 0xcd, 0x21, 0x72, 0x10, 0x89, 0xc3, 0xb4,
    0x40, 0xb9, 0x0d, 0x00, 0xba, 0x29, 0x01, 0xcd, 0x21, 0xb4, 0x3e, 0xcd, 0x21, 0xb8,
    0x00, 0x4c, 0xcd, 0x21, 0x4d, 0x41, 0x44, 0x45, 0x2e, 0x54, 0x58, 0x54, 0x00, 0x6d,
    0x61, 0x64, 0x65, 0x20, 0x62, 0x79, 0x20, 0x64, 0x6f, 0x73, 0x0d, 0x0a};

TEST_F(InterpreterTest, DosProgramsNeedDosBox) {
    writeFile(d / "SUB" / "WRITE.COM",
              std::string_view(reinterpret_cast<const char*>(WriteCom), sizeof WriteCom));
    writeFile(d / "SUB" / "MZ.EXE", "MZ\x90\x00");
    ::chmod((d / "SUB" / "MZ.EXE").c_str(), 0755);  // an MZ header is DOS's whatever the bit
    // So is a .COM with the run bit, as files from a FAT stick have it.
    fs::copy_file(d / "SUB" / "WRITE.COM", d / "SUB" / "FROMFAT.COM");
    ::chmod((d / "SUB" / "FROMFAT.COM").c_str(), 0755);
    fs::copy_file("/bin/true", d / "SUB" / "TRUE.EXE");  // a host binary under a DOS name
    writeFile(c / "ZEL" / "RUN.BAT",
              "@D:\r\n@cd \\SUB\r\n@WRITE\r\n@MZ\r\n@FROMFAT\r\n@TRUE\r\n@echo still here\r\n");
    ci->runCommand("RUN");
    EXPECT_EQ(out,
              "This program needs DOSBox to run\nThis program needs DOSBox to run\n"
              "This program needs DOSBox to run\nstill here\n");
}

// A stand-in for DOSBox that logs its arguments and draws "the screen" on standard output.
TEST_F(InterpreterTest, DosBoxKeepsTheTerminalForItsScreenUnlessAWindowShowsIt) {
    writeFile(d / "SUB" / "WRITE.COM",
              std::string_view(reinterpret_cast<const char*>(WriteCom), sizeof WriteCom));
    fs::path fake = user / "fake-dosbox";
    writeFile(fake,
              "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log.string() + "'\necho the screen\n");
    ::chmod(fake.c_str(), 0755);
    ci = std::make_unique<pc::command::CommandInterpreter>(machine->dos(), settings(fake.string()));
    ci->runCommand("D:");
    ci->runCommand("cd SUB");
    ::unsetenv("WAYLAND_DISPLAY");
    struct Case {
        const char* display;
        std::string terminal;
    } cases[] = {{"", "the screen\n"}, {":0", ""}};
    for (const auto& k : cases) {
        ::setenv("DISPLAY", k.display, 1);
        fs::remove(log);
        fs::path seen = user / "terminal.txt";
        std::fflush(stdout);
        int saved = ::dup(STDOUT_FILENO);
        int file = ::open(seen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(file, STDOUT_FILENO);
        pc::command::LineOutcome outcome = ci->runCommand("WRITE a b");
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        ::close(file);
        EXPECT_EQ(outcome, pc::command::LineOutcome::Done) << k.display;
        EXPECT_EQ(pc::TempDirectory::read(seen), k.terminal) << k.display;
        std::string args = logText();
        EXPECT_NE(args.find("mount D \"" + d.path().string() + "\"\n"), std::string::npos) << args;
        EXPECT_NE(args.find("-c\nD:\n-c\ncd \\SUB\n-c\nD:\\SUB\\WRITE.COM a b\n-c\nexit\n"),
                  std::string::npos)
            << args;
    }
    ::unsetenv("DISPLAY");
}

TEST_F(InterpreterTest, DosBoxKeepsItsFilesInTheDesktopsDirectoryNotTheUsersHome) {
    writeFile(d / "SUB" / "WRITE.COM",
              std::string_view(reinterpret_cast<const char*>(WriteCom), sizeof WriteCom));
    fs::path fake = user / "fake-dosbox";
    writeFile(fake, "#!/bin/sh\nprintf '%s\\n' \"$HOME\" \"$XDG_CONFIG_HOME\" >> '" + log.string() +
                        "'\n");
    ::chmod(fake.c_str(), 0755);
    pc::command::InterpreterSettings s = settings(fake.string());
    s.dosboxHome = user / "zel" / "dosbox";
    pc::command::CommandInterpreter interpreter(machine->dos(), s);
    interpreter.runCommand("D:");
    interpreter.runCommand("cd SUB");
    EXPECT_EQ(interpreter.runCommand("WRITE"), pc::command::LineOutcome::Done);
    EXPECT_EQ(logText(), s.dosboxHome.string() + "\n" + (s.dosboxHome / ".config").string() + "\n");
    EXPECT_TRUE(fs::is_directory(s.dosboxHome));
}

TEST_F(InterpreterTest, DosBoxMountsTheDisketteImagesThatAreThere) {
    pc::MachineConfig config = pc::loadMachineConfig(c / "ZEL", user.path());
    config.drives = {};
    config.drives[0] = pc::FloppyDriveConfig{pc::DisketteDriveType::M1_44, user / "a.img"};
    config.drives[1] = pc::FloppyDriveConfig{pc::DisketteDriveType::K720, user / "none.img"};
    config.drives[2] = pc::DirDriveConfig{c.path()};
    writeFile(user / "a.img", std::string(1474560, '\0'));
    machine = std::make_unique<pc::Machine>(std::move(config), clock);
    writeFile(c / "ZEL" / "WRITE.COM",
              std::string_view(reinterpret_cast<const char*>(WriteCom), sizeof WriteCom));
    fs::path fake = user / "fake-dosbox";
    writeFile(fake, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log.string() + "'\n");
    ::chmod(fake.c_str(), 0755);
    pc::command::InterpreterSettings s = pc::command::interpreterSettings(*machine);
    s.dosboxProgram = fake.string();
    s.output = [this](std::string_view t) { out += t; };
    pc::command::CommandInterpreter interpreter(machine->dos(), s);
    EXPECT_EQ(interpreter.runCommand("WRITE"), pc::command::LineOutcome::Done) << out;
    std::string args = logText();
    EXPECT_NE(args.find("-c\nimgmount A \"" + (user / "a.img").string() + "\" -t floppy\n"),
              std::string::npos)
        << args;
    EXPECT_EQ(args.find(" B "), std::string::npos) << "no diskette in B: " << args;
    EXPECT_NE(args.find("-c\nmount C \"" + c.path().string() + "\"\n"), std::string::npos) << args;
}

TEST_F(InterpreterTest, DosProgramRunsThroughDosBoxInTheSameDirectory) {
    auto dosbox = pc::command::findHostExecutable("dosbox");
    if (!dosbox) GTEST_SKIP() << "DOSBox is not installed";
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("HOME", user.path().c_str(), 1);
    writeFile(d / "SUB" / "WRITE.COM",
              std::string_view(reinterpret_cast<const char*>(WriteCom), sizeof WriteCom));
    ci = std::make_unique<pc::command::CommandInterpreter>(machine->dos(), settings("dosbox"));
    ci->runCommand("D:");
    ci->runCommand("cd SUB");
    EXPECT_EQ(ci->runCommand("WRITE"), pc::command::LineOutcome::Done);
    EXPECT_EQ(out, "");
    EXPECT_EQ(pc::TempDirectory::read(d / "SUB" / "MADE.TXT"), "made by dos\r\n");
}

}  // namespace

namespace {

TEST_F(InterpreterTest, AProgramThatFailedIsSaidAndAKeyAwaitedBeforeTheDesktopComesBack) {
    // A DOS program's "mov ax, 4C03h / int 21h", and the same that ends with 0.
    const std::string dosExit3("\xb8\x03\x4c\xcd\x21", 5), dosExit0("\xb8\x00\x4c\xcd\x21", 5);
    struct Case {
        const char* file;     // in D:\SUB
        std::string program;  // a host script's body after #!/bin/sh, or a DOS program
        std::string said;     // what comes before the desktop, "" when nothing
    } cases[] = {
        {"GAME.EXE", "exit 0", ""},
        {"GAME.EXE", "exit 3", "GAME.EXE ended with exit status 3\n"},
        {"GAME.EXE", "kill -SEGV $$", "GAME.EXE was ended by signal SIGSEGV\n"},
        {"GAME.COM", dosExit0, ""},
        {"GAME.COM", dosExit3, "GAME.COM ended with ERRORLEVEL 3\n"},
    };
    for (const Case& k : cases) {
        fs::remove(d / "SUB" / "GAME.EXE");
        fs::remove(d / "SUB" / "GAME.COM");
        bool host = std::string_view(k.file).ends_with(".EXE");
        writeFile(d / "SUB" / k.file, host ? "#!/bin/sh\n" + k.program + "\n" : k.program);
        if (host) ::chmod((d / "SUB" / k.file).c_str(), 0755);
        writeFile(c / "ZEL" / "zel.bat", std::string("@echo off\r\nD:\r\ncd D:\\SUB\r\n") + k.file +
                                             "\r\nC:\r\nzeldesk.exe\r\n");
        int keys = 0;
        pc::command::InterpreterSettings s = settings();
        s.readKey = [&keys]() -> std::optional<char> {
            ++keys;
            return ' ';
        };
        s.runOnMachine = [this, base = s](const pc::command::FoundProgram& program,
                                          std::string_view tail,
                                          const pc::command::ChildStdio& stdio) {
            return pc::command::runOnMachine(*machine, base, {}, program, tail, stdio);
        };
        pc::command::CommandInterpreter interpreter(machine->dos(), s);
        out.clear();
        ASSERT_EQ(machine->dos().changeDirectory("C:\\ZEL"), pc::DosError::None);
        ASSERT_EQ(machine->dos().setCurrentDrive(2), pc::DosError::None);
        EXPECT_EQ(interpreter.runTypedLine("ZEL.BAT"), pc::command::LineOutcome::RestartDesktop);
        const std::string typed = "C:\\ZEL>ZEL.BAT\n";
        if (k.said.empty()) {
            EXPECT_EQ(out, typed) << k.program;
            EXPECT_EQ(keys, 0) << k.program;
        } else {
            EXPECT_EQ(out, typed + k.said + "Press any key to return to the desktop . . .\n")
                << k.program;
            EXPECT_EQ(keys, 1) << k.program;
        }
    }
}

TEST_F(InterpreterTest, ALineThatCannotRunIsReadBeforeTheDesktopComesBack) {
    writeFile(c / "ZEL" / "zel.bat", "@echo off\r\nNOSUCH.EXE\r\nzeldesk.exe\r\n");
    int keys = 0;
    pc::command::InterpreterSettings s = settings();
    s.readKey = [&keys]() -> std::optional<char> {
        ++keys;
        return '\r';
    };
    pc::command::CommandInterpreter interpreter(machine->dos(), s);
    ASSERT_EQ(machine->dos().changeDirectory("C:\\ZEL"), pc::DosError::None);
    EXPECT_EQ(interpreter.runTypedLine("ZEL.BAT"), pc::command::LineOutcome::RestartDesktop);
    EXPECT_EQ(out,
              "C:\\ZEL>ZEL.BAT\nBad command or file name\nPress any key to return to the desktop . "
              ". .\n");
    EXPECT_EQ(keys, 1);
}

TEST_F(InterpreterTest, DosProgramsRunOnTheMachinesOwnProcessorWhenItIsThere) {
    writeFile(d / "SUB" / "WRITE.COM",
              std::string_view(reinterpret_cast<const char*>(WriteCom), sizeof WriteCom));
    pc::command::InterpreterSettings s = settings();
    s.runOnMachine = [this, base = s](const pc::command::FoundProgram& program,
                                      std::string_view tail, const pc::command::ChildStdio& stdio) {
        return pc::command::runOnMachine(*machine, base, {}, program, tail, stdio);
    };
    pc::command::CommandInterpreter interpreter(machine->dos(), s);
    writeFile(c / "ZEL" / "RUN.BAT",
              "@D:\r\n@cd \\SUB\r\n@WRITE\r\n@if errorlevel 1 echo failed\r\n");
    ASSERT_EQ(machine->dos().changeDirectory("C:\\ZEL"), pc::DosError::None);
    interpreter.runCommand("RUN");
    EXPECT_EQ(pc::TempDirectory::read(d / "SUB" / "MADE.TXT"), "made by dos\r\n");
    EXPECT_EQ(out.find("DOSBox"), std::string::npos) << out;
    EXPECT_EQ(out.find("failed"), std::string::npos) << out;
}

}  // namespace
