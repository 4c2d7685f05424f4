#pragma once
// The DOS file and disk routines the windows share. None shows a message or raises an error:
// each answers with its result and records the outcome in one last-error number that
// LastCallFailed tests right afterwards. DOS device errors (no diskette, door open,
// write-protected, read or write fault) never reach the user: while a routine runs its own
// critical-error handler is in force, and a device error ends the routine with its failure
// result, the files it opened closed.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pc/dos/dos.h"

// Free bytes on the drive named by the first character of drive (empty = current drive);
// 0 on failure.
std::int32_t DiskFree(pc::Dos& dos, std::string_view drive);

// -1 when a file (not a directory or label) matches path, whose last part may hold wildcards;
// else 0. A plain file-not-found leaves the last-error number at 0.
std::int16_t FileExists(pc::Dos& dos, std::string_view path);

// Size of the first file matching path; -1 on any failure, not found included.
std::int32_t FileSize(pc::Dos& dos, std::string_view path);

// The size of every file (not directory or label) of one directory by its DOS name, in one
// search of the directory: FileSize's answer for each without a search per file. directory
// ends in a backslash or is a drive root ("C:\\"). Empty on failure.
std::unordered_map<std::string, std::int32_t> FileSizes(pc::Dos& dos, std::string_view directory);

// Copies source to destination in chunks of the buffer's length (more than 64 characters),
// or file to file by the kernel where both are host files, keeping the source's date and time.
// An existing destination is replaced whole: it holds the old contents or the new at every
// instant, and a copy that stops part-way (a full disk, a device error, a failed read, a killed
// process) leaves it as it was, or no file where there was none. Only on a diskette with room
// for the new file just in the old one's clusters is it written in place, as DOS does, and
// removed if the copy stops; a copy that cannot fit even so fails as a full disk before
// anything is written. A destination that is the source itself, or a read-only file, fails
// before anything is changed.
void CopyFile(pc::Dos& dos, std::string_view source, std::string_view destination,
              std::string& buffer);

void DeleteFile(pc::Dos& dos, std::string_view path);
void MakeDir(pc::Dos& dos, std::string_view path);
// Renames, or moves to another directory of the same drive.
void RenameFile(pc::Dos& dos, std::string_view oldPath, std::string_view newPath);

// Major x 100 + minor: 622 for DOS 6.22.
std::int16_t DosVersion(pc::Dos& dos);

// -1 when the routine called last failed, else 0.
std::int16_t LastCallFailed();

// The last-error number itself (a DOS error code; 0 = success).
std::uint16_t LastErrorNumber();
