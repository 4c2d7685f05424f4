#pragma once
// The directory file TELE.DAT, opened by that bare name in the DOS current directory (the
// desktop's own). Line 1 is the configuration line, every other line an entry; the window
// never writes the file. Reading stops at a Ctrl-Z; lines end in CR LF, and a bare CR or LF
// left by another editor ends a line too. A file that is missing or cannot be read is an
// empty directory: the window shows no message for it, and DOS's abort/retry/fail question
// never reaches the user while the file is read.

#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos.h"

namespace phone {

inline constexpr std::string_view TeleFileName = "TELE.DAT";

// Every line of the file in order, the configuration line first; none when it cannot be read.
std::vector<std::string> ReadTeleFile(pc::Dos& dos);

// The lines of a text, as ReadTeleFile splits them.
std::vector<std::string> TextLines(std::string_view text);

}  // namespace phone
