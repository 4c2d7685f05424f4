// The interpreter's commands on the machine: VER, VOL, PATH, PROMPT, DATE and TIME, and the
// prompt that PROMPT describes.
#include <cstdio>
#include <ctime>

#include "command/batch_file.h"
#include "command/command_interpreter.h"
#include "command/command_text.h"

namespace pc::command {

namespace {

constexpr const char* DayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::tm localTime(std::chrono::system_clock::time_point t) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    ::localtime_r(&seconds, &tm);
    return tm;
}

std::string dateText(const std::tm& tm) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %02d-%02d-%04d", DayNames[tm.tm_wday % 7], tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_year + 1900);
    return text;
}

std::string timeText(const std::tm& tm, int hundredths) {
    char text[32];
    int h12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    std::snprintf(text, sizeof text, "%2d:%02d:%02d.%02d%c", h12, tm.tm_min, tm.tm_sec, hundredths,
                  tm.tm_hour >= 12 ? 'p' : 'a');
    return text;
}

// Numbers of a date or time typed as "12-25-26" or "13:05": at most count fields.
std::vector<int> fields(std::string_view text, std::string_view separators) {
    std::vector<int> values;
    int value = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            if (value > 9999) return {};
        } else if (separators.find(c) != std::string_view::npos && value >= 0) {
            values.push_back(value);
            value = -1;
        } else {
            return {};
        }
    }
    if (value >= 0) values.push_back(value);
    return values;
}

}  // namespace

std::chrono::system_clock::time_point CommandInterpreter::now() const {
    auto t = settings_.now ? settings_.now() : std::chrono::system_clock::now();
    return t + clockOffset_;
}

std::string CommandInterpreter::prompt() const {
    std::string pattern = variable("PROMPT").value_or("$p$g");
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '$' || i + 1 >= pattern.size()) {
            text += pattern[i];
            continue;
        }
        char code = static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[++i])));
        switch (code) {
            case 'P': {
                auto dir = dos_.currentDirectory(dos_.currentDrive());
                text += dir ? dir.value
                            : std::string(1, static_cast<char>('A' + dos_.currentDrive())) + ":";
                break;
            }
            case 'N':
                text += static_cast<char>('A' + dos_.currentDrive());
                break;
            case 'G':
                text += '>';
                break;
            case 'L':
                text += '<';
                break;
            case 'B':
                text += '|';
                break;
            case 'Q':
                text += '=';
                break;
            case '$':
                text += '$';
                break;
            case '_':
                text += '\n';
                break;
            case 'E':
                text += '\x1b';
                break;
            case 'H':
                if (!text.empty()) text.pop_back();
                break;
            case 'D':
                text += dateText(localTime(now()));
                break;
            case 'T':
                text += timeText(localTime(now()), 0);
                break;
            case 'V': {
                auto v = dos_.version();
                text += "MS-DOS Version " + std::to_string(v.major) + "." +
                        (v.minor < 10 ? "0" : "") + std::to_string(v.minor);
                break;
            }
            default:
                break;
        }
    }
    return text;
}

CommandInterpreter::Step CommandInterpreter::verCommand(const std::string&) {
    auto v = dos_.version();
    out("\nMS-DOS Version " + std::to_string(v.major) + "." + (v.minor < 10 ? "0" : "") +
        std::to_string(v.minor) + "\n\n");
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::volCommand(const std::string& tail) {
    int drive = dos_.currentDrive();
    auto words = splitWords(tail);
    if (!words.empty()) {
        auto r = dos_.resolve(words.front());
        if (!r || !dos_.driveExists(r.value.drive)) {
            out("Invalid drive specification\n");
            return Step::Failed;
        }
        drive = r.value.drive;
    }
    out("\n");
    volumeHeader(drive);
    out("\n");
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::pathCommand(const std::string& tail) {
    std::string_view text = trimBlanks(tail);
    if (!text.empty() && text.front() == '=') text = trimBlanks(text.substr(1));
    if (text.empty()) {
        auto path = variable("PATH");
        out(path && !path->empty() ? "PATH=" + *path + "\n" : "No Path\n");
        return Step::Next;
    }
    setVariable("PATH", text == ";" ? std::string() : upperAscii(text));
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::promptCommand(const std::string& tail) {
    std::string_view text = trimBlanks(tail);
    if (!text.empty() && text.front() == '=') text = trimBlanks(text.substr(1));
    setVariable("PROMPT", text.empty() ? std::string("$p$g") : std::string(text));
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::dateCommand(const std::string& tail) {
    auto apply = [this](std::string_view text) {
        auto v = fields(trimBlanks(text), "-/.");
        if (v.size() != 3) return false;
        int year = v[2] < 80 ? 2000 + v[2] : v[2] < 100 ? 1900 + v[2] : v[2];
        if (v[0] < 1 || v[0] > 12 || v[1] < 1 || v[1] > 31 || year < 1980 || year > 2099)
            return false;
        std::tm tm = localTime(now());
        std::tm wanted = tm;
        wanted.tm_year = year - 1900;
        wanted.tm_mon = v[0] - 1;
        wanted.tm_mday = v[1];
        wanted.tm_isdst = -1;
        std::tm check = wanted;
        std::time_t target = std::mktime(&check);
        if (check.tm_mday != v[1]) return false;  // 02-30 and the like
        tm.tm_isdst = -1;
        clockOffset_ += std::chrono::seconds(target - std::mktime(&tm));
        return true;
    };
    return setOrAsk(
        tail, "date", [this] { return dateText(localTime(now())); },
        "Enter new date (mm-dd-yy): ", apply);
}

CommandInterpreter::Step CommandInterpreter::timeCommand(const std::string& tail) {
    auto apply = [this](std::string_view text) {
        text = trimBlanks(text);
        bool pm = false, am = false;
        if (!text.empty() && (text.back() == 'p' || text.back() == 'P')) pm = true;
        if (!text.empty() && (text.back() == 'a' || text.back() == 'A')) am = true;
        if (pm || am) text.remove_suffix(1);
        auto v = fields(text, ":.");
        if (v.empty() || v.size() > 4) return false;
        v.resize(4, 0);
        int hour = v[0];
        if ((pm || am) && (hour < 1 || hour > 12)) return false;
        if (pm && hour < 12) hour += 12;
        if (am && hour == 12) hour = 0;
        if (hour > 23 || v[1] > 59 || v[2] > 59 || v[3] > 99) return false;
        std::tm tm = localTime(now());
        long long was = tm.tm_hour * 3600LL + tm.tm_min * 60LL + tm.tm_sec;
        long long wanted = hour * 3600LL + v[1] * 60LL + v[2];
        clockOffset_ += std::chrono::seconds(wanted - was);
        return true;
    };
    auto current = [this] {
        auto t = now();
        auto hundredths = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() %
            1000 / 10);
        return timeText(localTime(t), hundredths);
    };
    return setOrAsk(tail, "time", current, "Enter new time: ", apply);
}

// The value given on the line is set or refused; without one the current value is shown and
// new ones asked for until one is taken or the line is left empty.
CommandInterpreter::Step CommandInterpreter::setOrAsk(
    std::string_view tail, std::string_view what, const std::function<std::string()>& current,
    std::string_view ask, const std::function<bool(std::string_view)>& apply) {
    const std::string invalid = "Invalid " + std::string(what) + "\n";
    if (!trimBlanks(tail).empty()) {
        if (apply(tail)) return Step::Next;
        out(invalid);
        return Step::Failed;
    }
    out("Current " + std::string(what) + " is " + current() + "\n");
    for (;;) {
        out(ask);
        auto line = inputLine();
        if (!line || trimBlanks(*line).empty() || apply(*line)) break;
        out(invalid);
    }
    return Step::Next;
}

}  // namespace pc::command
