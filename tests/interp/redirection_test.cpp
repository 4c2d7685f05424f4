// Standard handles as DOS gives them to programs run from the interpreter on the machine's
// own processor: "<" as handle 0 (its bytes, then nothing), ">" and ">>" as handle 1 with the
// keyboard still live, and pipes through a file between their sides, for programs and
// internal commands alike. Where DOSBox is installed it judges the same lines; DOSBox's own
// pipes do not run the sides in turn, so for a pipe it runs the sides through a file of
// its own, as DOS would.
#include <gtest/gtest.h>

#include "command/command_dos_machine.h"
#include "interp/batch_fixture.h"
#include "pc/cpu/headless_terminal.h"

namespace {

using interp_test::BatchMachine;
using interp_test::q;
using interp_test::sh;
namespace fs = std::filesystem;

const std::string Input = [] {
    std::string s;
    for (int i = 0; i < 60; ++i) s += "line " + std::to_string(i) + " of the input, Mixed Case\r\n";
    return s;
}();
const std::string Program =
    "10 LET I=0\r\n20 PRINT \"COUNTING\"\r\n30 LET I=I+1\r\n40 PRINT I\r\n50 IF I<3 GOTO 30\r\n"
    "60 END\r\nRUN\r\n";

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// A machine whose interpreter runs DOS programs on its own processor, with the filters in
// C:\BIN and the input files in C:\ZEL.
struct FilterMachine : BatchMachine {
    pc::command::DosScreenFactory screens;
    pc::ResidentPrograms residents;
    pc::DosConsole console;

    FilterMachine() {
        fs::path programs = fs::path(ZEL_SOURCE_DIR) / "tests/cpu/programs";
        for (auto [source, name] : {std::pair{"cat.asm", "CAT.COM"},
                                    {"lines.asm", "LINES.COM"},
                                    {"keys.asm", "KEYS.COM"},
                                    {"args.asm", "ARGS.COM"},
                                    {"tsr.asm", "TSR.COM"},
                                    {"calltsr.asm", "CALLTSR.COM"},
                                    {"upper.c", "UPPER.COM"},
                                    {"tinybas.c", "TINYBAS.COM"}}) {
            std::string s(source);
            auto built =
                s.ends_with(".c")
                    ? sh("cd " + q(c / "BIN") + " && bcc -Md -o " + name + " " + q(programs / s))
                    : sh("nasm -f bin -i " + q(programs / "") + " -o " + q(c / "BIN" / name) + " " +
                         q(programs / s));
            EXPECT_EQ(built.exitCode, 0) << source << built.output;
        }
        put("C:\\ZEL\\IN.TXT", Input);
        put("C:\\ZEL\\PROG.BAS", Program);
        EXPECT_EQ(dos().changeDirectory("C:\\ZEL"), pc::DosError::None);
        pc::command::InterpreterSettings s = pc::command::interpreterSettings(*machine);
        s.output = [this](std::string_view t) { out += t; };
        s.runOnMachine = [this, base = s](const pc::command::FoundProgram& program,
                                          std::string_view tail,
                                          const pc::command::ChildStdio& stdio) {
            return pc::command::runOnMachine(*machine, base, screens, program, tail, stdio,
                                             &console, &residents);
        };
        ci = std::make_unique<pc::command::CommandInterpreter>(dos(), s);
    }
};

struct FilterCase {
    const char* name;
    std::vector<std::string> lines;  // run in turn at the prompt
    std::string expected;            // OUT.TXT afterwards
    int errorLevel;
    std::vector<std::string> dosboxLines{};  // what DOSBox runs instead, when not the same
    bool judged = true;                      // false where DOSBox differs from DOS
};

const FilterCase Cases[] = {
    {"a file copied through handles 0 and 1", {"CAT < IN.TXT > OUT.TXT"}, Input, 21},
    {"upper-cased by a C filter", {"UPPER < IN.TXT > OUT.TXT"}, upper(Input), 0},
    {"lines counted", {"LINES < IN.TXT > OUT.TXT"}, "lines 003C\r\n", 60},
    {"a BASIC program read from standard input",
     {"TINYBAS < PROG.BAS > OUT.TXT"},
     "COUNTING\r\n1\r\n2\r\n3\r\n",
     12},
    {"appended after an internal command's line",
     {"ECHO first> OUT.TXT", "CAT < PROG.BAS >> OUT.TXT"},
     "first\r\n" + Program,
     1},
    {"a program's output piped into a program",
     {"CAT < IN.TXT | UPPER > OUT.TXT"},
     upper(Input),
     0,
     {"CAT < IN.TXT > PIPE.TMP", "UPPER < PIPE.TMP > OUT.TXT"}},
    {"an internal command's output piped through two programs",
     {"TYPE IN.TXT | CAT | LINES > OUT.TXT"},
     "lines 003C\r\n",
     60,
     {"TYPE IN.TXT > PIPE.TMP", "CAT < PIPE.TMP > PIPE2.TMP", "LINES < PIPE2.TMP > OUT.TXT"}},
    {"the tail as typed, the FCBs, the environment and the program's path",
     {"SET T_ONE=bar", "ARGS  /a  \"b c\" D:\\X.Y  e > OUT.TXT", "ARGS C:B.C x >> OUT.TXT"},
     "tail 15 [  /a  \"b c\" D:\\X.Y  e]\r\nfcb 00            \r\nfcb 00            \r\n"
     "T_ONE=bar\r\ncount 0001 C:\\BIN\\ARGS.COM\r\n"
     "tail 08 [ C:B.C x]\r\nfcb 03 B       C  \r\nfcb 00 X          \r\n"
     "T_ONE=bar\r\ncount 0001 C:\\BIN\\ARGS.COM\r\n",
     0},
    // DOSBox puts a blank of its own before a switch that follows the name without one.
    {"a switch right after the program's name",
     {"ARGS/x y > OUT.TXT"},
     "tail 04 [/x y]\r\nfcb 00            \r\nfcb 00            \r\n"
     "count 0001 C:\\BIN\\ARGS.COM\r\n",
     0,
     {},
     false},
};

TEST(Redirection, FiltersGetTheFilesAsTheirStandardHandles) {
    if (!pc::command::findHostExecutable("nasm") || !pc::command::findHostExecutable("bcc"))
        GTEST_SKIP() << "nasm and bcc build the filters";
    bool haveDosBox = pc::command::findHostExecutable("dosbox").has_value();
    for (const auto& k : Cases) {
        FilterMachine m;
        for (const auto& line : k.lines) m.ci->runCommand(line);
        EXPECT_EQ(m.get("C:\\ZEL\\OUT.TXT").value_or("(none)"), k.expected) << k.name << m.out;
        EXPECT_EQ(m.ci->errorLevel(), k.errorLevel) << k.name;
        if (!haveDosBox || !k.judged) continue;

        // DOSBox on a copy of the same C:, from the same directory with the same PATH;
        // ERRORLEVEL is told by IF, which means "at least".
        fs::path judge = m.user / "JUDGE", dir = judge / "ZEL";
        fs::create_directories(judge);
        fs::copy(m.c / "BIN", judge / "BIN");
        fs::create_directories(dir);
        for (const char* f : {"IN.TXT", "PROG.BAS"}) fs::copy_file(m.c / "ZEL" / f, dir / f);
        std::string batch = "set PATH=C:\\BIN\r\n";
        for (const auto& line : k.dosboxLines.empty() ? k.lines : k.dosboxLines)
            batch += line + "\r\n";
        batch += "if errorlevel " + std::to_string(k.errorLevel) + " if not errorlevel " +
                 std::to_string(k.errorLevel + 1) + " echo same> LEVEL.TXT\r\n";
        std::ofstream(dir / "RUN.BAT", std::ios::binary) << batch;
        auto ran = sh("HOME=" + q(m.user.path()) +
                      " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox "
                      "-noautoexec -c " +
                      q("mount c \"" + judge.string() + "\"") +
                      " -c c: -c \"cd \\ZEL\" -c \"CALL RUN\" -c exit");
        EXPECT_EQ(pc::TempDirectory::read(dir / "OUT.TXT"), k.expected) << k.name << ran.output;
        EXPECT_EQ(pc::TempDirectory::read(dir / "LEVEL.TXT"), "same\r\n") << k.name;
    }
}

TEST(Redirection, TheKeyboardStaysLiveWhenOnlyOutputIsRedirected) {
    if (!pc::command::findHostExecutable("nasm")) GTEST_SKIP() << "nasm builds the program";
    FilterMachine m;
    m.screens = [](pc::DosConsole&) {
        auto t = std::make_unique<pc::HeadlessDosTerminal>();
        t->type("a1\rv");
        return t;
    };
    m.ci->runCommand("KEYS > OUT.TXT");
    EXPECT_EQ(m.get("C:\\ZEL\\OUT.TXT").value_or("(none)"), "a>12\r<");
    EXPECT_EQ(m.ci->errorLevel(), 0);
    // A key typed ahead that the program left is the interpreter's next, as under DOS.
    EXPECT_EQ(m.ci->nextKey(), 'v');
}

// A program left resident at the prompt is there for every program run after it.
TEST(Redirection, AResidentProgramStaysUntilTheInterpreterEnds) {
    if (!pc::command::findHostExecutable("nasm")) GTEST_SKIP() << "nasm builds the programs";
    FilterMachine m;
    m.ci->runCommand("TSR > NUL");
    m.ci->runCommand("CALLTSR > OUT.TXT");
    m.ci->runCommand("CALLTSR >> OUT.TXT");
    EXPECT_EQ(m.get("C:\\ZEL\\OUT.TXT").value_or("(none)"), "0001 0002\r\n0003 0004\r\n") << m.out;
}

}  // namespace
