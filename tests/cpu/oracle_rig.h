#pragma once
// One program of the corpus run twice from the same files: on our machine, and in DOSBox
// (headless, C: mounted on a directory, the diskette image on A:). Each run gets its own
// copy of the seed files and of the diskette, so neither sees what the other wrote.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "diskette/image_tools.h"
#include "pc/config.h"
#include "pc/cpu/dos_program.h"
#include "pc/cpu/headless_terminal.h"
#include "pc/machine.h"
#include "support/temp_directory.h"

namespace cpu_test {

namespace fs = std::filesystem;

struct OracleCase {
    std::string name{};
    std::string source{};   // in tests/cpu/programs: .asm for nasm, .c for bcc -Md
    std::string program{};  // its name on C:
    std::string tail{};
    // Files on C: before the run ("DIR/" makes a directory), dated alike for both machines.
    std::vector<std::pair<std::string, std::string>> seeds{};
    std::string input{};  // standard input, from STDIN.TXT, when not empty
    bool diskette = false;
    bool fromDiskette = false;  // the program is on the diskette and runs from A:
    // Files compared besides standard output (STDOUT.LOG); "A:NAME" is read off the image,
    // and "A.IMG" is the whole image.
    std::vector<std::string> outputs{};
    // Lines in an order DOS leaves to the drive, compared sorted.
    bool sorted = false;
    std::uint8_t exitCode = 0;
    std::string stdoutIs{};  // when set, what standard output must be on our machine
    std::vector<std::string> environment{};  // set before the run ("NAME=value")
};

struct Outcome {
    bool ran = false;
    std::string failure;
    std::uint8_t exitCode = 0;
    std::map<std::string, std::string> files;
};

inline bool have(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string q(const fs::path& p) {
    return "'" + p.string() + "'";
}

inline void writeFile(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

inline fs::path programsDir() {
    return fs::path(ZEL_SOURCE_DIR) / "tests/cpu/programs";
}

// The program as dir/program: assembled with nasm (.asm), compiled with bcc -Md (.c), or
// copied from where a package put it (unpacked when it is .gz); flags go to nasm or bcc.
inline void build(const fs::path& source, const std::string& flags, const fs::path& dir,
                  const std::string& program) {
    std::string ext = source.extension().string();
    std::string command =
        ext == ".c" ? "cd " + q(dir) + " && bcc -Md " + flags + " -o " + program + " " + q(source)
        : ext == ".asm" ? "nasm -f bin " + flags + " -i " + q(source.parent_path() / "") + " -o " +
                              q(dir / program) + " " + q(source)
        : ext == ".gz" ? "gzip -dc " + q(source) + " > " + q(dir / program)
                       : "cp " + q(source) + " " + q(dir / program);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Files on C: before a run ("DIR/" makes a directory), dated alike for both machines.
inline void seed(const std::vector<std::pair<std::string, std::string>>& seeds,
                 const fs::path& dir) {
    for (const auto& [name, content] : seeds) {
        if (name.ends_with('/')) {
            fs::create_directories(dir / name);
            continue;
        }
        writeFile(dir / name, content);
        std::string touch = "touch -d '2024-03-05 14:27:31' " + q(dir / name);
        ASSERT_EQ(std::system(touch.c_str()), 0);
    }
}

// A fresh diskette holding DATA.TXT. One for all: mkfs.fat dates its label now, and both
// machines must start from the very same bytes.
inline void freshDiskette(const fs::path& image) {
    static const pc::TempDirectory made;
    static const fs::path pristine = [] {
        auto data = made.write("DATA.TXT", "on the diskette\r\n");
        auto p = made / "PRISTINE.IMG";
        auto r = diskette_test::run("mkfs.fat -C -i 1234ABCD -n ZELDISK " + q(p) +
                                    " 1440 && mcopy -i " + q(p) + " " + q(data) + " ::DATA.TXT");
        return r.exitCode == 0 ? p : fs::path();
    }();
    ASSERT_FALSE(pristine.empty()) << "mkfs.fat or mcopy failed";
    fs::copy_file(pristine, image, fs::copy_options::overwrite_existing);
}

// The program built into dir, the seed files, and a fresh diskette.
inline void prepare(const OracleCase& k, const fs::path& dir, const fs::path& image) {
    build(programsDir() / k.source, "", dir, k.program);
    if (::testing::Test::HasFatalFailure()) return;
    seed(k.seeds, dir);
    if (::testing::Test::HasFatalFailure()) return;
    if (!k.input.empty()) writeFile(dir / "STDIN.TXT", k.input);
    if (k.diskette) {
        freshDiskette(image);
        if (::testing::Test::HasFatalFailure()) return;
        if (k.fromDiskette) {
            std::string touch = "touch -d '2024-03-05 14:27:31' " + q(dir / k.program);
            ASSERT_EQ(std::system(touch.c_str()), 0);
            auto copied = diskette_test::run("mcopy -m -i " + q(image) + " " + q(dir / k.program) +
                                             " ::" + k.program);
            ASSERT_EQ(copied.exitCode, 0) << copied.output;
            fs::remove(dir / k.program);
        }
    }
}

inline std::string programPath(const OracleCase& k) {
    return (k.fromDiskette ? "A:\\" : "C:\\") + k.program;
}

inline std::string sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

// A file written by the run: on C: (dir), "A:NAME" off the diskette, or "A.IMG" the image.
inline std::string readOutput(const std::string& name, const fs::path& dir, const fs::path& image) {
    if (name == "A.IMG") return pc::TempDirectory::read(image);
    if (name.starts_with("A:")) {
        auto typed = diskette_test::run("mtype -i " + q(image) + " ::" + name.substr(2));
        return typed.exitCode == 0 ? typed.output : "(not written)";
    }
    return fs::exists(dir / name) ? pc::TempDirectory::read(dir / name) : "(not written)";
}

inline void collect(const OracleCase& k, const fs::path& dir, const fs::path& image, Outcome& o) {
    std::string out = pc::TempDirectory::read(dir / "STDOUT.LOG");
    o.files["STDOUT.LOG"] = k.sorted ? sortedLines(out) : out;
    for (const auto& name : k.outputs) o.files[name] = readOutput(name, dir, image);
}

// Each file of ours against DOSBox's; a large one is not printed when it differs.
inline void expectSameFiles(const std::map<std::string, std::string>& ours,
                            const std::map<std::string, std::string>& theirs) {
    for (const auto& [name, content] : ours) {
        auto it = theirs.find(name);
        ASSERT_NE(it, theirs.end()) << name;
        if (content.size() > 0x4000) {
            EXPECT_TRUE(content == it->second) << name << " differs";
        } else {
            EXPECT_EQ(content, it->second) << name;
        }
    }
}

// inspect, when given, sees the diskette image after the run, before it goes.
inline Outcome runOurs(const OracleCase& k,
                       const std::function<void(const fs::path&)>& inspect = {}) {
    Outcome o;
    pc::TempDirectory c, home, user, disk;
    fs::path image = disk / "A.IMG";
    prepare(k, c.path(), image);
    if (::testing::Test::HasFatalFailure()) return o;
    pc::MachineConfig config = pc::loadMachineConfig(home.path(), user.path());
    config.drives = {};
    config.drives[2] = pc::DirDriveConfig{c.path()};
    if (k.diskette) config.drives[0] = pc::FloppyDriveConfig{pc::DisketteDriveType::M1_44, image};
    auto machine = std::make_unique<pc::Machine>(std::move(config));
    auto& dos = machine->dos();
    dos.setCurrentDrive(2);
    dos.changeDirectory("C:\\");
    pc::DosProgramOptions options;
    options.instructionLimit = 200'000'000;
    options.environment = k.environment;
    auto out = dos.create("C:\\STDOUT.LOG", 0);
    if (!out.ok()) return o;
    options.standardOutput = out.value;
    if (!k.input.empty()) {
        auto in = dos.open("C:\\STDIN.TXT", pc::OpenMode::Read);
        if (!in.ok()) return o;
        options.standardInput = in.value;
    }
    pc::HeadlessDosTerminal terminal;
    auto r = pc::RunDosProgram(*machine, programPath(k), k.tail, terminal, options);
    dos.close(out.value);
    if (options.standardInput) dos.close(*options.standardInput);
    o.ran = r.ok();
    o.failure = r.failure;
    o.exitCode = r.exitCode.value_or(0xFF);
    machine.reset();  // the diskette's last writes reach the image
    collect(k, c.path(), image, o);
    if (inspect) inspect(image);
    return o;
}

inline Outcome runDosBox(const OracleCase& k) {
    Outcome o;
    pc::TempDirectory c, home, disk;
    fs::path image = disk / "A.IMG";
    prepare(k, c.path(), image);
    if (::testing::Test::HasFatalFailure()) return o;
    std::string run =
        programPath(k) + k.tail + (k.input.empty() ? "" : " < STDIN.TXT") + " > STDOUT.LOG";
    // DOSBox's shell tells the exit code only to IF ERRORLEVEL, which means "at least"; it
    // makes the file of a redirection even when the IF is false, so its content decides.
    int code = k.exitCode;
    std::string sets;
    for (const auto& e : k.environment) sets += "-c 'set " + e + "' ";
    std::string exit = "if errorlevel " + std::to_string(code) + " if not errorlevel " +
                       std::to_string(code + 1) + " echo same > EXITCODE.LOG";
    std::string cmd = "cd " + q(c.path()) + " && HOME=" + q(home.path()) +
                      " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox "
                      "-noconsole -noautoexec -c 'mount c \"" +
                      c.path().string() + "\"'" +
                      (k.diskette ? " -c 'imgmount a \"" + image.string() + "\" -t floppy'" : "") +
                      " -c c: " + sets + "-c '" + run + "' -c '" + exit +
                      "' -c exit >/dev/null 2>&1";
    o.ran = std::system(cmd.c_str()) == 0 && fs::exists(c / "STDOUT.LOG");
    bool same = pc::TempDirectory::read(c / "EXITCODE.LOG").starts_with("same");
    o.exitCode = same ? k.exitCode : 0xFF;
    if (o.ran) collect(k, c.path(), image, o);
    return o;
}

}  // namespace cpu_test
