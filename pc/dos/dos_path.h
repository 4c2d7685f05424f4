#pragma once
// DOS path text ("C:\GAMES\PAC.EXE", "..\X", "A:FILE", "\ROOT.TXT"): its drive, whether it
// starts at the root, and its components, then resolved against a drive's current
// directory into canonical 8.3 components. ".." at a root stays at the root, so no path
// climbs out of its drive.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos_types.h"
#include "pc/dos/drive.h"

namespace pc {

// Longest path text DOS takes (its 128-byte buffer with the terminating zero).
inline constexpr std::size_t MaxPathText = 127;

struct ParsedPath {
    std::optional<int> drive;             // 0 = A, when the text names one
    bool absolute = false;                // starts with a backslash after the drive
    std::vector<std::string> components;  // as written, "." and ".." included
};

DosResult<ParsedPath> parseDosPath(std::string_view text);

// The canonical path below the root: "." dropped, ".." climbing (never above the root), every
// other component made canonical. The last component may hold wildcards when allowed; any
// invalid component gives PathNotFound, or FileNotFound when it is the last.
DosResult<DosPath> normalize(const DosPath& currentDirectory, const ParsedPath& parsed,
                             bool lastMayHaveWildcards);

// "C:\" for the root, else "C:\DIR\SUB".
std::string dosPathText(int drive, const DosPath& path);

}  // namespace pc
