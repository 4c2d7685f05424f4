// The DOS services programs call on each other and on failing devices: their own critical-
// error handler, running a child, parsing names into FCBs, extended open and attributes.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cpu_fixture.h"
#include "diskette/image_tools.h"

namespace cpu_test {

namespace {

// C: as the fixture has it, A: an empty diskette drive, B: a write-protected diskette.
struct ServicesTest : CpuTest {
    void SetUp() override {
        CpuTest::SetUp();
        fs::path image = c / "ZEL" / "b.img";
        ASSERT_EQ(diskette_test::mtool("mformat", image, "-C -f 1440 ::").exitCode, 0);
        ASSERT_EQ(::chmod(image.c_str(), 0444), 0);
        pc::MachineConfig config = pc::loadMachineConfig(c / "ZEL", user.path());
        config.drives = {};
        config.drives[0] =
            pc::FloppyDriveConfig{pc::DisketteDriveType::M1_44, c / "ZEL" / "none.img"};
        config.drives[1] = pc::FloppyDriveConfig{pc::DisketteDriveType::M1_44, image};
        config.drives[2] = pc::DirDriveConfig{c.path()};
        machine = std::make_unique<pc::Machine>(std::move(config));
        ASSERT_EQ(machine->dos().setCurrentDrive(2), pc::DosError::None);
        ASSERT_EQ(machine->dos().changeDirectory("C:\\"), pc::DosError::None);
    }

    // A program of the corpus, which takes in the shared dosio.inc.
    void assembleShared(const std::string& name, const std::string& dosName) {
        fs::path source = fs::path(ZEL_SOURCE_DIR) / "tests/cpu/programs";
        std::string cmd = "nasm -f bin -i '" + source.string() + "/' -o '" +
                          (c / dosName).string() + "' '" + (source / (name + ".asm")).string() +
                          "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
};

}  // namespace

TEST_F(ServicesTest, ProgramsOwnCriticalErrorHandlerAnswers) {
    assemble("crit", "CRIT.COM");
    struct Case {
        const char* script;
        const char* console;
    };
    // A: drive not ready (code 2) on reading the directory; B: write protect (code 0) on
    // writing it. AH: fail and retry allowed, never ignore outside data transfers.
    const Case cases[] = {
        {" RF", "A21CR A21CF =c15\r\nB01DF =c13\r\n"},
        {" FI", "A21CF =c15\r\nB01DI =c13\r\n"},
    };
    for (const auto& k : cases) {
        terminal = {};
        auto r = run("C:\\CRIT.COM", k.script);
        ASSERT_TRUE(r.ok()) << k.script << ": " << r.failure;
        EXPECT_EQ(terminal.console(), k.console) << k.script;
    }
    // The program's own handler is gone with it: DOS fails the request again.
    auto opened = machine->dos().open("A:\\X.TXT", pc::OpenMode::Read);
    EXPECT_EQ(opened.error, pc::DosError::DriveNotReady);
}

TEST_F(ServicesTest, AbortAtACriticalErrorEndsTheProgram) {
    assemble("crit", "CRIT.COM");
    auto r = run("C:\\CRIT.COM", " A");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.failure, "The program ended at a critical error: " +
                             pc::describe(pc::DosError::DriveNotReady));
    EXPECT_EQ(terminal.console(), "A21CA ");
}

TEST_F(ServicesTest, ExecRunsChildrenAndReportsHowTheyEnded) {
    assemble("parent", "PARENT.COM");
    assemble("hello_exe", "HELLOX.EXE");
    assemble("crit", "CRIT.COM");
    c.write("IN.TXT", "from the host\r\n");
    c.write("OVL.TXT", "overlay text\r\n$");
    // An .EXE whose one relocation points far past its 16-byte image.
    std::string bad = {'M', 'Z', 48, 0, 1, 0, 1, 0, 2,    0, 0, 0, '\xFF', '\xFF', 0, 0,
                       0,   1,   0,  0, 0, 0, 0, 0, 0x1C, 0, 0, 0, 0,      0,      0, '\xA0'};
    c.write("BAD.EXE", bad + std::string(16, '\x90'));
    auto r = run("C:\\PARENT.COM");
    ASSERT_TRUE(r.ok()) << r.failure;
    EXPECT_EQ(*r.exitCode, 0);
    EXPECT_EQ(terminal.console(),
              "e08\r\n"  // not while the parent holds all memory
              "e0B\r\n"  // damaged, and its memory back for the next
              "[ one two]\r\nC:\\CHILD.COM\r\nfrom \r\n"  // tail, path, inherited handle
              "no handle 6\r\n002A\r\n"                   // not the one not to be inherited
              "e02\r\n"                                   // no such program
              "Hello from an EXE\r\n0003\r\n"
              "A21CA 0200\r\n"  // ended by its critical-error handler's Abort
              "overlay text\r\n"
              "the host\r\n");  // the child moved the shared file position
}

TEST_F(ServicesTest, CtrlCAtAChildsInputEndsTheChildOnly) {
    assembleShared("brkpar", "BRKPAR.COM");
    assembleShared("brkchild", "BRKCHILD.COM");
    struct Case {
        const char* tail;
        const char* keys;
        const char* console;
    };
    const Case cases[] = {
        // DOS's own handler: the child ends with exit type 1, the parent goes on
        {"", "\x03", "^C\r\nok\r\nok 0100\r\nparent on\r\n"},
        // the child's handler returns by IRET: the same request waits for the next key
        {" h", "\x03x", "^C\r\n[23]x got 78\r\nok\r\nok 0005\r\nparent on\r\n"},
        // by RETF with the carry set: ended as by DOS's handler
        {" r", "\x03", "^C\r\n[23]ok\r\nok 0100\r\nparent on\r\n"},
        // and in the middle of a line
        {" l", "ab\x03", "ab^C\r\nok\r\nok 0100\r\nparent on\r\n"},
    };
    for (const auto& k : cases) {
        terminal = {};
        terminal.type(k.keys);
        auto r = run("C:\\BRKPAR.COM", k.tail);
        ASSERT_TRUE(r.ok()) << k.tail << ": " << r.failure;
        EXPECT_EQ(terminal.console(), k.console) << k.tail;
    }

    // Ctrl+Break reaches the program as DOS's Ctrl+C when it has no INT 1Bh handler.
    terminal = {};
    terminal.push(pc::DosTerminalEvent{.kind = pc::DosTerminalEvent::Kind::Break});
    auto broken = run("C:\\BRKPAR.COM");
    ASSERT_TRUE(broken.ok()) << broken.failure;
    EXPECT_EQ(terminal.console(), "^C\r\nok\r\nok 0100\r\nparent on\r\n");

    // and as a call of its own INT 1Bh handler when it has one.
    assemble("brk1b", "BRK1B.COM");
    terminal = {};
    terminal.push(pc::DosTerminalEvent{.kind = pc::DosTerminalEvent::Kind::Break});
    auto handled = run("C:\\BRK1B.COM");
    ASSERT_TRUE(handled.ok()) << handled.failure;
    EXPECT_EQ(terminal.console(), "break seen");

    // A program with no parent still stops the run, and so do a second Ctrl+Break and a
    // second Ctrl+C within a second, whatever handler the program has.
    terminal = {};
    terminal.type("\x03");
    EXPECT_EQ(run("C:\\BRKCHILD.COM").failure, "Stopped by Ctrl+C");
    terminal = {};
    terminal.type("\x03\x03");
    EXPECT_EQ(run("C:\\BRKPAR.COM", " h").failure, "Stopped by Ctrl+C");
    terminal = {};
    terminal.push(pc::DosTerminalEvent{.kind = pc::DosTerminalEvent::Kind::Break});
    terminal.push(pc::DosTerminalEvent{.kind = pc::DosTerminalEvent::Kind::Break});
    EXPECT_EQ(run("C:\\BRKPAR.COM", " h").failure, "Stopped by Ctrl+Break");
}

TEST_F(ServicesTest, ParseFilenameFillsTheFcb) {
    assemble("parse", "PARSE.COM");
    auto r = run("C:\\PARSE.COM");
    ASSERT_TRUE(r.ok()) << r.failure;
    EXPECT_EQ(terminal.console(),
              "00 00           |;c:file.txt rest\r\n"  // a separator skipped only first
              "01 00????????B? | x\r\n"
              "FF 00X          |\r\n"  // no drive Q:
              "00 03OLD     NEW|\r\n"  // drive and name kept as asked
              "00 00LONGFILE   |name.c,x\r\n"
              "00 01           |\r\n"
              "00 03FILE    TXT| rest\r\n"
              "00 00           |,  b.c\r\n"
              "00 00           |;c:file.txt rest\r\n"
              "00 00           |+;b.c\r\n"
              "01 00AB??????   |d.e*f g\r\n"
              "00 00A       BCD|e x\r\n");
}

TEST_F(ServicesTest, ExtendedOpenAndAttributes) {
    assemble("extopen", "EXTOPEN.COM");
    auto r = run("C:\\EXTOPEN.COM");
    ASSERT_TRUE(r.ok()) << r.failure;
    // created, exists, opened, replaced (emptied), not found
    EXPECT_EQ(terminal.console(), "02 c50 01 03 c02 ");
    EXPECT_EQ(fs::file_size(c / "NEW.TXT"), 0u);

    terminal = {};
    assemble("attrib", "ATTRIB.COM");
    c.write("FILE.TXT", "x");
    r = run("C:\\ATTRIB.COM");
    ASSERT_TRUE(r.ok()) << r.failure;
    // read (a host file's: none), set as they were, the directory bit refused, not found
    EXPECT_EQ(terminal.console(), "00 ok c05 c02 ");
}

TEST_F(ServicesTest, SettingAttributesChangesWhatAProgramMayWrite) {
    assembleShared("setattr", "SETATTR.COM");
    c.write("FILE.TXT", "x");
    auto r = run("C:\\SETATTR.COM", " FILE.TXT");
    ASSERT_TRUE(r.ok()) << r.failure;
    // read-only set and kept from writing, then cleared; a label bit refused, and so is
    // hidden on a host file, which stays as it was
    EXPECT_EQ(terminal.console(),
              "ok 0000\r\nok\r\nok 0001\r\nerr 0005\r\nok\r\nok 0000\r\nok\r\n"
              "err 0005\r\nerr 0005\r\nok 0000\r\n");
    // On the write-protected diskette each change is a critical error, which fails (13h)
    // and leaves the entry as it was.
    fs::path image = c / "ZEL" / "b.img";
    ASSERT_EQ(::chmod(image.c_str(), 0644), 0);
    auto copied =
        diskette_test::mtool("mcopy", image, diskette_test::quoted(c / "FILE.TXT") + " ::FILE.TXT");
    ASSERT_EQ(::chmod(image.c_str(), 0444), 0);
    ASSERT_EQ(copied.exitCode, 0) << copied.output;
    terminal = {};
    r = run("C:\\SETATTR.COM", " B:\\FILE.TXT");
    ASSERT_TRUE(r.ok()) << r.failure;
    EXPECT_EQ(terminal.console(),
              "ok 0020\r\nerr 0013\r\nok 0020\r\nok\r\nerr 0013\r\nok 0020\r\nok\r\n"
              "err 0005\r\nerr 0013\r\nok 0020\r\n");
}

TEST_F(ServicesTest, CharacterInputReadsARedirectedStandardInput) {
    assembleShared("conin", "CONIN.COM");
    c.write("STDIN.TXT", "abcdhello there\r\nthe rest\r\nof it\r\n");
    auto in = machine->dos().open("C:\\STDIN.TXT", pc::OpenMode::Read);
    auto out = machine->dos().create("C:\\STDOUT.LOG", 0);
    ASSERT_TRUE(in.ok() && out.ok());
    pc::DosProgramOptions options;
    options.standardInput = in.value;
    options.standardOutput = out.value;
    auto r = run("C:\\CONIN.COM", "", options);
    machine->dos().close(in.value);
    machine->dos().close(out.value);
    ASSERT_TRUE(r.ok()) << r.failure;
    // The status, three characters, a line up to its CR (echoed), the rest by handle: as
    // DOSBox gives it for the same file.
    EXPECT_EQ(pc::TempDirectory::read(c / "STDOUT.LOG"),
              "status FF\r\nchars 61 62 63\r\nline dhello there\r\r\ngot 0C dhello there\r\n"
              "rest ok 0012\r\n\nthe rest\r\nof it\r\n\r\nat the end ok 0000\r\n");
}

TEST_F(ServicesTest, EveryTimerTickReachesTheProgramsHandler) {
    assemble("tick1c", "TICK1C.COM");
    pc::DosProgramOptions options;
    options.instructionLimit = 1'000'000'000;
    auto r = run("C:\\TICK1C.COM", "", options);
    ASSERT_TRUE(r.ok()) << r.failure;
    // Its INT 1Ch handler had each of the 18 ticks it saw go by, through INT 1Ah and at 40:6Ch.
    EXPECT_EQ(terminal.console(), "0012\r\n0012\r\n");
}

TEST_F(ServicesTest, BiosDataAreaDescribesTheKeyboard) {
    assemble("bda", "BDA.COM");
    auto r = run("C:\\BDA.COM");
    ASSERT_TRUE(r.ok()) << r.failure;
    // The type-ahead buffer from 40:1Eh to 40:3Eh, an enhanced keyboard.
    EXPECT_EQ(terminal.console(), "00 1E 00 3E 10 ");
}

// Device names a program opens reach the machine's printer (its job lands in a file here),
// its serial port (a pseudo-terminal), NUL and the console; LPT2 has no printer behind it.
TEST_F(ServicesTest, DevicesOpenedByNameReachTheMachinesDevices) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    fs::path printed = user / "printer.txt";
    pc::MachineConfig config = pc::loadMachineConfig(c / "ZEL", user.path());
    config.drives = {};
    config.drives[2] = pc::DirDriveConfig{c.path()};
    config.printer = {pc::PrinterConfig::Kind::File, printed.string()};
    config.serialPorts = {::ptsname(master), "", "", ""};
    machine = std::make_unique<pc::Machine>(std::move(config));
    ASSERT_EQ(machine->dos().setCurrentDrive(2), pc::DosError::None);
    assembleShared("devopen", "DEVOPEN.COM");
    auto r = run("C:\\DEVOPEN.COM");
    ASSERT_TRUE(r.ok()) << r.failure;
    EXPECT_EQ(terminal.console(),
              "ok\r\nok 0008\r\nok\r\nok 0008\r\nok\r\nok 0008\r\nok\r\na line\r\nok 0008\r\n"
              "ok\r\nerr 001D\r\n");
    EXPECT_EQ(pc::TempDirectory::read(printed), "a line\r\n");
    std::string serial(64, '\0');
    pollfd p{master, POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, 1000), 0);
    serial.resize(
        static_cast<std::size_t>(std::max<ssize_t>(0, ::read(master, serial.data(), 64))));
    EXPECT_EQ(serial, "a line\r\n");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(c.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DEVOPEN.COM", "ZEL"})) << "no host file is made";
    ::close(master);
}

// INT 29h is the console device itself: its escapes coloured as ANSI.SYS does (or shown raw
// without it), a Tab left to the BIOS, and never the file standard output was sent to.
TEST_F(ServicesTest, FastConsoleOutputReachesTheScreenPastARedirection) {
    assemble("fast29", "FAST29.COM");
    for (bool ansi : {true, false}) {
        pc::MachineConfig config = machine->config();
        config.dosAnsi = ansi;
        machine = std::make_unique<pc::Machine>(std::move(config));
        ASSERT_EQ(machine->dos().setCurrentDrive(2), pc::DosError::None);
        terminal = {};
        auto out = machine->dos().create("C:\\OUT.TXT", 0);
        ASSERT_TRUE(out.ok());
        pc::DosProgramOptions options;
        options.standardOutput = out.value;
        auto r = run("C:\\FAST29.COM", " \x1b[1;31mR\tX", options);
        machine->dos().close(out.value);
        ASSERT_TRUE(r.ok()) << r.failure;
        auto lines = terminal.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], ansi ? "R\tX" : "\x1b[1;31mR\tX") << ansi;
        EXPECT_EQ(terminal.cell(0, 0) >> 8, ansi ? 0x0C : 0x07) << ansi;
        EXPECT_EQ(pc::TempDirectory::read(c / "OUT.TXT"), "") << ansi;
    }
}

// A program told by IOCTL where its redirected standard handles are learns the drive of each
// file: standard input from D:, standard output onto C:.
TEST_F(ServicesTest, IoctlTellsTheDriveOfARedirectedHandlesFile) {
    pc::TempDirectory d;
    d.write("IN.TXT", "x");
    pc::MachineConfig config = machine->config();
    config.drives[3] = pc::DirDriveConfig{d.path()};
    machine = std::make_unique<pc::Machine>(std::move(config));
    ASSERT_EQ(machine->dos().setCurrentDrive(2), pc::DosError::None);
    assemble("ioctl", "IOCTL.COM");
    auto in = machine->dos().open("D:\\IN.TXT", pc::OpenMode::Read);
    auto out = machine->dos().create("C:\\OUT.TXT", 0);
    ASSERT_TRUE(in.ok() && out.ok());
    pc::DosProgramOptions options;
    options.standardInput = in.value;
    options.standardOutput = out.value;
    auto r = run("C:\\IOCTL.COM", "", options);
    machine->dos().close(in.value);
    machine->dos().close(out.value);
    ASSERT_TRUE(r.ok()) << r.failure;
    EXPECT_TRUE(pc::TempDirectory::read(c / "OUT.TXT").starts_with("ok 0003\r\nok 0002\r\n"))
        << pc::TempDirectory::read(c / "OUT.TXT");
}

// DOS's console driver asks INT 16h (AH=01h) whether a key waits, so a program's keyboard
// hook sees the status checks of 0Bh and of 06h's input as it sees the reads.
TEST_F(ServicesTest, ConsoleStatusChecksGoThroughTheProgramsKeyboardHook) {
    assemble("kbstat", "KBSTAT.COM");
    terminal.type("ab");
    auto r = run("C:\\KBSTAT.COM");
    ASSERT_TRUE(r.ok()) << r.failure;
    EXPECT_EQ(terminal.console(), "FF+ a+ FF+ b+ 00+ ");
}

}  // namespace cpu_test
