#pragma once
// What a host errno means to DOS: missing files and paths, refusals, and the device errors
// (read-only media, missing media, I/O failures) that go through the critical-error handler.

#include <ctime>

#include "pc/dos/dos_types.h"

namespace pc {

enum class HostOp : std::uint8_t { Lookup, Read, Write };

DosError dosErrorFromErrno(int err, HostOp op);

// Date and time of last writing in DOS's packed form, in local time; dates before 1980 show
// as 1 January 1980 and dates after 2107 as its last second, the range DOS can hold.
DosFileTime dosTimeFromHost(std::time_t t);
std::time_t hostTimeFromDos(DosFileTime t);

}  // namespace pc
