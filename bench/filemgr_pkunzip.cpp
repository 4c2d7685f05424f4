// PKUNZIP of an Info-ZIP archive of about 50 MiB (deflated text and barely compressible
// binaries, some in a subdirectory) onto a host directory, against Info-ZIP `unzip` of the
// same archive in the same run. An in-process micro benchmark: it prints the ratio and no
// verdict; the whole program against bsdtar is bench/pkunzip_vs_bsdtar.py.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/dos_peer.h"
#include "bench/filemgr_desk.h"
#include "filemgr/pkunzip.h"
#include "pc/dos/host_drive.h"

namespace {

namespace fs = std::filesystem;

void makeSources(const fs::path& src) {
    fs::create_directories(src / "bin");
    std::mt19937_64 random(16);
    std::string bytes;
    for (int f = 0; f < 24; ++f) {
        bytes.resize(2u << 20);
        for (auto& b : bytes) b = static_cast<char>(random() >> 56);
        std::ofstream(src / "bin" / ("data" + std::to_string(f) + ".bin"), std::ios::binary)
            << bytes;
    }
    const char* words[] = {"copy ", "the ", "file ", "manager ", "diskette ", "drive\r\n"};
    for (int f = 0; f < 10; ++f) {
        bytes.clear();
        while (bytes.size() < (3u << 20)) bytes += words[random() % 6];
        std::ofstream(src / ("text" + std::to_string(f) + ".txt"), std::ios::binary) << bytes;
    }
}

void empty(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directory(dir);
}

}  // namespace

int main() {
    pc::TempDirectory c;
    makeSources(c / "src");
    auto archive = c / "BIG.ZIP";
    std::string made = "cd '" + (c / "src").string() + "' && zip -qr ../BIG.ZIP .";
    if (std::system(made.c_str()) != 0) {
        std::printf("zip is not installed\n");
        return 1;
    }
    std::vector<std::unique_ptr<pc::Drive>> drives(3);
    drives[2] = std::make_unique<pc::HostDrive>(c.path());
    pc::Dos dos(std::move(drives), pc::DosVersionNumber{}, 2);
    filemgr::UnzipConsole quiet{.say = [](std::string_view) {}, .ask = {}};
    filemgr::UnzipExit exit{};

    double ours = 1e9, peer = 1e9;
    for (int round = 0; round < 5; ++round) {
        ours = std::min(
            ours, zel_bench::fastest(
                      1, [&] { empty(c / "OUT"); },
                      [&] { exit = filemgr::Pkunzip(dos, "C:\\BIG.ZIP", "C:\\OUT\\", quiet); }));
        peer = std::min(peer, zel_bench::fastest(
                                  1, [&] { empty(c / "PEER"); },
                                  [&] {
                                      zel_bench::runQuietly({"unzip", "-qo", archive.string(), "-d",
                                                             (c / "PEER").string()});
                                  }));
    }
    auto same = [&](const fs::path& name) {
        std::ifstream a(c / "src" / name, std::ios::binary), b(c / "OUT" / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(a), {}) ==
               std::string(std::istreambuf_iterator<char>(b), {});
    };
    if (exit != filemgr::UnzipExit::Ok || !same(fs::path("bin") / "data23.bin") ||
        !same("text9.txt")) {
        std::printf("PKUNZIP failed (exit %d)\n", static_cast<int>(exit));
        return 1;
    }
    std::printf("archive: %.1f MiB\n", static_cast<double>(fs::file_size(archive)) / (1 << 20));
    zel_bench::report("PKUNZIP of the archive", ours, peer, "unzip");
    return 0;
}
