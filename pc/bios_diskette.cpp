#include "pc/bios_diskette.h"

#include <algorithm>
#include <vector>

#include "pc/fat12/diskette_image.h"

namespace pc {
namespace {

namespace st = diskette_status;
namespace img = diskette_image;

constexpr std::size_t SectorSize = 512;

std::uint64_t trackOffset(DisketteGeometry g, std::uint8_t cylinder, std::uint8_t head,
                          std::uint8_t sector) {
    std::uint64_t lba =
        (std::uint64_t{cylinder} * g.heads + head) * g.sectorsPerTrack + (sector - 1u);
    return lba * SectorSize;
}

// The sectors must lie on one track of the media.
bool inBounds(DisketteGeometry g, std::uint8_t count, std::uint8_t cylinder, std::uint8_t head,
              std::uint8_t sector) {
    return count > 0 && sector >= 1 && cylinder < g.cylinders && head < g.heads &&
           unsigned{sector} + count - 1 <= g.sectorsPerTrack;
}

// Address fields must name this track's sectors 1 to n, each once, at 512 bytes.
bool validAddressFields(std::span<const std::byte> fields, std::uint8_t count,
                        std::uint8_t cylinder, std::uint8_t head) {
    if (fields.size() < std::size_t{count} * 4) return false;
    std::vector<bool> seen(count + 1u, false);
    for (std::size_t i = 0; i < count; ++i) {
        auto c = std::to_integer<std::uint8_t>(fields[i * 4]);
        auto h = std::to_integer<std::uint8_t>(fields[i * 4 + 1]);
        auto r = std::to_integer<std::uint8_t>(fields[i * 4 + 2]);
        auto n = std::to_integer<std::uint8_t>(fields[i * 4 + 3]);
        if (c != cylinder || h != head || n != 2 || r < 1 || r > count || seen[r]) return false;
        seen[r] = true;
    }
    return true;
}

}  // namespace

ImageDisketteBios::ImageDisketteBios(std::array<std::optional<DisketteDriveConfig>, 2> drives) {
    for (std::size_t i = 0; i < units_.size(); ++i) {
        if (drives[i] && drives[i]->type != DisketteDriveType::None)
            units_[i].config = std::move(drives[i]);
    }
}

ImageDisketteBios::Unit* ImageDisketteBios::unit(int drive) {
    if (drive < 0 || drive >= static_cast<int>(units_.size())) return nullptr;
    auto& u = units_[static_cast<std::size_t>(drive)];
    if (!u.config || u.faults.driveMissing) return nullptr;
    return &u;
}

img::ImageState ImageDisketteBios::look(Unit& u) {
    if (u.holds == 0) return img::inspect(u.config->image);
    if (!u.heldState) u.heldState = img::inspect(u.config->image);
    return *u.heldState;
}

// Holds count on the drive itself, so that one taken while a test made the drive vanish is
// still let go.
void ImageDisketteBios::holdMedia(int drive) {
    if (drive >= 0 && drive < static_cast<int>(units_.size()))
        ++units_[static_cast<std::size_t>(drive)].holds;
}

// The geometries found or set during the hold go on holding for the image as written.
void ImageDisketteBios::releaseMedia(int drive) {
    if (drive < 0 || drive >= static_cast<int>(units_.size())) return;
    auto* u = &units_[static_cast<std::size_t>(drive)];
    if (u->holds == 0 || --u->holds > 0) return;
    if (u->wroteWhileHeld && u->heldState) {
        const auto before = u->heldState->identity;
        const auto after = u->held.heldState().identity;
        if (u->media && u->mediaFor == before) u->mediaFor = after;
        if (u->requested && u->requestedFor == before) u->requestedFor = after;
    }
    u->heldState.reset();
    u->wroteWhileHeld = false;
    u->formattedWhileHeld.clear();
}

// Writes through the held descriptor; `after` is the image's state as later requests are to
// see it: within a hold the one it started with, the new stamps being taken at its end.
std::uint8_t ImageDisketteBios::writeImage(Unit& u, const img::ImageState& state,
                                           std::uint64_t offset, std::span<const std::byte> data,
                                           img::ImageState& after) {
    if (u.standInFiller) {
        const auto first = offset / SectorSize,
                   end = (offset + data.size() + SectorSize - 1) / SectorSize;
        for (auto s = first; s < end && s < u.standInWritten.size(); ++s)
            u.standInWritten[s] = true;
    }
    if (u.holds == 0) return u.held.writeAt(u.config->image, state, offset, data, &after);
    auto status = u.held.writeAt(u.config->image, state, offset, data, nullptr);
    if (status == st::Ok) u.wroteWhileHeld = true;
    after = state;
    return status;
}

// Whether the bytes still hold the byte the stand-in was filled with, none written since.
bool ImageDisketteBios::holdsFiller(const Unit& u, std::uint64_t offset, std::size_t bytes) const {
    if (!u.standInFiller || *u.standInFiller != table_.bytes[DisketteParameterTable::FormatFiller])
        return false;
    const auto first = offset / SectorSize, end = (offset + bytes + SectorSize - 1) / SectorSize;
    if (end > u.standInWritten.size()) return false;
    return std::none_of(u.standInWritten.begin() + static_cast<std::ptrdiff_t>(first),
                        u.standInWritten.begin() + static_cast<std::ptrdiff_t>(end),
                        [](bool written) { return written; });
}

std::optional<DisketteGeometry> ImageDisketteBios::currentGeometry(Unit& u, img::ImageState& state,
                                                                   bool formatting) {
    state = look(u);
    if (state.presence == img::Presence::Absent) {
        u.media.reset();
        u.requested.reset();
        return std::nullopt;
    }
    if (formatting && u.requested && u.requestedFor == state.identity) return u.requested;
    if (u.media && u.mediaFor == state.identity) return u.media;
    u.media = nativeGeometry(u.config->type);
    u.mediaFor = state.identity;
    u.mediaFormatted = false;
    std::vector<std::byte> boot(SectorSize);
    if (state.size >= SectorSize && u.held.readAt(u.config->image, state, 0, boot) == st::Ok) {
        if (auto g = img::geometryFromBootSector(u.config->type, boot)) return u.media = g;
    }
    if (auto g = img::geometryFromSize(u.config->type, state.size)) u.media = g;
    return u.media;
}

// The image changed by our own hand: the geometries still hold, unless the one in force was
// found in a boot sector that was just overwritten.
void ImageDisketteBios::wrote(Unit& u, bool bootSector, const img::ImageState& after) {
    if (u.requested) u.requestedFor = after.identity;
    if (!u.media) return;
    if (bootSector && !u.mediaFormatted)
        u.media.reset();
    else
        u.mediaFor = after.identity;
}

std::uint8_t ImageDisketteBios::requestMedia(Unit& u, DisketteGeometry g) {
    auto state = look(u);
    if (state.presence == img::Presence::Absent) return st::Timeout;
    u.requested = g;
    u.requestedFor = state.identity;
    return st::Ok;
}

std::uint8_t ImageDisketteBios::trackFault(Unit& u, std::uint8_t cylinder, std::uint8_t head,
                                           bool formatting) {
    for (auto& bad : u.faults.badTracks) {
        if (bad.cylinder != cylinder || bad.head != head || bad.failsFormat != formatting) continue;
        if (bad.failures < 0) return bad.status;
        if (bad.failures > 0) {
            --bad.failures;
            return bad.status;
        }
    }
    return st::Ok;
}

std::uint8_t ImageDisketteBios::reset(int drive) {
    return unit(drive) ? st::Ok : st::BadCommand;
}

std::uint8_t ImageDisketteBios::readSectors(int drive, std::uint8_t count, std::uint8_t cylinder,
                                            std::uint8_t head, std::uint8_t sector,
                                            std::span<std::byte> buffer) {
    auto* u = unit(drive);
    if (!u) return st::Timeout;
    img::ImageState state;
    auto g = currentGeometry(*u, state);
    if (!g) return st::Timeout;
    if (!inBounds(*g, count, cylinder, head, sector)) return st::SectorNotFound;
    if (buffer.size() < std::size_t{count} * SectorSize) return st::BadCommand;
    for (const auto& bad : u->faults.badTracks) {
        if (bad.cylinder == cylinder && bad.head == head && bad.failures < 0) return bad.status;
    }
    return u->held.readAt(u->config->image, state, trackOffset(*g, cylinder, head, sector),
                          buffer.first(std::size_t{count} * SectorSize));
}

std::uint8_t ImageDisketteBios::writeSectors(int drive, std::uint8_t count, std::uint8_t cylinder,
                                             std::uint8_t head, std::uint8_t sector,
                                             std::span<const std::byte> data) {
    auto* u = unit(drive);
    if (!u) return st::Timeout;
    img::ImageState state;
    auto g = currentGeometry(*u, state);
    if (!g) return st::Timeout;
    if (!inBounds(*g, count, cylinder, head, sector)) return st::SectorNotFound;
    if (data.size() < std::size_t{count} * SectorSize) return st::BadCommand;
    if (u->faults.writeStatus != st::Ok) return u->faults.writeStatus;
    img::ImageState after;
    auto status = writeImage(*u, state, trackOffset(*g, cylinder, head, sector),
                             data.first(std::size_t{count} * SectorSize), after);
    if (status == st::Ok) wrote(*u, cylinder == 0 && head == 0 && sector == 1, after);
    return status;
}

std::uint8_t ImageDisketteBios::verifySectors(int drive, std::uint8_t count, std::uint8_t cylinder,
                                              std::uint8_t head, std::uint8_t sector) {
    auto* u = unit(drive);
    if (!u) return st::Timeout;
    img::ImageState state;
    auto g = currentGeometry(*u, state);
    if (!g) return st::Timeout;
    if (!inBounds(*g, count, cylinder, head, sector)) return st::SectorNotFound;
    if (auto fault = trackFault(*u, cylinder, head, false); fault != st::Ok) return fault;
    const std::size_t track = std::size_t{cylinder} * g->heads + head;
    if (u->holds > 0 && track < u->formattedWhileHeld.size() && u->formattedWhileHeld[track])
        return st::Ok;
    // One track's room, kept from one request to the next: a format verifies every track.
    u->scratch.resize(std::size_t{count} * SectorSize);
    return u->held.readAt(u->config->image, state, trackOffset(*g, cylinder, head, sector),
                          u->scratch);
}

std::uint8_t ImageDisketteBios::formatTrack(int drive, std::uint8_t count, std::uint8_t cylinder,
                                            std::uint8_t head,
                                            std::span<const std::byte> addressFields) {
    auto* u = unit(drive);
    if (!u) return st::Timeout;
    img::ImageState state;
    auto g = currentGeometry(*u, state, true);
    if (!g) return st::Timeout;
    if (cylinder >= g->cylinders || head >= g->heads) return st::SectorNotFound;
    if (count != g->sectorsPerTrack || !validAddressFields(addressFields, count, cylinder, head))
        return st::BadCommand;
    if (state.presence == img::Presence::WriteProtected) return st::WriteProtected;
    if (auto fault = trackFault(*u, cylinder, head, true); fault != st::Ok) return fault;

    auto& track = u->scratch;
    track.assign(std::size_t{count} * SectorSize,
                 std::byte{table_.bytes[DisketteParameterTable::FormatFiller]});
    // A formatted image holds the whole capacity even when some of its tracks fail; the last
    // track ends it, so an image that held a larger capacity shrinks to it then.
    const bool lastTrack = cylinder == g->cylinders - 1 && head == g->heads - 1;
    const auto size = state.size;
    auto status = img::resizeTo(u->config->image, state,
                                std::uint64_t{g->totalSectors()} * SectorSize, true, lastTrack);
    if (status != st::Ok) return status;
    if (state.size != size && u->heldState) {
        // Resized by our own hand: the geometries hold for the new size.
        if (u->requested && u->requestedFor == u->heldState->identity)
            u->requestedFor = state.identity;
        if (u->media && u->mediaFor == u->heldState->identity) u->mediaFor = state.identity;
        u->heldState = state;
    }
    img::ImageState after = state;
    const auto offset = trackOffset(*g, cylinder, head, 1);
    if (!holdsFiller(*u, offset, track.size())) {
        status = writeImage(*u, state, offset, track, after);
        if (status != st::Ok) return status;
    }
    // The diskette now carries the requested media.
    if (u->requested && *u->requested == *g) {
        u->media = g;
        u->mediaFormatted = true;
    }
    wrote(*u, cylinder == 0 && head == 0, after);
    if (u->holds > 0) {
        const std::size_t index = std::size_t{cylinder} * g->heads + head;
        if (u->formattedWhileHeld.size() <= index) u->formattedWhileHeld.resize(index + 1);
        u->formattedWhileHeld[index] = true;
    }
    return status;
}

DriveParameters ImageDisketteBios::readDriveParameters(int drive) {
    DriveParameters p;
    if (drive >= 0 && drive < static_cast<int>(units_.size()) &&
        units_[static_cast<std::size_t>(drive)].faults.noDriveParameters) {
        p.status = st::BadCommand;
        return p;
    }
    p.drives =
        static_cast<std::uint8_t>(std::count_if(units_.begin(), units_.end(), [](const Unit& x) {
            return x.config.has_value() && !x.faults.driveMissing;
        }));
    auto* u = unit(drive);
    if (!u) return p;
    auto g = nativeGeometry(u->config->type);
    unsigned lastCylinder = g.cylinders - 1u;
    p.driveType = static_cast<std::uint8_t>(u->config->type);
    p.cx = static_cast<std::uint16_t>((lastCylinder & 0xFF) << 8 | (lastCylinder >> 2 & 0xC0) |
                                      g.sectorsPerTrack);
    p.lastHead = static_cast<std::uint8_t>(g.heads - 1);
    return p;
}

DiskTypeAnswer ImageDisketteBios::readDiskType(int drive) {
    auto* u = unit(drive);
    if (!u) return {st::Ok, 0};
    return {st::Ok, static_cast<std::uint8_t>(u->config->type == DisketteDriveType::K360 ? 1 : 2)};
}

std::uint8_t ImageDisketteBios::setDiskType(int drive, std::uint8_t diskType) {
    auto* u = unit(drive);
    if (!u) return st::Timeout;
    if (u->faults.noSetDiskType) return st::BadCommand;
    constexpr DisketteGeometry k360{40, 2, 9}, m12{80, 2, 15}, k720{80, 2, 9};
    using T = DisketteDriveType;
    auto type = u->config->type;
    std::optional<DisketteGeometry> g;
    if (diskType == 1 && type == T::K360) g = k360;
    if (diskType == 2 && type == T::M1_2) g = k360;
    if (diskType == 3 && type == T::M1_2) g = m12;
    if (diskType == 4 && (type == T::K720 || type == T::M1_44 || type == T::M2_88)) g = k720;
    if (!g) return st::BadCommand;
    return requestMedia(*u, *g);
}

std::uint8_t ImageDisketteBios::setMediaType(int drive, std::uint8_t lastCylinder,
                                             std::uint8_t sectorsPerTrack) {
    auto* u = unit(drive);
    if (!u) return st::Timeout;
    if (u->faults.noSetMediaType) return st::BadCommand;
    if (look(*u).presence == img::Presence::Absent) return st::Timeout;
    DisketteGeometry g{static_cast<std::uint8_t>(lastCylinder + 1), 2, sectorsPerTrack};
    if (lastCylinder == 0xFF || !img::accepts(u->config->type, g)) return st::MediaTypeNotAvailable;
    return requestMedia(*u, g);
}

void ImageDisketteBios::insert(int drive, std::filesystem::path image) {
    if (drive < 0 || drive >= static_cast<int>(units_.size())) return;
    auto& u = units_[static_cast<std::size_t>(drive)];
    if (!u.config) return;
    u.config->image = std::move(image);
    u.heldState.reset();
    u.formattedWhileHeld.clear();
    u.standInFiller.reset();
    u.media.reset();
    u.requested.reset();
}

std::optional<DisketteDriveConfig> ImageDisketteBios::config(int drive) const {
    if (drive < 0 || drive >= static_cast<int>(units_.size())) return std::nullopt;
    return units_[static_cast<std::size_t>(drive)].config;
}

std::optional<DisketteGeometry> ImageDisketteBios::mediaGeometry(int drive) {
    auto* u = unit(drive);
    img::ImageState state;
    return u ? currentGeometry(*u, state) : std::nullopt;
}

DisketteFaults& ImageDisketteBios::faults(int drive) {
    return units_.at(static_cast<std::size_t>(drive)).faults;
}

}  // namespace pc
