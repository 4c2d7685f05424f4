/*
 * Checks the colour scheme number that zeldocs takes on its command line. The parser is tried with
 * good and bad argument lists, the scheme table is checked for readable and distinct colours, and
 * the built program is run through a shell to see how it refuses bad input.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "manual/colour_schemes.h"
#include "term/screen.h"

namespace {

TEST(ColourSchemeArgument, AcceptsNothingOrOneNumberFromZeroToEighteen) {
    struct Case {
        std::vector<std::string_view> args;
        std::optional<int> expected;
    };
    const std::vector<Case> cases = {
        {{}, 0},      {{"0"}, 0},    {{"7"}, 7},       {{"18"}, 18}, {{"07"}, 7},
        {{"19"}, {}}, {{"-1"}, {}},  {{"x"}, {}},      {{""}, {}},   {{"1.5"}, {}},
        {{" 3"}, {}}, {{"100"}, {}}, {{"3", "4"}, {}}, {{"+3"}, {}}, {{"3x"}, {}},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (auto a : c.args) shown += "[" + std::string(a) + "]";
        EXPECT_EQ(manual::schemeFromArguments(c.args), c.expected) << "arguments " << shown;
    }
}

TEST(ColourSchemes, NineteenDistinctSchemesEachLegible) {
    std::set<std::pair<int, int>> seen;
    for (const auto& s : manual::colourSchemes()) {
        for (auto attr : {s.header, s.text, s.status, s.match, s.help}) {
            EXPECT_NE(term::foreOf(attr), term::backOf(attr)) << "unreadable colour " << int(attr);
        }
        EXPECT_NE(s.match, s.text) << "a search hit would not stand out";
        // Schemes count as different only by the pair of text and header colours; one that changed
        // just its status line would be taken for a repeat.
        seen.insert({s.text, s.header});
    }
    EXPECT_EQ(seen.size(), 19u);
}

// The program itself: a bad argument never touches the terminal.
TEST(ZeldocsProgram, BadArgumentsPrintOneUsageLineAndExitWithStatusTwo) {
    const std::string program = std::string(ZEL_BINARY_DIR) + "/bin/zeldocs";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "zeldocs not built";
    for (const std::string args : {"-1", "19", "x", "3 4", "1.5"}) {
        // The shell splits 3 4 into two arguments. Standard error joins the pipe because popen
        // captures only standard output, and the empty input keeps the program from waiting for a
        // key.
        const std::string command = program + " " + args + " 2>&1 </dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
        const int status = ::pclose(pipe);
        // WEXITSTATUS has a meaning only after a normal exit, so a crash must stop the test here.
        ASSERT_TRUE(WIFEXITED(status)) << args;
        EXPECT_EQ(WEXITSTATUS(status), 2) << "arguments: " << args;
        EXPECT_EQ(output, std::string(manual::UsageLine) + "\n") << "arguments: " << args;
    }
}

}  // namespace
