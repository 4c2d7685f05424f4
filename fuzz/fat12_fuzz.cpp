// Takes the input as a diskette image and drives the FAT12 volume through the image BIOS:
// every directory and file it can reach is listed, looked up and read, then a copy of the
// image is written to (create, write, rename, remove, fill). Any crash or sanitizer report is
// a fault; so is reading that changes the image, a write that changes another file, an image
// that grows, or answers that contradict each other.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "fuzz/scratch_dir.h"
#include "pc/bios_diskette.h"
#include "pc/fat12/fat12_drive.h"

namespace {

namespace fs = std::filesystem;
using Type = pc::DisketteDriveType;
using Bytes = std::vector<std::uint8_t>;

struct Capacity {
    std::uint64_t bytes;
    Type native;  // the drive made for it
    Type larger;  // a drive that also takes it
};

constexpr std::array<Capacity, 4> Capacities{{
    {368640, Type::K360, Type::M1_2},
    {737280, Type::K720, Type::M2_88},
    {1228800, Type::M1_2, Type::M1_2},
    {1474560, Type::M1_44, Type::M2_88},
}};

// The boot sector's sector count when it names a standard size, else the smallest size that
// holds the input (longer inputs are cut to the largest).
const Capacity& capacityFor(std::span<const std::uint8_t> in) {
    if (in.size() >= 21) {
        std::uint64_t total = in[19] | unsigned{in[20]} << 8;
        for (const auto& c : Capacities)
            if (total * 512 == c.bytes) return c;
    }
    for (const auto& c : Capacities)
        if (in.size() <= c.bytes) return c;
    return Capacities.back();
}

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fat12_fuzz: %s\n", what);
    std::abort();
}

void expect(bool ok, const char* what) {
    if (!ok) fault(what);
}

Bytes readAll(const fs::path& p) {
    std::error_code ec;
    Bytes bytes(fs::file_size(p, ec));
    std::ifstream in(p, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (ec || !in) fault("cannot read back an image");
    return bytes;
}

void writeAll(const fs::path& p, std::span<const std::uint8_t> bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) fault("cannot write the work image");
}

// The files of one run in a tmpfs directory: the image as given, the copy that is written to,
// and the diskette of drive B:, which nothing may touch.
class Workspace {
  public:
    Workspace() : scratch_("zel-fuzz") {
        guardBytes_.resize(Capacities.front().bytes);
        for (std::size_t i = 0; i < guardBytes_.size(); ++i)
            guardBytes_[i] = static_cast<std::uint8_t>(i * 131 + i / 512);
        writeAll(guard(), guardBytes_);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    fs::path original() const { return scratch_.path() / "a.img"; }
    fs::path copy() const { return scratch_.path() / "b.img"; }
    fs::path guard() const { return scratch_.path() / "guard.img"; }

    // Nothing but the image in use may change, and no file may appear beside them.
    void checkOutside(const Bytes& image) const {
        expect(readAll(original()) == image, "the original image changed");
        expect(readAll(guard()) == guardBytes_, "drive B's diskette changed");
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(scratch_.path())) ++files;
        expect(files <= 3, "a file appeared beside the images");
    }

  private:
    zel_fuzz::ScratchDir scratch_;
    Bytes guardBytes_;
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

pc::ImageDisketteBios biosFor(Type type, const fs::path& image) {
    return pc::ImageDisketteBios({pc::DisketteDriveConfig{type, image},
                                  pc::DisketteDriveConfig{Type::K360, workspace().guard()}});
}

// Byte 2 of the boot sector (the filler after the jump, which nothing reads) may ask for a
// track that cannot be read, so that requests fail half way through.
void addFaults(pc::ImageDisketteBios& bios, std::span<const std::uint8_t> in) {
    if (in.size() < 3 || !(in[2] & 1)) return;
    pc::DisketteFaults::BadTrack bad;
    bad.cylinder = static_cast<std::uint8_t>(in[2] >> 2);
    bad.head = static_cast<std::uint8_t>(in[2] >> 1 & 1);
    bios.faults(0).badTracks.push_back(bad);
}

// Bounds on one input's work: directories may loop and name each other many times over.
struct Budget {
    int directories = 40;
    int files = 80;
    int lookups = 200;
    std::size_t bytes = 256 * 1024;
    // Every request on a path reads each directory along it again; a directory chain that
    // spans the disk holds tens of thousands of slots, so the slots read are counted too.
    std::int64_t slots = 2'000'000;
    static constexpr int MaxDepth = 6;
};

struct Found {
    std::vector<pc::DosPath> files;
    std::vector<pc::DosPath> directories;
};

void readFile(pc::Drive& drive, const pc::DosPath& path, std::uint32_t listedSize, Budget& budget) {
    auto file = drive.open(path, pc::OpenMode::Read);
    if (!file) return;
    auto& f = *file.value;
    std::array<std::byte, 4096> chunk{};
    std::uint64_t total = 0;
    while (budget.bytes > 0) {
        auto n = f.read(std::span(chunk).first(std::min(chunk.size(), budget.bytes)));
        if (!n || n.value == 0) break;
        expect(n.value <= chunk.size(), "a read returned more than asked");
        total += n.value;
        budget.bytes -= std::min(budget.bytes, n.value);
    }
    expect(total <= listedSize, "a file read past its listed size");
    if (auto end = f.seek(0, pc::SeekOrigin::End))
        expect(end.value == listedSize, "the end of a file is not its listed size");
    f.writtenTime();
    f.close();
    expect(f.read(chunk).error == pc::DosError::InvalidHandle, "a closed file still reads");
}

void walk(pc::Drive& drive, const pc::DosPath& dir, int depth, Budget& budget, Found& found,
          std::int64_t pathSlots = 0) {
    if (--budget.directories < 0 || (budget.slots -= pathSlots) < 0) return;
    auto listing = drive.readDirectory(dir);
    if (!listing) return;
    // What one request on an entry of this directory reads of the directories above it.
    const std::int64_t entrySlots = pathSlots + static_cast<std::int64_t>(listing.value.size());
    for (const auto& entry : listing.value) {
        if (entry.name == "." || entry.name == "..") continue;
        if (entry.attributes & pc::attr::VolumeLabel) {
            expect(dir.empty(), "a volume label listed outside the root directory");
            continue;
        }
        pc::DosPath path = dir;
        path.push_back(entry.name);
        if (--budget.lookups < 0 || (budget.slots -= 2 * entrySlots) < 0) return;
        auto s = drive.stat(path);
        expect(s.ok(), "a listed entry cannot be looked up");
        // The first entry of a name decides what the name is, for every request alike.
        if (s.value.attributes & pc::attr::Directory)
            expect(drive.open(path, pc::OpenMode::Read).error == pc::DosError::AccessDenied,
                   "a directory opens as a file");
        else
            expect(!drive.readDirectory(path), "a file lists as a directory");
        if (entry.attributes & pc::attr::Directory) {
            if (found.directories.size() < 16) found.directories.push_back(path);
            if (depth < Budget::MaxDepth && budget.directories > 0)
                walk(drive, path, depth + 1, budget, found, entrySlots);
        } else if (budget.files-- > 0) {
            if (found.files.size() < 16) found.files.push_back(path);
            readFile(drive, path, s.value.size, budget);
        }
    }
}

void checkFree(pc::Drive& drive) {
    if (auto space = drive.freeSpace())
        expect(space.value.availableClusters <= space.value.totalClusters,
               "more clusters free than the disk has");
}

std::vector<std::byte> pattern(std::size_t size, unsigned seed) {
    std::vector<std::byte> v(size);
    for (std::size_t i = 0; i < size; ++i) v[i] = static_cast<std::byte>(i * 7 + seed);
    return v;
}

void writeSome(pc::Drive& drive, const pc::DosPath& path, std::size_t size, bool create) {
    auto file = create ? drive.create(path, 0) : drive.open(path, pc::OpenMode::ReadWrite);
    if (!file) return;
    auto& f = *file.value;
    if (!create) f.seek(0, pc::SeekOrigin::End);
    auto data = pattern(size, static_cast<unsigned>(path.size()));
    if (auto n = f.write(data)) expect(n.value <= data.size(), "a write took more than given");
    f.seek(static_cast<std::int64_t>(size / 3), pc::SeekOrigin::Start);
    std::array<std::byte, 512> back{};
    f.read(back);
    f.seek(static_cast<std::int64_t>(size / 2), pc::SeekOrigin::Start);
    f.write({});  // cuts the file here
    f.seek(static_cast<std::int64_t>(size + 1000), pc::SeekOrigin::Start);
    f.write(std::span(data).first(std::min<std::size_t>(data.size(), 100)));
    f.setWrittenTime({0x4A21, 0x0800});
    f.write(std::span(data).first(1));
    f.close();
}

// A write far past the end fills the gap with zeros; then the disk is filled to the last cluster.
void fill(pc::Drive& drive) {
    if (auto gap = drive.create({"GAP.TMP"}, 0)) {
        gap.value->seek(200000, pc::SeekOrigin::Start);
        gap.value->write(pattern(10, 1));
        gap.value->close();
    }
    auto file = drive.create({"FILL.TMP"}, 0);
    if (!file) return;
    auto data = pattern(64 * 1024, 3);
    for (int i = 0; i < 32; ++i) {
        auto n = file.value->write(data);
        if (!n || n.value < data.size()) break;
    }
    file.value->close();
}

// Handles whose entry was removed, or reused by another file, behind their back.
void staleHandles(pc::Drive& drive) {
    auto first = drive.create({"STALE.TMP"}, 0);
    if (!first) return;
    auto data = pattern(1500, 5);
    first.value->write(data);
    auto reader = drive.open({"STALE.TMP"}, pc::OpenMode::Read);
    drive.remove({"STALE.TMP"});
    std::array<std::byte, 256> back{};
    first.value->write(data);
    if (reader) reader.value->read(back);
    drive.create({"OTHER.TMP"}, 0);
    first.value->write(data);
    first.value->seek(0, pc::SeekOrigin::End);
    if (reader) reader.value->read(back);
    drive.remove({"OTHER.TMP"});
}

void exerciseWrites(pc::Drive& drive, const Found& found) {
    checkFree(drive);
    staleHandles(drive);
    writeSome(drive, {"FUZZ.TMP"}, 5000, true);
    drive.rename({"FUZZ.TMP"}, {"FUZZ2.TMP"});
    drive.makeDirectory({"FUZZDIR"});
    writeSome(drive, {"FUZZDIR", "IN.TMP"}, 700, true);
    drive.rename({"FUZZ2.TMP"}, {"FUZZDIR", "MOVED.TMP"});
    for (std::size_t i = 0; i < found.files.size() && i < 4; ++i) {
        const auto& path = found.files[i];
        writeSome(drive, path, 600 * (i + 1), false);
        auto renamed = pc::DosPath(path.begin(), path.end() - 1);
        renamed.push_back("R" + std::to_string(i) + ".TMP");
        drive.rename(path, renamed);
        if (i % 2) drive.remove(renamed);
    }
    for (std::size_t i = 0; i < found.directories.size() && i < 3; ++i) {
        auto inside = found.directories[i];
        inside.push_back("NEW" + std::to_string(i) + ".TMP");
        writeSome(drive, inside, 300, true);
        drive.makeDirectory(found.directories[i]);
        drive.removeDirectory(found.directories[i]);
    }
    fill(drive);
    checkFree(drive);
    Budget again{10, 20, 200, 64 * 1024};
    Found more;
    walk(drive, {}, 0, again, more);
    drive.remove({"FILL.TMP"});
    drive.remove({"GAP.TMP"});
    drive.remove({"FUZZDIR", "IN.TMP"});
    drive.remove({"FUZZDIR", "MOVED.TMP"});
    drive.removeDirectory({"FUZZDIR"});
    checkFree(drive);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& w = workspace();
    auto in = std::span(data, size);
    const auto& capacity = capacityFor(in);
    Bytes image(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(
                                             std::min<std::uint64_t>(size, capacity.bytes)));
    image.resize(capacity.bytes, 0);
    const Type type = size > 3 && (data[3] & 1) ? capacity.larger : capacity.native;
    const auto fixedTime = [] { return pc::DosFileTime{0x5A21, 0x6000}; };

    writeAll(w.original(), image);
    Found found;
    {
        auto bios = biosFor(type, w.original());
        addFaults(bios, in);
        pc::Fat12Drive drive(bios, 0);
        drive.setClock(fixedTime);
        Budget budget;
        drive.stat({});
        walk(drive, {}, 0, budget, found);
        checkFree(drive);
    }
    expect(readAll(w.original()) == image, "reading changed the image");

    std::error_code ec;
    fs::copy_file(w.original(), w.copy(), fs::copy_options::overwrite_existing, ec);
    if (ec) fault("cannot copy the image");
    {
        auto bios = biosFor(type, w.copy());
        addFaults(bios, in);
        pc::Fat12Drive drive(bios, 0);
        drive.setClock(fixedTime);
        exerciseWrites(drive, found);
    }
    expect(fs::file_size(w.copy()) == capacity.bytes, "writing changed the size of the image");
    auto written = readAll(w.copy());
    expect(std::equal(image.begin(), image.begin() + 512, written.begin()),
           "writing files changed the boot sector");
    w.checkOutside(image);
    return 0;
}
