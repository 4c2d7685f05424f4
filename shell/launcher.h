#pragma once
// The program launcher's routines: the restart batch file zel.bat that the control panel's
// double click writes into the desktop directory before it leaves "ZEL.BAT" and Enter in the
// keyboard buffer and ends, so that the command interpreter runs the chosen file and then
// the desktop again.

#include <string>
#include <string_view>

#include "pc/dos/dos.h"

namespace shell {

// The restart batch for the directory shown D (`Dir1.Path`), the file F (`File1.FileName`) and
// the desktop directory R with its trailing backslash: 5 lines, or 7 when the first characters
// of D and R differ (compared exactly), each ended by CR LF.
std::string RestartBatch(std::string_view D, std::string_view F, std::string_view R);

// Writes the batch text to path through DOS, replacing what was there; a short write (a
// full disk) is DiskFull.
pc::DosError WriteBatchFile(pc::Dos& dos, const std::string& path, std::string_view text);

}  // namespace shell
