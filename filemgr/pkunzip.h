#pragma once
// PKUNZIP, the archive extractor the file manager's UNZIP runs: every member of a zip archive
// goes into a target directory given as a DOS path, on a host drive with its name as it
// stands, on a diskette image with a valid 8.3 name per component. Reading and decoding are
// libarchive's. A member that would land outside the target (an absolute name, a drive, a
// ".." component), a link and a device are refused; an existing file is overwritten only when
// the user says so.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos.h"

namespace filemgr {

// Exit codes, worst one wins.
enum class UnzipExit : int {
    Ok = 0,
    Skipped = 1,      // some members refused, encrypted or not overwritten
    Damaged = 2,      // the archive is not a readable zip archive, or breaks off
    NoArchive = 3,    // the archive cannot be opened
    BadTarget = 4,    // the target is not a directory that can be reached
    WriteFailed = 5,  // the target disk is full or cannot be written
};

// What the extractor says and asks. ask gets the question and answers 'y' (yes), 'n' (no),
// 'a' (yes to all) or 'q' (stop); without one every existing file is kept.
struct UnzipConsole {
    std::function<void(std::string_view line)> say;
    std::function<char(std::string_view question)> ask;
};

// A member that expands past `ratio` times the archive's whole size, and past `floor` bytes,
// is refused as an archive bomb (ratio 0 turns the check off). A member that would not fit in
// the target's free space is refused before it is written.
struct UnzipOptions {
    unsigned ratio = 100;
    std::uint64_t floor = std::uint64_t{1} << 30;
};

// The bytes a member of an archive of archiveSize bytes may expand to; 0 for no limit.
std::uint64_t MemberLimit(const UnzipOptions& options, std::uint64_t archiveSize);

// The components of a member name when it stays inside the target, else nothing. Both "/"
// and "\" separate; "." components and a trailing separator drop out.
std::optional<std::vector<std::string>> SafeMemberPath(std::string_view name);

// One component as DOS would take it: upper case, characters DOS forbids as "_", at most 8
// characters before the last dot and 3 after it. Empty when nothing is left.
std::string ShortMemberName(std::string_view component);

// Extracts the archive (a DOS path) into target (a DOS directory, "C:\DL\" or "A:\").
UnzipExit Pkunzip(pc::Dos& dos, std::string_view archive, std::string_view target,
                  const UnzipConsole& console, const UnzipOptions& options = {});

// The same over archive bytes in memory, for the fuzz target.
UnzipExit PkunzipBytes(pc::Dos& dos, std::span<const std::byte> archive, std::string_view target,
                       const UnzipConsole& console, const UnzipOptions& options = {});

}  // namespace filemgr
