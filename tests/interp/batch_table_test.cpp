// Batch files with the output and files they must leave, run on a host directory and on a
// diskette image alike.
#include <gtest/gtest.h>

#include <map>
#include <ostream>

#include "interp/batch_fixture.h"

namespace {

using interp_test::BatchMachine;
using interp_test::q;
using interp_test::sh;

struct BatchCase {
    const char* name;
    std::map<std::string, std::string> files;  // written before, in the working directory
    std::string line;                          // typed there
    std::string output;
    std::map<std::string, std::optional<std::string>> after;  // nullopt: must be gone
};

const BatchCase Cases[] = {
    {"SetAndCompare",
     {{"T.BAT",
       "@echo off\r\nset GREETING=hello\r\necho %GREETING% %1\r\n"
       "if \"%1\"==\"x\" echo one is x\r\nif not \"%1\"==\"y\" echo one is not y\r\n"
       "set GREETING=\r\necho [%GREETING%] 100%% %2.\r\nif ==%2 echo never\r\n"}},
     "T x",
     "hello x\none is x\none is not y\n[] 100% .\nSyntax error\n",
     {}},
    {"GotoLoopWithShift",
     {{"T.BAT",
       "@echo off\r\n:loop\r\nif \"%1\"==\"\" goto end\r\necho %0 %1\r\nshift\r\n"
       "goto LOOP\r\n:end\r\necho done\r\n"}},
     "T a,b;c",
     "T a\na b\nb c\ndone\n",
     {}},
    {"RedirectAndAppend",
     {{"T.BAT",
       "@echo off\r\necho first> LOG.TXT\r\necho second >>LOG.TXT\r\ntype LOG.TXT\r\n"
       "ver > NUL\r\n"}},
     "T",
     "first\r\nsecond\r\n",
     {{"LOG.TXT", "first\r\nsecond\r\n"}}},
    {"ForOverWildcards",
     {{"ONE.TXT", "1"},
      {"TWO.TXT", "2"},
      {"T.BAT", "@for %%f in (O*.TXT,T*.TXT X) do echo [%%f]\r\n"}},
     "T",
     "[ONE.TXT]\n[TWO.TXT]\n[X]\n",
     {}},
    {"FilesCopiedJoinedRenamedDeleted",
     {{"A.TXT", "a\r\n"},
      {"B.TXT", "b\r\n\x1Atail"},
      {"T.BAT",
       "@echo off\r\ncopy A.TXT+B.TXT C.TXT > NUL\r\ncopy /b B.TXT D.TXT\r\n"
       "ren D.TXT E.TXT\r\nmd SUB\r\ncopy E.TXT SUB\r\ndel A.TXT\r\n"
       "if not exist A.TXT echo A gone\r\nif exist SUB\\NUL echo SUB is there\r\n"
       "rd SUB\r\ncopy NOPE.TXT X.TXT\r\ncopy E.TXT E.TXT\r\n"}},
     "T",
     "        1 file(s) copied\n        1 file(s) copied\nA gone\nSUB is there\n"
     "Invalid path, not directory,\nor directory not empty\n"
     "File not found - NOPE.TXT\n        0 file(s) copied\n"
     "File cannot be copied onto itself\n        0 file(s) copied\n",
     {{"A.TXT", std::nullopt},
      {"C.TXT", "a\r\nb\r\n\x1A"},
      {"D.TXT", std::nullopt},
      {"E.TXT", "b\r\n\x1Atail"},
      {"SUB\\E.TXT", "b\r\n\x1Atail"}}},
    {"WildcardsCopyRenameAndDelete",
     {{"A.TXT", "a\r\n"},
      {"B.TXT", "b\r\n"},
      {"T.BAT",
       "@echo off\r\nmd OUT\r\ncopy *.TXT OUT > NUL\r\nren OUT\\*.TXT *.BAK\r\n"
       "type OUT\\B.BAK\r\ndel OUT\\A.BAK\r\ndel OUT\\A.BAK\r\nren NONE.* X.*\r\n"}},
     "T",
     "b\r\nFile not found\nDuplicate file name or file not found\n",
     {{"OUT\\A.BAK", std::nullopt},
      {"OUT\\A.TXT", std::nullopt},
      {"OUT\\B.BAK", "b\r\n"},
      {"A.TXT", "a\r\n"}}},
    {"CallReturnsAndAMissingLabelEndsTheBatch",
     {{"T.BAT", "@echo off\r\ncall SUBR one\r\necho back %1\r\ngoto nowhere\r\necho never\r\n"},
      {"SUBR.BAT", "@echo in subr %1\r\n"}},
     "T two",
     "in subr one\nback two\nLabel not found\n",
     {}},
    {"EchoKeepsTheBlanksAfterItsOneDelimiter",
     {{"T.BAT",
       "@echo off\r\necho   1. Start\r\necho\t  2. Quit\r\necho.\r\necho.  dot\r\n"
       "echo  off  \r\necho\r\necho on\r\n@echo   \r\n"}},
     "T",
     "  1. Start\n  2. Quit\n\n  dot\nECHO is off\nECHO is on\n",
     {}},
    {"ForRunsACalledBatchForEveryItem",
     {{"T.BAT", "@echo off\r\nfor %%i in (1 2 3) do call S %%i\r\necho after\r\n"},
      {"S.BAT", "@echo off\r\nfor %%j in (a b) do echo %1%%j\r\nif %1==2 echo two\r\n"}},
     "T",
     "1a\n1b\n2a\n2b\ntwo\n3a\n3b\nafter\n",
     {}},
    {"CommandRunsOneLineInAChildWithItsOwnEnvironment",
     {{"T.BAT",
       "@echo off\r\nset WHO=parent\r\ncommand /c C one > OUT.TXT\r\necho back in %WHO%\r\n"
       "type OUT.TXT\r\n"},
      {"C.BAT", "@echo off\r\nset WHO=child\r\necho %WHO% %1\r\nexit\r\necho never\r\n"}},
     "T",
     "back in parent\nchild one\r\n",
     {{"OUT.TXT", "child one\r\n"}}},
    {"ABatchStartingItselfThroughCommandRunsOutOfMemory",
     {{"Z.BAT", "@echo off\r\necho z\r\ncommand /c z\r\n"}},
     "Z",
     "z\nz\nz\nz\nz\nz\nz\nz\nz\nInsufficient memory\n",
     {}},
    {"ChainingNeverReturns",
     {{"T.BAT", "@NEXT a\r\n@echo never\r\n"}, {"NEXT.BAT", "@echo next %1\r\n"}},
     "T",
     "next a\n",
     {}},
    {"UnknownCommandsAndBadRedirectionGoOn",
     {{"T.BAT", "@echo off\r\nNOSUCH\r\necho x >\r\ntype NOPE.TXT\r\necho | \r\necho end\r\n"}},
     "T",
     "Bad command or file name\nSyntax error\nFile not found - NOPE.TXT\nSyntax error\nend\n",
     {}},
    {"DirectoriesMadeAndRemoved",
     {{"T.BAT",
       "@echo off\r\nmd NEW\r\nmd NEW\r\ncd NEW\r\ncd\r\ncd ..\r\nrd NEW\r\n"
       "if not exist NEW\\NUL echo NEW gone\r\nrd NEW\r\n"}},
     "T",
     "Unable to create directory\n?:\\NEW\nNEW gone\n"
     "Invalid path, not directory,\nor directory not empty\n",
     {}},
};

struct Where {
    const char* name;
    std::string directory;  // the working directory of the batch
};

// A failing case is named by its drive and its case, not by a dump of its bytes.
void PrintTo(const Where& w, std::ostream* os) {
    *os << w.name;
}
void PrintTo(const BatchCase& c, std::ostream* os) {
    *os << c.name;
}

class BatchTable : public ::testing::TestWithParam<std::tuple<Where, BatchCase>> {};

TEST_P(BatchTable, RunsWithItsOutputAndFiles) {
    const auto& [where, k] = GetParam();
    BatchMachine m;
    if (where.directory != "A:\\") {
        ASSERT_EQ(m.dos().makeDirectory(where.directory), pc::DosError::None);
    }
    for (const auto& [name, content] : k.files)
        m.put(pc::command::joinPath(where.directory, name), content);
    ASSERT_EQ(m.dos().changeDirectory(where.directory), pc::DosError::None);
    ASSERT_EQ(m.dos().setCurrentDrive(where.directory[0] - 'A'), pc::DosError::None);

    m.ci->runCommand(k.line);
    std::string expected = k.output;
    // The drive of the working directory is the one thing that differs.
    for (std::size_t at; (at = expected.find("?:")) != std::string::npos;)
        expected.replace(at, 2,
                         where.directory.substr(0, 2) +
                             (where.directory.size() > 3 ? where.directory.substr(2) : ""));
    EXPECT_EQ(m.out, expected);
    for (const auto& [name, content] : k.after)
        EXPECT_EQ(m.get(pc::command::joinPath(where.directory, name)), content) << name;
    EXPECT_TRUE(m.ci->echo());
    if (where.directory[0] == 'A') {
        auto fsck = sh("fsck.fat -n " + q(m.image));
        EXPECT_EQ(fsck.exitCode, 0) << fsck.output;
        for (const auto& [name, content] : k.after) {
            std::string unix = name;
            for (char& ch : unix)
                if (ch == '\\') ch = '/';
            auto seen = sh("mtype -i " + q(m.image) + " ::" + unix);
            if (content) {
                EXPECT_EQ(seen.output, *content) << "mtools " << name;
            } else {
                EXPECT_NE(seen.exitCode, 0) << "mtools " << name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HostAndDiskette, BatchTable,
                         ::testing::Combine(::testing::Values(Where{"Host", "C:\\WORK"},
                                                              Where{"Diskette", "A:\\"}),
                                            ::testing::ValuesIn(Cases)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).name) + "_" +
                                    std::get<1>(param.param).name;
                         });

}  // namespace
