// INT 21h functions on the program itself and the system: ending, vectors, memory,
// version, date and time, Ctrl+C checking, the PSP, country and code page, error
// information.
#include <ctime>

#include "pc/cpu/session.h"

namespace pc::cpu {

namespace {

std::tm localNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

}  // namespace

void Session::terminate() {
    endProcess(0, ExitType::Normal);
}

void Session::exitProgram() {
    endProcess(cpu.regs().R_AL, ExitType::Normal);
}

void Session::keepResident() {
    endProcess(cpu.regs().R_AL, ExitType::Resident, cpu.regs().R_DX);
}

void Session::childExitCode() {
    cpu.regs().R_AX = lastChildCode;
    lastChildCode = 0;
    succeed();
}

void Session::setVector() {
    auto& r = cpu.regs();
    cpu.write16(r.R_AL * 4u, r.R_DX);
    cpu.write16(r.R_AL * 4u + 2, r.R_DS);
}

void Session::getVector() {
    auto& r = cpu.regs();
    r.R_BX = cpu.read16(r.R_AL * 4u);
    cpu.setSegment(Segment::Es, cpu.read16(r.R_AL * 4u + 2));
}

void Session::getDate() {
    auto& r = cpu.regs();
    std::tm tm = localNow();
    r.R_CX = static_cast<std::uint16_t>(tm.tm_year + 1900);
    r.R_DH = static_cast<std::uint8_t>(tm.tm_mon + 1);
    r.R_DL = static_cast<std::uint8_t>(tm.tm_mday);
    r.R_AL = static_cast<std::uint8_t>(tm.tm_wday);
}

void Session::getTime() {
    auto& r = cpu.regs();
    std::tm tm = localNow();
    auto ns = machine.bios().clock().now().count();
    r.R_CH = static_cast<std::uint8_t>(tm.tm_hour);
    r.R_CL = static_cast<std::uint8_t>(tm.tm_min);
    r.R_DH = static_cast<std::uint8_t>(tm.tm_sec);
    r.R_DL = static_cast<std::uint8_t>((ns / 10'000'000) % 100);
}

void Session::setDateOrTime() {
    cpu.regs().R_AL = 0;  // the host's clock is not the program's to set
}

void Session::setVerify() {
    verify = cpu.regs().R_AL != 0;
}

void Session::getVerify() {
    cpu.regs().R_AL = verify ? 1 : 0;
}

void Session::dosVersion() {
    auto& r = cpu.regs();
    auto v = dos.version();
    r.R_AL = v.major;
    r.R_AH = v.minor;
    r.R_BX = 0;
    r.R_CX = 0;
}

void Session::getBreakChecking() {
    cpu.regs().R_DL = breakChecking ? 1 : 0;
}

void Session::setBreakChecking() {
    breakChecking = cpu.regs().R_DL != 0;
}

void Session::bootDrive() {
    cpu.regs().R_DL = 3;  // C:
}

void Session::trueVersion() {
    auto& r = cpu.regs();
    auto v = dos.version();
    r.R_BL = v.major;
    r.R_BH = v.minor;
    r.R_DX = 0;
}

void Session::unknownSubfunction() {
    cpu.regs().R_AL = 0xFF;
}

void Session::switchCharacter() {
    cpu.regs().R_DL = '/';
    cpu.regs().R_AL = 0;
}

void Session::countryInformation() {
    auto& r = cpu.regs();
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
}

void Session::allocateMemory() {
    auto& r = cpu.regs();
    auto a = arena.allocate(r.R_BX, psp);
    if (a.error) {
        r.R_BX = a.largest;
        return fail(a.error);
    }
    r.R_AX = a.segment;
    succeed();
}

void Session::freeMemory() {
    auto e = arena.release(cpu.regs().R_ES);
    if (e) return fail(e);
    succeed();
}

void Session::resizeMemory() {
    auto& r = cpu.regs();
    auto a = arena.resize(r.R_ES, r.R_BX);
    if (a.error) {
        r.R_BX = a.largest;
        return fail(a.error);
    }
    if (r.R_ES == psp)
        cpu.write16(Processor::linear(psp, 2), static_cast<std::uint16_t>(psp + r.R_BX));
    succeed();
}

void Session::setPsp() {
    switchTables(cpu.regs().R_BX);
    psp = cpu.regs().R_BX;
}

void Session::getPsp() {
    cpu.regs().R_BX = psp;
}

void Session::getAllocationStrategy() {
    cpu.regs().R_AX = 0;
    succeed();
}

void Session::acceptAllocationSetting() {
    succeed();
}

void Session::getUpperMemoryLink() {
    cpu.regs().R_AL = 0;
    succeed();
}

void Session::failInvalidFunction() {
    fail(1);
}

void Session::extendedError() {
    auto& r = cpu.regs();
    r.R_AX = lastError;
    bool device = isDeviceError(static_cast<DosError>(lastError));
    r.R_BH = device ? 0x0B : (lastError == 0 ? 0 : 0x08);  // class
    r.R_BL = device ? 0x04 : 0x03;                         // action: abort / user
    r.R_CH = device ? 0x02 : 0x01;                         // locus: block device / unknown
}

void Session::doubleByteTable() {
    auto& r = cpu.regs();
    cpu.write16(Processor::linear(RomSegment, 0x0F20), 0);
    cpu.setSegment(Segment::Ds, RomSegment);
    r.R_SI = 0x0F20;
    r.R_AL = 0;
    succeed();
}

void Session::getCodePage() {
    cpu.regs().R_BX = cpu.regs().R_DX = 437;
    succeed();
}

void Session::setCodePage() {
    if (cpu.regs().R_BX == 437) {
        succeed();
    } else {
        fail(0x25);
    }
}

void Session::failCodePageFunction() {
    fail(0x25);
}

}  // namespace pc::cpu
