#pragma once
// Small pieces the internal commands share: text cases and blanks, DOS's device names,
// whole files read and redirection files opened through DOS, wildcard names, and numbers,
// dates and times written as DOS writes them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/ascii.h"
#include "pc/dos/dos.h"
#include "pc/dos/dos_names.h"

namespace pc::command {

std::string_view trimBlanks(std::string_view s);
// A label as GOTO and ":label" compare it: upper case, up to the first blank, 8 characters.
std::string labelName(std::string_view text);
// Batch parameters: split at blanks, tabs, commas, semicolons and "=", as DOS splits them.
std::vector<std::string> splitParameters(std::string_view tail);

// COMMAND or COMMAND.COM, with or without a directory: the interpreter itself.
bool isCommandShellName(std::string_view name);

// A whole file read through DOS; nullopt when it cannot be read.
std::optional<std::string> readDosFile(Dos& dos, std::string_view path);
// The file a ">" creates (cut to length zero) or a ">>" opens at its end (creating it).
DosResult<std::uint16_t> openForRedirection(Dos& dos, std::string_view path, bool append);
// DOS's words for a redirection file that cannot be made or written, one or two lines.
std::string redirectionFailure(Dos& dos, std::string_view path, DosError error);
// The device error as DOS reports it: "Write protect error writing drive A".
std::string deviceErrorText(DosError error, int drive, bool writing);

// Whether the path names a directory (a root, "." and ".." included).
bool isDirectory(Dos& dos, std::string_view path);
// The path with a file name joined on: "C:\\" + "X" and "C:" + "X" need no backslash.
std::string joinPath(std::string_view dir, std::string_view name);

// The name a wildcard target gives a source name: "*.BAK" over "NOTES.TXT" is "NOTES.BAK".
std::string applyWildcards(std::string_view source, std::string_view pattern);
// The directory part of a path with its separator ("C:\DIR\", "A:", ""), and the rest.
std::pair<std::string, std::string> splitDirectory(std::string_view path);

// 1234567 as "1,234,567".
std::string groupedNumber(std::uint64_t n);
// The text right-aligned (or left-aligned) in a field of the width.
std::string rightAligned(std::string_view text, std::size_t width);
std::string leftAligned(std::string_view text, std::size_t width);
// "12-25-26" and " 1:05p", as DIR lists them.
std::string dirDate(DosFileTime t);
std::string dirTime(DosFileTime t);

}  // namespace pc::command
