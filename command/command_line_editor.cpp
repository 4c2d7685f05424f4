#include "command/command_line_editor.h"

namespace pc::command {

std::optional<std::string> LineEditor::read(const KeySource& key, const Echo& echo) {
    std::string line;
    auto copyFromTemplate = [&](std::size_t count) {
        std::size_t from = line.size();
        if (from >= last_.size()) return;
        std::string part = last_.substr(from, count);
        line += part;
        echo(part);
    };
    auto rubOut = [&] {
        if (line.empty()) return;
        line.pop_back();
        echo("\b \b");
    };
    for (;;) {
        auto k = key();
        if (!k) {
            if (line.empty()) return std::nullopt;
            break;
        }
        char c = *k;
        if (c == '\r' || c == '\n') break;
        if (c == '\x03') {
            echo("^C\n");
            return std::string();
        }
        if (c == '\b' || c == '\x7f') {
            rubOut();
            continue;
        }
        if (c == '\x1b') {
            auto second = key();
            if (second && (*second == 'O' || *second == '[')) {
                std::string sequence{'\x1b', *second};
                // CSI sequences run to their final letter or "~"; SS3 ones are one letter.
                for (auto more = key(); more; more = key()) {
                    sequence += *more;
                    if (*second == 'O' || *more == '~' || (*more >= 'A' && *more <= 'Z')) break;
                }
                if (sequence == KeyF3 || sequence == "\x1b[13~")
                    copyFromTemplate(std::string::npos);
                else if (sequence == KeyF1 || sequence == "\x1b[11~" || sequence == "\x1b[C")
                    copyFromTemplate(1);
                else if (sequence == "\x1b[D")
                    rubOut();
                continue;
            }
            // Esc abandons what was typed, as DOS shows it: a backslash and a fresh line.
            echo("\\\n");
            line.clear();
            if (!second) return std::nullopt;
            c = *second;
            if (c == '\r' || c == '\n') break;
            if (static_cast<unsigned char>(c) < ' ') continue;
        }
        if (static_cast<unsigned char>(c) < ' ') continue;
        line += c;
        echo(std::string_view(&line.back(), 1));
    }
    echo("\n");
    last_ = line;
    return line;
}

}  // namespace pc::command
