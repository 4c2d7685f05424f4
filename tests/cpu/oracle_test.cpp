// The corpus judged by DOSBox: each program runs on our machine and, where DOSBox is
// installed, there too (headless, standard output redirected to a file on a mounted
// directory, the same diskette image on A:). What each writes to standard output and to its
// files must be the very same bytes.
#include <cctype>

#include "corpus/corpus.h"
#include "oracle_rig.h"

namespace cpu_test {

namespace {

const std::string Alphabet = [] {
    std::string s;
    for (int i = 0; i < 60; ++i) s += "line " + std::to_string(i) + " of the source file\r\n";
    return s;
}();

const OracleCase Cases[] = {
    {.name = "hello .COM with a tail",
     .source = "hello.asm",
     .program = "HELLO.COM",
     .tail = " one two",
     .exitCode = 7},
    {.name = "hello .EXE", .source = "hello_exe.asm", .program = "HELLOX.EXE", .exitCode = 3},
    {.name = "compute loop in C",
     .source = "count.c",
     .program = "COUNT.COM",
     .tail = " a b",
     .exitCode = 5,
     .stdoutIs = "sum 700000 args 3\r\n"},
    {.name = "a three-segment .EXE and what its loader gave it",
     .source = "exeinfo.asm",
     .program = "EXEINFO.EXE",
     .tail = " /a b",
     .exitCode = 9},
    {.name = "the same .EXE from the diskette",
     .source = "exeinfo.asm",
     .program = "EXEINFO.EXE",
     .tail = " /a b",
     .diskette = true,
     .fromDiskette = true,
     .exitCode = 9},
    {.name = "files and memory through C",
     .source = "cfile.c",
     .program = "CFILE.COM",
     .tail = " abc",
     .outputs = {"RECORDS.TXT"},
     .exitCode = 3},
    {.name = "copier on handles",
     .source = "copy.asm",
     .program = "FCOPY.COM",
     .tail = " SRC.TXT DST.TXT",
     .seeds = {{"SRC.TXT", Alphabet}},
     .outputs = {"DST.TXT"}},
    {.name = "copier without its source",
     .source = "copy.asm",
     .program = "FCOPY.COM",
     .tail = " NOPE.TXT DST.TXT",
     .exitCode = 2},
    {.name = "copier onto the diskette",
     .source = "copy.asm",
     .program = "FCOPY.COM",
     .tail = " SRC.TXT A:\\COPY.TXT",
     .seeds = {{"SRC.TXT", Alphabet}},
     .diskette = true,
     .outputs = {"A:COPY.TXT"}},
    {.name = "lister on find-first and find-next",
     .source = "list.asm",
     .program = "LIST.COM",
     .seeds = {{"A.TXT", "abc"},
               {"LONGER.TXT", std::string(700, '-')},
               {"SUB/NOTE.DOC", "x"},
               {"SUB/DEEP/Z.BIN", "y"},
               {"SUB/INNER/", ""}},
     .sorted = true},
    {.name = "directories made, entered and removed", .source = "dirs.asm", .program = "DIRS.COM"},
    {.name = "IOCTL device words", .source = "ioctl.asm", .program = "IOCTL.COM"},
    {.name = "video memory read back",
     .source = "screen.asm",
     .program = "SCREEN.COM",
     .outputs = {"SCREEN.DAT"}},
    {.name = "pages, strings and the 50-line screen",
     .source = "pages.asm",
     .program = "PAGES.COM",
     .outputs = {"PAGES.DAT"},
     .stdoutIs = "cursor 0503\r\ncursor 0503\r\ncursor 0504\r\nshape 0007\r\nshape 2000\r\n"
                 "active page 00 01 bda 03 0050 0000 0504 00 18 0010\r\nextra 1000 0102 2000\r\n"
                 "vga 1A 0008 0003\r\ncursor 3110\r\nbda 03 0050 0000 3110 00 31 0008\r\n"
                 "font 0008 31\r\n"},
    {.name = "ANSI escapes on the console device", .source = "ansi.asm", .program = "ANSI.COM"},
    {.name = "timer ticks", .source = "ticks.asm", .program = "TICKS.COM"},
    {.name = "the mouse driver",
     .source = "mouse.asm",
     .program = "MOUSE.COM",
     .stdoutIs =
         "reset FFFF\r\nafter it 0000 0140 0064\r\nmoved to 100,50 0000 0064 0032\r\n"
         "moved to 1000,1000 0000 027F 00C7\r\nbuttons, presses, releases 0000 0000 0000\r\n"},
    {.name = "keys stored in the BIOS buffer", .source = "keybuf.asm", .program = "KEYBUF.COM"},
    {.name = "standard input from a file",
     .source = "conin.asm",
     .program = "CONIN.COM",
     .input = "abcdhello there\r\nthe rest\r\nof it\r\n"},
    {.name = "memory blocks", .source = "blocks.asm", .program = "BLOCKS.COM"},
    {.name = "diskette through INT 13h",
     .source = "disk.asm",
     .program = "DISK.COM",
     .diskette = true,
     .outputs = {"BOOT.BIN", "A.IMG"}},
    {.name = "a program running others",
     .source = "parent.asm",
     .program = "PARENT.COM",
     .seeds = {{"IN.TXT", "from the host\r\n"}, {"OVL.TXT", "overlay text\r\n$"}}},
    {.name = "names parsed into FCBs",
     .source = "parse.asm",
     .program = "PARSE.COM",
     .diskette = true},
    {.name = "a program loaded without running, run by its loader",
     .source = "loader.asm",
     .program = "LOADER.COM",
     .stdoutIs = "ok\r\nok 0005\r\nchild cs ss ip sp 0000 0000 0100 FFFC\r\n"
                 "the child: child\r\nerr 0006\r\nback, psp and code 0000 0005\r\nok\r\n"},
    {.name = "the tail, the FCBs and the environment",
     .source = "args.asm",
     .program = "ARGS.COM",
     .tail = "  /a  \"b c\" D:\\X.Y  e",
     .environment = {"T_ONE=bar", "T_TWO=two words"}},
    {.name = "extended open",
     .source = "extopen.asm",
     .program = "EXTOPEN.COM",
     .outputs = {"NEW.TXT"}},
};

}  // namespace

void PrintTo(const OracleCase& k, std::ostream* os) {
    *os << k.name;
}

struct DosBoxOracle : ::testing::TestWithParam<OracleCase> {};

TEST_P(DosBoxOracle, WritesWhatDosBoxWrites) {
    const OracleCase& k = GetParam();
    std::string compiler = k.source.ends_with(".c") ? "bcc" : "nasm";
    if (!have(compiler)) GTEST_SKIP() << compiler << " is not installed";
    Outcome ours = runOurs(k);
    ASSERT_TRUE(ours.ran) << ours.failure;
    EXPECT_EQ(ours.exitCode, k.exitCode);
    if (!k.stdoutIs.empty()) {
        EXPECT_EQ(ours.files.at("STDOUT.LOG"), k.stdoutIs);
    }
    if (!have("dosbox")) GTEST_SKIP() << "DOSBox is not installed to judge";
    Outcome theirs = runDosBox(k);
    ASSERT_TRUE(theirs.ran) << "DOSBox did not run the program";
    EXPECT_EQ(theirs.exitCode, k.exitCode) << "DOSBox's exit code";
    expectSameFiles(ours.files, theirs.files);
}

// "hello .COM with a tail" is HelloCOMWithATail.
std::string caseName(const ::testing::TestParamInfo<OracleCase>& info) {
    std::string out;
    bool start = true;
    for (char c : info.param.name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            start = true;
            continue;
        }
        out += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        start = false;
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Corpus, DosBoxOracle, ::testing::ValuesIn(Cases), caseName);

void PrintTo(const CorpusCase& k, std::ostream* os) {
    *os << k.name;
}

struct ThirdParty : ::testing::TestWithParam<CorpusCase> {};

// The screen (text and attributes), the exit code and the files written must be DOSBox's.
TEST_P(ThirdParty, LeavesWhatDosBoxLeaves) {
    const CorpusCase& k = GetParam();
    if (!fs::exists(corpusSource(k))) {
        GTEST_SKIP() << k.source << " is not there"
                     << (k.package.empty() ? "" : " (Debian package " + k.package + ")");
    }
    std::string compiler = k.source.ends_with(".c") ? "bcc" : "nasm";
    if (!have(compiler)) GTEST_SKIP() << compiler << " is not installed";
    if (!k.known.empty()) GTEST_SKIP() << "known difference: " << k.known;
    CorpusOutcome ours = runCorpusOurs(k);
    ASSERT_TRUE(ours.ran) << ours.failure << "\n" << ours.screen;
    EXPECT_EQ(ours.execError, k.execError) << ours.screen;
    EXPECT_EQ(ours.exitCode, k.exitCode) << ours.screen;
    EXPECT_EQ(ours.endedBy, 0);
    if (k.diskette) {
        EXPECT_EQ(ours.files.at(DisketteCheck), "status 0");
    }
    if (!have("dosbox")) GTEST_SKIP() << "DOSBox is not installed to judge";
    CorpusOutcome theirs = runCorpusDosBox(k);
    ASSERT_TRUE(theirs.ran) << theirs.failure;
    EXPECT_EQ(ours.screen, theirs.screen);
    std::uint8_t dosBoxCode = k.dosBoxIsNotDos6.empty() ? k.exitCode : k.dosBoxExitCode;
    EXPECT_EQ(theirs.exitCode, dosBoxCode) << "DOSBox's exit code; " << k.dosBoxIsNotDos6;
    EXPECT_EQ(theirs.endedBy, 0);
    EXPECT_EQ(theirs.execError, k.execError);
    // A file a row names must be there, or the row compares two absences.
    for (const auto& name : k.outputs) EXPECT_NE(theirs.files.at(name), "(not written)") << name;
    expectSameFiles(ours.files, theirs.files);
}

std::string corpusName(const ::testing::TestParamInfo<CorpusCase>& info) {
    return caseName({OracleCase{.name = info.param.name}, info.index});
}

INSTANTIATE_TEST_SUITE_P(Corpus, ThirdParty, ::testing::ValuesIn(CorpusCases), corpusName);

}  // namespace cpu_test
