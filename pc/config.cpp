// Reading machine.ini's text over a configuration, and checking what its drive lines name.

#include "pc/config.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <utility>

namespace pc {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// A semicolon at the start or after a blank starts a comment, so "C:\BIN;C:\DOS" survives.
std::string_view withoutComment(std::string_view line) {
    std::string_view t = trim(line);
    if (!t.empty() && (t.front() == ';' || t.front() == '#')) return {};
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == ';' && (line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    }
    return line;
}

std::filesystem::path expandHome(std::string_view path, const std::filesystem::path& userHome,
                                 const std::filesystem::path& base) {
    if (path == "~") return userHome;
    if (path.size() >= 2 && path[0] == '~' && path[1] == '/') return userHome / path.substr(2);
    std::filesystem::path p(path);
    return p.is_absolute() ? p : base / p;
}

std::optional<DisketteDriveType> floppyType(std::string_view text) {
    std::string t = lower(text);
    if (t == "360k") return DisketteDriveType::K360;
    if (t == "1.2m") return DisketteDriveType::M1_2;
    if (t == "720k") return DisketteDriveType::K720;
    if (t == "1.44m") return DisketteDriveType::M1_44;
    if (t == "2.88m") return DisketteDriveType::M2_88;
    return std::nullopt;
}

class Parser {
  public:
    Parser(const std::string& fileName, MachineConfig& config, const std::filesystem::path& home)
        : fileName_(fileName), config_(config), userHome_(home) {}

    void line(std::size_t number, std::string_view raw) {
        number_ = number;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        // A NUL or another control byte would cut a path short or change it unseen.
        for (char c : raw) {
            auto u = static_cast<unsigned char>(c);
            if ((u < 0x20 && c != '\t') || u == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%02X", u);
                fail(std::string("expected no control characters (found byte ") + hex + "h)");
            }
        }
        std::string_view text = trim(withoutComment(raw));
        if (text.empty()) return;
        if (text.front() == '[') {
            if (text.back() != ']') fail("expected a section name in brackets, such as [drives]");
            section_ = lower(trim(text.substr(1, text.size() - 2)));
            if (section_ != "drives" && section_ != "devices" && section_ != "dos" &&
                section_ != "calendar" && section_ != "editor") {
                fail("expected the section [drives], [devices], [dos], [calendar] or [editor]");
            }
            // The drives the section names are all there are: a D: = / nobody asked for must
            // not stay behind from the built-in table.
            if (section_ == "drives" && !std::exchange(drivesNamed_, true))
                config_.drives.fill(std::monostate{});
            return;
        }
        auto eq = text.find('=');
        if (eq == std::string_view::npos) fail("expected a setting of the form KEY = VALUE");
        std::string_view written = trim(text.substr(0, eq));
        std::string key = lower(written);
        std::string_view value = trim(text.substr(eq + 1));
        if (section_.empty()) fail("expected a section such as [drives] before the first setting");
        if (!seen_.insert(section_ + '.' + key).second) {
            fail("expected " + std::string(written) + " to be set only once in [" + section_ + "]");
        }
        if (section_ == "drives")
            drive(key, value);
        else if (section_ == "devices")
            device(key, value);
        else if (section_ == "calendar")
            calendar(key, value);
        else if (section_ == "editor")
            editor(key, value);
        else
            dos(key, value);
    }

    // years = FIRST-LAST: the calendar's month table and year buttons; note files keep two-digit
    // years, so a range may hold at most 100.
    void calendar(const std::string& key, std::string_view value) {
        if (key != "years") fail("expected years");
        unsigned first = 0, last = 0;
        char dash = 0, extra = 0;
        std::string v(value);
        int n = std::sscanf(v.c_str(), "%u %c %u %c", &first, &dash, &last, &extra);
        if (n != 3 || dash != '-' || first < 1600 || last > 9999 || last < first ||
            last - first >= 100)
            fail("expected years = FIRST-LAST, at most 100 years from 1600 on (such as 1992-2091)");
        config_.calendarYears = {static_cast<int>(first), static_cast<int>(last)};
    }

    void editor(const std::string& key, std::string_view value) {
        if (key != "line-ends") fail("expected line-ends");
        const std::string v = lower(value);
        if (v == "host")
            config_.editorLineEnds = LineEnds::Host;
        else if (v == "dos")
            config_.editorLineEnds = LineEnds::Dos;
        else
            fail("expected line-ends = host or line-ends = dos");
    }

    const DriveLines& driveLines() const { return driveLines_; }

  private:
    [[noreturn]] void fail(const std::string& expected) const {
        throw ConfigError(fileName_ + ":" + std::to_string(number_) + ": " + expected);
    }

    void drive(const std::string& key, std::string_view value) {
        if (key.size() != 1 || key[0] < 'a' || key[0] > 'z') fail("expected a drive letter A to Z");
        int letter = key[0] - 'a';
        driveLines_[static_cast<std::size_t>(letter)] = number_;
        std::istringstream words{std::string(value)};
        std::string kind;
        words >> kind;
        kind = lower(kind);
        if (kind == "none") {
            config_.drives[letter] = std::monostate{};
        } else if (kind == "floppy") {
            if (letter > 1) fail("expected floppy drives on A or B only");
            config_.drives[letter] = floppy(letter, words);
        } else if (kind == "dir") {
            std::string_view path = trim(value.substr(3));
            if (path.empty()) fail("expected a host directory after dir");
            config_.drives[letter] = DirDriveConfig{expandHome(path, userHome_, config_.home)};
        } else {
            fail("expected floppy, dir or none for drive " +
                 std::string(1, static_cast<char>('A' + letter)));
        }
    }

    FloppyDriveConfig floppy(int letter, std::istringstream& words) {
        FloppyDriveConfig f;
        f.image =
            config_.home / (std::string("floppy-") + static_cast<char>('a' + letter) + ".img");
        std::string word;
        while (words >> word) {
            auto eq = word.find('=');
            std::string name = lower(word.substr(0, eq == std::string::npos ? word.size() : eq));
            std::string v = eq == std::string::npos ? "" : word.substr(eq + 1);
            if (name == "type") {
                auto t = floppyType(v);
                if (!t) fail("expected type=360K, 1.2M, 720K, 1.44M or 2.88M");
                f.type = *t;
            } else if (name == "image" && !v.empty()) {
                f.image = expandHome(v, userHome_, config_.home);
            } else {
                fail("expected type=TYPE or image=FILE after floppy");
            }
        }
        return f;
    }

    void device(const std::string& key, std::string_view value) {
        if (key.size() == 4 && key.compare(0, 3, "com") == 0 && key[3] >= '1' && key[3] <= '4') {
            if (value.empty()) fail("expected a host device such as /dev/ttyS0, or none");
            // A device named without a directory is found in ZEL_HOME, as the printer file is.
            config_.serialPorts[key[3] - '1'] =
                lower(value) == "none" ? "" : expandHome(value, userHome_, config_.home).string();
        } else if (key == "lpt1") {
            printer(value);
        } else {
            fail("expected COM1, COM2, COM3, COM4 or LPT1");
        }
    }

    void printer(std::string_view value) {
        std::string head = lower(value.substr(0, value.find_first_of(" \t")));
        if (head == "none" && value.size() == 4) {
            config_.printer = {PrinterConfig::Kind::None, ""};
        } else if (head == "lp") {
            config_.printer = {PrinterConfig::Kind::Command, std::string(value)};
        } else if (head == "file" && !trim(value.substr(4)).empty()) {
            config_.printer = {PrinterConfig::Kind::File,
                               expandHome(trim(value.substr(4)), userHome_, config_.home).string()};
        } else {
            fail("expected lp, file NAME or none for LPT1");
        }
    }

    void dos(const std::string& key, std::string_view value) {
        if (key == "version") {
            unsigned major = 0, minor = 0;
            char dot = 0, extra = 0;
            std::string v(value);
            int n = std::sscanf(v.c_str(), "%u%c%u%c", &major, &dot, &minor, &extra);
            bool fractionOk = n == 3 && dot == '.' && minor < 100;
            if (!((n == 1 || fractionOk) && major >= 2 && major <= 9)) {
                fail("expected a DOS version such as 6.22");
            }
            // 3.3 is 3.30: the minor number counts hundredths.
            std::size_t digits = v.size() - v.find('.') - 1;
            if (n == 3 && digits == 1) minor *= 10;
            config_.dosVersion = {static_cast<std::uint8_t>(major),
                                  static_cast<std::uint8_t>(minor)};
        } else if (key == "path") {
            config_.dosPath = std::string(value);
        } else if (key == "programs") {
            if (value == "machine")
                config_.dosPrograms = MachineConfig::DosPrograms::Machine;
            else if (value == "dosbox")
                config_.dosPrograms = MachineConfig::DosPrograms::DosBox;
            else
                fail("expected programs = machine or programs = dosbox");
        } else if (key == "ansi") {
            const std::string v = lower(value);
            if (v != "on" && v != "off") fail("expected ansi = on or ansi = off");
            config_.dosAnsi = v == "on";
        } else {
            fail("expected version, path, programs or ansi");
        }
    }

    const std::string& fileName_;
    MachineConfig& config_;
    std::filesystem::path userHome_;
    std::size_t number_ = 0;
    std::string section_;
    std::set<std::string> seen_;
    DriveLines driveLines_{};
    bool drivesNamed_ = false;
};

}  // namespace

MachineConfig MachineConfig::defaults(const std::filesystem::path& home,
                                      const std::filesystem::path& userHome) {
    MachineConfig c;
    c.home = home;
    c.drives[0] = FloppyDriveConfig{DisketteDriveType::M1_44, home / "floppy-a.img"};
    c.drives[2] = DirDriveConfig{userHome};
    c.drives[3] = DirDriveConfig{"/"};
    c.serialPorts = {"/dev/ttyS0", "/dev/ttyS1", "", ""};
    return c;
}

// What a drive line names must be there at start, so a typing error shows at once with its
// line instead of as a vague drive error later.
void checkDrivePaths(const MachineConfig& config, const DriveLines& lines,
                     const std::string& fileName) {
    namespace fs = std::filesystem;
    for (std::size_t d = 0; d < lines.size(); ++d) {
        if (lines[d] == 0) continue;
        const std::string where = fileName + ":" + std::to_string(lines[d]) + ": ";
        const std::string letter(1, static_cast<char>('A' + d));
        std::error_code ec;
        if (const auto* dir = std::get_if<DirDriveConfig>(&config.drives[d])) {
            auto st = fs::status(dir->directory, ec);
            if (!fs::exists(st))
                throw ConfigError(where + "expected a host directory for drive " + letter + ", " +
                                  dir->directory.string() + " does not exist");
            if (!fs::is_directory(st))
                throw ConfigError(where + "expected a host directory for drive " + letter + ", " +
                                  dir->directory.string() + " is not a directory");
        } else if (const auto* floppy = std::get_if<FloppyDriveConfig>(&config.drives[d])) {
            // A missing image is a drive with no diskette in it; its directory must be there.
            auto st = fs::status(floppy->image, ec);
            if (fs::exists(st)) {
                if (!fs::is_regular_file(st) && !fs::is_block_file(st))
                    throw ConfigError(where + "expected a diskette image file for drive " + letter +
                                      ", " + floppy->image.string() +
                                      " is not a regular file or block device");
            } else if (!fs::is_directory(floppy->image.parent_path(), ec)) {
                throw ConfigError(where + "expected a diskette image file for drive " + letter +
                                  ", the directory " + floppy->image.parent_path().string() +
                                  " does not exist");
            }
        }
    }
}

DriveLines parseMachineIni(std::string_view text, const std::string& fileName,
                           MachineConfig& config, const std::filesystem::path& userHome) {
    Parser parser(fileName, config, userHome);
    std::size_t number = 1;
    while (!text.empty() || number == 1) {
        auto end = text.find('\n');
        const std::size_t length = std::min(end, text.size());
        // Told by its number only: a line this long is no setting, and echoing it would
        // bury the message.
        if (length > MaxMachineIniLine)
            throw ConfigError(fileName + ":" + std::to_string(number) +
                              ": expected a line of at most " + std::to_string(MaxMachineIniLine) +
                              " characters, this one has " + std::to_string(length));
        parser.line(number, text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
        ++number;
    }
    return parser.driveLines();
}

}  // namespace pc
