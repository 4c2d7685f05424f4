#include "command/command_parse.h"

#include <cctype>

#include "command/command_text.h"

namespace pc::command {

namespace {

// The file name after a redirection sign at i: blanks skipped, then up to a blank or another
// sign. i ends after it.
std::string redirectTarget(std::string_view line, std::size_t& i) {
    while (i < line.size() && isBlank(line[i])) ++i;
    std::string name;
    bool quoted = false;
    while (i < line.size()) {
        char c = line[i];
        if (c == '"') quoted = !quoted;
        if (!quoted && (isBlank(c) || c == '<' || c == '>' || c == '|')) break;
        if (c != '"') name += c;
        ++i;
    }
    return name;
}

}  // namespace

std::optional<std::vector<PipeStage>> parsePipeline(std::string_view line) {
    std::vector<PipeStage> stages;
    PipeStage stage;
    std::string command;
    bool quoted = false;
    auto finish = [&]() -> bool {
        stage.command = trimBlanks(command);
        command.clear();
        if (stage.command.empty()) return false;
        stages.push_back(std::move(stage));
        stage = {};
        return true;
    };
    for (std::size_t i = 0; i < line.size();) {
        char c = line[i];
        if (c == '"') quoted = !quoted;
        if (quoted || (c != '<' && c != '>' && c != '|')) {
            command += c;
            ++i;
            continue;
        }
        ++i;
        if (c == '|') {
            if (!finish()) return std::nullopt;
            continue;
        }
        bool append = c == '>' && i < line.size() && line[i] == '>';
        if (append) ++i;
        std::string target = redirectTarget(line, i);
        if (target.empty()) return std::nullopt;
        if (c == '<') {
            stage.redirect.input = std::move(target);
        } else {
            stage.redirect.output = std::move(target);
            stage.redirect.append = append;
        }
        // The command goes on after the file name as if the redirection had been a blank.
        command += ' ';
    }
    if (!finish()) {
        if (!stages.empty() || !stage.redirect.input.empty() || !stage.redirect.output.empty())
            return std::nullopt;
    }
    return stages;
}

std::string expandBatchLine(std::string_view line, const std::vector<std::string>& params,
                            const void* context, VariableLookup lookup) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 >= line.size()) break;  // a lone % at the end is dropped
        char next = line[i + 1];
        if (next == '%') {
            out += '%';
            ++i;
        } else if (next >= '0' && next <= '9') {
            auto n = static_cast<std::size_t>(next - '0');
            if (n < params.size()) out += params[n];
            ++i;
        } else {
            std::size_t close = line.find('%', i + 1);
            if (close == std::string_view::npos) continue;  // dropped, the rest stays
            std::string name(line.substr(i + 1, close - i - 1));
            for (char& ch : name)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (lookup)
                if (auto value = lookup(context, name)) out += *value;
            i = close;
        }
    }
    return out;
}

}  // namespace pc::command
