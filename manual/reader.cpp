#include "manual/reader.h"

#include <algorithm>
#include <utility>

namespace manual {
namespace {

using term::Key;

// Commands are letters, taken in either case.
bool isChar(const term::KeyEvent& key, char upper) {
    return key.key == Key::Char && (key.mods & term::mod::Ctrl) == 0 &&
           (key.ch == static_cast<unsigned char>(upper) ||
            key.ch == static_cast<unsigned char>(upper - 'A' + 'a'));
}

}  // namespace

Reader::Reader(Document document, ColourScheme colours, PrinterSettings printer)
    : document_(std::move(document)), colours_(colours), printer_(std::move(printer)) {}

int Reader::maxTopLine() const {
    return std::max(0, static_cast<int>(document_.body().size()) - PageRows);
}

void Reader::scrollTo(int line) {
    top_ = std::clamp(line, 0, maxTopLine());
}

void Reader::handle(const term::InputEvent& event) {
    if (const auto* key = std::get_if<term::KeyEvent>(&event)) {
        handleKey(*key);
        return;
    }
    if (const auto* mouse = std::get_if<term::MouseEvent>(&event)) {
        if (mode_ == Mode::Help && mouse->action == term::MouseAction::Press) {
            mode_ = Mode::Reading;
        }
        if (mode_ != Mode::Reading) return;
        if (mouse->action == term::MouseAction::WheelUp) scrollTo(top_ - WheelLines);
        if (mouse->action == term::MouseAction::WheelDown) scrollTo(top_ + WheelLines);
    }
}

void Reader::handleKey(const term::KeyEvent& key) {
    if (key.key == Key::Char && key.ch == 3 && (key.mods & term::mod::Ctrl) != 0) {
        finished_ = true;
        return;
    }
    switch (mode_) {
        case Mode::Reading:
            message_.clear();
            handleReadingKey(key);
            break;
        case Mode::Help:
            mode_ = Mode::Reading;
            break;
        case Mode::FindPrompt:
        case Mode::FileNamePrompt:
            handlePromptKey(key);
            break;
        case Mode::PrintWhat:
        case Mode::PrintWhere:
        case Mode::Overwrite:
            handlePrintChoice(key);
            break;
    }
}

void Reader::handleReadingKey(const term::KeyEvent& key) {
    switch (key.key) {
        case Key::Escape:
            finished_ = true;
            return;
        case Key::PageDown:
            scrollTo(top_ + PageRows);
            return;
        case Key::PageUp:
            scrollTo(top_ - PageRows);
            return;
        case Key::Down:
            scrollTo(top_ + 1);
            return;
        case Key::Up:
            scrollTo(top_ - 1);
            return;
        case Key::Home:
            scrollTo(0);
            return;
        case Key::End:
            scrollTo(maxTopLine());
            return;
        case Key::F1:
            mode_ = Mode::Help;
            return;
        default:
            break;
    }
    if (isChar(key, 'F')) {
        startPromptFor(Mode::FindPrompt);
    } else if (isChar(key, 'R')) {
        if (lastSearch_.empty()) {
            message_ = "No search to repeat yet: press F to find a text";
        } else {
            find(lastSearch_);
        }
    } else if (isChar(key, 'P')) {
        mode_ = Mode::PrintWhat;
    }
}

void Reader::startPromptFor(Mode mode) {
    mode_ = mode;
    prompt_.clear();
}

void Reader::handlePromptKey(const term::KeyEvent& key) {
    if (key.key == Key::Escape) {
        message_ = mode_ == Mode::FindPrompt ? "" : "Cancelled";
        mode_ = Mode::Reading;
        return;
    }
    if (key.key == Key::Backspace) {
        if (!prompt_.empty()) prompt_.pop_back();
        return;
    }
    if (key.key == Key::Char && key.ch >= 32 && (key.mods & term::mod::Ctrl) == 0) {
        if (prompt_.size() < MaxPromptLength) prompt_ += static_cast<char>(key.ch);
        return;
    }
    if (key.key != Key::Enter) return;
    const Mode finishedPrompt = mode_;
    mode_ = Mode::Reading;
    if (prompt_.empty()) {
        message_ = "Cancelled";
        return;
    }
    if (finishedPrompt == Mode::FindPrompt) {
        lastSearch_ = prompt_;
        find(lastSearch_);
    } else {
        pendingFile_ = prompt_;
        printToFile(false);
    }
}

void Reader::find(const std::string& needle) {
    const auto body = document_.body();
    const int count = static_cast<int>(body.size());
    // Repeating from a match that the end of the document keeps below the top line must
    // move on past that match, not find it again.
    const bool matchOnScreen = match_ && *match_ >= top_ && *match_ < top_ + PageRows;
    const int start = matchOnScreen ? *match_ + 1 : top_ + 1;
    for (int step = 0; step < count; ++step) {
        const int line = (start + step) % count;
        if (findIgnoringCase(body[static_cast<std::size_t>(line)], needle) == std::string::npos)
            continue;
        match_ = line;
        scrollTo(line);
        const std::string where = "\"" + needle + "\" found on line " + std::to_string(line + 2);
        message_ = start + step >= count ? "Search wrapped to the start: " + where : where;
        return;
    }
    message_ = "\"" + needle + "\" not found";
}

void Reader::handlePrintChoice(const term::KeyEvent& key) {
    if (key.key == Key::Escape) {
        mode_ = Mode::Reading;
        message_ = "Cancelled";
        return;
    }
    if (mode_ == Mode::PrintWhat) {
        if (isChar(key, 'S') || isChar(key, 'D')) {
            scope_ = isChar(key, 'S') ? PrintScope::Screen : PrintScope::Document;
            mode_ = Mode::PrintWhere;
        }
    } else if (mode_ == Mode::PrintWhere) {
        if (isChar(key, 'P')) {
            mode_ = Mode::Reading;
            printToPrinter();
        } else if (isChar(key, 'F')) {
            startPromptFor(Mode::FileNamePrompt);
        }
    } else if (isChar(key, 'Y')) {
        mode_ = Mode::Reading;
        printToFile(true);
    } else if (isChar(key, 'N')) {
        mode_ = Mode::Reading;
        message_ = pendingFile_ + " left as it was; nothing written";
    }
}

std::string_view Reader::scopeName() const {
    return scope_ == PrintScope::Screen ? "the screen" : "the manual";
}

std::string Reader::printText() const {
    const auto& lines = document_.lines();
    if (scope_ == PrintScope::Document) return linesToUtf8(lines);
    std::vector<std::string> shown{lines.front()};
    const auto body = document_.body();
    const auto first = static_cast<std::size_t>(top_);
    const auto last = std::min(body.size(), first + PageRows);
    shown.insert(shown.end(), body.begin() + static_cast<std::ptrdiff_t>(first),
                 body.begin() + static_cast<std::ptrdiff_t>(last));
    return linesToUtf8(shown);
}

void Reader::printToPrinter() {
    message_ = utf8ToCp437(manual::printText(printer_, printText(), scopeName()).message);
}

void Reader::printToFile(bool overwrite) {
    const FileOutcome outcome = writeTextFile(cp437ToUtf8(pendingFile_), printText(), overwrite);
    switch (outcome.result) {
        case FileWrite::Written:
            message_ = "Wrote " + std::string(scopeName()) + " to " + pendingFile_;
            break;
        case FileWrite::Exists:
            mode_ = Mode::Overwrite;
            break;
        case FileWrite::Failed:
            message_ = "Cannot write " + pendingFile_ + ": " + utf8ToCp437(outcome.error);
            break;
    }
}

}  // namespace manual
