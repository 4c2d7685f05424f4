#include "command/batch_file.h"

#include "command/command_text.h"

namespace pc::command {

std::optional<std::vector<std::string>> readBatchFile(Dos& dos, std::string_view path) {
    auto read = readDosFile(dos, path);
    if (!read) return std::nullopt;
    std::string text = std::move(*read);
    if (auto eof = text.find('\x1A'); eof != std::string::npos) text.resize(eof);

    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> splitWords(std::string_view line) {
    return splitAt(line, isBlank);
}

CommandLine splitCommand(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !isBlank(line[i])) {
        char c = line[i];
        if ((c == '\\' || c == '.' || c == '/') && isBuiltinPrefix(line.substr(start, i - start)))
            break;
        ++i;
    }
    CommandLine cmd;
    cmd.name = std::string(line.substr(start, i - start));
    cmd.rest = std::string(line.substr(i));
    while (i < line.size() && isBlank(line[i])) ++i;
    cmd.tail = std::string(line.substr(i));
    while (!cmd.tail.empty() && isBlank(cmd.tail.back())) cmd.tail.pop_back();
    return cmd;
}

std::string substituteParameters(std::string_view line, const std::vector<std::string>& params) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '%' && i + 1 < line.size()) {
            char next = line[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (next >= '0' && next <= '9') {
                auto n = static_cast<std::size_t>(next - '0');
                if (n < params.size()) out += params[n];
                ++i;
                continue;
            }
        }
        out += line[i];
    }
    return out;
}

}  // namespace pc::command
