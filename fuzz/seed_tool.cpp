// Helps fuzz/make_corpus.sh build the seed corpus.
//   seed_tool format DIR          one image per standard capacity formatted by FormatFloppy
//                                 through the image BIOS: DIR/format_<KB>.img
//   seed_tool trim LIMIT FILE...  cuts each image after its last sector that holds more than
//                                 zeros or the format filler, and to at most LIMIT bytes; the
//                                 fuzz target pads images to their size again.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "format/floppy_format.h"
#include "pc/bios_diskette.h"

namespace {

namespace fs = std::filesystem;

int formatAll(const fs::path& dir) {
    using Type = pc::DisketteDriveType;
    struct Job {
        std::int16_t capacity;
        Type drive;
    };
    constexpr std::array<Job, 4> jobs{
        {{360, Type::K360}, {720, Type::K720}, {1200, Type::M1_2}, {1440, Type::M1_44}}};
    int failures = 0;
    for (const auto& job : jobs) {
        auto image = dir / ("format_" + std::to_string(job.capacity) + ".img");
        std::ofstream(image, std::ios::trunc);
        pc::ImageDisketteBios bios({pc::DisketteDriveConfig{job.drive, image}, std::nullopt});
        std::array<std::uint16_t, format::FormatBufferWords> buffer{};
        const std::int16_t drive = 0;
        auto result = format::FormatFloppy(bios, drive, job.capacity, buffer);
        if (result != format::format_result::Done) {
            std::fprintf(stderr, "formatting %d KB failed: %u\n", job.capacity, unsigned{result});
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

bool trim(const fs::path& image, std::size_t limit) {
    std::vector<char> bytes;
    {
        std::ifstream in(image, std::ios::binary);
        if (!in) return false;
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto last =
        std::find_if(bytes.rbegin(), bytes.rend(), [](char c) { return c != '\0' && c != '\xF6'; });
    std::size_t keep = static_cast<std::size_t>(bytes.rend() - last);
    keep = std::min({(keep + 511) / 512 * 512, limit, bytes.size()});
    std::ofstream out(image, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(keep));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "format" && argc == 3) return formatAll(argv[2]);
    if (mode == "trim" && argc >= 3) {
        const auto limit = std::stoul(argv[2]);
        int failures = 0;
        for (int i = 3; i < argc; ++i)
            if (!trim(argv[i], limit)) ++failures;
        return failures == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "usage: %s format DIR | trim LIMIT FILE...\n", argv[0]);
    return 2;
}
