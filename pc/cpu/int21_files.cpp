// INT 21h handle functions, each on the machine's Dos, so a program sees the files the
// desktop shows: create, open and close, read and write (devices and pipes included, see
// int21_devices.cpp), seek, duplicate, the file's time and committing it.
#include "pc/cpu/session.h"

namespace pc::cpu {

std::string Session::pathAtDsDx() {
    return cpu.readString(cpu.regs().R_DS, cpu.regs().R_DX);
}

void Session::answer(DosError e) {
    if (e == DosError::None) {
        succeed();
    } else {
        fail(dosErrorCode(e));
    }
}

bool Session::giveHandle(DosResult<std::uint16_t> opened, const std::string& name,
                         bool inheritable) {
    if (!opened) {
        fail(dosErrorCode(opened.error));
        return false;
    }
    auto resolved = dos.resolve(name);
    OpenFile f{DeviceKind::File,
               opened.value,
               resolved ? resolved.value.drive : dos.currentDrive(),
               true,
               0,
               !inheritable};
    if (auto h = handles.add(f)) {
        cpu.regs().R_AX = *h;
        succeed();
        return true;
    }
    dos.close(opened.value);
    fail(dosErrorCode(DosError::TooManyOpenFiles));
    return false;
}

bool Session::giveDevice(const DosDevice& device, bool inheritable) {
    if (auto h = handles.add(deviceFile(device, !inheritable))) {
        cpu.regs().R_AX = *h;
        succeed();
        return true;
    }
    fail(dosErrorCode(DosError::TooManyOpenFiles));
    return false;
}

void Session::createFile() {
    auto name = pathAtDsDx();
    if (auto dev = dosDevice(name); dev.kind != DosDevice::Kind::None) {
        giveDevice(dev);
        return;
    }
    giveHandle(dos.create(name, static_cast<std::uint8_t>(cpu.regs().R_CX & 0x27)), name);
}

void Session::createNewFile() {
    auto name = pathAtDsDx();
    if (auto dev = dosDevice(name); dev.kind != DosDevice::Kind::None) {
        giveDevice(dev);
        return;
    }
    if (dos.attributes(name)) return fail(dosErrorCode(DosError::FileExists));
    giveHandle(dos.create(name, static_cast<std::uint8_t>(cpu.regs().R_CX & 0x27)), name);
}

void Session::openFile() {
    auto& r = cpu.regs();
    auto name = pathAtDsDx();
    if (auto dev = dosDevice(name); dev.kind != DosDevice::Kind::None) {
        giveDevice(dev);
        return;
    }
    auto mode = r.R_AL & 7;
    if (mode > 2) return fail(dosErrorCode(DosError::InvalidAccess));
    giveHandle(dos.open(name, static_cast<OpenMode>(mode)), name, !(r.R_AL & 0x80));
}

void Session::closeFile() {
    if (handles.close(cpu.regs().R_BX, dos)) {
        succeed();
    } else {
        fail(dosErrorCode(DosError::InvalidHandle));
    }
}

void Session::readFile() {
    auto& r = cpu.regs();
    std::vector<std::uint8_t> buf(r.R_CX);
    auto got = handleRead(r.R_BX, buf);
    if (ended_) return;
    if (!got) return fail(dosErrorCode(got.error));
    cpu.writeBlock(r.R_DS, r.R_DX, std::span(buf).first(got.value));
    r.R_AX = static_cast<std::uint16_t>(got.value);
    succeed();
}

void Session::writeFile() {
    auto& r = cpu.regs();
    auto data = cpu.readBlock(r.R_DS, r.R_DX, r.R_CX);
    auto put = handleWrite(r.R_BX, data);
    if (!put) return fail(dosErrorCode(put.error));
    r.R_AX = static_cast<std::uint16_t>(put.value);
    succeed();
}

void Session::seekFile() {
    auto& r = cpu.regs();
    OpenFile* f = handles.get(r.R_BX);
    if (!f) return fail(dosErrorCode(DosError::InvalidHandle));
    if (r.R_AL > 2) return fail(dosErrorCode(DosError::InvalidFunction));
    auto offset = static_cast<std::int32_t>(std::uint32_t{r.R_CX} << 16 | r.R_DX);
    auto at = handleSeek(*f, offset, static_cast<SeekOrigin>(r.R_AL));
    if (!at) return fail(dosErrorCode(at.error));
    r.R_AX = static_cast<std::uint16_t>(at.value);
    r.R_DX = static_cast<std::uint16_t>(at.value >> 16);
    succeed();
}

void Session::duplicateHandle() {
    auto& r = cpu.regs();
    if (auto h = handles.duplicate(r.R_BX)) {
        r.R_AX = *h;
        succeed();
    } else {
        fail(dosErrorCode(handles.get(r.R_BX) ? DosError::TooManyOpenFiles
                                              : DosError::InvalidHandle));
    }
}

void Session::forceDuplicateHandle() {
    auto& r = cpu.regs();
    if (handles.forceDuplicate(r.R_BX, r.R_CX, dos)) {
        succeed();
    } else {
        fail(dosErrorCode(DosError::InvalidHandle));
    }
}

OpenFile* Session::fileAtBx() {
    OpenFile* f = handles.get(cpu.regs().R_BX);
    return f && f->kind == DeviceKind::File ? f : nullptr;
}

void Session::getFileTime() {
    auto& r = cpu.regs();
    OpenFile* f = fileAtBx();
    if (!f) return fail(dosErrorCode(DosError::InvalidHandle));
    auto t = dos.fileTime(f->dos);
    if (!t) return fail(dosErrorCode(t.error));
    r.R_CX = t.value.time;
    r.R_DX = t.value.date;
    succeed();
}

void Session::setFileTime() {
    auto& r = cpu.regs();
    OpenFile* f = fileAtBx();
    if (!f) return fail(dosErrorCode(DosError::InvalidHandle));
    answer(dos.setFileTime(f->dos, {r.R_DX, r.R_CX}));
}

void Session::commitFile() {
    OpenFile* f = handles.get(cpu.regs().R_BX);
    if (!f) return fail(dosErrorCode(DosError::InvalidHandle));
    answer(f->kind == DeviceKind::File ? dos.commitFile(f->dos) : DosError::None);
}

}  // namespace pc::cpu
