// What a handle reaches when a program reads or writes it: a file of the machine's Dos, the
// file of a pipe held in memory, or a character device. CON is the console (the keyboard
// through a line read, the screen by teletype); NUL takes everything and gives nothing;
// PRN and LPT1 collect one print job for the machine's printer, handed over when the program
// ends (LPT2 and LPT3 have no printer behind them); AUX and COM1 to COM4 write to the host
// serial device the machine's table gives the port, at DOS's 2400,N,8,1, and read nothing.
#include "pc/cpu/session.h"
#include "pc/serial_port.h"

namespace pc::cpu {

DosError Session::characterDeviceError(DosError e) {
    // As a block device's error does, it reaches the program's own INT 24h handler.
    if (!isStub(0x24) && serving21_ && !failDeviceErrors && !critical_ && !pendingCritical_)
        pendingCritical_ = CriticalError{e, criticalCode(e), -1, true};
    return e;
}

DosResult<std::size_t> Session::serialWrite(int unit, std::string_view bytes) {
    auto& port = serialPorts_[static_cast<std::size_t>(unit - 1)];
    if (!port) {
        SerialStatus status;
        port = SerialPorts(machine.serialPorts())
                   .open("COM" + std::to_string(unit) + ": 2400,N,8,1,DS", status);
        if (!port) return characterDeviceError(DosError::WriteFault);
    }
    if (!port->write(bytes)) return characterDeviceError(DosError::WriteFault);
    return bytes.size();
}

DosResult<std::size_t> Session::handleWrite(std::uint16_t handle,
                                            std::span<const std::uint8_t> bytes) {
    OpenFile* f = handles.get(handle);
    if (!f) return DosError::InvalidHandle;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    switch (f->kind) {
        case DeviceKind::Console:
            consoleWrite(text);
            return bytes.size();
        case DeviceKind::Printer:
            if (f->unit != 1) return characterDeviceError(DosError::WriteFault);
            printed.append(text);
            return bytes.size();
        case DeviceKind::Aux:
            return serialWrite(f->unit, text);
        case DeviceKind::Null:
            return bytes.size();
        case DeviceKind::Pipe: {
            auto& pipe = *f->pipe;
            if (pipe.bytes.size() < pipe.position) pipe.bytes.resize(pipe.position);
            pipe.bytes.replace(pipe.position,
                               std::min(text.size(), pipe.bytes.size() - pipe.position), text);
            pipe.position += text.size();
            return bytes.size();
        }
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
                std::string line = readLine(127);
                if (ended_ || keyCallOwed_) return std::size_t{0};
                if (!line.empty() && line[0] == '\x1A') return std::size_t{0};
                consoleLine = line + "\r\n";
                consoleWrite("\n");
            }
            std::size_t n = std::min(into.size(), consoleLine.size());
            std::copy_n(consoleLine.begin(), n, into.begin());
            consoleLine.erase(0, n);
            return n;
        }
        case DeviceKind::Pipe: {
            auto& pipe = *f->pipe;
            std::size_t n = pipe.position >= pipe.bytes.size()
                                ? 0
                                : std::min(into.size(), pipe.bytes.size() - pipe.position);
            std::copy_n(pipe.bytes.begin() + static_cast<std::ptrdiff_t>(pipe.position), n,
                        into.begin());
            pipe.position += n;
            return n;
        }
        case DeviceKind::File:
            return dos.read(f->dos, std::as_writable_bytes(into));
        default:
            return std::size_t{0};
    }
}

DosResult<std::uint32_t> Session::handleSeek(OpenFile& f, std::int32_t offset, SeekOrigin origin) {
    if (f.kind == DeviceKind::File) return dos.seek(f.dos, offset, origin);
    if (f.kind != DeviceKind::Pipe) return std::uint32_t{0};
    auto& pipe = *f.pipe;
    std::int64_t base = origin == SeekOrigin::Start ? 0
                        : origin == SeekOrigin::Current
                            ? static_cast<std::int64_t>(pipe.position)
                            : static_cast<std::int64_t>(pipe.bytes.size());
    std::int64_t at = base + offset;
    if (at < 0) return DosError::SeekError;
    pipe.position = static_cast<std::size_t>(at);
    return static_cast<std::uint32_t>(at);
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
    if (!f) return false;
    if (f->kind == DeviceKind::Pipe) return f->pipe->position < f->pipe->bytes.size();
    if (f->kind != DeviceKind::File) return false;
    auto at = dos.seek(f->dos, 0, SeekOrigin::Current);
    auto end = dos.seek(f->dos, 0, SeekOrigin::End);
    if (at) dos.seek(f->dos, at.value, SeekOrigin::Start);
    return at && end && end.value > at.value;
}

}  // namespace pc::cpu
