// The desktop's own directory: made and seeded when it is missing, a first start's machine.ini
// and sample note, and machine.ini read safely and applied over the built-in machine.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "pc/config.h"

namespace pc {

std::filesystem::path userHomeFromEnvironment() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) : std::filesystem::path("/");
}

std::filesystem::path zelHomeFromEnvironment() {
    const char* zel = std::getenv("ZEL_HOME");
    if (zel && *zel) return std::filesystem::absolute(zel);
    return userHomeFromEnvironment() / ".local" / "share" / "zel";
}

namespace {

CivilDate localToday() {
    using namespace std::chrono;
    const std::time_t now = system_clock::to_time_t(system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void writeNewFile(const std::filesystem::path& target, std::string_view content) {
    std::ofstream out(target, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw ConfigError(target.string() + ": cannot write the file");
}

// machine.ini read through one descriptor, so what is checked is what is read: a regular
// file of bounded size. A FIFO would hang the start, /dev/zero would never end, and a
// directory or a dangling link must not pass for "no file" with the defaults quietly applied.
std::optional<std::string> readMachineIni(const std::filesystem::path& ini) {
    struct stat link {};
    if (::lstat(ini.c_str(), &link) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throw ConfigError(ini.string() + ": cannot read the file (" + std::strerror(errno) + ")");
    }
    const int fd = ::open(ini.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            throw ConfigError(ini.string() + ": expected a regular file, it is a link to nothing");
        throw ConfigError(ini.string() + ": cannot read the file (" + std::strerror(errno) + ")");
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw ConfigError(ini.string() + ": cannot read the file (" + std::strerror(errno) + ")");
    if (!S_ISREG(st.st_mode)) {
        const char* what = S_ISDIR(st.st_mode)    ? "a directory"
                           : S_ISFIFO(st.st_mode) ? "a FIFO"
                           : S_ISSOCK(st.st_mode) ? "a socket"
                                                  : "a device";
        throw ConfigError(ini.string() + ": expected a regular file, it is " + what);
    }
    if (static_cast<std::uintmax_t>(st.st_size) > MaxMachineIniBytes)
        throw ConfigError(ini.string() + ": expected a file of at most 1 MB, it has " +
                          std::to_string(st.st_size) + " bytes");
    // Room for what the file holds now and a byte more, grown only if it grows while being
    // read: a buffer of the whole limit would be a megabyte of the start-up's peak memory.
    std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw ConfigError(ini.string() + ": cannot read the file (" + std::strerror(errno) +
                              ")");
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
        if (got == text.size() && got <= MaxMachineIniBytes)
            text.resize(std::min<std::size_t>(2 * got, MaxMachineIniBytes + 1));
    }
    // It grew while being read.
    if (got > MaxMachineIniBytes)
        throw ConfigError(ini.string() + ": expected a file of at most 1 MB");
    text.resize(got);
    return text;
}

// The note files keep two-digit years, so the range holds at most 100 years.
std::string firstStartMachineIni(const CivilDate& today) {
    const int last = std::max(1999, today.year + 10);
    const int first = std::max(1992, last - 99);
    return "; The emulated PC of ZEL Desktop. Lines starting with a semicolon are comments;\r\n"
           "; remove the semicolon to use a setting. REBOOT reads this file again.\r\n"
           ";\r\n"
           "; Without a [drives] section the built-in table below applies. With one, exactly\r\n"
           "; the drives it names exist: nothing outside them is reachable.\r\n"
           ";[drives]\r\n"
           ";A = floppy type=1.44M image=floppy-a.img  ; a diskette image in this directory\r\n"
           ";C = dir ~                                 ; your home directory\r\n"
           ";D = dir /                                 ; the whole host\r\n"
           ";\r\n"
           ";[devices]\r\n"
           ";COM1 = /dev/ttyS0\r\n"
           ";COM2 = /dev/ttyS1\r\n"
           ";LPT1 = lp                                 ; or: file printer.txt\r\n"
           ";\r\n"
           ";[dos]\r\n"
           ";version = 6.22\r\n"
           ";path = C:\\BIN\r\n"
           ";ansi = on                                 ; or off: escapes shown as characters\r\n"
           ";\r\n"
           ";[editor]\r\n"
           ";line-ends = host                          ; or dos: only CR LF ends a line\r\n"
           "\r\n"
           "; The years the calendar shows and steps through (at most 100).\r\n"
           "[calendar]\r\n"
           "years = " +
           std::to_string(first) + "-" + std::to_string(last) + "\r\n";
}

// One note in today's month, on a day that is not today, so the first start shows a marked
// day without announcing anything.
void writeSampleNote(const std::filesystem::path& home, const CivilDate& today) {
    using namespace std::chrono;
    const int day = today.day == 1 ? 2 : 1;
    const year_month_day first{year{today.year}, month{static_cast<unsigned>(today.month)},
                               std::chrono::day{1}};
    if (!first.ok()) return;
    const int cell = static_cast<int>(weekday{sys_days{first}}.c_encoding()) + day - 1;
    char name[32];
    std::snprintf(name, sizeof name, "%02d-%02d-%02d.%03d", today.month, day, today.year % 100,
                  cell);
    writeNewFile(home / name, "Welcome to ZEL Desktop. Double-click a day to write its note.\r\n");
    writeNewFile(home / "dates.dat", std::string(name) + "\r\n");
}

void writeFirstStartFiles(const std::filesystem::path& home, const CivilDate& today) {
    writeNewFile(home / "machine.ini", firstStartMachineIni(today));
    writeSampleNote(home, today);
}

// DOS names ignore case: a DATES.DAT the desktop wrote is the delivered dates.dat.
bool hasFileNamedAlike(const std::filesystem::path& dir, std::string_view name) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string other = entry.path().filename().string();
        if (other.size() == name.size() &&
            std::equal(other.begin(), other.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return true;
    }
    return false;
}

}  // namespace

MachineConfig loadMachineConfig(const std::filesystem::path& home,
                                const std::filesystem::path& userHome) {
    return loadMachineConfig(home, userHome, localToday());
}

MachineConfig loadMachineConfig(const std::filesystem::path& home,
                                const std::filesystem::path& userHome, CivilDate today) {
    std::error_code ec;
    std::filesystem::create_directories(home, ec);
    if (ec || !std::filesystem::is_directory(home)) {
        throw ConfigError(home.string() + ": expected the desktop directory, which cannot be made");
    }
    auto ini = home / "machine.ini";
    const bool firstStart = !std::filesystem::exists(std::filesystem::symlink_status(ini, ec)) &&
                            !hasFileNamedAlike(home, "dates.dat");
    // A delivered file that is missing is seeded, so a desktop directory made beforehand
    // (by an installer or a script) starts with the files too; existing files are never touched.
    for (const SeedFile& seed : seedFiles()) {
        auto target = home / seed.name;
        if (hasFileNamedAlike(home, seed.name)) continue;
        writeNewFile(target, seed.content);
    }
    if (firstStart) writeFirstStartFiles(home, today);
    MachineConfig config = MachineConfig::defaults(home, userHome);
    if (std::optional<std::string> text = readMachineIni(ini)) {
        auto lines = parseMachineIni(*text, ini.string(), config, userHome);
        checkDrivePaths(config, lines, ini.string());
    }
    return config;
}

MachineConfig loadMachineConfigOrExit() {
    try {
        return loadMachineConfig(zelHomeFromEnvironment(), userHomeFromEnvironment());
    } catch (const ConfigError& e) {
        std::fprintf(stderr, "zeldesk: %s\n", e.what());
        std::exit(2);
    }
}

}  // namespace pc
