#include "manual/printing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "term/terminal_guard.h"

extern char** environ;

namespace manual {
namespace {

using term::writeAll;

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

// A printer command that dies early must not kill the reader with SIGPIPE.
class IgnoreSigpipe {
  public:
    IgnoreSigpipe() { previous_ = std::signal(SIGPIPE, SIG_IGN); }
    IgnoreSigpipe(const IgnoreSigpipe&) = delete;
    IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;
    ~IgnoreSigpipe() { std::signal(SIGPIPE, previous_); }

  private:
    void (*previous_)(int);
};

PrintOutcome appendToPrinterFile(const std::string& path, std::string_view text,
                                 std::string_view what) {
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd.get() < 0 || !writeAll(fd.get(), text)) {
        return {false, "Printer file " + path + " (ZEL_PRINTER_FILE): " + std::strerror(errno)};
    }
    return {true, "Printed " + std::string(what) + " to " + path + " (ZEL_PRINTER_FILE)"};
}

PrintOutcome pipeToCommand(const std::string& command, std::string_view text,
                           std::string_view what) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {false, "Cannot print: " + std::string(std::strerror(errno))};
    FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);

    // The command's own chatter ("request id is ...") would land on the reader's screen.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, readEnd.get(), STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    std::string program = command;
    char* argv[] = {program.data(), nullptr};
    const int spawned = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    readEnd.reset();
    if (spawned != 0) {
        if (spawned == ENOENT) {
            return {false, "No printer: " + command +
                               " not found (set ZEL_PRINTER_FILE, or print to a file)"};
        }
        return {false, "Cannot run " + command + ": " + std::strerror(spawned)};
    }

    bool sent = false;
    {
        IgnoreSigpipe guard;
        sent = writeAll(writeEnd.get(), text);
        writeEnd.reset();
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!sent || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {false, "Printing failed: " + command + " did not accept the job"};
    }
    return {true, "Printed " + std::string(what) + " with " + command};
}

}  // namespace

PrinterSettings PrinterSettings::fromEnvironment() {
    PrinterSettings settings;
    if (const char* file = std::getenv("ZEL_PRINTER_FILE"); file != nullptr && *file != '\0') {
        settings.file = file;
    }
    return settings;
}

PrintOutcome printText(const PrinterSettings& printer, std::string_view text,
                       std::string_view what) {
    if (printer.file) return appendToPrinterFile(*printer.file, text, what);
    return pipeToCommand(printer.command, text, what);
}

FileOutcome writeTextFile(const std::string& path, std::string_view text, bool overwrite) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
    FileDescriptor fd(::open(path.c_str(), flags, 0644));
    if (fd.get() < 0) {
        if (errno == EEXIST) return {FileWrite::Exists, {}};
        return {FileWrite::Failed, std::strerror(errno)};
    }
    if (!writeAll(fd.get(), text)) return {FileWrite::Failed, std::strerror(errno)};
    if (::close(fd.release()) != 0) {
        const int error = errno;
        return {FileWrite::Failed, std::strerror(error)};
    }
    return {FileWrite::Written, {}};
}

}  // namespace manual
