#include "engine/dos_access.h"

#include <cctype>

#include "engine/engine.h"

namespace engine {

namespace {

template <class T>
T valueOrThrow(pc::DosResult<T> r) {
    if (!r.ok()) throw EngineError(r.error);
    return std::move(r.value);
}

constexpr int BusyPointer = 11;  // the hourglass

bool isDriveText(std::string_view s) {
    return s.size() == 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]));
}

}  // namespace

pc::Dos& dosOf(const Control& c) {
    pc::Dos* dos = c.form().engine().dos();
    if (!dos) throw EngineError(Errc::DeviceUnavailable, "Device unavailable");
    return *dos;
}

QuietErrors::QuietErrors(pc::Dos& dos) : dos_(dos), saved_(dos.criticalErrorHandler()) {
    dos_.setCriticalErrorHandler([](const pc::CriticalError&) { return pc::CriticalAnswer::Fail; });
}

QuietErrors::~QuietErrors() {
    dos_.setCriticalErrorHandler(saved_);
}

ListingShown::ListingShown(ScrollingList& list, pc::Dos& dos, std::string_view path) : list_(list) {
    if (!list.form().visible()) return;
    int drive =
        path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))
            ? driveNumber(path[0])
            : dos.currentDrive();
    drive_ = dos.drive(drive);
    if (!drive_) return;
    before_ = drive_->listingProgress();
    drive_->setListingProgress([this](std::size_t entries) {
        read(entries);
        if (before_) before_(entries);
    });
}

void ListingShown::read(std::size_t entries) {
    if (!pointerBefore_) {
        pointerBefore_ = list_.form().mousePointer();
        list_.form().setMousePointer(BusyPointer);
    }
    list_.showReading(entries);
}

ListingShown::~ListingShown() {
    if (!drive_) return;
    drive_->setListingProgress(std::move(before_));
    if (!pointerBefore_) return;
    list_.showReading(std::nullopt);
    list_.form().setMousePointer(*pointerBefore_);
}

int driveNumber(char letter) {
    return std::toupper(static_cast<unsigned char>(letter)) - 'A';
}

std::string prefixOf(const std::string& path) {
    return path.size() == 3 ? path : path + "\\";
}

namespace {

pc::ResolvedPath resolvePlace(pc::Dos& dos, std::string_view text) {
    std::string path(text);
    if (path.empty()) path = valueOrThrow(dos.currentDirectory(dos.currentDrive()));
    if (isDriveText(path)) {
        int drive = driveNumber(path[0]);
        if (!dos.driveExists(drive)) throw EngineError(pc::DosError::InvalidDrive);
        path = valueOrThrow(dos.currentDirectory(drive));
    }
    auto where = valueOrThrow(dos.resolve(path));
    if (!dos.drive(where.drive)) throw EngineError(pc::DosError::InvalidDrive);
    return where;
}

}  // namespace

Place readPlace(pc::Dos& dos, std::string_view text) {
    QuietErrors quiet(dos);
    Place p;
    p.where = resolvePlace(dos, text);
    p.entries = valueOrThrow(dos.drive(p.where.drive)->readNames(p.where.path, false));
    return p;
}

pc::ResolvedPath findPlace(pc::Dos& dos, std::string_view text) {
    QuietErrors quiet(dos);
    auto where = resolvePlace(dos, text);
    auto entry = dos.drive(where.drive)->stat(where.path);
    if (!entry.ok()) throw EngineError(pc::notFoundAsPath(entry.error));
    if (!(entry.value.attributes & pc::attr::Directory))
        throw EngineError(pc::DosError::PathNotFound);
    return where;
}

}  // namespace engine
