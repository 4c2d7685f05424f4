#include "cpu_fixture.h"

namespace cpu_test {

TEST_F(CpuTest, HelloComSeesItsTailAndEndsWithItsCode) {
    assemble("hello", "HELLO.COM");
    auto r = run("C:\\HELLO.COM", " one two");
    ASSERT_TRUE(r.ok()) << r.failure;
    EXPECT_EQ(*r.exitCode, 7);
    EXPECT_EQ(terminal.console(), "Hello from DOS\r\n one two|\r\n");
    auto lines = terminal.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Hello from DOS");
    EXPECT_EQ(lines[1], " one two|");
}

TEST_F(CpuTest, HelloExeIsRelocatedAndEndsWithItsCode) {
    assemble("hello_exe", "HELLOX.EXE");
    auto r = run("C:\\HELLOX.EXE");
    ASSERT_TRUE(r.ok()) << r.failure;
    EXPECT_EQ(*r.exitCode, 3);
    EXPECT_EQ(terminal.console(), "Hello from an EXE\r\n");
}

TEST_F(CpuTest, FilesGoThroughTheMachinesDrives) {
    assemble("files", "FILES.COM");
    c.write("IN.TXT", "from the host\r\n");
    auto r = run("C:\\FILES.COM");
    ASSERT_TRUE(r.ok()) << r.failure;
    EXPECT_EQ(*r.exitCode, 0);
    EXPECT_EQ(pc::TempDirectory::read(c / "OUT.TXT"), "written by DOS\r\n");
    EXPECT_TRUE(fs::is_directory(c / "NEWDIR"));
    const std::string& out = terminal.console();
    EXPECT_EQ(out.substr(0, 15), "from the host\r\n");
    EXPECT_NE(out.find("IN.TXT\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("OUT.TXT\r\n"), std::string::npos) << out;
}

TEST_F(CpuTest, StandardOutputRedirectedToAFile) {
    assemble("hello", "HELLO.COM");
    auto out = machine->dos().create("C:\\OUT.LOG", 0);
    ASSERT_TRUE(out.ok());
    pc::DosProgramOptions options;
    options.standardOutput = out.value;
    auto r = run("C:\\HELLO.COM", " x", options);
    ASSERT_TRUE(r.ok()) << r.failure;
    machine->dos().close(out.value);
    EXPECT_EQ(pc::TempDirectory::read(c / "OUT.LOG"), "Hello from DOS\r\n x|\r\n");
    EXPECT_EQ(terminal.console(), "");
}

TEST_F(CpuTest, VideoMemoryAndCursorReachTheScreen) {
    assemble("video", "VIDEO.COM");
    auto r = run("C:\\VIDEO.COM");
    ASSERT_TRUE(r.ok()) << r.failure;
    auto lines = terminal.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "VI");
    EXPECT_EQ(terminal.cell(0, 0), 0x1F56);
    EXPECT_EQ(lines[1], "6");  // the cursor moved one column past the teletyped letter
    EXPECT_EQ(lines[3], "     A");
    EXPECT_EQ(terminal.cursorRow(), 3);
    EXPECT_EQ(terminal.cursorColumn(), 6);
}

TEST_F(CpuTest, KeysComeThroughTheBiosBuffer) {
    assemble("keys", "KEYS.COM");
    terminal.type("a1\r");
    auto r = run("C:\\KEYS.COM");
    ASSERT_TRUE(r.ok()) << r.failure;
    // 'a' scan 1Eh, '1' scan 02h, Enter scan 1Ch: the low digit as '0' + 0..15
    EXPECT_EQ(terminal.console(), "a>12\r<");
}

TEST_F(CpuTest, DosConsoleInputGoesThroughTheProgramsKeyboardHook) {
    assemble("kbhook", "KBHOOK.COM");
    terminal.type("ab\rx");
    auto r = run("C:\\KBHOOK.COM");
    ASSERT_TRUE(r.ok()) << r.failure;
    // Three keys for the line (its Enter too) and one for the character: four reads.
    EXPECT_EQ(terminal.console(), "ab\rx\r\n04 ab\r\n");
}

TEST_F(CpuTest, AResidentProgramStaysForTheNextProgramsOfTheSameStore) {
    assemble("tsr", "TSR.COM");
    assemble("calltsr", "CALLTSR.COM");
    pc::ResidentPrograms residents;
    pc::DosProgramOptions options;
    options.residents = &residents;
    auto r = run("C:\\TSR.COM", "", options);
    ASSERT_TRUE(r.ok()) << r.failure;
    EXPECT_EQ(terminal.console(), "resident\r\n");
    EXPECT_FALSE(residents.empty());
    // Its memory and its vector stay: its count goes on from one program to the next.
    for (const char* expected : {"0001 0002\r\n", "0003 0004\r\n"}) {
        terminal = {};
        r = run("C:\\CALLTSR.COM", "", options);
        ASSERT_TRUE(r.ok()) << r.failure;
        EXPECT_EQ(*r.exitCode, 0);
        EXPECT_EQ(terminal.console(), expected);
    }
    // A run that keeps no store starts without it: nothing answers INT 60h.
    r = run("C:\\CALLTSR.COM");
    EXPECT_EQ(r.failure, "This program needs INT 60h function 00h");
}

TEST_F(CpuTest, MemoryIsAllocatedFreedAndRefused) {
    assemble("memory", "MEMORY.COM");
    auto r = run("C:\\MEMORY.COM");
    ASSERT_TRUE(r.ok()) << r.failure;
    EXPECT_EQ(terminal.console(), "yyyyy");
}

TEST_F(CpuTest, ProgramsThatCannotRunGiveOneLine) {
    assemble("forever", "FOREVER.COM");
    assemble("needs5a", "NEEDS5A.COM");
    assemble("keys", "KEYS.COM");
    // MOV AX,4403h; INT 21h: a subfunction of a function the machine has.
    c.write("IOCTL3.COM", std::string("\xB8\x03\x44\xCD\x21", 5));
    struct Case {
        std::string program;
        std::string failure;
    } cases[] = {
        {"C:\\FOREVER.COM",
         "The program ran past its limit of 1000000 instructions and was stopped"},
        {"C:\\NEEDS5A.COM", "This program needs INT 21h function 5Ah"},
        {"C:\\IOCTL3.COM", "This program needs INT 21h function 4403h"},
        {"C:\\KEYS.COM", "The program waits for a key the terminal will never send"},
        {"C:\\MISSING.COM", "C:\\MISSING.COM: File not found"},
    };
    for (const auto& k : cases) {
        pc::DosProgramOptions options;
        options.instructionLimit = 1'000'000;
        auto r = run(k.program, "", options);
        EXPECT_FALSE(r.ok()) << k.program;
        EXPECT_EQ(r.failure, k.failure) << k.program;
    }
}

}  // namespace cpu_test
