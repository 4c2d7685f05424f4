// INT 21h drive, directory, handle and find functions, each on the machine's Dos, so a
// program sees the drives, directories and 8.3 names the desktop shows.
#include "pc/cpu/session.h"

namespace pc::cpu {

void Session::int21Files() {
    auto& r = cpu.regs();
    auto path = [&] { return cpu.readString(r.R_DS, r.R_DX); };
    auto answer = [&](DosError e) {
        if (e == DosError::None) {
            succeed();
        } else {
            fail(dosErrorCode(e));
        }
    };
    auto openAs = [&](DosResult<std::uint16_t> opened, const std::string& name,
                      bool inheritable = true) {
        if (!opened) return fail(dosErrorCode(opened.error));
        auto resolved = dos.resolve(name);
        OpenFile f{DeviceKind::File,
                   opened.value,
                   resolved ? resolved.value.drive : dos.currentDrive(),
                   true,
                   0,
                   !inheritable};
        if (auto h = handles.add(f)) {
            r.R_AX = *h;
            succeed();
        } else {
            dos.close(opened.value);
            fail(dosErrorCode(DosError::TooManyOpenFiles));
        }
    };
    auto openDevice = [&](const DosDevice& device) {
        if (auto h = handles.add(deviceFile(device, false))) {
            r.R_AX = *h;
            succeed();
        } else {
            fail(dosErrorCode(DosError::TooManyOpenFiles));
        }
    };
    switch (r.R_AH) {
        case 0x0D:
            break;
        case 0x0E:
            dos.setCurrentDrive(r.R_DL);
            r.R_AL = 26;
            break;
        case 0x19:
            r.R_AL = static_cast<std::uint8_t>(dos.currentDrive());
            break;
        case 0x1A:
            dtaSegment = r.R_DS;
            dtaOffset = r.R_DX;
            break;
        case 0x2F:
            cpu.setSegment(Segment::Es, dtaSegment);
            r.R_BX = dtaOffset;
            break;
        case 0x36: {
            auto info = dos.diskFree(r.R_DL);
            if (!info) {
                r.R_AX = 0xFFFF;
                break;
            }
            r.R_AX = info.value.sectorsPerCluster;
            r.R_BX = info.value.availableClusters;
            r.R_CX = info.value.bytesPerSector;
            r.R_DX = info.value.totalClusters;
            break;
        }
        case 0x39:
            answer(dos.makeDirectory(path()));
            break;
        case 0x3A:
            answer(dos.removeDirectory(path()));
            break;
        case 0x3B:
            answer(dos.changeDirectory(path()));
            break;
        case 0x47: {
            int drive = r.R_DL == 0 ? dos.currentDrive() : r.R_DL - 1;
            auto cwd = dos.currentDirectory(drive);
            if (!cwd) return fail(dosErrorCode(DosError::InvalidDrive));
            std::string rest = cwd.value.size() > 3 ? cwd.value.substr(3) : std::string();
            rest.push_back('\0');
            cpu.writeBlock(
                r.R_DS, r.R_SI,
                std::span(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size()));
            r.R_AX = 0x0100;
            succeed();
            break;
        }
        case 0x3C:
        case 0x5B: {
            auto name = path();
            if (auto dev = dosDevice(name); dev.kind != DosDevice::Kind::None)
                return openDevice(dev);
            if (r.R_AH == 0x5B && dos.attributes(name))
                return fail(dosErrorCode(DosError::FileExists));
            openAs(dos.create(name, static_cast<std::uint8_t>(r.R_CX & 0x27)), name);
            break;
        }
        case 0x3D: {
            auto name = path();
            if (auto dev = dosDevice(name); dev.kind != DosDevice::Kind::None)
                return openDevice(dev);
            auto mode = r.R_AL & 7;
            if (mode > 2) return fail(dosErrorCode(DosError::InvalidAccess));
            openAs(dos.open(name, static_cast<OpenMode>(mode)), name, !(r.R_AL & 0x80));
            break;
        }
        case 0x3E:
            if (handles.close(r.R_BX, dos)) {
                succeed();
            } else {
                fail(dosErrorCode(DosError::InvalidHandle));
            }
            break;
        case 0x3F: {
            std::vector<std::uint8_t> buf(r.R_CX);
            auto got = handleRead(r.R_BX, buf);
            if (ended_) break;
            if (!got) return fail(dosErrorCode(got.error));
            cpu.writeBlock(r.R_DS, r.R_DX, std::span(buf).first(got.value));
            r.R_AX = static_cast<std::uint16_t>(got.value);
            succeed();
            break;
        }
        case 0x40: {
            auto data = cpu.readBlock(r.R_DS, r.R_DX, r.R_CX);
            auto put = handleWrite(r.R_BX, data);
            if (!put) return fail(dosErrorCode(put.error));
            r.R_AX = static_cast<std::uint16_t>(put.value);
            succeed();
            break;
        }
        case 0x41:
            answer(dos.deleteFile(path()));
            break;
        case 0x42: {
            OpenFile* f = handles.get(r.R_BX);
            if (!f) return fail(dosErrorCode(DosError::InvalidHandle));
            if (r.R_AL > 2) return fail(dosErrorCode(DosError::InvalidFunction));
            auto offset = static_cast<std::int32_t>(std::uint32_t{r.R_CX} << 16 | r.R_DX);
            auto at = handleSeek(*f, offset, static_cast<SeekOrigin>(r.R_AL));
            if (!at) return fail(dosErrorCode(at.error));
            r.R_AX = static_cast<std::uint16_t>(at.value);
            r.R_DX = static_cast<std::uint16_t>(at.value >> 16);
            succeed();
            break;
        }
        case 0x43:
            int21Attributes();
            break;
        case 0x44: {
            OpenFile* f = r.R_AL <= 7 ? handles.get(r.R_BX) : nullptr;
            if (r.R_AL <= 7 && r.R_AL != 4 && r.R_AL != 5 && !f)
                return fail(dosErrorCode(DosError::InvalidHandle));
            switch (r.R_AL) {
                case 0x00: {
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
                    break;
                }
                case 0x01:
                    break;
                case 0x06:
                    r.R_AL = f->kind == DeviceKind::Console
                                 ? ((pendingScan || peekKey()) ? 0xFF : 0x00)
                                 : 0xFF;
                    break;
                case 0x07:
                    r.R_AL = 0xFF;
                    break;
                case 0x08: {
                    int drive = r.R_BL == 0 ? dos.currentDrive() : r.R_BL - 1;
                    auto* d = dos.drive(drive);
                    if (!d) return fail(dosErrorCode(DosError::InvalidDrive));
                    r.R_AX = d->kind() == DriveKind::Diskette ? 0 : 1;
                    break;
                }
                case 0x09:
                    r.R_DX = 0;
                    break;
                case 0x0E:
                    r.R_AL = 0;
                    break;
                default:
                    return refuseFunction(0x21, r.R_AX, false);
            }
            succeed();
            break;
        }
        case 0x45:
            if (auto h = handles.duplicate(r.R_BX)) {
                r.R_AX = *h;
                succeed();
            } else {
                fail(dosErrorCode(handles.get(r.R_BX) ? DosError::TooManyOpenFiles
                                                      : DosError::InvalidHandle));
            }
            break;
        case 0x46:
            if (handles.forceDuplicate(r.R_BX, r.R_CX, dos)) {
                succeed();
            } else {
                fail(dosErrorCode(DosError::InvalidHandle));
            }
            break;
        case 0x4E:
        case 0x4F: {
            std::uint32_t at = Processor::linear(dtaSegment, dtaOffset);
            DiskTransferArea dta;
            for (std::size_t i = 0; i < dta.bytes.size(); ++i)
                dta.bytes[i] = cpu.read8(static_cast<std::uint32_t>(at + i));
            DosError e = r.R_AH == 0x4E
                             ? dos.findFirst(path(), static_cast<std::uint8_t>(r.R_CX), dta)
                             : dos.findNext(dta);
            if (e != DosError::None) return fail(dosErrorCode(e));
            cpu.writeBlock(dtaSegment, dtaOffset, dta.bytes);
            r.R_AX = 0;
            succeed();
            break;
        }
        case 0x56:
            answer(dos.rename(path(), cpu.readString(r.R_ES, r.R_DI)));
            break;
        case 0x57: {
            OpenFile* f = handles.get(r.R_BX);
            if (!f || f->kind != DeviceKind::File)
                return fail(dosErrorCode(DosError::InvalidHandle));
            if (r.R_AL == 0) {
                auto t = dos.fileTime(f->dos);
                if (!t) return fail(dosErrorCode(t.error));
                r.R_CX = t.value.time;
                r.R_DX = t.value.date;
                succeed();
            } else if (r.R_AL == 1) {
                answer(dos.setFileTime(f->dos, {r.R_DX, r.R_CX}));
            } else {
                refuseFunction(0x21, r.R_AX, false);
            }
            break;
        }
        case 0x60: {
            auto resolved = dos.resolve(cpu.readString(r.R_DS, r.R_SI));
            if (!resolved) return fail(dosErrorCode(resolved.error));
            std::string text = resolved.value.text();
            text.push_back('\0');
            cpu.writeBlock(
                r.R_ES, r.R_DI,
                std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
            succeed();
            break;
        }
        case 0x68: {
            OpenFile* f = handles.get(r.R_BX);
            if (!f) return fail(dosErrorCode(DosError::InvalidHandle));
            answer(f->kind == DeviceKind::File ? dos.commitFile(f->dos) : DosError::None);
            break;
        }
        default:
            refuseFunction(0x21, r.R_AH);
            break;
    }
}

}  // namespace pc::cpu
