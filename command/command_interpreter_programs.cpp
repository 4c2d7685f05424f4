#include "command/command_interpreter_programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "pc/ascii.h"

extern char** environ;

namespace pc::command {

namespace {

std::string joinDir(std::string_view dir, std::string_view name) {
    std::string p(dir);
    if (!p.empty() && p.back() != '\\' && p.back() != ':') p += '\\';
    return p + std::string(name);
}

std::optional<std::filesystem::path> hostPathOf(Dos& dos, std::string_view dosPath) {
    auto r = dos.resolve(dosPath);
    if (!r) return std::nullopt;
    Drive* d = dos.drive(r.value.drive);
    if (!d) return std::nullopt;
    return d->hostPath(r.value.path);
}

bool isHostExecutable(const std::optional<std::filesystem::path>& host) {
    struct stat st {};
    return host && ::stat(host->c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(host->c_str(), X_OK) == 0;
}

// Whether the host can start the file itself: a script with its "#!" line or an ELF binary.
// DOS programs copied from a diskette or a FAT stick often carry the run bit all the same.
bool hostCanStart(Dos& dos, const std::string& path) {
    auto h = dos.open(path, OpenMode::Read);
    if (!h) return false;
    std::array<std::byte, 4> magic{};
    auto n = dos.read(h.value, magic);
    dos.close(h.value);
    if (!n) return false;
    auto at = [&](std::size_t i) { return std::to_integer<char>(magic[i]); };
    if (n.value >= 2 && at(0) == '#' && at(1) == '!') return true;
    return n.value == 4 && at(0) == '\x7f' && at(1) == 'E' && at(2) == 'L' && at(3) == 'F';
}

std::optional<ProgramKind> classify(Dos& dos, const std::string& path, const std::string& ext) {
    auto a = dos.attributes(path);
    if (!a || (a.value & attr::Directory)) return std::nullopt;
    if (ext == "BAT") return ProgramKind::Batch;
    bool runnable = isHostExecutable(hostPathOf(dos, path));
    if (ext == "EXE" || ext == "COM") {
        if (runnable && hostCanStart(dos, path)) return ProgramKind::Host;
        return ProgramKind::Dos;
    }
    // Other names run only as host programs: DOS would refuse them.
    if (runnable) return ProgramKind::Host;
    return std::nullopt;
}

std::optional<std::string> resolvedText(Dos& dos, std::string_view path) {
    auto r = dos.resolve(path);
    if (!r) return std::nullopt;
    return r.value.text();
}

// Starts file with argv in cwd and waits for it. While the child runs the interpreter
// ignores the keyboard's interrupt and quit signals, as DOS leaves Ctrl-C to the program.
// A temporary file, already unlinked, holding the text; -1 when none can be made.
int temporaryFile(std::string_view text) {
    int fd = ::memfd_create("zel-redirect", MFD_CLOEXEC);
    if (fd < 0) return -1;
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

std::string readBack(int fd) {
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// The environment with HOME and XDG_CONFIG_HOME moved to home, for a program that would
// otherwise leave its files in the user's home directory.
std::vector<std::string> environmentWithHome(const std::filesystem::path& home) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        if (!entry.starts_with("HOME=") && !entry.starts_with("XDG_CONFIG_HOME="))
            env.emplace_back(entry);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
    return env;
}

RunResult spawn(const std::string& file, const std::vector<std::string>& args,
                const std::optional<std::filesystem::path>& cwd, bool quietStdout,
                const ChildStdio& stdio, const std::optional<std::filesystem::path>& home = {}) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Built before the fork: the child only calls what is safe there.
    std::vector<std::string> envStrings;
    std::vector<char*> envp;
    if (home) {
        std::error_code ec;
        std::filesystem::create_directories(*home, ec);
        envStrings = environmentWithHome(*home);
        for (auto& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    char** childEnvironment = home ? envp.data() : environ;
    std::string dir = cwd ? cwd->string() : std::string();

    int inputFd = stdio.input ? temporaryFile(*stdio.input) : -1;
    int outputFd = stdio.captureOutput ? temporaryFile({}) : -1;
    auto closeStdio = [&] {
        if (inputFd >= 0) ::close(inputFd);
        if (outputFd >= 0) ::close(outputFd);
    };
    if ((stdio.input && inputFd < 0) || (stdio.captureOutput && outputFd < 0)) {
        closeStdio();
        return {false, 0, "Insufficient memory"};
    }
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        closeStdio();
        return {false, 0, "Insufficient memory"};
    }
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &oldInt);
    ::sigaction(SIGQUIT, &ignore, &oldQuit);

    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        // The machine ignores SIGXFSZ for its own full-disk answer; the program gets it back.
        for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGCHLD, SIGXFSZ})
            ::signal(sig, SIG_DFL);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        int err = 0;
        if (inputFd >= 0) ::dup2(inputFd, STDIN_FILENO);
        if (outputFd >= 0) {
            ::dup2(outputFd, STDOUT_FILENO);
        } else if (quietStdout) {
            int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            if (null >= 0) ::dup2(null, STDOUT_FILENO);
        }
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) err = errno;
        if (err == 0) {
            ::execve(file.c_str(), argv.data(), childEnvironment);
            err = errno;
        }
        (void)!::write(report[1], &err, sizeof err);
        ::_exit(127);
    }
    ::close(report[1]);
    RunResult result;
    if (pid < 0) {
        result = {false, 0, "Insufficient memory"};
    } else {
        int err = 0;
        ssize_t n;
        do n = ::read(report[0], &err, sizeof err);
        while (n < 0 && errno == EINTR);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (n == static_cast<ssize_t>(sizeof err)) {
            result = {false, 0, "Bad command or file name"};
        } else {
            result.started = true;
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            result.interrupted = WIFSIGNALED(status) && WTERMSIG(status) == SIGINT;
            if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
            if (outputFd >= 0) result.output = readBack(outputFd);
        }
    }
    ::close(report[0]);
    closeStdio();
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    return result;
}

bool hasWindowDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

std::optional<std::filesystem::path> currentHostDirectory(Dos& dos) {
    auto cur = dos.currentDirectory(dos.currentDrive());
    if (!cur) return std::nullopt;
    return hostPathOf(dos, cur.value);
}

}  // namespace

std::optional<FoundProgram> findProgram(Dos& dos, std::string_view name, std::string_view dosPath,
                                        std::string_view desktopDirectory) {
    if (name.empty()) return std::nullopt;
    std::size_t cut = name.find_last_of("\\:");
    std::vector<std::string> dirs;
    std::string base;
    if (cut != std::string_view::npos) {
        dirs.emplace_back(name.substr(0, cut + 1));
        base = std::string(name.substr(cut + 1));
    } else {
        dirs.emplace_back();
        base = std::string(name);
        std::size_t start = 0;
        while (start <= dosPath.size()) {
            std::size_t end = dosPath.find(';', start);
            if (end == std::string_view::npos) end = dosPath.size();
            if (end > start) dirs.emplace_back(dosPath.substr(start, end - start));
            start = end + 1;
        }
    }
    if (base.empty()) return std::nullopt;

    std::string ubase = upperAscii(base);
    std::size_t dot = ubase.find('.');
    std::string ext = dot == std::string::npos ? std::string() : ubase.substr(dot + 1);
    std::vector<std::string> candidates;
    // After DOS's own three, the bare name: host programs rarely carry an extension, and
    // classify takes it only when it is a host executable.
    if (dot == std::string::npos)
        candidates = {base + ".COM", base + ".EXE", base + ".BAT", base};
    else
        candidates = {base};

    auto desktopProgram = resolvedText(dos, joinDir(desktopDirectory, "ZELDESK.EXE"));
    bool namesDesktop = ubase == "ZELDESK" || ubase == "ZELDESK.EXE";
    for (const auto& dir : dirs) {
        if (namesDesktop && desktopProgram &&
            resolvedText(dos, joinDir(dir, "ZELDESK.EXE")) == desktopProgram)
            return FoundProgram{*desktopProgram, ProgramKind::Desktop};
        for (const auto& candidate : candidates) {
            std::string path = joinDir(dir, candidate);
            std::size_t cdot = candidate.find_last_of('.');
            std::string cext =
                cdot == std::string::npos ? "" : upperAscii(candidate.substr(cdot + 1));
            if (auto kind = classify(dos, path, cext)) {
                auto text = resolvedText(dos, path);
                return FoundProgram{text ? *text : path, *kind};
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> findHostExecutable(const std::string& name) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos) {
        if (::access(name.c_str(), X_OK) == 0) return name;
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string_view::npos) end = dirs.size();
        std::string dir(dirs.substr(start, end - start));
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

RunResult runHostProgram(Dos& dos, const FoundProgram& program,
                         const std::vector<std::string>& args, const ChildStdio& stdio) {
    auto host = hostPathOf(dos, program.dosPath);
    if (!host) return {false, 0, "Bad command or file name"};
    // A host program cannot see inside a diskette image, and running it anywhere else
    // would let it act on files the user never pointed it at.
    auto cwd = currentHostDirectory(dos);
    if (!cwd) return {false, 0, std::string(HostProgramOnDisketteMessage)};
    std::vector<std::string> argv{host->string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return spawn(host->string(), argv, cwd, false, stdio);
}

RunResult runDosProgram(Dos& dos, const FoundProgram& program, std::string_view tail,
                        const std::string& dosboxProgram,
                        std::span<const std::filesystem::path> disketteImages,
                        const std::filesystem::path& home, const ChildStdio& stdio) {
    auto dosbox = findHostExecutable(dosboxProgram);
    if (!dosbox) return {false, 0, "This program needs DOSBox to run"};
    std::vector<std::string> argv{*dosbox, "-noautoexec"};
    // FIXME: DOSBox makes its own short names for long host names, which may differ from ours.
    for (int d : dos.drives()) {
        Drive* drive = dos.drive(d);
        if (!drive) continue;
        std::string letter(1, static_cast<char>('A' + d));
        if (drive->kind() == DriveKind::Diskette) {
            // An image that is not there is a drive without a diskette: nothing to mount.
            if (static_cast<std::size_t>(d) >= disketteImages.size()) continue;
            const std::filesystem::path& image = disketteImages[static_cast<std::size_t>(d)];
            std::error_code ec;
            if (image.empty() || !std::filesystem::is_regular_file(image, ec) ||
                image.string().find('"') != std::string::npos)
                continue;
            argv.insert(argv.end(),
                        {"-c", "imgmount " + letter + " \"" + image.string() + "\" -t floppy"});
            continue;
        }
        auto root = drive->hostPath({});
        if (!root || root->string().find('"') != std::string::npos) continue;
        argv.insert(argv.end(), {"-c", "mount " + letter + " \"" + root->string() + "\""});
    }
    int cur = dos.currentDrive();
    auto dir = dos.currentDirectory(cur);
    argv.insert(argv.end(), {"-c", std::string(1, static_cast<char>('A' + cur)) + ":"});
    if (dir && dir.value.size() > 2) argv.insert(argv.end(), {"-c", "cd " + dir.value.substr(2)});
    std::string command = program.dosPath;
    if (!tail.empty() && tail.front() != ' ' && tail.front() != '\t') command += ' ';
    command += tail;
    argv.insert(argv.end(), {"-c", command, "-c", "exit"});
    // With a display DOSBox shows the program in a window of its own, and what it writes on
    // standard output is only its start-up chatter. Without one it draws the program into
    // the terminal through standard output, which must then stay.
    return spawn(*dosbox, argv, currentHostDirectory(dos), hasWindowDisplay(), stdio, home);
}

}  // namespace pc::command
