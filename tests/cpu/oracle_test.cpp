// Programs built with Debian's DOS C compiler, judged by what they write; where DOSBox is
// installed, the same program run there (headless, output redirected on a mounted
// directory) must write the very same bytes.
#include "cpu_fixture.h"

namespace cpu_test {

namespace {

bool have(const char* tool) {
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// What `program tail > OUT.TXT` writes in DOSBox, or nothing when it did not run.
std::optional<std::string> dosboxOutput(const fs::path& program, const std::string& tail) {
    pc::TempDirectory dir;
    fs::copy_file(program, dir.path() / program.filename());
    std::string run = program.filename().string() + tail + " > OUT.TXT";
    std::string cmd = "cd '" + dir.path().string() + "' && HOME='" + dir.path().string() +
                      "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox -noconsole"
                      " -c 'mount c \"" +
                      dir.path().string() + "\"' -c 'c:' -c '" + run + "' -c exit >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0 || !fs::exists(dir / "OUT.TXT")) return std::nullopt;
    return pc::TempDirectory::read(dir / "OUT.TXT");
}

}  // namespace

TEST_F(CpuTest, BccProgramWritesWhatDosBoxWrites) {
    if (!have("bcc")) GTEST_SKIP() << "bcc is not installed";
    fs::path source = fs::path(ZEL_SOURCE_DIR) / "tests/cpu/programs/count.c";
    std::string cmd =
        "cd '" + c.path().string() + "' && bcc -Md -o COUNT.COM '" + source.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    auto out = machine->dos().create("C:\\OUT.TXT", 0);
    ASSERT_TRUE(out.ok());
    pc::DosProgramOptions options;
    options.standardOutput = out.value;
    options.instructionLimit = 200'000'000;
    auto r = run("C:\\COUNT.COM", " a b", options);
    machine->dos().close(out.value);
    ASSERT_TRUE(r.ok()) << r.failure;
    EXPECT_EQ(*r.exitCode, 5);
    std::string ours = pc::TempDirectory::read(c / "OUT.TXT");
    EXPECT_EQ(ours, "sum 700000 args 3\r\n");
    if (!have("dosbox")) GTEST_SKIP() << "DOSBox is not installed to judge";
    auto theirs = dosboxOutput(c / "COUNT.COM", " a b");
    ASSERT_TRUE(theirs.has_value()) << "DOSBox did not run the program";
    EXPECT_EQ(ours, *theirs);
}

}  // namespace cpu_test
