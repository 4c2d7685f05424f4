#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace manual {

// Where the reader's printer output goes on this machine.
struct PrinterSettings {
    std::string command = "lp";       // run without a shell; gets each job on standard input
    std::optional<std::string> file;  // when set, jobs are appended to this file instead

    // ZEL_PRINTER_FILE, when set and not empty, names the file.
    static PrinterSettings fromEnvironment();
};

struct PrintOutcome {
    bool ok = false;
    std::string message;  // one line for the status bar, naming what was printed where
};

// Prints the text (UTF-8, LF line ends); `what` names it in the message ("the screen").
PrintOutcome printText(const PrinterSettings& printer, std::string_view text,
                       std::string_view what);

enum class FileWrite { Written, Exists, Failed };

struct FileOutcome {
    FileWrite result = FileWrite::Failed;
    std::string error;  // the system's reason when Failed
};

// Writes the text to the path exactly as given; an existing file is replaced only when
// overwrite is set, and otherwise left untouched.
FileOutcome writeTextFile(const std::string& path, std::string_view text, bool overwrite);

}  // namespace manual
