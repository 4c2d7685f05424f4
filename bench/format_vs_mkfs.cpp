// Formatting a blank 1.44 MB diskette image with FormatFloppy through the image BIOS (every
// track formatted and verified, both tables, the root directory and the boot record written)
// against dosfstools' mkfs.fat -C making the same volume as a new file, medians of interleaved
// runs. An in-process micro benchmark of the routine alone: it prints the ratio and no verdict
// (from the user's OK to the result on the screen is bench/desktop_format.py).

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "bench/dos_peer.h"
#include "format/floppy_format.h"
#include "pc/bios_diskette.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;

const pc::TempDirectory& directory() {
    static pc::TempDirectory dir;
    return dir;
}

fs::path image() {
    return directory() / "a.img";
}

std::uint16_t formatFloppy() {
    pc::ImageDisketteBios bios(
        {pc::DisketteDriveConfig{pc::DisketteDriveType::M1_44, image()}, std::nullopt});
    std::array<std::uint16_t, format::FormatBufferWords> buffer{};
    const std::int16_t drive = 0, capacity = 1440;
    return format::FormatFloppy(bios, drive, capacity, buffer);
}

void mkfsFat() {
    zel_bench::runQuietly({"mkfs.fat", "-C", "-F", "12", image().string(), "1440"});
}

// A blank file, as a diskette drive sees a new diskette.
void blankImage() {
    std::ofstream(image(), std::ios::trunc);
}

void noImage() {
    fs::remove(image());
}

// Both must make a volume fsck.fat finds clean: a fast wrong answer is no answer. A boot
// record without the extended signature draws a remark about its label, which says nothing
// about the volume.
bool clean(const char* who) {
    std::string command = "fsck.fat -n '" + image().string() + "' 2>&1";
    std::string findings;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 512> line{};
        while (std::fgets(line.data(), static_cast<int>(line.size()), pipe)) {
            std::string_view l(line.data());
            if (l.starts_with("fsck.fat ") || l.starts_with("Leaving filesystem unchanged") ||
                l == "Label '' stored in boot sector is not valid.\n" ||
                l == "  Auto-removing label from boot sector.\n" || l == "\n" ||
                (l.starts_with(image().string()) && l.find(" clusters") != l.npos))
                continue;
            findings += l;
        }
        ::pclose(pipe);
    } else {
        findings = "fsck.fat did not run";
    }
    bool ok = findings.empty() && fs::file_size(image()) == 1474560;
    if (!ok) std::printf("%s made a volume fsck.fat does not accept:\n%s", who, findings.c_str());
    return ok;
}

void BM_FormatFloppy(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        blankImage();
        state.ResumeTiming();
        benchmark::DoNotOptimize(formatFloppy());
    }
}

void BM_MkfsFat(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        noImage();
        state.ResumeTiming();
        mkfsFat();
    }
}

BENCHMARK(BM_FormatFloppy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_MkfsFat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    blankImage();
    bool valid = formatFloppy() == format::format_result::Done && clean("FormatFloppy");
    noImage();
    mkfsFat();
    valid = clean("mkfs.fat") && valid;

    zel_bench::TimeKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    constexpr int Rounds = 21;
    auto m = zel_bench::interleavedMedians(
        {{blankImage, [] { benchmark::DoNotOptimize(formatFloppy()); }}, {noImage, mkfsFat}},
        Rounds);
    double ratio = m[0] / m[1];
    std::printf(
        "medians of %d interleaved runs: FormatFloppy %.2f ms, mkfs.fat -C %.2f ms: %.2fx"
        " (in-process, no verdict; from the user's OK it is bench/desktop_format.py)\n",
        Rounds, m[0], m[1], ratio);
    return valid ? 0 : 1;
}
