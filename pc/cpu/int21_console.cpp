// INT 21h character functions (01h-0Ch) and the standard handles they go through: the
// console is the BIOS keyboard and the screen's teletype, unless the command interpreter
// redirected handle 0 or 1 to a file.
#include "pc/cpu/session.h"

namespace pc::cpu {

DosResult<std::size_t> Session::handleWrite(std::uint16_t handle,
                                            std::span<const std::uint8_t> bytes) {
    OpenFile* f = handles.get(handle);
    if (!f) return DosError::InvalidHandle;
    switch (f->kind) {
        case DeviceKind::Console:
            consoleWrite(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            return bytes.size();
        case DeviceKind::Printer:
            printed.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            return bytes.size();
        case DeviceKind::Null:
        case DeviceKind::Aux:
            return bytes.size();
        case DeviceKind::File:
            return dos.write(f->dos, std::as_bytes(bytes));
    }
    return DosError::InvalidHandle;
}

DosResult<std::size_t> Session::handleRead(std::uint16_t handle, std::span<std::uint8_t> into) {
    OpenFile* f = handles.get(handle);
    if (!f) return DosError::InvalidHandle;
    switch (f->kind) {
        case DeviceKind::Console: {
            if (consoleLine.empty()) {
                consoleLine = readLine(127);
                if (ended_) return std::size_t{0};
                if (!consoleLine.empty() && consoleLine[0] == '\x1A') {
                    consoleLine.clear();
                    return std::size_t{0};
                }
                consoleLine += "\r\n";
                consoleWrite("\n");
            }
            std::size_t n = std::min(into.size(), consoleLine.size());
            std::copy_n(consoleLine.begin(), n, into.begin());
            consoleLine.erase(0, n);
            return n;
        }
        case DeviceKind::File:
            return dos.read(f->dos, std::as_writable_bytes(into));
        default:
            return std::size_t{0};
    }
}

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
        auto k = waitKey();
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

bool Session::inputRedirected() {
    OpenFile* f = handles.get(0);
    return f && f->kind != DeviceKind::Console;
}

std::optional<std::uint8_t> Session::redirectedByte() {
    std::array<std::uint8_t, 1> b{};
    auto got = handleRead(0, b);
    if (!got || got.value == 0) return std::nullopt;
    return b[0];
}

bool Session::redirectedInputLeft() {
    OpenFile* f = handles.get(0);
    if (!f || f->kind != DeviceKind::File) return false;
    auto at = dos.seek(f->dos, 0, SeekOrigin::Current);
    auto end = dos.seek(f->dos, 0, SeekOrigin::End);
    if (at) dos.seek(f->dos, at.value, SeekOrigin::Start);
    return at && end && end.value > at.value;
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
    while (!ended_) {
        auto k = waitKey();
        if (!k) break;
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
            if (!line.empty()) {
                line.pop_back();
                consoleWrite("\b \b");
            }
            continue;
        }
        if (c == 0 || static_cast<unsigned char>(c) == 0xE0) continue;
        if (line.size() >= max) continue;  // DOS beeps; the line is full
        line.push_back(c);
        consoleWrite(std::string_view(&c, 1));
    }
    return line;
}

void Session::int21Console() {
    auto& r = cpu.regs();
    auto out = [this](std::uint8_t c) {
        std::array<std::uint8_t, 1> b{c};
        handleWrite(1, b);
    };
    switch (r.R_AH) {
        case 0x01:
            if (auto c = readChar(true, true)) r.R_AL = *c;
            break;
        case 0x02:
            out(r.R_DL);
            r.R_AL = r.R_DL;
            break;
        case 0x03:
            r.R_AL = 0x1A;
            break;  // no serial input behind AUX
        case 0x04:
            break;
        case 0x05:
            printed.push_back(static_cast<char>(r.R_DL));
            break;
        case 0x06:
            if (r.R_DL != 0xFF) {
                out(r.R_DL);
                r.R_AL = r.R_DL;
            } else if (inputRedirected()) {
                auto c = redirectedByte();
                r.R_AL = c.value_or(0);
                cpu.setZero(!c);
            } else if (pendingScan || peekKey()) {
                if (auto c = readChar(false, false)) r.R_AL = *c;
                cpu.setZero(false);
            } else {
                r.R_AL = 0;
                cpu.setZero(true);
            }
            break;
        case 0x07:
        case 0x08:
            if (auto c = readChar(false, r.R_AH == 0x08)) r.R_AL = *c;
            break;
        case 0x09: {
            std::vector<std::uint8_t> text;
            for (std::uint32_t i = 0; i < 0x10000; ++i) {
                auto c =
                    cpu.read8(Processor::linear(r.R_DS, static_cast<std::uint16_t>(r.R_DX + i)));
                if (c == '$') break;
                text.push_back(c);
            }
            handleWrite(1, text);
            r.R_AL = '$';
            break;
        }
        case 0x0A: {
            std::uint8_t max = cpu.read8(Processor::linear(r.R_DS, r.R_DX));
            if (max == 0) break;
            std::string line = readLine(max - 1u);
            if (pendingBreak_) break;
            cpu.write8(Processor::linear(r.R_DS, static_cast<std::uint16_t>(r.R_DX + 1)),
                       static_cast<std::uint8_t>(line.size()));
            line.push_back('\r');
            cpu.writeBlock(
                r.R_DS, static_cast<std::uint16_t>(r.R_DX + 2),
                std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
            break;
        }
        case 0x0B:
            if (inputRedirected()) {
                r.R_AL = redirectedInputLeft() ? 0xFF : 0x00;
            } else {
                r.R_AL = (pendingScan || peekKey()) ? 0xFF : 0x00;
            }
            break;
        case 0x0C: {
            syncBiosOut();
            machine.bios().flushKeyboard();
            syncBiosIn();
            pendingScan.reset();
            std::uint8_t fn = r.R_AL;
            if (fn == 0x01 || fn == 0x06 || fn == 0x07 || fn == 0x08 || fn == 0x0A) {
                r.R_AH = fn;
                int21Console();
            }
            break;
        }
        default:
            refuseFunction(0x21, r.R_AH);
            break;
    }
}

}  // namespace pc::cpu
