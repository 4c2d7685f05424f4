// INT 21h: the dispatcher, and the functions on the program itself and the system: exit,
// vectors, memory, version, date and time, PSP, country and error information.
#include <ctime>

#include "pc/cpu/session.h"

namespace pc::cpu {

void Session::int21() {
    ensureFrame(0x21);
    serveInt21();
}

void Session::int21Dispatch() {
    auto& r = cpu.regs();
    std::uint8_t ah = r.R_AH;
    if (ah >= 0x01 && ah <= 0x0C) return int21Console();
    switch (ah) {
        case 0x0D:
        case 0x0E:
        case 0x19:
        case 0x1A:
        case 0x2F:
        case 0x36:
        case 0x39:
        case 0x3A:
        case 0x3B:
        case 0x3C:
        case 0x3D:
        case 0x3E:
        case 0x3F:
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43:
        case 0x44:
        case 0x45:
        case 0x46:
        case 0x47:
        case 0x4E:
        case 0x4F:
        case 0x56:
        case 0x57:
        case 0x5B:
        case 0x60:
        case 0x68:
            return int21Files();
        case 0x29:
            return int21Parse();
        case 0x6C:
            return int21ExtendedOpen();
        default:
            return int21System();
    }
}

void Session::int21System() {
    auto& r = cpu.regs();
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    switch (r.R_AH) {
        case 0x00:
            endProcess(0, ExitType::Normal);
            break;
        case 0x4C:
            endProcess(r.R_AL, ExitType::Normal);
            break;
        case 0x31:
            endProcess(r.R_AL, ExitType::Resident, r.R_DX);
            break;
        case 0x4B:
            int21Exec();
            break;
        case 0x4D:
            r.R_AX = lastChildCode;
            lastChildCode = 0;
            succeed();
            break;
        case 0x25:
            cpu.write16(r.R_AL * 4u, r.R_DX);
            cpu.write16(r.R_AL * 4u + 2, r.R_DS);
            break;
        case 0x35:
            r.R_BX = cpu.read16(r.R_AL * 4u);
            cpu.setSegment(Segment::Es, cpu.read16(r.R_AL * 4u + 2));
            break;
        case 0x2A:
            r.R_CX = static_cast<std::uint16_t>(tm.tm_year + 1900);
            r.R_DH = static_cast<std::uint8_t>(tm.tm_mon + 1);
            r.R_DL = static_cast<std::uint8_t>(tm.tm_mday);
            r.R_AL = static_cast<std::uint8_t>(tm.tm_wday);
            break;
        case 0x2C: {
            auto ns = machine.bios().clock().now().count();
            r.R_CH = static_cast<std::uint8_t>(tm.tm_hour);
            r.R_CL = static_cast<std::uint8_t>(tm.tm_min);
            r.R_DH = static_cast<std::uint8_t>(tm.tm_sec);
            r.R_DL = static_cast<std::uint8_t>((ns / 10'000'000) % 100);
            break;
        }
        case 0x2B:
        case 0x2D:
            r.R_AL = 0;
            break;  // the host's clock is not the program's to set
        case 0x2E:
            verify = r.R_AL != 0;
            break;
        case 0x54:
            r.R_AL = verify ? 1 : 0;
            break;
        case 0x30: {
            auto v = dos.version();
            r.R_AL = v.major;
            r.R_AH = v.minor;
            r.R_BX = 0;
            r.R_CX = 0;
            break;
        }
        case 0x33:
            if (r.R_AL == 0x00) {
                r.R_DL = breakChecking ? 1 : 0;
            } else if (r.R_AL == 0x01) {
                breakChecking = r.R_DL != 0;
            } else if (r.R_AL == 0x05) {
                r.R_DL = 3;  // C:
            } else if (r.R_AL == 0x06) {
                auto v = dos.version();
                r.R_BL = v.major;
                r.R_BH = v.minor;
                r.R_DX = 0;
            } else {
                r.R_AL = 0xFF;
            }
            break;
        case 0x37:
            if (r.R_AL == 0) {
                r.R_DL = '/';
                r.R_AL = 0;
            } else {
                r.R_AL = 0xFF;
            }
            break;
        case 0x38: {
            std::array<std::uint8_t, 34> info{};
            info[2] = '$';
            info[7] = ',';
            info[9] = '.';
            info[11] = '-';
            info[13] = ':';
            info[16] = 2;
            cpu.writeBlock(r.R_DS, r.R_DX, info);
            r.R_AX = r.R_BX = 1;
            succeed();
            break;
        }
        case 0x48: {
            auto a = arena.allocate(r.R_BX, psp);
            if (a.error) {
                r.R_BX = a.largest;
                return fail(a.error);
            }
            r.R_AX = a.segment;
            succeed();
            break;
        }
        case 0x49: {
            auto e = arena.release(r.R_ES);
            if (e) return fail(e);
            succeed();
            break;
        }
        case 0x4A: {
            auto a = arena.resize(r.R_ES, r.R_BX);
            if (a.error) {
                r.R_BX = a.largest;
                return fail(a.error);
            }
            if (r.R_ES == psp)
                cpu.write16(Processor::linear(psp, 2), static_cast<std::uint16_t>(psp + r.R_BX));
            succeed();
            break;
        }
        case 0x50:
            psp = r.R_BX;
            break;
        case 0x51:
        case 0x62:
            r.R_BX = psp;
            break;
        case 0x58:
            if (r.R_AL == 0) {
                r.R_AX = 0;
                succeed();
            } else if (r.R_AL == 1 || r.R_AL == 3) {
                succeed();
            } else if (r.R_AL == 2) {
                r.R_AL = 0;
                succeed();
            } else {
                fail(1);
            }
            break;
        case 0x59: {
            r.R_AX = lastError;
            bool device = isDeviceError(static_cast<DosError>(lastError));
            r.R_BH = device ? 0x0B : (lastError == 0 ? 0 : 0x08);  // class
            r.R_BL = device ? 0x04 : 0x03;                         // action: abort / user
            r.R_CH = device ? 0x02 : 0x01;                         // locus: block device / unknown
            break;
        }
        case 0x63:
            cpu.write16(Processor::linear(RomSegment, 0x0F20), 0);
            cpu.setSegment(Segment::Ds, RomSegment);
            r.R_SI = 0x0F20;
            r.R_AL = 0;
            succeed();
            break;
        case 0x66:
            if (r.R_AL == 1) {
                r.R_BX = r.R_DX = 437;
                succeed();
            } else if (r.R_AL == 2 && r.R_BX == 437) {
                succeed();
            } else {
                fail(0x25);
            }
            break;
        default:
            refuseFunction(0x21, r.R_AH);
            break;
    }
}

}  // namespace pc::cpu
