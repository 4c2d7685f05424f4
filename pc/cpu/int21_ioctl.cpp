// INT 21h function 44h, IOCTL: what a handle is (a device's attribute word, a file's drive),
// whether it has input or takes output, and what a drive is (removable, remote, one letter).
#include "pc/cpu/session.h"

namespace pc::cpu {

void Session::deviceInformation() {
    auto& r = cpu.regs();
    OpenFile* f = handles.get(r.R_BX);
    if (!f) return fail(dosErrorCode(DosError::InvalidHandle));
    std::uint16_t info = 0;
    switch (f->kind) {
        case DeviceKind::Console:
            info = 0x80D3;
            break;
        case DeviceKind::Null:
            info = 0x8084;
            break;
        case DeviceKind::Printer:
            info = 0xA0C0;
            break;
        case DeviceKind::Aux:
            info = 0x80C0;
            break;
        case DeviceKind::File:
            info = static_cast<std::uint16_t>(f->drive & 0x3F);
            break;
        case DeviceKind::Pipe:
            info = static_cast<std::uint16_t>(dos.currentDrive() & 0x3F);
            break;
    }
    r.R_DX = info;
    r.R_AX = info;
    succeed();
}

void Session::setDeviceInformation() {
    if (!handles.get(cpu.regs().R_BX)) return fail(dosErrorCode(DosError::InvalidHandle));
    succeed();
}

void Session::handleInputStatus() {
    auto& r = cpu.regs();
    OpenFile* f = handles.get(r.R_BX);
    if (!f) return fail(dosErrorCode(DosError::InvalidHandle));
    r.R_AL = f->kind == DeviceKind::Console ? ((pendingScan || peekKey()) ? 0xFF : 0x00) : 0xFF;
    succeed();
}

void Session::handleOutputStatus() {
    if (!handles.get(cpu.regs().R_BX)) return fail(dosErrorCode(DosError::InvalidHandle));
    cpu.regs().R_AL = 0xFF;
    succeed();
}

void Session::removableMedia() {
    auto& r = cpu.regs();
    int drive = r.R_BL == 0 ? dos.currentDrive() : r.R_BL - 1;
    auto* d = dos.drive(drive);
    if (!d) return fail(dosErrorCode(DosError::InvalidDrive));
    r.R_AX = d->kind() == DriveKind::Diskette ? 0 : 1;
    succeed();
}

void Session::remoteDrive() {
    cpu.regs().R_DX = 0;
    succeed();
}

void Session::logicalDriveMap() {
    cpu.regs().R_AL = 0;
    succeed();
}

}  // namespace pc::cpu
