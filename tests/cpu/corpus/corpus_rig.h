#pragma once
// Third-party programs judged by DOSBox. ORACLE.COM (oracle.asm) runs each on both machines
// from a blank 80 x 25 screen, with the same keys, standard input and files, and writes the
// screen it left, the exit code and how the program ended to SCREEN.DMP; the rig compares
// those and the files the program wrote.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cpu/oracle_rig.h"

namespace cpu_test {

struct CorpusCase {
    std::string name{};
    // corpus/NAME.asm (nasm) or corpus/NAME.c (bcc -Md) under tests/cpu, or the absolute
    // path where a Debian package puts a DOS program (".gz" is unpacked).
    std::string source{};
    std::string package{};  // the package that ships it, named when it is absent
    std::string flags{};    // nasm's or bcc's, for a program that needs some
    std::string program{};  // its name on C:
    // What follows the name, blanks and all; none at its end, which DOSBox's shell drops.
    std::string tail{};
    std::string keys{};   // typed before it starts
    std::string input{};  // standard input, from a file, when not empty
    std::vector<std::pair<std::string, std::string>> seeds{};
    // Files compared after the run: on C:, or "A:NAME" on the diskette.
    std::vector<std::string> outputs{};
    bool diskette = false;      // A: holds a fresh diskette with DATA.TXT
    bool outputToFile = false;  // standard output to STDOUT.LOG, which is compared too
    bool asStarted = false;     // on the screen the machine starts programs on, not mode 3
    std::uint8_t exitCode = 0;
    std::uint8_t execError = 0;  // the error 4B00h refuses the program with, when it must
    // A fault of our machine that makes the row differ: it is skipped, naming the fault.
    std::string known{};
    // Where DOSBox is not DOS 6 on this row: which way, and the exit code DOSBox gives
    // instead of exitCode (DOS 6's, which our machine must give).
    std::string dosBoxIsNotDos6{};
    std::uint8_t dosBoxExitCode = 0;
};

struct CorpusOutcome {
    bool ran = false;
    std::string failure;
    std::string screen;  // rendered: mode, size and cursor, then each row
    std::uint8_t exitCode = 0xFF;
    std::uint8_t endedBy = 0xFF;  // 4Dh's AH: 0 normal, 1 Ctrl+C, 2 critical error, 3 resident
    std::uint8_t execError = 0xFF;
    std::map<std::string, std::string> files;
};

// What fsck.fat -n says of the diskette after the run, kept among the files.
inline const std::string DisketteCheck = "fsck.fat -n A:";

inline fs::path corpusDir() {
    return fs::path(ZEL_SOURCE_DIR) / "tests/cpu/corpus";
}

// A file of the corpus directory, for a row that gives a program one of its sources.
inline std::string corpusText(const std::string& name) {
    return pc::TempDirectory::read(corpusDir() / name);
}

inline fs::path corpusSource(const CorpusCase& k) {
    fs::path p(k.source);
    return p.is_absolute() ? p : fs::path(ZEL_SOURCE_DIR) / "tests/cpu" / p;
}

// The screen as text: one header line, then each row down to the last one written with its trailing
// blanks cut and, when any cell is not light grey on black, its attributes as runs ("1Fx10 07x70").
inline std::string renderScreen(const std::string& dump) {
    if (dump.size() < 8) return "(no screen written)";
    auto byte = [&](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(dump[i]));
    };
    unsigned columns = byte(1), rows = byte(2) + 1;
    char head[64];
    std::snprintf(head, sizeof head, "mode %02X %ux%u cursor %u,%u\n", byte(0), columns, rows,
                  byte(4), byte(3));
    std::string out = head;
    std::vector<std::string> rendered;  // blank rows at the bottom are left out
    for (unsigned r = 0; r < rows; ++r) {
        std::string text, attributes;
        unsigned runAttr = 0x100, runLength = 0;
        bool plain = true;
        auto flush = [&] {
            if (runLength == 0) return;
            char run[16];
            std::snprintf(run, sizeof run, " %02Xx%u", runAttr, runLength);
            attributes += run;
        };
        for (unsigned c = 0; c < columns; ++c) {
            std::size_t at = 8 + (r * columns + c) * 2;
            if (at + 1 >= dump.size()) break;
            text += dump[at];
            unsigned a = byte(at + 1);
            plain = plain && a == 0x07;
            if (a != runAttr) {
                flush();
                runAttr = a;
                runLength = 0;
            }
            ++runLength;
        }
        flush();
        while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
        rendered.push_back(text + (plain ? "" : "   |" + attributes));
    }
    while (!rendered.empty() && rendered.back().empty()) rendered.pop_back();
    for (const auto& line : rendered) out += line + "\n";
    return out;
}

// ORACLE.COM, the program, its seeds, keys and input in dir, and the diskette.
inline void prepareCorpus(const CorpusCase& k, const fs::path& dir, const fs::path& image) {
    build(corpusDir() / "oracle.asm", "", dir, "ORACLE.COM");
    if (::testing::Test::HasFatalFailure()) return;
    build(corpusSource(k), k.flags, dir, k.program);
    if (::testing::Test::HasFatalFailure()) return;
    seed(k.seeds, dir);
    if (!k.keys.empty()) {
        std::string pairs;
        for (char ch : k.keys) {
            if (ch == '\n') ch = '\r';
            pairs += ch;
            pairs += static_cast<char>(pc::scanCodeOf(ch));
        }
        writeFile(dir / "KEYS.BIN", pairs);
    }
    if (!k.input.empty()) writeFile(dir / "STDIN.TXT", k.input);
    if (k.outputToFile) writeFile(dir / "STDOUT.LOG", "");
    if (k.diskette) freshDiskette(image);
}

inline void collectCorpus(const CorpusCase& k, const fs::path& dir, const fs::path& image,
                          CorpusOutcome& o) {
    std::string dump = pc::TempDirectory::read(dir / "SCREEN.DMP");
    o.screen = renderScreen(dump);
    if (dump.size() >= 8) {
        o.exitCode = static_cast<std::uint8_t>(dump[5]);
        o.endedBy = static_cast<std::uint8_t>(dump[6]);
        o.execError = static_cast<std::uint8_t>(dump[7]);
    }
    std::vector<std::string> names = k.outputs;
    if (k.outputToFile) names.push_back("STDOUT.LOG");
    for (const auto& name : names) o.files[name] = readOutput(name, dir, image);
    if (k.diskette) {
        auto checked = diskette_test::run("fsck.fat -n " + q(image));
        o.files[DisketteCheck] = "status " + std::to_string(checked.exitCode);
    }
}

inline std::string oracleTail(const CorpusCase& k) {
    return (k.asStarted ? " /K " : " ") + k.program + k.tail;
}

inline CorpusOutcome runCorpusOurs(const CorpusCase& k) {
    CorpusOutcome o;
    pc::TempDirectory c, home, user, disk;
    fs::path image = disk / "A.IMG";
    prepareCorpus(k, c.path(), image);
    if (::testing::Test::HasFatalFailure()) return o;
    pc::MachineConfig config = pc::loadMachineConfig(home.path(), user.path());
    config.drives = {};
    config.drives[2] = pc::DirDriveConfig{c.path()};
    if (k.diskette) config.drives[0] = pc::FloppyDriveConfig{pc::DisketteDriveType::M1_44, image};
    auto machine = std::make_unique<pc::Machine>(std::move(config));
    machine->dos().setCurrentDrive(2);
    machine->dos().changeDirectory("C:\\");
    pc::DosProgramOptions options;
    options.instructionLimit = 400'000'000;
    pc::HeadlessDosTerminal terminal;
    auto r = pc::RunDosProgram(*machine, "C:\\ORACLE.COM", oracleTail(k), terminal, options);
    o.ran = r.ok();
    o.failure = r.failure;
    machine.reset();  // the diskette's last writes reach the image
    collectCorpus(k, c.path(), image, o);
    return o;
}

// For sh: the text in single quotes, any single quote in it closed and reopened.
inline std::string shellWord(const std::string& text) {
    std::string out = "'";
    for (char ch : text) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

inline CorpusOutcome runCorpusDosBox(const CorpusCase& k) {
    CorpusOutcome o;
    pc::TempDirectory c, home, disk;
    fs::path image = disk / "A.IMG";
    prepareCorpus(k, c.path(), image);
    if (::testing::Test::HasFatalFailure()) return o;
    // As fast as it goes, for the programs that compute; echo off and a cleared screen, so
    // the program starts at the top left as on our machine.
    auto conf = home.write("dosbox.conf", "[cpu]\ncore=normal\ncycles=max\n");
    std::string cmd =
        "cd " + q(c.path()) + " && HOME=" + q(home.path()) +
        " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox "
        "-noconsole -noautoexec -conf " +
        q(conf) + " -c " + shellWord("mount c \"" + c.path().string() + "\"") +
        (k.diskette ? " -c " + shellWord("imgmount a \"" + image.string() + "\" -t floppy") : "") +
        " -c c: -c '@echo off' -c cls -c " + shellWord("ORACLE" + oracleTail(k)) +
        " -c exit >/dev/null 2>&1";
    o.ran = std::system(cmd.c_str()) == 0 && fs::exists(c / "SCREEN.DMP");
    if (!o.ran) o.failure = "DOSBox wrote no screen (timed out?)";
    collectCorpus(k, c.path(), image, o);
    return o;
}

}  // namespace cpu_test
