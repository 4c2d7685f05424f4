#pragma once
// The launcher's machine-level routines: the running program's own DOS path, and filling
// the BIOS keyboard buffer with keystrokes for the command interpreter to read.

#include <string>
#include <string_view>

#include "pc/bios_data.h"
#include "pc/machine.h"

// The program's full DOS path, "C:\ZEL\ZELDESK.EXE"; empty below DOS 3.0.
std::string ProgramPath(pc::Machine& machine);

// Replaces the keyboard buffer's contents with the keystrokes of keys: each byte is one
// keystroke, a zero byte and the byte after it one extended key (the second byte its scan
// code). The buffer holds 15 keystrokes; the rest of a longer string is dropped.
void StuffKeys(pc::BiosDataArea& bios, std::string_view keys);
