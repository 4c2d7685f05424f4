// Where DOSBox is installed, batch files of the batch language run there too (headless, the
// output redirected to a file on a mounted directory), and its output is the oracle for ours.
// The differences that are ours, left out of these batch files: DOSBox splits parameters at
// blanks only (DOS also at "," ";" "="), stops a batch run by COMMAND /C at FOR and CALL, and
// lists DIR in its own layout (no serial number on our drives, free space and dates are the
// host's).
#include <gtest/gtest.h>

#include "command/command_interpreter_programs.h"
#include "interp/batch_fixture.h"

namespace {

using interp_test::BatchMachine;
using interp_test::q;
using interp_test::sh;
namespace fs = std::filesystem;

struct OracleCase {
    const char* name;
    std::string batch, arguments;
};

const OracleCase Cases[] = {
    {"SetAndCompare",
     "@echo off\r\nset GREETING=hello\r\necho %GREETING% %1\r\nif \"%1\"==\"x\" echo one is x\r\n"
     "if not \"%1\"==\"y\" echo one is not y\r\nset GREETING=\r\necho [%GREETING%] 100%% %2.\r\n",
     "x"},
    {"GotoShiftAndExist",
     "@echo off\r\n:loop\r\nif \"%1\"==\"\" goto end\r\necho %0 %1\r\nshift\r\ngoto LOOP\r\n"
     ":end\r\necho.\r\necho done\r\nrem nothing\r\nif exist T.BAT echo T is there\r\n"
     "if not exist Q.BAT echo no Q\r\n",
     "a b c"},
    {"EchoKeepsItsBlanks", "@echo off\r\necho   indented\r\necho.\r\necho.  dot\r\necho x y\r\n",
     ""},
};

TEST(DosBoxOracle, BatchLanguageOutputMatches) {
    if (!pc::command::findHostExecutable("dosbox")) GTEST_SKIP() << "DOSBox is not installed";
    for (const auto& k : Cases) {
        BatchMachine m;
        m.put("C:\\ZEL\\T.BAT", k.batch);
        m.ci->runCommand("T " + k.arguments);
        std::string ours;
        for (char ch : m.out) ours += ch == '\n' ? std::string("\r\n") : std::string(1, ch);

        fs::path dir = m.c / "ZEL";
        auto ran = sh("HOME=" + q(m.user.path()) +
                      " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox "
                      "-noautoexec -c " +
                      q("mount c \"" + dir.string() + "\"") + " -c c: -c " +
                      q("command /c T " + k.arguments + " > OUT.TXT") + " -c exit");
        auto theirs = pc::TempDirectory::read(dir / "OUT.TXT");
        EXPECT_EQ(ours, theirs) << k.name << "\n" << ran.output;
    }
}

}  // namespace
