// Takes the input as a zip archive and extracts it with PKUNZIP twice: into a directory of a
// host drive and into the root of a diskette image. Any crash or sanitizer report is a fault;
// so is anything written outside the target, a link or a device left in it, a diskette image
// that changes size, a working directory that is not given back, or an exit code no caller
// knows. The questions before overwriting are answered from the input, so every answer
// (yes, no, all, stop) is taken.

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "filemgr/pkunzip.h"
#include "format/floppy_format.h"
#include "fuzz/scratch_dir.h"
#include "pc/bios_diskette.h"
#include "pc/dos/dos.h"
#include "pc/dos/host_drive.h"
#include "pc/fat12/fat12_drive.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "pkunzip_fuzz: %s\n", what.c_str());
    std::abort();
}

void expect(bool ok, const std::string& what) {
    if (!ok) fault(what);
}

Bytes readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) fault("cannot read " + p.string());
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const fs::path& p, const Bytes& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fault("cannot write " + p.string());
}

// One tmpfs directory for the whole run: the host drive's root holding the target OUT and a
// file beside it that must never change, the diskette image, and its pristine bytes.
class Workspace {
  public:
    Workspace() : scratch_("zel-pkunzip") {
        fs::create_directories(host() / "OUT");
        writeAll(host() / "KEEP.TXT", Bytes{'k', 'e', 'e', 'p'});
        // The smallest diskette keeps the per-input restore cheap.
        writeAll(image(), {});
        pc::ImageDisketteBios bios(
            {pc::DisketteDriveConfig{pc::DisketteDriveType::K360, image()}, std::nullopt});
        std::array<std::uint16_t, format::FormatBufferWords> buffer{};
        if (format::FormatFloppy(bios, 0, 360, buffer) != format::format_result::Done)
            fault("cannot format the diskette image");
        blank_ = readAll(image());
        char* here = ::getcwd(nullptr, 0);
        cwd_ = here ? here : "";
        std::free(here);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    fs::path host() const { return scratch_.path() / "host"; }
    fs::path image() const { return scratch_.path() / "a.img"; }

    void reset() {
        std::error_code ec;
        fs::remove_all(host() / "OUT", ec);
        fs::create_directory(host() / "OUT", ec);
        if (ec) fault("cannot empty the target");
        writeAll(image(), blank_);
    }

    void checkAfterwards() const {
        char* here = ::getcwd(nullptr, 0);
        std::string now = here ? here : "";
        std::free(here);
        expect(now == cwd_, "the working directory was not given back");
        std::size_t beside = 0;
        for (const auto& e : fs::directory_iterator(host())) {
            ++beside;
            expect(e.path().filename() == "OUT" || e.path().filename() == "KEEP.TXT",
                   "a file appeared beside the target: " + e.path().string());
        }
        expect(beside == 2, "the file beside the target is gone");
        expect(readAll(host() / "KEEP.TXT") == Bytes{'k', 'e', 'e', 'p'},
               "the file beside the target changed");
        for (const auto& e : fs::recursive_directory_iterator(host() / "OUT")) {
            auto s = e.symlink_status();
            expect(fs::is_regular_file(s) || fs::is_directory(s),
                   "a link or a device in the target: " + e.path().string());
        }
        expect(fs::file_size(image()) == blank_.size(), "the diskette image changed size");
    }

  private:
    zel_fuzz::ScratchDir scratch_;
    std::string cwd_;
    Bytes blank_;
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

filemgr::UnzipExit extract(std::span<const std::byte> archive, std::string_view target) {
    auto& w = workspace();
    pc::ImageDisketteBios bios(
        {pc::DisketteDriveConfig{pc::DisketteDriveType::K360, w.image()}, std::nullopt});
    std::vector<std::unique_ptr<pc::Drive>> drives(26);
    auto diskette = std::make_unique<pc::Fat12Drive>(bios, 0);
    diskette->setClock([] { return pc::DosFileTime{0x5A21, 0x6000}; });
    drives[0] = std::move(diskette);
    drives[2] = std::make_unique<pc::HostDrive>(w.host());
    pc::Dos dos(std::move(drives), pc::DosVersionNumber{}, 2);
    dos.setCriticalErrorHandler([](const pc::CriticalError&) { return pc::CriticalAnswer::Fail; });
    std::size_t asked = 0;
    filemgr::UnzipConsole console{
        .say = [](std::string_view) {},
        .ask =
            [&](std::string_view) {
                constexpr std::array<char, 4> answers{'y', 'n', 'a', 'q'};
                auto b = archive.empty()
                             ? 0u
                             : std::to_integer<unsigned>(archive[asked % archive.size()]);
                ++asked;
                return answers[b % answers.size()];
            }};
    return filemgr::PkunzipBytes(dos, archive, target, console);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& w = workspace();
    auto archive = std::as_bytes(std::span(data, size));
    for (std::string_view target : {"C:\\OUT\\", "A:\\"}) {
        w.reset();
        // The second time every file is there already, so the questions are asked.
        for (int pass = 0; pass < 2; ++pass) {
            auto exit = static_cast<int>(extract(archive, target));
            expect(exit >= 0 && exit <= static_cast<int>(filemgr::UnzipExit::WriteFailed),
                   "an exit code no caller knows");
            w.checkAfterwards();
        }
    }
    return 0;
}
