#include "pc/printer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Lpt1 : ::testing::Test {
    pc::TempDirectory dir;

    // A stand-in for the print spooler: keeps each job it is given, or fails.
    fs::path spooler(const char* body, const char* name = "spool") {
        fs::path script = dir.path() / name;
        std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
        ::chmod(script.c_str(), 0755);
        return script;
    }
};

TEST_F(Lpt1, EachJobIsTheTextAndALineEndOnTheCommandsInput) {
    fs::path jobs = dir.path() / "jobs";
    fs::path script = spooler(("cat >> '" + jobs.string() + "'").c_str());
    pc::LinePrinter lpt({pc::PrinterConfig::Kind::Command, script.string()});
    // Text that a shell would act on goes through as plain bytes.
    EXPECT_EQ(lpt.print("first; $(touch pwned) `id`"), "");
    EXPECT_EQ(lpt.print("second\r\nline"), "");
    EXPECT_EQ(slurp(jobs), "first; $(touch pwned) `id`\r\nsecond\r\nline\r\n");
    EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
}

TEST_F(Lpt1, CommandArgumentsAreSplitWithoutAShell) {
    fs::path args = dir.path() / "args";
    fs::path script =
        spooler(("printf '%s|' \"$@\" > '" + args.string() + "'; cat >/dev/null").c_str());
    pc::LinePrinter lpt({pc::PrinterConfig::Kind::Command, script.string() + " -d  office  *"});
    EXPECT_EQ(lpt.print("x"), "");
    EXPECT_EQ(slurp(args), "-d|office|*|");
}

TEST_F(Lpt1, ThePrinterCommandGetsTheSignalsTheMachineIgnoresBack) {
    fs::path ignored = dir.path() / "ignored";
    fs::path script = spooler(
        ("grep SigIgn /proc/$$/status > '" + ignored.string() + "'; cat >/dev/null").c_str());
    struct sigaction ignore {
    }, previous[2]{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous[0]);
    ::sigaction(SIGPIPE, &ignore, &previous[1]);
    pc::LinePrinter lpt({pc::PrinterConfig::Kind::Command, script.string()});
    EXPECT_EQ(lpt.print("x"), "");
    ::sigaction(SIGXFSZ, &previous[0], nullptr);
    ::sigaction(SIGPIPE, &previous[1], nullptr);
    std::string line = slurp(ignored);
    ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
    unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    EXPECT_EQ(mask & (1ull << (SIGXFSZ - 1)), 0u);
    EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u);
}

TEST_F(Lpt1, PrintersThatDoNotTakeTheJobAreReported) {
    struct Case {
        const char* what;
        pc::PrinterConfig config;
        const char* expected;
    } cases[] = {
        {"no printer", {pc::PrinterConfig::Kind::None, ""}, "No printer"},
        {"missing command",
         {pc::PrinterConfig::Kind::Command, "/nonexistent/lp"},
         "Printer not found: /nonexistent/lp"},
        {"failing command",
         {pc::PrinterConfig::Kind::Command, spooler("cat >/dev/null; exit 1", "fails").string()},
         "Printer error"},
        {"command that takes no input",
         {pc::PrinterConfig::Kind::Command, spooler("exit 0", "deaf").string()},
         "Printer error"},
        {"file in a missing directory",
         {pc::PrinterConfig::Kind::File, (dir.path() / "no" / "p.txt").string()},
         "Printer error"},
    };
    for (const auto& c : cases) {
        pc::LinePrinter lpt(c.config);
        EXPECT_EQ(lpt.print(std::string(100000, 'x')), c.expected) << c.what;
    }
}

TEST_F(Lpt1, AFilePrinterAppendsEveryJob) {
    fs::path out = dir.path() / "printer.txt";
    std::ofstream(out) << "earlier\r\n";
    pc::LinePrinter lpt({pc::PrinterConfig::Kind::File, out.string()});
    EXPECT_EQ(lpt.print("job"), "");
    EXPECT_EQ(slurp(out), "earlier\r\njob\r\n");
}

}  // namespace
