// The file manager's source pane opened on a directory of 10,000 files (the directory list's
// change to the file list shown, names sorted and 8.3 aliases made for names that are none),
// against `ls -f` of the same directory in the same run; then Down pressed through the whole
// pane, and TAG ALL of it. An in-process micro benchmark: it prints the ratio and no verdict
// (the panel from the click, against mc, is bench/panel_listing.py).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/filemgr_desk.h"

namespace {

constexpr int Files = 10000;

}  // namespace

int main() {
    zel_bench::FileDesk desk;
    auto big = desk.c / "BIG";
    std::filesystem::create_directory(big);
    for (int i = 0; i < Files; ++i) {
        char name[32];
        // Every tenth name is no 8.3 name, so the pane has aliases to make.
        std::snprintf(name, sizeof name, i % 10 ? "F%05d.TXT" : "long name %05d.text", i);
        std::ofstream(big / name) << i;
    }
    auto& dir = desk.get<engine::DirListBox>("Dir1");
    auto& files = desk.get<engine::FileListBox>("File1");

    double ours = 1e9, peer = 1e9;
    for (int round = 0; round < 5; ++round) {
        ours =
            std::min(ours, zel_bench::fastest(
                               1, [&] { dir.setPath("C:\\"); }, [&] { dir.setPath("C:\\BIG"); }));
        peer = std::min(peer, zel_bench::fastest(
                                  1, [] {},
                                  [&] {
                                      zel_bench::runQuietly({"ls", "-f", big.string()});
                                  }));
    }
    if (files.listCount() != Files) {
        std::printf("the pane shows %d of %d files\n", files.listCount(), Files);
        return 1;
    }
    zel_bench::report("Pane opened on 10,000 files", ours, peer, "ls -f");
    // Where the time goes: the file list alone, and the DOS search of the directory under it.
    double fileList = zel_bench::fastest(
        5, [&] { files.setPath("C:\\"); }, [&] { files.setPath("C:\\BIG"); });
    double search = zel_bench::fastest(
        5, [] {},
        [&] {
            pc::DiskTransferArea dta;
            for (auto e = desk.machine->dos().findFirst("C:\\BIG\\*.*", 0x27, dta);
                 e == pc::DosError::None; e = desk.machine->dos().findNext(dta)) {
            }
        });
    std::printf("  of which the file list alone %.1f ms, its DOS search %.1f ms\n", fileList * 1e3,
                search * 1e3);

    // Down through the whole pane from its first file, one key at a time.
    desk.t->clickItem("Filepro.File1", 0);
    auto start = std::chrono::steady_clock::now();
    for (int i = 1; i < Files; ++i) desk.t->press(term::Key::Down);
    double scroll = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Down through the pane: %.3f ms a key, at file %d of %d\n", scroll * 1e3 / Files,
                files.listIndex() + 1, Files);

    // TAG ALL counts the bytes of every file of the pane.
    start = std::chrono::steady_clock::now();
    desk.t->click("Filepro.ALLbut");
    double tagAll = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("TAG ALL of the pane: %.1f ms for %d tags (%s)\n", tagAll * 1e3,
                desk.get<engine::ListBox>("List1").listCount(),
                desk.get<engine::Label>("tagamountlab").caption().c_str());
    return 0;
}
