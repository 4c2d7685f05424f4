#pragma once
// A command line as the interpreter reads it before running it: the replaceable parameters
// and environment variables of a batch line expanded, then the line cut at "|" into the
// commands of a pipe, each with its "<", ">" and ">>" taken out. Text inside double quotes
// is never cut. Nothing here ever reaches a host shell.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::command {

struct Redirection {
    std::string input;   // "< file", empty when none
    std::string output;  // "> file" or ">> file", empty when none
    bool append = false;
};

struct PipeStage {
    std::string command;  // the command with its redirections taken out, blanks trimmed
    Redirection redirect;
};

// The stages of a line, first to last; nullopt when a redirection has no file name or a
// pipe has an empty side (DOS's "Syntax error"). An empty line gives no stage.
std::optional<std::vector<PipeStage>> parsePipeline(std::string_view line);

// Looks up an environment variable by its upper-case name.
using VariableLookup = std::optional<std::string> (*)(const void* context, std::string_view name);

// A batch line with %0..%9 replaced by the parameters (missing ones empty), %% by one %, and
// %NAME% by the variable's value (empty when unset). A lone % with no closing one is dropped.
std::string expandBatchLine(std::string_view line, const std::vector<std::string>& params,
                            const void* context, VariableLookup lookup);

}  // namespace pc::command
