#include "pc/dos/dos_path.h"

#include "pc/dos/dos_names.h"

namespace pc {

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

}  // namespace

DosResult<ParsedPath> parseDosPath(std::string_view text) {
    if (text.size() > MaxPathText) return DosError::PathNotFound;
    ParsedPath parsed;
    if (text.size() >= 2 && text[1] == ':') {
        char letter = text[0];
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        if (letter < 'A' || letter > 'Z') return DosError::InvalidDrive;
        parsed.drive = letter - 'A';
        text.remove_prefix(2);
    }
    if (!text.empty() && isSeparator(text.front())) {
        parsed.absolute = true;
        text.remove_prefix(1);
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isSeparator(text[i])) continue;
        std::string_view part = text.substr(start, i - start);
        start = i + 1;
        // Only a trailing backslash may leave an empty component ("C:\GAMES\").
        if (part.empty()) {
            if (i < text.size()) return DosError::PathNotFound;
            continue;
        }
        parsed.components.emplace_back(part);
    }
    return parsed;
}

DosResult<DosPath> normalize(const DosPath& currentDirectory, const ParsedPath& parsed,
                             bool lastMayHaveWildcards) {
    DosPath out = parsed.absolute ? DosPath{} : currentDirectory;
    for (std::size_t i = 0; i < parsed.components.size(); ++i) {
        const std::string& part = parsed.components[i];
        bool last = i + 1 == parsed.components.size();
        if (part == ".") continue;
        if (part == "..") {
            if (!out.empty()) out.pop_back();
            continue;
        }
        auto name = canonicalShortName(part, last && lastMayHaveWildcards);
        if (!name) return last ? DosError::FileNotFound : DosError::PathNotFound;
        out.push_back(std::move(*name));
    }
    return out;
}

std::string dosPathText(int drive, const DosPath& path) {
    std::string text{static_cast<char>('A' + drive), ':', '\\'};
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i) text += '\\';
        text += path[i];
    }
    return text;
}

}  // namespace pc
