#include "filemgr/dosfile.h"

#include <span>

namespace {

using pc::DosError;

std::uint16_t lastErrorNumber = 0;

void record(DosError e) {
    lastErrorNumber = static_cast<std::uint16_t>(e);
}

bool pathFits(std::string_view path, std::size_t limit) {
    return !path.empty() && path.size() <= limit;
}

// Thrown by the gate to reach the routine's failure continuation.
struct DeviceFailure {};

// While a routine runs, its own critical-error handler is in force: a device error is
// recorded, the request is answered Ignore so DOS completes it without a prompt, and the
// gate after the request sends the routine to its failure continuation. The handler that
// was in force before is back on every way out.
class RoutineGuard {
  public:
    explicit RoutineGuard(pc::Dos& dos)
        : dos_(dos), saved_(dos.criticalErrorHandler()), dosMajor_(dos.version().major) {
        lastErrorNumber = 0;
        dos_.setCriticalErrorHandler(
            [this](const pc::CriticalError& e) { return onCriticalError(e); });
    }
    ~RoutineGuard() { dos_.setCriticalErrorHandler(saved_); }
    RoutineGuard(const RoutineGuard&) = delete;
    RoutineGuard& operator=(const RoutineGuard&) = delete;

    template <class R>
    R gate(R answer) {
        if (deviceError_) {
            deviceError_ = false;
            throw DeviceFailure{};
        }
        return answer;
    }

  private:
    pc::CriticalAnswer onCriticalError(const pc::CriticalError& e) {
        auto recorded = static_cast<DosError>(0x13 + e.code);
        if (dosMajor_ >= 3) {
            DosError extended = dos_.extendedError();
            if (extended == DosError::SharingViolation || extended == DosError::LockViolation) {
                recorded = extended;
            }
        }
        record(recorded);
        deviceError_ = true;
        return pc::CriticalAnswer::Ignore;
    }

    pc::Dos& dos_;
    pc::CriticalErrorHandler saved_;
    std::uint8_t dosMajor_;
    bool deviceError_ = false;
};

// The handles CopyFile holds; each is marked closed before it is closed and the unfinished
// mark is cleared before the deletion, so a clean-up resumed after a device error never
// repeats a step. The destination is written beside the file it replaces and takes its place
// only when whole, so whatever stops the copy (a full disk, a device error, a failed read, a
// killed process) leaves the old file as it was. Only a diskette too full for both is written
// in place; that destination is unfinished from its creation until its last byte is written,
// and removed if the copy stops, so that no partial file passes for the whole one.
struct CopyState {
    static constexpr int Closed = -1;
    int source = Closed;
    int destination = Closed;
    bool inPlace = false;
    bool unfinished = false;
};

// Marks a handle closed and gives the handle that was open.
std::uint16_t takeHandle(int& slot) {
    auto h = static_cast<std::uint16_t>(slot);
    slot = CopyState::Closed;
    return h;
}

void cleanUp(pc::Dos& dos, RoutineGuard& guard, CopyState& s, std::string_view destination) {
    for (;;) {
        try {
            // Closing an unfinished replacement discards it.
            if (s.destination != CopyState::Closed)
                guard.gate(dos.close(takeHandle(s.destination)));
            if (s.unfinished && s.inPlace) {
                s.unfinished = false;
                guard.gate(dos.deleteFile(destination));
            }
            if (s.source != CopyState::Closed) guard.gate(dos.close(takeHandle(s.source)));
            return;
        } catch (const DeviceFailure&) {
        }
    }
}

// The copy is whole: it keeps the source's date and time, and takes the destination's place.
void finish(pc::Dos& dos, RoutineGuard& guard, CopyState& s, pc::DosFileTime written) {
    auto out = static_cast<std::uint16_t>(s.destination);
    auto stamped = guard.gate(dos.setFileTime(out, written));
    if (stamped != DosError::None) record(stamped);
    pc::Dos::WholeFile file{takeHandle(s.destination), s.inPlace};
    s.unfinished = false;
    auto done = guard.gate(dos.finishWhole(file));
    if (done != DosError::None) {
        record(done);
        s.unfinished = s.inPlace;
    }
}

// The source's length, to plan the copy on a diskette; host files give it whole.
std::uint64_t sourceSize(pc::Dos& dos, RoutineGuard& guard, std::uint16_t in) {
    if (auto reader = dos.fileReader(in)) {
        if (auto size = reader.value->size()) return size.value;
    }
    auto end = guard.gate(dos.seek(in, 0, pc::SeekOrigin::End));
    guard.gate(dos.seek(in, 0, pc::SeekOrigin::Start));
    return end ? end.value : 0;
}

// Bytes moved per request when the drives move them themselves: large enough that the
// kernel's own copy runs at full speed, small enough that a device error comes soon.
constexpr std::size_t CopyStep = std::size_t{64} << 20;

void transfer(pc::Dos& dos, RoutineGuard& guard, CopyState& s, std::string_view source,
              std::string_view destination, std::string& buffer) {
    auto in = guard.gate(dos.open(source, pc::OpenMode::Read));
    if (!in) return record(in.error);
    s.source = in.value;
    auto written = guard.gate(dos.fileTime(in.value));
    if (!written) return record(written.error);
    if (!pathFits(destination, 64)) return record(DosError::BadFileName);
    // Creating the destination would cut the source to nothing.
    if (dos.sameFile(source, destination)) return record(DosError::AccessDenied);
    auto out =
        guard.gate(dos.createWhole(destination, [&] { return sourceSize(dos, guard, in.value); }));
    if (!out) return record(out.error);
    s.destination = out.value.handle;
    s.inPlace = out.value.inPlace;
    s.unfinished = true;
    // Where both drives can, the bytes go from file to file without passing through the
    // buffer; the outcomes are those of the loop below, a full disk included.
    for (bool full = false;;) {
        auto moved = guard.gate(dos.copyData(in.value, out.value.handle, CopyStep, full));
        if (!moved && moved.error == DosError::InvalidFunction) break;
        if (!moved) return record(moved.error);
        if (full) return record(DosError::DiskFull);
        if (moved.value == 0) return finish(dos, guard, s, written.value);
    }
    auto bytes = std::as_writable_bytes(std::span(buffer.data(), buffer.size()));
    for (;;) {
        auto got = guard.gate(dos.read(in.value, bytes));
        if (!got) return record(got.error);
        if (got.value == 0) break;
        auto put = guard.gate(dos.write(out.value.handle, bytes.first(got.value)));
        if (!put) return record(put.error);
        if (put.value < got.value) return record(DosError::DiskFull);
    }
    finish(dos, guard, s, written.value);
}

// Runs a routine's body under its guard; a device error ends it with `failed`.
template <class R, class Body>
R guarded(pc::Dos& dos, R failed, Body body) {
    RoutineGuard guard(dos);
    try {
        return body(guard);
    } catch (const DeviceFailure&) {
        return failed;
    }
}

template <class Body>
void guarded(pc::Dos& dos, Body body) {
    RoutineGuard guard(dos);
    try {
        body(guard);
    } catch (const DeviceFailure&) {
    }
}

// A routine that is one request: its paths checked first, its failure recorded.
template <class Request>
void oneRequest(pc::Dos& dos, bool pathsFit, Request request) {
    guarded(dos, [&](RoutineGuard& guard) {
        if (!pathsFit) return record(DosError::BadFileName);
        DosError e = guard.gate(request());
        if (e != DosError::None) record(e);
    });
}

// The first file (not directory or label) the path matches; a path too long is a bad name.
DosError findFile(pc::Dos& dos, RoutineGuard& guard, std::string_view path,
                  pc::DiskTransferArea& search) {
    if (!pathFits(path, 78)) return DosError::BadFileName;
    return guard.gate(dos.findFirst(path, 0x27, search));
}

}  // namespace

std::int32_t DiskFree(pc::Dos& dos, std::string_view drive) {
    return guarded(dos, std::int32_t{0}, [&](RoutineGuard& guard) -> std::int32_t {
        int number = 0;
        if (!drive.empty()) {
            int code = static_cast<unsigned char>(drive.front());
            if (code >= 97) code -= 32;
            number = (code - 64) & 0xFF;  // DOS takes the drive number as one byte
        }
        auto free = guard.gate(dos.diskFree(number));
        if (!free) {
            record(free.error);
            return 0;
        }
        std::uint32_t cluster =
            (std::uint32_t{free.value.bytesPerSector} * free.value.sectorsPerCluster) & 0xFFFF;
        return static_cast<std::int32_t>(cluster * free.value.availableClusters);
    });
}

std::int16_t FileExists(pc::Dos& dos, std::string_view path) {
    return guarded(dos, std::int16_t{0}, [&](RoutineGuard& guard) -> std::int16_t {
        pc::DiskTransferArea search;
        DosError e = findFile(dos, guard, path, search);
        if (e == DosError::None) return -1;
        if (e != DosError::FileNotFound) record(e);
        return 0;
    });
}

std::int32_t FileSize(pc::Dos& dos, std::string_view path) {
    return guarded(dos, std::int32_t{-1}, [&](RoutineGuard& guard) -> std::int32_t {
        pc::DiskTransferArea search;
        DosError e = findFile(dos, guard, path, search);
        if (e != DosError::None) {
            record(e);
            return -1;
        }
        return static_cast<std::int32_t>(search.size());
    });
}

std::unordered_map<std::string, std::int32_t> FileSizes(pc::Dos& dos, std::string_view directory) {
    using Sizes = std::unordered_map<std::string, std::int32_t>;
    return guarded(dos, Sizes{}, [&](RoutineGuard& guard) {
        Sizes sizes;
        pc::DiskTransferArea search;
        DosError e = findFile(dos, guard, std::string(directory) + "*.*", search);
        while (e == DosError::None) {
            sizes.emplace(search.name(), static_cast<std::int32_t>(search.size()));
            e = guard.gate(dos.findNext(search));
        }
        if (e != DosError::FileNotFound && e != DosError::NoMoreFiles) record(e);
        return sizes;
    });
}

void CopyFile(pc::Dos& dos, std::string_view source, std::string_view destination,
              std::string& buffer) {
    RoutineGuard guard(dos);
    dos.flushTypeAhead();
    if (buffer.size() <= 64) return record(DosError::InvalidFunction);
    if (!pathFits(source, 64)) return record(DosError::BadFileName);
    CopyState state;
    try {
        transfer(dos, guard, state, source, destination, buffer);
    } catch (const DeviceFailure&) {
    }
    cleanUp(dos, guard, state, destination);
}

void DeleteFile(pc::Dos& dos, std::string_view path) {
    oneRequest(dos, pathFits(path, 78), [&] { return dos.deleteFile(path); });
}

void MakeDir(pc::Dos& dos, std::string_view path) {
    oneRequest(dos, pathFits(path, 78), [&] { return dos.makeDirectory(path); });
}

void RenameFile(pc::Dos& dos, std::string_view oldPath, std::string_view newPath) {
    oneRequest(dos, pathFits(oldPath, 78) && pathFits(newPath, 64),
               [&] { return dos.rename(oldPath, newPath); });
}

std::int16_t DosVersion(pc::Dos& dos) {
    lastErrorNumber = 0;
    pc::DosVersionNumber v = dos.version();
    return static_cast<std::int16_t>(v.major * 100 + v.minor);
}

std::int16_t LastCallFailed() {
    return lastErrorNumber != 0 ? -1 : 0;
}

std::uint16_t LastErrorNumber() {
    return lastErrorNumber;
}
