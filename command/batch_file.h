#pragma once
// Batch files and typed lines as the command interpreter reads them: the lines of a batch
// file read through DOS (so diskettes work too), words split at blanks and tabs only, and
// the replaceable parameters %0 to %9. Nothing here ever reaches a host shell: ";", "&&",
// "$(...)" and quotes are ordinary characters.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos.h"

namespace pc::command {

// The lines of a batch file, CR LF or LF ended, up to a Ctrl-Z; nullopt when DOS cannot read it.
std::optional<std::vector<std::string>> readBatchFile(Dos& dos, std::string_view path);

// The words of a line, split at blanks and tabs.
std::vector<std::string> splitWords(std::string_view line);

// A command line cut into the command's name and the rest as DOS hands it to the program.
// A name ends at a blank or at a "\", "." or "/" that follows a built-in command, so
// "cd\" and "cd.." read as DOS reads them.
struct CommandLine {
    std::string name;  // as typed
    std::string tail;  // the rest, leading blanks dropped
    std::string rest;  // everything after the name, as typed (ECHO keeps its blanks)
};
CommandLine splitCommand(std::string_view line);
// Whether word names a built-in command that a "\", "." or "/" may follow without a blank.
bool isBuiltinPrefix(std::string_view word);

// The line with %0..%9 replaced by the batch parameters (missing ones are empty) and %%
// by one %.
std::string substituteParameters(std::string_view line, const std::vector<std::string>& params);

}  // namespace pc::command
