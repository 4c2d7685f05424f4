// The BIOS services beside video: INT 16h on the BIOS data area's type-ahead buffer, INT 1Ah
// on its tick counter and the host's calendar, INT 13h through the machine's diskette BIOS,
// and INT 33h on the terminal's mouse.
#include <algorithm>
#include <ctime>

#include "pc/cpu/session.h"

namespace pc::cpu {

namespace {
std::uint8_t bcd(int v) {
    return static_cast<std::uint8_t>((v / 10) << 4 | (v % 10));
}

std::tm localNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}
}  // namespace

std::optional<std::uint16_t> Session::peekKey() {
    syncBiosOut();
    auto keys = machine.bios().pendingKeys();
    if (keys.empty()) {
        pump(std::chrono::milliseconds(0));
        keys = machine.bios().pendingKeys();
    }
    if (keys.empty()) {
        idlePoll();
        keys = machine.bios().pendingKeys();
    }
    if (keys.empty()) return std::nullopt;
    idlePolls_ = 0;
    return keys.front();
}

void Session::idlePoll() {
    // A program that asks again and again within one tick for what has not come (a key, the
    // next tick) is waiting, not working: it sleeps until the next tick or key, as it would
    // on a PC whose BIOS idles there. One that works between its questions asks far fewer
    // times a tick than this.
    constexpr int PollsBeforeSleep = 200;
    auto ticks = machine.bios().ticks();
    if (ticks != idleTick_) {
        idleTick_ = ticks;
        idlePolls_ = 0;
    }
    if (++idlePolls_ < PollsBeforeSleep || closed_) return;
    idlePolls_ = 0;
    present(false);
    auto left = machine.bios().nextTickBoundary() - machine.bios().clock().now();
    pump(std::chrono::duration_cast<std::chrono::milliseconds>(left) +
         std::chrono::milliseconds(1));
    // The tick that came is owed to the program before it asks again.
    cpu.stop();
}

std::optional<std::uint16_t> Session::takeKey() {
    syncBiosOut();
    auto k = machine.bios().popKey();
    syncBiosIn();
    return k;
}

std::optional<std::uint16_t> Session::waitKey() {
    while (!ended_) {
        if (auto k = takeKey()) return k;
        if (closed_) {
            refuse("The program waits for a key the terminal will never send");
            break;
        }
        present(true);
        pump(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

void Session::int16() {
    auto& r = cpu.regs();
    switch (r.R_AH) {
        case 0x00:
        case 0x10:
            if (auto k = waitKey()) r.R_AX = *k;
            break;
        case 0x01:
        case 0x11:
            if (auto k = peekKey()) {
                r.R_AX = *k;
                cpu.setZero(false);
            } else {
                cpu.setZero(true);
            }
            break;
        case 0x02:
            r.R_AL = cpu.read8(0x417);
            break;
        case 0x12: {
            // The shift keys held, left and right apart: the left ones, the locks' keys and
            // SysRq from 40:18h, the right Ctrl and Alt from 40:96h.
            std::uint8_t held = cpu.read8(0x418), right = cpu.read8(0x496);
            r.R_AL = cpu.read8(0x417);
            r.R_AH = static_cast<std::uint8_t>((held & 0x73) | (held & 0x04) << 5 | (right & 0x0C));
            break;
        }
        case 0x03:
            break;
        case 0x05:
            syncBiosOut();
            r.R_AL = machine.bios().pushKey(r.R_CX) ? 0 : 1;
            syncBiosIn();
            break;
        default:
            refuseFunction(0x16, r.R_AH);
            break;
    }
}

void Session::int1a() {
    auto& r = cpu.regs();
    auto& bios = machine.bios();
    switch (r.R_AH) {
        case 0x00: {
            // A new tick ends the slice, so its interrupt comes before the program's next
            // instruction: a program polling the clock sees no tick its handler has not had.
            if (bios.ticks() != lastTick_) {
                cpu.stop();
            } else {
                idlePoll();
            }
            syncBiosOut();
            auto t = visibleTicks();
            r.R_CX = static_cast<std::uint16_t>(t >> 16);
            r.R_DX = static_cast<std::uint16_t>(t);
            r.R_AL = bios.readByte(0x70);
            bios.writeByte(0x70, 0);
            syncBiosIn();
            break;
        }
        case 0x01:
            bios.writeWord(TickCounter, r.R_DX);
            bios.writeWord(TickCounter + 2, r.R_CX);
            syncBiosIn();
            break;
        case 0x02: {
            auto tm = localNow();
            r.R_CH = bcd(tm.tm_hour);
            r.R_CL = bcd(tm.tm_min);
            r.R_DH = bcd(tm.tm_sec);
            r.R_DL = 0;
            cpu.setCarry(false);
            break;
        }
        case 0x04: {
            auto tm = localNow();
            int year = tm.tm_year + 1900;
            r.R_CH = bcd(year / 100);
            r.R_CL = bcd(year % 100);
            r.R_DH = bcd(tm.tm_mon + 1);
            r.R_DL = bcd(tm.tm_mday);
            cpu.setCarry(false);
            break;
        }
        case 0x03:
        case 0x05:
            // The host's clock is not the program's to set.
            cpu.setCarry(false);
            break;
        default:
            refuseFunction(0x1A, r.R_AH);
            break;
    }
}

void Session::int13() {
    auto& r = cpu.regs();
    int drive = r.R_DL;
    auto& bios = machine.diskettes();
    auto finish = [&](std::uint8_t status) {
        r.R_AH = status;
        cpu.write8(0x441, status);
        cpu.setCarry(status != 0);
    };
    if (drive >= 0x80) {
        // No fixed disks: the hard drives are host directories.
        if (r.R_AH == 0x15) {
            r.R_AH = 0;  // no such drive
            cpu.setCarry(false);
        } else {
            if (r.R_AH == 0x08) r.R_DL = 0;
            finish(0x01);
        }
        return;
    }
    std::uint8_t count = r.R_AL;
    auto cylinder = static_cast<std::uint8_t>(r.R_CH);
    auto sector = static_cast<std::uint8_t>(r.R_CL & 0x3F);
    std::uint8_t head = r.R_DH;
    std::size_t bytes = std::size_t{count} * 512;
    switch (r.R_AH) {
        case 0x00:
            finish(bios.reset(drive));
            break;
        case 0x01:
            finish(cpu.read8(0x441));
            break;
        case 0x02: {
            std::vector<std::byte> buffer(bytes);
            auto status = bios.readSectors(drive, count, cylinder, head, sector, buffer);
            if (status == 0) {
                cpu.writeBlock(
                    r.R_ES, r.R_BX,
                    std::span(reinterpret_cast<const std::uint8_t*>(buffer.data()), bytes));
            }
            finish(status);
            r.R_AL = status == 0 ? count : 0;
            break;
        }
        case 0x03: {
            auto data = cpu.readBlock(r.R_ES, r.R_BX, bytes);
            auto status = bios.writeSectors(drive, count, cylinder, head, sector,
                                            std::as_bytes(std::span(data)));
            finish(status);
            r.R_AL = status == 0 ? count : 0;
            break;
        }
        case 0x04: {
            auto status = bios.verifySectors(drive, count, cylinder, head, sector);
            finish(status);
            r.R_AL = status == 0 ? count : 0;
            break;
        }
        case 0x05: {
            auto fields = cpu.readBlock(r.R_ES, r.R_BX, std::size_t{count} * 4);
            finish(
                bios.formatTrack(drive, count, cylinder, head, std::as_bytes(std::span(fields))));
            break;
        }
        case 0x08: {
            auto p = bios.readDriveParameters(drive);
            finish(p.status);
            if (p.status == 0) {
                r.R_BL = p.driveType;
                r.R_CX = p.cx;
                r.R_DH = p.lastHead;
                r.R_DL = p.drives;
                cpu.setSegment(Segment::Es, RomSegment);
                r.R_DI = 0x0F00;
            }
            break;
        }
        case 0x15: {
            auto t = bios.readDiskType(drive);
            cpu.setCarry(t.status != 0);
            r.R_AH = t.status != 0 ? t.status : t.type;
            break;
        }
        case 0x16:
            finish(0);
            break;  // the image may have changed: DOS rereads it anyway
        case 0x17:
            finish(bios.setDiskType(drive, r.R_AL));
            break;
        case 0x18: {
            auto status = bios.setMediaType(drive, r.R_CH, sector);
            finish(status);
            if (status == 0) {
                cpu.setSegment(Segment::Es, RomSegment);
                r.R_DI = 0x0F00;
            }
            break;
        }
        default:
            refuseFunction(0x13, r.R_AH);
            break;
    }
}

std::pair<int, int> Session::mouseScreen() const {
    // Text cells are eight virtual pixels each way; a graphics mode has its own.
    return video.mouseScreen().value_or(std::pair{columns() * 8, rows() * 8});
}

void Session::pointMouse(int x, int y) {
    // The terminal's mouse points rather than moves: the whole screen spans a program's range.
    const auto [width, height] = mouseScreen();
    auto within = [](int v, int size, const std::optional<std::pair<int, int>>& range) {
        if (!range) return v;
        return range->first + v * (range->second - range->first + 1) / std::max(size, 1);
    };
    mouseX = within(x, width, mouseRangeX);
    mouseY = within(y, height, mouseRangeY);
}

void Session::int33() {
    auto& r = cpu.regs();
    pump(std::chrono::milliseconds(0));
    switch (r.R_AX) {
        case 0x0000:
        case 0x0021:
            // A reset puts the pointer in the middle of the screen, hidden, until the mouse moves.
            r.R_AX = 0xFFFF;
            r.R_BX = 2;
            mouseShown = -1;
            mouseRangeX.reset();
            mouseRangeY.reset();
            mouseX = mouseScreen().first / 2;
            mouseY = mouseScreen().second / 2;
            break;
        case 0x0001:
            ++mouseShown;
            break;
        case 0x0002:
            --mouseShown;
            break;
        case 0x0003:
            r.R_BX = mouseButtons;
            r.R_CX = static_cast<std::uint16_t>(mouseX);
            r.R_DX = static_cast<std::uint16_t>(mouseY);
            break;
        case 0x0004:
            // Kept on the virtual screen, or in the program's ranges.
            mouseX = std::clamp<int>(r.R_CX, mouseRangeX ? mouseRangeX->first : 0,
                                     mouseRangeX ? mouseRangeX->second : mouseScreen().first - 1);
            mouseY = std::clamp<int>(r.R_DX, mouseRangeY ? mouseRangeY->first : 0,
                                     mouseRangeY ? mouseRangeY->second : mouseScreen().second - 1);
            break;
        case 0x0005:
        case 0x0006: {
            std::size_t b = std::min<std::size_t>(r.R_BX, 2);
            auto& counts = r.R_AX == 5 ? pressCount : releaseCount;
            r.R_AX = mouseButtons;
            r.R_BX = counts[b];
            counts[b] = 0;
            r.R_CX = static_cast<std::uint16_t>(mouseX);
            r.R_DX = static_cast<std::uint16_t>(mouseY);
            break;
        }
        case 0x0007:
        case 0x0008: {
            // The range the pointer keeps to, its ends either way round.
            const std::pair range{std::min<int>(r.R_CX, r.R_DX), std::max<int>(r.R_CX, r.R_DX)};
            auto& at = r.R_AX == 7 ? mouseX : mouseY;
            (r.R_AX == 7 ? mouseRangeX : mouseRangeY) = range;
            at = std::clamp(at, range.first, range.second);
            break;
        }
        case 0x000A:
        case 0x000F:
        case 0x001A:
        case 0x001D:
            break;
        case 0x000B:
            r.R_CX = 0;
            r.R_DX = 0;
            break;
        case 0x0024:
            r.R_BX = 0x0626;
            r.R_CX = 0x0400;  // a PS/2 mouse, no interrupt
            break;
        default:
            refuseFunction(0x33, r.R_AX, false);
            break;
    }
}

}  // namespace pc::cpu
