// Filling a 1.44 MB diskette image with one 1.4 MB file through the FAT12 drive, 4096 bytes a
// write as CopyFile does, against mtools' mcopy writing the same file onto the same empty
// image; and FormatFloppy of a blank image beside mformat. The drive keeps the image open but
// reads the boot sector and the table again at every request and writes each change through
// (so that another program may change the diskette between requests), where mcopy keeps its
// table in memory. Medians of interleaved runs. An in-process micro benchmark: it prints the
// ratio and no verdict (the file manager's fill, from the click, is bench/desktop_copy.py).

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/dos_peer.h"
#include "format/floppy_format.h"
#include "pc/bios_diskette.h"
#include "pc/fat12/fat12_drive.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
constexpr std::size_t FileSize = 1400 * 1024;

const pc::TempDirectory& directory() {
    static pc::TempDirectory dir;
    static bool made = false;
    if (!made) {
        std::vector<char> data(FileSize);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 37 + i / 511);
        std::ofstream(dir / "DATA.BIN", std::ios::binary).write(data.data(), FileSize);
        zel_bench::runQuietly({"sh", "-c",
                               "MTOOLS_SKIP_CHECK=1 mformat -C -f 1440 -i '" +
                                   (dir / "empty.img").string() + "' ::"});
        made = true;
    }
    return dir;
}

fs::path image() {
    return directory() / "a.img";
}

void freshImage() {
    fs::copy_file(directory() / "empty.img", image(), fs::copy_options::overwrite_existing);
}

void fillThroughDrive() {
    static std::vector<std::byte> data = [] {
        std::vector<std::byte> d(FileSize);
        std::ifstream(directory() / "DATA.BIN", std::ios::binary)
            .read(reinterpret_cast<char*>(d.data()), FileSize);
        return d;
    }();
    pc::ImageDisketteBios bios(
        {pc::DisketteDriveConfig{pc::DisketteDriveType::M1_44, image()}, std::nullopt});
    pc::Fat12Drive drive(bios, 0);
    auto file = drive.create({"DATA.BIN"}, 0);
    if (!file) return;
    for (std::size_t at = 0; at < FileSize; at += 4096)
        file.value->write(std::span(data).subspan(at, std::min<std::size_t>(4096, FileSize - at)));
    file.value->close();
}

void fillWithMcopy() {
    zel_bench::runQuietly({"sh", "-c",
                           "MTOOLS_SKIP_CHECK=1 mcopy -i '" + image().string() + "' '" +
                               (directory() / "DATA.BIN").string() + "' ::DATA.BIN"});
}

void formatBlank() {
    std::ofstream(image(), std::ios::trunc);
    pc::ImageDisketteBios bios(
        {pc::DisketteDriveConfig{pc::DisketteDriveType::M1_44, image()}, std::nullopt});
    std::array<std::uint16_t, format::FormatBufferWords> buffer{};
    std::int16_t drive = 0, capacity = 1440;
    format::FormatFloppy(bios, drive, capacity, buffer);
}

void mformatBlank() {
    fs::remove(image());
    zel_bench::runQuietly(
        {"sh", "-c", "MTOOLS_SKIP_CHECK=1 mformat -C -f 1440 -i '" + image().string() + "' ::"});
}

template <class F>
void timed(benchmark::State& state, void (*prepare)(), F run) {
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        run();
    }
}

void nothing() {}

void BM_Fat12Fill(benchmark::State& s) {
    timed(s, freshImage, fillThroughDrive);
}
void BM_McopyFill(benchmark::State& s) {
    timed(s, freshImage, fillWithMcopy);
}
void BM_FormatFloppy(benchmark::State& s) {
    timed(s, nothing, formatBlank);
}
void BM_Mformat(benchmark::State& s) {
    timed(s, nothing, mformatBlank);
}
BENCHMARK(BM_Fat12Fill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_McopyFill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_FormatFloppy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Mformat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    directory();
    zel_bench::TimeKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    constexpr int Rounds = 15;
    auto m = zel_bench::interleavedMedians({{freshImage, fillThroughDrive},
                                            {freshImage, fillWithMcopy},
                                            {nothing, formatBlank},
                                            {nothing, mformatBlank}},
                                           Rounds);
    double ratio = m[0] / m[1];
    std::printf("medians of %d interleaved runs: fill %.2f ms, mcopy %.2f ms\n", Rounds, m[0],
                m[1]);
    std::printf("FormatFloppy %.2f ms, mformat %.2f ms (formats and verifies every track)\n", m[2],
                m[3]);
    std::printf("FAT12 fill / mcopy time: %.2fx (in-process, no verdict; the file manager's"
                " fill is bench/desktop_copy.py)\n",
                ratio);
    return 0;
}
