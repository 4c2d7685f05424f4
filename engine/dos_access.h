#pragma once
// How the drive, directory and file lists reach DOS: device errors are failed quietly (no
// critical-error prompt) and come back as trappable EngineErrors; paths are resolved by the
// lists themselves, so DOS's current drive and directories never move.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/list_controls.h"
#include "pc/dos/dos.h"

namespace engine {

pc::Dos& dosOf(const Control& c);

// Fails device errors at once for as long as a list reads the disk.
class QuietErrors {
  public:
    explicit QuietErrors(pc::Dos& dos);
    ~QuietErrors();
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

  private:
    pc::Dos& dos_;
    pc::CriticalErrorHandler saved_;
};

// A directory named by a full or relative path or a drive text ("a:" for that drive's
// current directory), checked to be readable now, with its entries' names and attributes
// (read-only left out: the lists that need it search for themselves).
struct Place {
    pc::ResolvedPath where;
    std::vector<pc::DosDirEntry> entries;
};
Place readPlace(pc::Dos& dos, std::string_view text);
// The same directory checked to be there now with one lookup, its entries left unread.
pc::ResolvedPath findPlace(pc::Dos& dos, std::string_view text);

// While a list on a visible form reads a directory long enough to be felt (the drive tells
// every few thousand entries), the form shows the busy pointer and the list the count read so
// far instead of its items; both are as they were again when the guard ends. A watcher the
// drive had before goes on being told.
class ListingShown {
  public:
    // `path`: the full or relative path or the drive text the list is about to read.
    ListingShown(ScrollingList& list, pc::Dos& dos, std::string_view path);
    ~ListingShown();
    ListingShown(const ListingShown&) = delete;
    ListingShown& operator=(const ListingShown&) = delete;

  private:
    void read(std::size_t entries);
    ScrollingList& list_;
    pc::Drive* drive_ = nullptr;
    pc::Drive::ListingProgress before_;
    std::optional<int> pointerBefore_;  // the form's own pointer, while the busy one stands in
};

int driveNumber(char letter);  // 0 = A
// The directory prefix: a root is used as it is, any longer path gets a backslash.
std::string prefixOf(const std::string& path);

}  // namespace engine
