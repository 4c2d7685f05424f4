#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/batch_file.h"
#include "shell/launcher.h"

namespace {

TEST(RestartBatch, LinesFollowTheDriveCondition) {
    struct Case {
        std::string D, F, R, expected;
    } cases[] = {
        {"C:\\GAMES", "PAC.EXE", "C:\\ZEL\\",
         "cd C:\\GAMES\r\nPAC.EXE\r\ncd \\\r\ncd C:\\ZEL\r\nzeldesk.exe\r\n"},
        {"D:\\GAMES", "GAME.EXE", "C:\\ZEL\\",
         "D:\r\ncd D:\\GAMES\r\nGAME.EXE\r\ncd \\\r\ncd C:\\ZEL\r\nC:\r\nzeldesk.exe\r\n"},
        // The desktop in a root: line 5 names the drive only.
        {"C:\\", "RUN.BAT", "C:\\", "cd C:\\\r\nRUN.BAT\r\ncd \\\r\ncd C:\r\nzeldesk.exe\r\n"},
        {"D:\\", "X.COM", "C:\\",
         "D:\r\ncd D:\\\r\nX.COM\r\ncd \\\r\ncd C:\r\nC:\r\nzeldesk.exe\r\n"},
        // Upper and lower case drive letters count as different drives.
        {"c:\\GAMES", "PAC.EXE", "C:\\ZEL\\",
         "c:\r\ncd c:\\GAMES\r\nPAC.EXE\r\ncd \\\r\ncd C:\\ZEL\r\nC:\r\nzeldesk.exe\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::RestartBatch(c.D, c.F, c.R), c.expected)
            << "D=" << c.D << " F=" << c.F << " R=" << c.R;
}

TEST(CommandLineSplit, NameAndTailAsDosReadsThem) {
    struct Case {
        std::string line, name, tail;
    } cases[] = {
        {"PKUNZIP C:\\DL\\TOOLS.ZIP C:\\DL\\", "PKUNZIP", "C:\\DL\\TOOLS.ZIP C:\\DL\\"},
        {"  cd   \\GAMES  ", "cd", "\\GAMES"},
        {"cd\\", "cd", "\\"},
        {"cd..", "cd", ".."},
        {"CHDIR\\X", "CHDIR", "\\X"},
        {"echo.", "echo", "."},
        {"GAME.EXE", "GAME.EXE", ""},
        {"..\\BIN\\TOOL a b", "..\\BIN\\TOOL", "a b"},
        {"tool\ta;b&&c", "tool", "a;b&&c"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        pc::command::CommandLine cmd = pc::command::splitCommand(c.line);
        EXPECT_EQ(cmd.name, c.name) << c.line;
        EXPECT_EQ(cmd.tail, c.tail) << c.line;
    }
}

TEST(CommandLineSplit, WordsSplitAtBlanksOnly) {
    using Words = std::vector<std::string>;
    struct Case {
        std::string line;
        Words words;
    } cases[] = {
        {"a b  c", {"a", "b", "c"}},
        {"a;b $(rm -rf x) && y | z > w",
         {"a;b", "$(rm", "-rf", "x)", "&&", "y", "|", "z", ">", "w"}},
        {"\"two words\"", {"\"two", "words\""}},
        {" \t ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::command::splitWords(c.line), c.words) << c.line;
}

TEST(BatchParameters, PercentDigitsAndDoublePercent) {
    std::vector<std::string> params = {"RUN", "ONE", "TWO"};
    struct Case {
        std::string line, expected;
    } cases[] = {
        {"echo %0 %1 %2", "echo RUN ONE TWO"},
        {"echo %3%9x", "echo x"},
        {"echo 100%%", "echo 100%"},
        {"echo %", "echo %"},
        {"echo %a", "echo %a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pc::command::substituteParameters(c.line, params), c.expected) << c.line;
}

}  // namespace
