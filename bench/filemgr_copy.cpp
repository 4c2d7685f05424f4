// The file manager's COPY of 100 tagged files of 1 MiB from one host directory to another,
// from the click to the lists shown afresh, against one `cp` of the same files in the same
// run. An in-process micro benchmark (best of five, large files): it prints the ratio and no
// verdict; the copy of many small files a user waits for is bench/desktop_copy.py.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/filemgr_desk.h"

namespace {

constexpr int Files = 100;
constexpr std::size_t FileBytes = 1u << 20;

void fill(const std::filesystem::path& dir) {
    std::filesystem::create_directory(dir);
    std::string bytes(FileBytes, ' ');
    for (int f = 0; f < Files; ++f) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(f)) >> 3);
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.BIN", f);
        int fd = ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(FileBytes))
            std::perror("fill");
        ::close(fd);
    }
}

void empty(const std::filesystem::path& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e);
}

}  // namespace

int main() {
    zel_bench::FileDesk desk;
    fill(desk.c / "SRC");
    std::filesystem::create_directory(desk.d / "OUT");
    std::filesystem::create_directory(desk.d / "CP");
    desk.get<engine::DirListBox>("Dir1").setPath("C:\\SRC");
    desk.get<engine::DirListBox>("Dir2").setPath("D:\\OUT");

    std::vector<std::string> cp{"cp"};
    for (const auto& e : std::filesystem::directory_iterator(desk.c / "SRC"))
        cp.push_back(e.path().string());
    cp.push_back((desk.d / "CP").string());

    double ours = 1e9, peer = 1e9;
    // Alternating rounds, so that both meet the same page cache and disk.
    for (int round = 0; round < 5; ++round) {
        ours = std::min(ours, zel_bench::fastest(
                                  1,
                                  [&] {
                                      empty(desk.d / "OUT");
                                      desk.t->click("Filepro.ALLbut");
                                  },
                                  [&] { desk.t->click("Filepro.cpybut"); }));
        peer = std::min(peer,
                        zel_bench::fastest(
                            1, [&] { empty(desk.d / "CP"); }, [&] { zel_bench::runQuietly(cp); }));
    }
    int copied = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(desk.d / "OUT"))
        ++copied;
    if (copied != Files) {
        std::printf("COPY left %d of %d files\n", copied, Files);
        return 1;
    }
    zel_bench::report("COPY of 100 files of 1 MiB", ours, peer, "cp");
    return 0;
}
