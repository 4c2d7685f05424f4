#pragma once
// LPT1: the printer port. Each print request is one job: the text and a line end, handed on
// standard input to the configured printer command (run directly, never through a shell), or
// appended to the configured file. A job the printer does not take is an error the caller
// reports; nothing waits on a printer that is not there.

#include <string>
#include <string_view>

#include "pc/config.h"

namespace pc {

class LinePrinter {
  public:
    explicit LinePrinter(PrinterConfig config) : config_(std::move(config)) {}

    // Empty on success, else a short plain text of what failed.
    std::string print(std::string_view text);

  private:
    PrinterConfig config_;
};

}  // namespace pc
