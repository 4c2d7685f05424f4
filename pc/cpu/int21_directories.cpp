// INT 21h drive, directory and find functions on the machine's Dos: the current drive and
// directory, the disk-transfer area find-first and find-next fill, free space, making,
// removing, renaming and deleting, and a name's full path.
#include "pc/cpu/session.h"

namespace pc::cpu {

void Session::diskReset() {}

void Session::selectDrive() {
    auto& r = cpu.regs();
    dos.setCurrentDrive(r.R_DL);
    r.R_AL = 26;
}

void Session::currentDrive() {
    cpu.regs().R_AL = static_cast<std::uint8_t>(dos.currentDrive());
}

void Session::setDta() {
    dtaSegment = cpu.regs().R_DS;
    dtaOffset = cpu.regs().R_DX;
}

void Session::getDta() {
    cpu.setSegment(Segment::Es, dtaSegment);
    cpu.regs().R_BX = dtaOffset;
}

void Session::diskFree() {
    auto& r = cpu.regs();
    auto info = dos.diskFree(r.R_DL);
    if (!info) {
        r.R_AX = 0xFFFF;
        return;
    }
    r.R_AX = info.value.sectorsPerCluster;
    r.R_BX = info.value.availableClusters;
    r.R_CX = info.value.bytesPerSector;
    r.R_DX = info.value.totalClusters;
}

void Session::makeDirectory() {
    answer(dos.makeDirectory(pathAtDsDx()));
}

void Session::removeDirectory() {
    answer(dos.removeDirectory(pathAtDsDx()));
}

void Session::changeDirectory() {
    answer(dos.changeDirectory(pathAtDsDx()));
}

void Session::currentDirectory() {
    auto& r = cpu.regs();
    int drive = r.R_DL == 0 ? dos.currentDrive() : r.R_DL - 1;
    auto cwd = dos.currentDirectory(drive);
    if (!cwd) return fail(dosErrorCode(DosError::InvalidDrive));
    std::string rest = cwd.value.size() > 3 ? cwd.value.substr(3) : std::string();
    rest.push_back('\0');
    cpu.writeBlock(r.R_DS, r.R_SI,
                   std::span(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size()));
    r.R_AX = 0x0100;
    succeed();
}

void Session::deleteFile() {
    answer(dos.deleteFile(pathAtDsDx()));
}

void Session::find(bool first) {
    auto& r = cpu.regs();
    std::uint32_t at = Processor::linear(dtaSegment, dtaOffset);
    DiskTransferArea dta;
    for (std::size_t i = 0; i < dta.bytes.size(); ++i)
        dta.bytes[i] = cpu.read8(static_cast<std::uint32_t>(at + i));
    DosError e = first ? dos.findFirst(pathAtDsDx(), static_cast<std::uint8_t>(r.R_CX), dta)
                       : dos.findNext(dta);
    if (e != DosError::None) return fail(dosErrorCode(e));
    cpu.writeBlock(dtaSegment, dtaOffset, dta.bytes);
    r.R_AX = 0;
    succeed();
}

void Session::findFirst() {
    find(true);
}

void Session::findNext() {
    find(false);
}

void Session::renameFile() {
    answer(dos.rename(pathAtDsDx(), cpu.readString(cpu.regs().R_ES, cpu.regs().R_DI)));
}

void Session::fullPath() {
    auto& r = cpu.regs();
    auto resolved = dos.resolve(cpu.readString(r.R_DS, r.R_SI));
    if (!resolved) return fail(dosErrorCode(resolved.error));
    std::string text = resolved.value.text();
    text.push_back('\0');
    cpu.writeBlock(r.R_ES, r.R_DI,
                   std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    succeed();
}

}  // namespace pc::cpu
