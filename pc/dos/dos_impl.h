#pragma once
// The state behind pc::Dos, shared by the files that implement its service families.

#include <deque>
#include <map>
#include <unordered_map>

#include "pc/dos/dos.h"
#include "pc/dos/dos_path.h"

namespace pc {

class BiosDataArea;

struct Dos::Impl {
    struct OpenFile {
        int drive = 0;
        std::unique_ptr<DriveFile> file;
        ReplacementFile* replacement = nullptr;  // the same object, when it is one
    };
    struct Search {
        std::vector<DosDirEntry> matches;
    };

    std::vector<std::unique_ptr<Drive>> drives;
    DosVersionNumber version;
    int current = 0;
    std::vector<DosPath> currentDirs;
    std::map<std::uint16_t, OpenFile> handles;
    std::unordered_map<std::uint32_t, Search> searches;
    std::deque<std::uint32_t> searchOrder;
    std::uint32_t nextSearch = 1;
    CriticalErrorHandler handler;
    DosError lastError = DosError::None;
    BiosDataArea* bios = nullptr;

    static constexpr int MaxRetries = 32;
    static constexpr std::size_t MaxSearches = 32;
    static constexpr std::uint16_t FirstHandle = 5;
    static constexpr std::uint16_t MaxHandles = 250;

    static DosError errorOf(DosError e) { return e; }
    template <class T>
    static DosError errorOf(const DosResult<T>& r) {
        return r.error;
    }

    // Runs one drive request: records its error and hands a device error to the
    // critical-error handler, repeating the request while the handler answers Retry.
    template <class F>
    auto request(int drive, bool writing, F&& f) -> decltype(f()) {
        for (int attempt = 0;; ++attempt) {
            auto r = f();
            DosError e = errorOf(r);
            lastError = e;
            if (!isDeviceError(e)) return r;
            CriticalError ce{e, criticalCode(e), drive, writing};
            CriticalAnswer answer = handler ? handler(ce) : CriticalAnswer::Fail;
            lastError = e;
            if (answer != CriticalAnswer::Retry || attempt >= MaxRetries) return r;
        }
    }

    template <class T>
    T fail(DosError e) {
        lastError = e;
        return T(e);
    }

    bool driveExists(int d) const {
        return d >= 0 && d < static_cast<int>(drives.size()) && drives[d] != nullptr;
    }
    DosResult<ResolvedPath> resolve(std::string_view text, bool wildcards) const;
    OpenFile* handle(std::uint16_t h);
    // The file a new handle is to name: resolved, not a drive's root, a handle free for it.
    DosResult<ResolvedPath> newHandleTarget(std::string_view path) const;
    // Gives the file the lowest free handle.
    std::uint16_t addHandle(OpenFile file);
};

}  // namespace pc
