#include "pc/fat12/fat12_directory.h"

#include <algorithm>
#include <ctime>

#include "pc/ascii.h"

namespace pc {
namespace {

constexpr std::string_view ForbiddenInName = "\"*+,./:;<=>?[\\]| ";

// One character at a time, for std::transform, which cannot take the overloaded name.
constexpr auto upper = [](char c) { return pc::upperAscii(c); };

bool validNameChar(char c) {
    return static_cast<unsigned char>(c) >= 0x20 &&
           ForbiddenInName.find(c) == std::string_view::npos;
}

std::uint16_t le16(std::span<const std::byte> b, std::size_t at) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(b[at]) |
                                      std::to_integer<unsigned>(b[at + 1]) << 8);
}

void put16(std::span<std::byte> b, std::size_t at, std::uint16_t v) {
    b[at] = std::byte(v & 0xFF);
    b[at + 1] = std::byte(v >> 8);
}

}  // namespace

std::optional<ShortName> toShortName(std::string_view name) {
    ShortName out;
    out.fill(' ');
    if (name == "." || name == "..") {
        std::copy(name.begin(), name.end(), out.begin());
        return out;
    }
    auto dot = name.find('.');
    auto base = name.substr(0, dot);
    auto ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return std::nullopt;
    if (!std::all_of(base.begin(), base.end(), validNameChar) ||
        !std::all_of(ext.begin(), ext.end(), validNameChar))
        return std::nullopt;
    std::transform(base.begin(), base.end(), out.begin(), upper);
    std::transform(ext.begin(), ext.end(), out.begin() + 8, upper);
    return out;
}

std::string displayName(const ShortName& raw) {
    std::string_view all(raw.data(), raw.size());
    if (all == ".          ") return ".";
    if (all == "..         ") return "..";
    auto trim = [](std::string_view s) {
        auto end = s.find_last_not_of(' ');
        return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
    };
    std::string name(trim(all.substr(0, 8)));
    auto ext = trim(all.substr(8));
    if (!ext.empty()) name.append(".").append(ext);
    std::transform(name.begin(), name.end(), name.begin(), upper);
    return name;
}

DosFileTime hostFileTime() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    if (t.tm_year < 80) return {static_cast<std::uint16_t>(1 << 5 | 1), 0};
    return {static_cast<std::uint16_t>((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday),
            static_cast<std::uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2)};
}

ShortName upperCased(ShortName name) {
    std::transform(name.begin(), name.end(), name.begin(), upper);
    return name;
}

// A lookup compares its name with every entry before it: most differ in their first bytes.
bool DirEntryView::hasName(const ShortName& upperCase) const {
    for (std::size_t i = 0; i < upperCase.size(); ++i) {
        char c = static_cast<char>(b_[i]);
        if (i == 0 && c == '\x05') c = '\xE5';
        if (upper(c) != upperCase[i]) return false;
    }
    return true;
}

ShortName DirEntryView::name() const {
    ShortName n;
    for (std::size_t i = 0; i < n.size(); ++i) n[i] = static_cast<char>(b_[i]);
    if (n[0] == '\x05') n[0] = '\xE5';
    return n;
}

void DirEntryView::setName(const ShortName& name) {
    for (std::size_t i = 0; i < name.size(); ++i) b_[i] = static_cast<std::byte>(name[i]);
    if (b_[0] == std::byte{0xE5}) b_[0] = std::byte{0x05};
    // Other systems keep lower-case flags for the old name here.
    b_[12] = std::byte{0};
}

std::uint16_t DirEntryView::firstCluster() const {
    return le16(b_, 26);
}
void DirEntryView::setFirstCluster(std::uint16_t c) {
    put16(b_, 26, c);
}

std::uint32_t DirEntryView::size() const {
    return le16(b_, 28) | std::uint32_t{le16(b_, 30)} << 16;
}

void DirEntryView::setSize(std::uint32_t s) {
    put16(b_, 28, static_cast<std::uint16_t>(s & 0xFFFF));
    put16(b_, 30, static_cast<std::uint16_t>(s >> 16));
}

DosFileTime DirEntryView::written() const {
    return {le16(b_, 24), le16(b_, 22)};
}

void DirEntryView::setWritten(DosFileTime t) {
    put16(b_, 22, t.time);
    put16(b_, 24, t.date);
}

void DirEntryView::clear() {
    std::fill(b_.begin(), b_.end(), std::byte{0});
}

DosDirEntry DirEntryView::toDosEntry() const {
    DosDirEntry e;
    e.name = displayName(name());
    e.attributes = attributes();
    e.size = (attributes() & attr::Directory) ? 0 : size();
    e.written = written();
    return e;
}

DosResult<Fat12Directory> Fat12Directory::load(Fat12Volume& volume, std::uint16_t first) {
    Fat12Directory dir;
    dir.first_ = first;
    const auto& bpb = volume.bpb();
    if (first == 0) {
        for (std::uint32_t i = 0; i < bpb.rootSectors(); ++i)
            dir.sectors_.push_back(bpb.rootStart() + i);
    } else {
        auto clusters = volume.chain(first);
        if (!clusters) return clusters.error;
        for (auto c : clusters.value)
            for (std::uint32_t i = 0; i < bpb.sectorsPerCluster; ++i)
                dir.sectors_.push_back(volume.clusterSector(c) + i);
    }
    dir.bytes_.resize(dir.sectors_.size() * Fat12SectorSize);
    auto out = std::span<std::byte>(dir.bytes_);
    if (first == 0) {
        if (auto e = volume.readSectors(bpb.rootStart(), bpb.rootSectors(), out);
            e != DosError::None)
            return e;
    } else {
        // Runs of adjacent sectors go in one request, a track at a time rather than a
        // cluster at a time: a long directory then costs a few image reads, not thousands.
        for (std::size_t i = 0; i < dir.sectors_.size();) {
            std::size_t run = 1;
            while (i + run < dir.sectors_.size() && dir.sectors_[i + run] == dir.sectors_[i] + run)
                ++run;
            auto e = volume.readSectors(dir.sectors_[i], static_cast<std::uint32_t>(run),
                                        out.subspan(i * Fat12SectorSize));
            if (e != DosError::None) return e;
            i += run;
        }
    }
    return dir;
}

DirEntryView Fat12Directory::slot(std::size_t i) {
    return DirEntryView(std::span<std::byte, 32>(bytes_.data() + i * 32, 32));
}

DosError Fat12Directory::store(Fat12Volume& volume, std::size_t i) {
    auto sector = i / 16;
    return volume.writeSectors(
        sectors_[sector], 1,
        std::span<const std::byte>(bytes_).subspan(sector * Fat12SectorSize, Fat12SectorSize));
}

std::vector<std::size_t> Fat12Directory::liveSlots() {
    std::vector<std::size_t> live;
    for (std::size_t i = 0; i < slots(); ++i) {
        auto e = slot(i);
        if (e.isEnd()) break;
        if (e.isLive()) live.push_back(i);
    }
    return live;
}

std::optional<std::size_t> Fat12Directory::find(const ShortName& name) {
    for (std::size_t i = 0; i < slots(); ++i) {
        auto e = slot(i);
        if (e.isEnd()) break;
        if (e.isLive() && e.hasName(name)) return i;
    }
    return std::nullopt;
}

DosResult<std::size_t> Fat12Directory::freeSlot(Fat12Volume& volume) {
    for (std::size_t i = 0; i < slots(); ++i) {
        auto e = slot(i);
        if (e.isDeleted()) return i;
        if (e.isEnd()) {
            // Whatever lies after the end mark was never visible and must stay so.
            if (i + 1 < slots() && !slot(i + 1).isEnd()) {
                slot(i + 1).clear();
                if (auto err = store(volume, i + 1); err != DosError::None) return err;
            }
            return i;
        }
    }
    if (first_ == 0) return DosError::AccessDenied;

    auto clusters = volume.chain(first_);
    if (!clusters) return clusters.error;
    auto added = volume.allocate();
    if (!added) return DosError::AccessDenied;
    const auto perCluster = volume.bpb().sectorsPerCluster;
    std::vector<std::byte> zeros(std::size_t{perCluster} * Fat12SectorSize, std::byte{0});
    if (auto e = volume.writeSectors(volume.clusterSector(*added), perCluster, zeros);
        e != DosError::None)
        return e;
    volume.setEntry(clusters.value.back(), *added);
    if (auto e = volume.flush(); e != DosError::None) return e;
    std::size_t first = slots();
    for (std::uint32_t i = 0; i < perCluster; ++i)
        sectors_.push_back(volume.clusterSector(*added) + i);
    bytes_.resize(sectors_.size() * Fat12SectorSize, std::byte{0});
    return first;
}

DosError Fat12Directory::dropLongName(Fat12Volume& volume, std::size_t i) {
    std::optional<std::size_t> pending;  // a changed sector not yet written
    for (std::size_t j = i; j-- > 0;) {
        auto e = slot(j);
        if (!e.isLongName() || e.isDeleted() || e.isEnd()) break;
        e.markDeleted();
        if (pending && *pending != j / 16) {
            if (auto err = store(volume, *pending * 16); err != DosError::None) return err;
        }
        pending = j / 16;
    }
    return pending ? store(volume, *pending * 16) : DosError::None;
}

DosError Fat12Directory::erase(Fat12Volume& volume, std::size_t i) {
    slot(i).markDeleted();
    if (auto e = store(volume, i); e != DosError::None) return e;
    return dropLongName(volume, i);
}

}  // namespace pc
