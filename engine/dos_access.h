#pragma once
// How the drive, directory and file lists reach DOS: device errors are failed quietly (no
// critical-error prompt) and come back as trappable EngineErrors; paths are resolved by the
// lists themselves, so DOS's current drive and directories never move.

#include <string>
#include <string_view>
#include <vector>

#include "engine/control.h"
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

int driveNumber(char letter);  // 0 = A
// The directory prefix: a root is used as it is, any longer path gets a backslash.
std::string prefixOf(const std::string& path);

}  // namespace engine
