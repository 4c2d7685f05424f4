#pragma once
// DOS names: the 8.3 form the desktop sees, the short aliases that stand for host names that
// do not fit it, and DOS wildcard matching within the 8-character and 3-character fields.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/ascii.h"

namespace pc {

// A character DOS allows in a file name (upper or lower case letters included).
bool isShortNameChar(char c);

// An upper-case name of 1 to 8 allowed characters, optionally a dot and 1 to 3 more.
bool isValidShortName(std::string_view name);

// Whether an upper-case short name is one of DOS's devices (CON, PRN, AUX, NUL, LPT1-3, COM1-4),
// whatever its extension: DOS opens the device, so no file can be reached by that name.
bool isDeviceName(std::string_view shortName);

// A device DOS opens by name: NUL, CON, the printers PRN (LPT1) to LPT3 and the serial
// ports AUX (COM1) to COM4, in any case, with or without a colon, an extension or a
// directory before it ("C:\DEV\NUL.TXT", "lpt1:").
struct DosDevice {
    enum class Kind { None, Nul, Con, Printer, Serial } kind = Kind::None;
    int unit = 0;      // 1 to 4 for a printer or a serial port
    std::string name;  // as DOS names it in its messages: "PRN", "COM2"
};
DosDevice dosDevice(std::string_view path);

// The name DOS makes of one path component: upper-cased, each field cut to its length as DOS
// does, checked character by character. With allowWildcards, '*' and '?' may appear.
// Empty when DOS would refuse the name.
std::optional<std::string> canonicalShortName(std::string_view component, bool allowWildcards);

bool hasWildcards(std::string_view s);

// Whether a canonical pattern ("*.*", "A?C.TXT", "*") matches a short name; "." and ".."
// are names with an empty extension. "*" alone matches names without an extension only.
bool matchesPattern(std::string_view pattern, std::string_view shortName);

// The same match with the pattern taken apart once, for the names of a whole directory.
class NamePattern {
  public:
    explicit NamePattern(std::string_view pattern);
    bool matches(std::string_view shortName) const;

  private:
    std::array<char, 11> fields_;
    bool matchesAll_;  // every character a wildcard, as in "*.*"
};

// The short names of one host directory's entries, given sorted bytewise (without "." and
// ".."); the result is aligned with the input. Valid names claim themselves first, the rest
// get aliases NAME~N.EXT unique among all names of the directory.
std::vector<std::string> assignShortNames(std::span<const std::string> sortedHostNames);

}  // namespace pc
