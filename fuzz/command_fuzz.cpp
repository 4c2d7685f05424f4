// Takes the input as a command line (the first byte picks batch expansion or not) and runs
// it through the interpreter's line parser: %-expansion of a batch line, then the cut into
// the commands of a pipe with their redirections. Any crash or sanitizer report is a fault;
// so is a stage with an empty or untrimmed command, a redirection without a file name, or an
// expansion that changes a line holding no "%".

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/command_parse.h"

namespace {

std::optional<std::string> lookup(const void*, std::string_view name) {
    if (name == "PATH") return std::string("C:\\BIN;A:\\");
    if (name == "PIPE") return std::string("a|b > c");
    if (name.size() > 3) return std::string(name) + "%";
    return std::nullopt;
}

void check(bool holds) {
    if (!holds) std::abort();
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string text(line);
    if (data[0] & 1) {
        std::vector<std::string> params{"T.BAT", "one", "%two%", "\"three four\""};
        text = pc::command::expandBatchLine(line, params, nullptr, lookup);
        if (line.find('%') == std::string_view::npos) check(text == line);
    }
    auto stages = pc::command::parsePipeline(text);
    if (!stages) return 0;
    for (const auto& stage : *stages) {
        check(!stage.command.empty());
        check(!isBlank(stage.command.front()) && !isBlank(stage.command.back()));
        for (const std::string* target : {&stage.redirect.input, &stage.redirect.output}) {
            if (target->empty()) continue;
            check(target->find('"') == std::string::npos);
        }
        check(!stage.redirect.append || !stage.redirect.output.empty());
    }
    // A line without quotes or signs is one stage, the line itself trimmed.
    if (text.find_first_of("\"<>|") == std::string::npos && !stages->empty())
        check(stages->size() == 1);
    return 0;
}
