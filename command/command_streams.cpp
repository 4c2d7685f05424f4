// Where the interpreter's commands read and write: pipes held between their sides,
// redirection to and from files through DOS and to the machine's devices, and the keys and
// lines a command asks for.
#include "command/command_interpreter.h"
#include "command/command_text.h"
#include "pc/printer.h"
#include "pc/serial_port.h"

namespace pc::command {

std::optional<char> CommandInterpreter::inputKey() {
    if (streams_.input) {
        if (streams_.inputPos >= streams_.input->size()) return std::nullopt;
        return (*streams_.input)[streams_.inputPos++];
    }
    return nextKey();
}

std::optional<std::string> CommandInterpreter::inputLine() {
    std::string line;
    for (;;) {
        auto key = inputKey();
        if (!key) return line.empty() ? std::nullopt : std::optional(line);
        if (*key == '\r' || *key == '\n') {
            // A CR LF from a file is one line end.
            if (*key == '\r' && streams_.input && streams_.inputPos < streams_.input->size() &&
                (*streams_.input)[streams_.inputPos] == '\n')
                ++streams_.inputPos;
            if (!streams_.input) say("\n");
            return line;
        }
        if (*key == '\b' || *key == '\x7f') {
            if (!line.empty()) {
                line.pop_back();
                if (!streams_.input) say("\b \b");
            }
            continue;
        }
        line += *key;
        // DOS shows the end-of-file key as it shows Ctrl+C.
        if (!streams_.input) say(*key == '\x1a' ? "^Z" : std::string_view(&line.back(), 1));
    }
}

bool CommandInterpreter::askYesNo(std::string_view question) {
    for (;;) {
        out(question);
        auto key = inputKey();
        if (!key) {
            out("\n");
            return false;
        }
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*key)));
        if (c == 'Y' || c == 'N') {
            out(std::string(1, *key) + "\n");
            return c == 'Y';
        }
        out("\n");
    }
}

void CommandInterpreter::out(std::string_view text) {
    if (!streams_.capture) {
        say(text);
        return;
    }
    // In a file or a pipe the lines end as DOS ends them.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) streams_.capture->push_back('\r');
        streams_.capture->push_back(text[i]);
    }
}

ChildStdio CommandInterpreter::childStdio() {
    ChildStdio stdio;
    if (streams_.input)
        stdio.input = streams_.input->substr(std::min(streams_.inputPos, streams_.input->size()));
    stdio.captureOutput = streams_.capture != nullptr;
    // The file behind "<" opened again where the commands before left it, so that a program
    // reads it through its own handle and can seek in it.
    if (!streams_.inputFile.empty()) {
        if (auto h = dos_.open(streams_.inputFile, OpenMode::Read)) {
            (void)dos_.seek(h.value, static_cast<std::int64_t>(streams_.inputPos),
                            SeekOrigin::Start);
            stdio.inputHandle = h.value;
        }
    }
    // What internal commands wrote before the program is still held: the program's output
    // then joins it, so the file keeps their order.
    if (streams_.outputFile && streams_.capture && streams_.capture->empty())
        stdio.outputHandle = streams_.outputFile;
    for (const auto& [name, value] : environment_) stdio.environment.push_back(name + "=" + value);
    return stdio;
}

void CommandInterpreter::childEnded(const ChildStdio& stdio, const RunResult& result) {
    if (stdio.inputHandle) {
        if (auto at = dos_.seek(*stdio.inputHandle, 0, SeekOrigin::Current))
            streams_.inputPos = at.value;
        (void)dos_.close(*stdio.inputHandle);
    }
    if (streams_.capture) streams_.capture->append(result.output);
    typeAhead(result.typedAhead);
}

CommandInterpreter::Step CommandInterpreter::executeLine(std::string_view line) {
    auto stages = parsePipeline(line);
    if (!stages) {
        say("Syntax error\n");
        return Step::Failed;
    }
    // Each side of a pipe runs to its end before the next starts, its output held in between
    // as DOS holds it in a temporary file.
    std::string held;
    const std::string* input = nullptr;
    Step step = Step::Next;
    for (std::size_t i = 0; i < stages->size(); ++i) {
        std::string next;
        bool last = i + 1 == stages->size();
        step = runStage((*stages)[i], input, last ? nullptr : &next);
        if (stops(step)) break;
        held = std::move(next);
        input = &held;
    }
    return step;
}

std::string sendToDevice(const InterpreterSettings& settings, const DosDevice& device,
                         std::string_view text) {
    if (text.empty()) return {};
    const std::string refused = "Write fault error writing device " + device.name;
    if (device.kind == DosDevice::Kind::Printer) {
        if (device.unit != 1) return refused + " (the machine has a printer on LPT1 only)";
        // The printer ends each job with a line end of its own.
        if (text.ends_with("\r\n")) text.remove_suffix(2);
        std::string failed = LinePrinter(settings.printer).print(text);
        return failed.empty() ? failed : refused + " (" + failed + ")";
    }
    SerialStatus status;
    auto port = SerialPorts(settings.serialPorts)
                    .open("COM" + std::to_string(device.unit) + ": 2400,N,8,1,DS", status);
    if (port) status = port->write(text);
    return status ? std::string() : refused + " (" + status.text + ")";
}

CommandInterpreter::Step CommandInterpreter::runStage(const PipeStage& stage,
                                                      const std::string* input,
                                                      std::string* pipeOut) {
    using Kind = DosDevice::Kind;
    std::string inputText, inputFile;
    const Redirection& r = stage.redirect;
    bool inputFromConsole = false;
    if (!r.input.empty()) {
        DosDevice device = dosDevice(r.input);
        if (device.kind == Kind::Serial) {
            say("Standard input from " + device.name + " is not supported\n");
            return Step::Failed;
        }
        // NUL and a printer have nothing to read: the input ends at once.
        inputFromConsole = device.kind == Kind::Con;
        if (device.kind == Kind::None) {
            auto text = readDosFile(dos_, r.input);
            if (!text) {
                say("File not found\n");
                return Step::Failed;
            }
            inputText = std::move(*text);
            inputFile = r.input;
        }
        input = inputFromConsole ? nullptr : &inputText;
    }

    std::optional<std::uint16_t> handle;
    DosDevice device;
    if (!r.output.empty()) {
        device = dosDevice(r.output);
        if (device.kind == Kind::None) {
            auto opened = openForRedirection(dos_, r.output, r.append);
            if (!opened) {
                say(redirectionFailure(dos_, r.output, opened.error));
                return Step::Failed;
            }
            handle = opened.value;
        }
    }

    std::string captured;
    Streams saved = streams_;
    if (handle || (device.kind != Kind::None && device.kind != Kind::Con))
        streams_.capture = &captured;
    else if (device.kind == Kind::Con)
        streams_.capture = nullptr;
    else if (pipeOut)
        streams_.capture = pipeOut;
    if (!r.output.empty() || pipeOut) streams_.outputFile = handle;
    if (input || inputFromConsole) {
        streams_.input = input;
        streams_.inputPos = 0;
        streams_.inputFile = inputFile;
    }
    Step step = execute(stage.command);
    streams_ = saved;

    if (handle) {
        auto written = dos_.write(*handle, std::as_bytes(std::span(captured)));
        DosError closed = dos_.close(*handle);
        if (!written)
            say(redirectionFailure(dos_, r.output, written.error));
        else if (written.value < captured.size() || closed == DosError::DiskFull)
            say("Insufficient disk space\n");
    } else if (device.kind == Kind::Printer || device.kind == Kind::Serial) {
        if (auto failed = sendToDevice(settings_, device, captured); !failed.empty())
            say(failed + "\n");
    }
    return step;
}

}  // namespace pc::command
