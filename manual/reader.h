#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "manual/colour_schemes.h"
#include "manual/document.h"
#include "manual/printing.h"
#include "term/input.h"
#include "term/screen.h"

namespace manual {

// The pager: the document's header on the top row, a page of the body beneath it and a status
// line at the bottom for keys, messages and prompts. It knows no terminal: it takes input
// events and draws into a screen buffer, so any front end (or a test) can drive it.
//
// Search is case-insensitive and starts at the line after the top line (or after the last
// match while that is still on screen); at the end of the document it wraps to the start and
// says so. A search that finds nothing says so and moves nothing.
class Reader {
  public:
    static constexpr int PageRows = term::ScreenRows - 2;
    static constexpr int WheelLines = 3;
    static constexpr std::size_t MaxPromptLength = 255;

    Reader(Document document, ColourScheme colours, PrinterSettings printer);

    void handle(const term::InputEvent& event);
    void render(term::ScreenBuffer& screen) const;

    bool finished() const { return finished_; }
    int topLine() const { return top_; }  // index into the body
    int maxTopLine() const;
    std::optional<int> lastMatch() const { return match_; }
    std::string_view message() const { return message_; }
    bool showingHelp() const { return mode_ == Mode::Help; }
    const Document& document() const { return document_; }

  private:
    enum class Mode { Reading, Help, FindPrompt, PrintWhat, PrintWhere, FileNamePrompt, Overwrite };
    enum class PrintScope { Screen, Document };

    void handleKey(const term::KeyEvent& key);
    void handleReadingKey(const term::KeyEvent& key);
    void handlePromptKey(const term::KeyEvent& key);
    void handlePrintChoice(const term::KeyEvent& key);
    void scrollTo(int line);
    void find(const std::string& needle);
    void startPromptFor(Mode mode);
    void printToPrinter();
    void printToFile(bool overwrite);
    std::string printText() const;
    std::string_view scopeName() const;

    void renderBody(term::ScreenBuffer& screen) const;
    void renderStatus(term::ScreenBuffer& screen) const;
    void renderHelp(term::ScreenBuffer& screen) const;
    std::string statusText() const;

    Document document_;
    ColourScheme colours_;
    PrinterSettings printer_;
    Mode mode_ = Mode::Reading;
    PrintScope scope_ = PrintScope::Screen;
    int top_ = 0;
    std::optional<int> match_;
    std::string lastSearch_;
    std::string prompt_;  // what the user is typing, code page 437
    std::string pendingFile_;
    std::string message_;
    bool finished_ = false;
};

}  // namespace manual
