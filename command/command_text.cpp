#include "command/command_text.h"

#include <array>
#include <cctype>

namespace pc::command {

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string labelName(std::string_view text) {
    text = trimBlanks(text);
    std::size_t end = 0;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && end < 8) ++end;
    return upperAscii(text.substr(0, end));
}

std::vector<std::string> splitParameters(std::string_view tail) {
    std::vector<std::string> words;
    auto isDelimiter = [](char c) {
        return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=';
    };
    std::size_t i = 0;
    while (i < tail.size()) {
        while (i < tail.size() && isDelimiter(tail[i])) ++i;
        std::size_t start = i;
        while (i < tail.size() && !isDelimiter(tail[i])) ++i;
        if (i > start) words.emplace_back(tail.substr(start, i - start));
    }
    return words;
}

bool isCommandShellName(std::string_view name) {
    std::string base = upperAscii(splitDirectory(name).second);
    return base == "COMMAND" || base == "COMMAND.COM";
}

std::optional<std::string> readDosFile(Dos& dos, std::string_view path) {
    auto handle = dos.open(path, OpenMode::Read);
    if (!handle) return std::nullopt;
    std::string text;
    std::array<std::byte, 8192> buffer{};
    for (;;) {
        auto n = dos.read(handle.value, buffer);
        if (!n) {
            dos.close(handle.value);
            return std::nullopt;
        }
        if (n.value == 0) break;
        text.append(reinterpret_cast<const char*>(buffer.data()), n.value);
    }
    dos.close(handle.value);
    return text;
}

DosResult<std::uint16_t> openForRedirection(Dos& dos, std::string_view path, bool append) {
    if (append) {
        auto handle = dos.open(path, OpenMode::Write);
        if (handle) {
            auto end = dos.seek(handle.value, 0, SeekOrigin::End);
            if (!end) {
                dos.close(handle.value);
                return end.error;
            }
            return handle;
        }
        if (handle.error != DosError::FileNotFound) return handle.error;
    }
    return dos.create(path, 0);
}

std::string deviceErrorText(DosError error, int drive, bool writing) {
    std::string what;
    switch (error) {
        case DosError::WriteProtected:
            what = "Write protect error";
            break;
        case DosError::DriveNotReady:
            what = "Not ready error";
            break;
        case DosError::CrcError:
            what = "Data error";
            break;
        case DosError::SeekError:
            what = "Seek error";
            break;
        case DosError::SectorNotFound:
            what = "Sector not found error";
            break;
        case DosError::WriteFault:
            what = "Write fault error";
            break;
        case DosError::ReadFault:
            what = "Read fault error";
            break;
        default:
            what = "General failure error";
            break;
    }
    std::string letter = drive >= 0 ? std::string(1, static_cast<char>('A' + drive)) : "?";
    return what + (writing ? " writing drive " : " reading drive ") + letter + "\n";
}

std::string redirectionFailure(Dos& dos, std::string_view path, DosError error) {
    if (error == DosError::DiskFull) return "Insufficient disk space\n";
    if (isDeviceError(error)) {
        auto r = dos.resolve(path);
        int drive = r ? r.value.drive : dos.currentDrive();
        return deviceErrorText(error, drive, true) + "File creation error\n";
    }
    return "File creation error\n";
}

bool isDirectory(Dos& dos, std::string_view path) {
    std::string text(path);
    // "C:\DIR\" means the directory itself.
    if (text.size() > 1 && text.back() == '\\' && text[text.size() - 2] != ':') text.pop_back();
    auto r = dos.resolve(text);
    if (!r) return false;
    Drive* drive = dos.drive(r.value.drive);
    if (!drive) return false;
    auto st = drive->stat(r.value.path);
    return st && (st.value.attributes & attr::Directory);
}

std::string joinPath(std::string_view dir, std::string_view name) {
    std::string p(dir);
    if (!p.empty() && p.back() != '\\' && p.back() != ':') p += '\\';
    return p + std::string(name);
}

std::string applyWildcards(std::string_view source, std::string_view pattern) {
    auto cut = [](std::string_view n) {
        std::size_t dot = n.find('.');
        if (dot == std::string_view::npos) return std::pair{n, std::string_view{}};
        return std::pair{n.substr(0, dot), n.substr(dot + 1)};
    };
    auto [sn, se] = cut(source);
    auto [pn, pe] = cut(pattern);
    auto part = [](std::string_view s, std::string_view p) {
        std::string r;
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (p[i] == '*') {
                if (i < s.size()) r += s.substr(i);
                break;
            }
            if (p[i] == '?') {
                if (i < s.size()) r += s[i];
            } else {
                r += p[i];
            }
        }
        return r;
    };
    std::string name = part(sn, pn);
    std::string ext = part(se, pe);
    return ext.empty() ? name : name + "." + ext;
}

std::pair<std::string, std::string> splitDirectory(std::string_view path) {
    std::size_t cut = path.find_last_of("\\:");
    if (cut == std::string_view::npos) return {"", std::string(path)};
    return {std::string(path.substr(0, cut + 1)), std::string(path.substr(cut + 1))};
}

std::string groupedNumber(std::uint64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string rightAligned(std::string_view text, std::size_t width) {
    std::string out = text.size() < width ? std::string(width - text.size(), ' ') : "";
    return out + std::string(text);
}

std::string leftAligned(std::string_view text, std::size_t width) {
    std::string out(text);
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out;
}

namespace {
std::string twoDigits(unsigned v) {
    return std::string(1, static_cast<char>('0' + v / 10 % 10)) + static_cast<char>('0' + v % 10);
}
}  // namespace

std::string dirDate(DosFileTime t) {
    unsigned year = 1980u + (t.date >> 9);
    unsigned month = (t.date >> 5) & 0x0F;
    unsigned day = t.date & 0x1F;
    return twoDigits(month) + "-" + twoDigits(day) + "-" + twoDigits(year % 100);
}

std::string dirTime(DosFileTime t) {
    unsigned hour = t.time >> 11;
    unsigned minute = (t.time >> 5) & 0x3F;
    char half = hour >= 12 ? 'p' : 'a';
    unsigned h12 = hour % 12 == 0 ? 12 : hour % 12;
    return rightAligned(std::to_string(h12) + ":" + twoDigits(minute) + half, 6);
}

}  // namespace pc::command
