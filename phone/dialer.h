#pragma once
// What the dialer sends, worked out from the directory's configuration line and the entry
// text, apart from the window and the port: the number for DIAL (the local part when the
// exchange is the user's own) and for FORCE (the whole number field), the DOS device string
// of the modem's port, and the Hayes command line. Positions count from 1, as the directory
// file's layout does; a text shorter than a field gives what it has.

#include <string>
#include <string_view>

namespace phone {

// The last n characters (the whole text when it is shorter).
std::string rightOf(std::string_view text, std::size_t n);
// n characters from position start (1-based); empty past the end.
std::string midOf(std::string_view text, std::size_t start, std::size_t n);
// Without leading and trailing spaces.
std::string withoutSpaces(std::string_view text);

// Characters of the number field: the last 14 of an entry, of which 3 to 5 are the exchange,
// and the local part, the last 8.
inline constexpr std::size_t NumberField = 14;
inline constexpr std::size_t LocalPart = 8;

// DIAL: the whole number field, or the local part when its exchange is the configuration
// line's local exchange (its last three characters).
std::string DialNumber(std::string_view config, std::string_view entry);
// FORCE: the whole number field.
std::string ForceNumber(std::string_view entry);
// "COM" + the configuration line's third character + ": 2400,N,8,1,DS".
std::string DialDevice(std::string_view config);
// The tone-dial command line, CR LF ended.
std::string DialCommand(std::string_view number);

}  // namespace phone
