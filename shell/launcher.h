#pragma once
// The program launcher: the control panel's `File1` DblClick writes the restart batch file
// zel.bat into the desktop directory, leaves "ZEL.BAT" and Enter in the keyboard buffer and
// ends the desktop, so that the command interpreter runs the chosen file and then the
// desktop again.

#include <string>
#include <string_view>

#include "engine/engine.h"
#include "pc/machine.h"

namespace shell {

// The restart batch for the directory shown D (`Dir1.Path`), the file F (`File1.FileName`) and
// the desktop directory R with its trailing backslash: 5 lines, or 7 when the first characters
// of D and R differ (compared exactly), each ended by CR LF.
std::string RestartBatch(std::string_view D, std::string_view F, std::string_view R);

// `File1` DblClick of the control panel. A batch file that cannot be written throws the
// engine's error before the keyboard buffer is touched, and the desktop stays.
void File1_DblClick(engine::Engine& e, pc::Machine& machine);

}  // namespace shell
