// INT 21h character functions (01h-0Ch) and the standard handles they go through: the
// console is the BIOS keyboard and the screen's teletype, unless the command interpreter
// redirected handle 0 or 1 to a file or a pipe.
#include "pc/cpu/session.h"

namespace pc::cpu {

std::optional<std::uint8_t> Session::readChar(bool echo, bool checkBreak) {
    std::uint8_t c = 0;
    if (pendingScan) {
        c = *pendingScan;
        pendingScan.reset();
    } else if (OpenFile* f = handles.get(0); f && f->kind != DeviceKind::Console) {
        std::array<std::uint8_t, 1> b{};
        auto got = handleRead(0, b);
        if (!got || got.value == 0) return std::uint8_t{0x1A};
        c = b[0];
    } else {
        auto k = consoleKey();
        if (!k) return std::nullopt;
        c = static_cast<std::uint8_t>(*k & 0xFF);
        if (c == 0 || c == 0xE0) {
            c = 0;
            pendingScan = static_cast<std::uint8_t>(*k >> 8);
        }
    }
    if (checkBreak && c == 0x03) {
        controlC();
        return std::nullopt;
    }
    if (echo && c != 0) {
        std::array<std::uint8_t, 1> b{c};
        handleWrite(1, b);
    }
    return c;
}

std::string Session::readLine(std::size_t max) {
    std::string line;
    if (inputRedirected()) {
        // From a file: up to the CR, which is echoed; the LF after it is left for the next read.
        while (auto c = redirectedByte()) {
            if (*c == '\r') break;
            if (line.size() < max) line.push_back(static_cast<char>(*c));
        }
        std::string echo = line + "\r";
        handleWrite(1, std::span(reinterpret_cast<const std::uint8_t*>(echo.data()), echo.size()));
        return line;
    }
    // What was typed before the program's keyboard hook was asked for the next key.
    std::string& typed = lineInProgress_;
    while (!ended_) {
        auto k = consoleKey();
        if (!k) {
            if (keyCallOwed_) return {};
            break;
        }
        auto c = static_cast<char>(*k & 0xFF);
        if (c == '\r') {
            consoleWrite("\r");
            break;
        }
        if (c == 0x03) {
            controlC();
            break;
        }
        if (c == '\b') {
            if (!typed.empty()) {
                typed.pop_back();
                consoleWrite("\b \b");
            }
            continue;
        }
        if (c == 0 || static_cast<unsigned char>(c) == 0xE0) continue;
        if (typed.size() >= max) continue;  // DOS beeps; the line is full
        typed.push_back(c);
        consoleWrite(std::string_view(&c, 1));
    }
    std::string done = std::move(typed);
    typed.clear();
    return done;
}

void Session::writeConsoleByte(std::uint8_t c) {
    std::array<std::uint8_t, 1> b{c};
    handleWrite(1, b);
}

void Session::readCharEchoed() {
    if (auto c = readChar(true, true)) cpu.regs().R_AL = *c;
}

void Session::writeChar() {
    auto& r = cpu.regs();
    writeConsoleByte(r.R_DL);
    r.R_AL = r.R_DL;
}

void Session::auxInput() {
    cpu.regs().R_AL = 0x1A;  // no serial input behind AUX
}

void Session::auxOutput() {}

void Session::printerOutput() {
    printed.push_back(static_cast<char>(cpu.regs().R_DL));
}

void Session::directConsole() {
    auto& r = cpu.regs();
    if (r.R_DL != 0xFF) {
        writeConsoleByte(r.R_DL);
        r.R_AL = r.R_DL;
    } else if (inputRedirected()) {
        auto c = redirectedByte();
        r.R_AL = c.value_or(0);
        cpu.setZero(!c);
    } else if (auto waits = consoleKeyWaits(); !waits) {
        return;  // the program's INT 16h is asked first
    } else if (*waits) {
        if (auto c = readChar(false, false)) r.R_AL = *c;
        cpu.setZero(false);
    } else {
        r.R_AL = 0;
        cpu.setZero(true);
    }
}

void Session::readCharRaw() {
    if (auto c = readChar(false, false)) cpu.regs().R_AL = *c;
}

void Session::readCharChecked() {
    if (auto c = readChar(false, true)) cpu.regs().R_AL = *c;
}

void Session::writeString() {
    auto& r = cpu.regs();
    std::vector<std::uint8_t> text;
    for (std::uint32_t i = 0; i < 0x10000; ++i) {
        auto c = cpu.read8(Processor::linear(r.R_DS, static_cast<std::uint16_t>(r.R_DX + i)));
        if (c == '$') break;
        text.push_back(c);
    }
    handleWrite(1, text);
    r.R_AL = '$';
}

void Session::readBufferedLine() {
    auto& r = cpu.regs();
    std::uint8_t max = cpu.read8(Processor::linear(r.R_DS, r.R_DX));
    if (max == 0) return;
    std::string line = readLine(max - 1u);
    if (pendingBreak_ || keyCallOwed_) return;
    cpu.write8(Processor::linear(r.R_DS, static_cast<std::uint16_t>(r.R_DX + 1)),
               static_cast<std::uint8_t>(line.size()));
    line.push_back('\r');
    cpu.writeBlock(r.R_DS, static_cast<std::uint16_t>(r.R_DX + 2),
                   std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
}

void Session::inputStatus() {
    auto& r = cpu.regs();
    if (inputRedirected()) {
        r.R_AL = redirectedInputLeft() ? 0xFF : 0x00;
    } else {
        if (auto waits = consoleKeyWaits()) r.R_AL = *waits ? 0xFF : 0x00;
    }
}

void Session::flushAndRead() {
    auto& r = cpu.regs();
    syncBiosOut();
    machine.bios().flushKeyboard();
    syncBiosIn();
    pendingScan.reset();
    std::uint8_t fn = r.R_AL;
    if (fn == 0x01 || fn == 0x06 || fn == 0x07 || fn == 0x08 || fn == 0x0A) {
        r.R_AH = fn;
        int21Dispatch();
    }
}

}  // namespace pc::cpu
