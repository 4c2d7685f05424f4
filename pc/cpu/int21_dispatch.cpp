// INT 21h: each function served by the member named after what it does, picked by AH (and
// AL where the function has subfunctions).
#include "pc/cpu/session.h"

namespace pc::cpu {

void Session::int21() {
    ensureFrame(0x21);
    serveInt21();
}

void Session::int21Dispatch() {
    auto& r = cpu.regs();
    switch (r.R_AH) {
        case 0x00:
            return terminate();
        case 0x01:
            return readCharEchoed();
        case 0x02:
            return writeChar();
        case 0x03:
            return auxInput();
        case 0x04:
            return auxOutput();
        case 0x05:
            return printerOutput();
        case 0x06:
            return directConsole();
        case 0x07:
            return readCharRaw();
        case 0x08:
            return readCharChecked();
        case 0x09:
            return writeString();
        case 0x0A:
            return readBufferedLine();
        case 0x0B:
            return inputStatus();
        case 0x0C:
            return flushAndRead();
        case 0x0D:
            return diskReset();
        case 0x0E:
            return selectDrive();
        case 0x19:
            return currentDrive();
        case 0x1A:
            return setDta();
        case 0x25:
            return setVector();
        case 0x29:
            return parseFileName();
        case 0x2A:
            return getDate();
        case 0x2B:
            return setDateOrTime();
        case 0x2C:
            return getTime();
        case 0x2D:
            return setDateOrTime();
        case 0x2E:
            return setVerify();
        case 0x2F:
            return getDta();
        case 0x30:
            return dosVersion();
        case 0x31:
            return keepResident();
        case 0x33:
            switch (r.R_AL) {
                case 0x00:
                    return getBreakChecking();
                case 0x01:
                    return setBreakChecking();
                case 0x05:
                    return bootDrive();
                case 0x06:
                    return trueVersion();
                default:
                    return unknownSubfunction();
            }
        case 0x35:
            return getVector();
        case 0x36:
            return diskFree();
        case 0x37:
            switch (r.R_AL) {
                case 0x00:
                    return switchCharacter();
                default:
                    return unknownSubfunction();
            }
        case 0x38:
            return countryInformation();
        case 0x39:
            return makeDirectory();
        case 0x3A:
            return removeDirectory();
        case 0x3B:
            return changeDirectory();
        case 0x3C:
            return createFile();
        case 0x3D:
            return openFile();
        case 0x3E:
            return closeFile();
        case 0x3F:
            return readFile();
        case 0x40:
            return writeFile();
        case 0x41:
            return deleteFile();
        case 0x42:
            return seekFile();
        case 0x43:
            switch (r.R_AL) {
                case 0x00:
                    return getAttributes();
                case 0x01:
                    return setAttributes();
                default:
                    return refuseFunction(0x21, r.R_AX, false);
            }
        case 0x44:
            switch (r.R_AL) {
                case 0x00:
                    return deviceInformation();
                case 0x01:
                    return setDeviceInformation();
                case 0x06:
                    return handleInputStatus();
                case 0x07:
                    return handleOutputStatus();
                case 0x08:
                    return removableMedia();
                case 0x09:
                    return remoteDrive();
                case 0x0E:
                    return logicalDriveMap();
                default:
                    return refuseFunction(0x21, r.R_AX, false);
            }
        case 0x45:
            return duplicateHandle();
        case 0x46:
            return forceDuplicateHandle();
        case 0x47:
            return currentDirectory();
        case 0x48:
            return allocateMemory();
        case 0x49:
            return freeMemory();
        case 0x4A:
            return resizeMemory();
        case 0x4B:
            switch (r.R_AL) {
                case 0x00:
                    return execProgram();
                case 0x01:
                    return loadProgram();
                case 0x03:
                    return loadOverlay();
                default:
                    return refuseFunction(0x21, r.R_AX, false);
            }
        case 0x4C:
            return exitProgram();
        case 0x4D:
            return childExitCode();
        case 0x4E:
            return findFirst();
        case 0x4F:
            return findNext();
        case 0x50:
            return setPsp();
        case 0x51:
            return getPsp();
        case 0x54:
            return getVerify();
        case 0x56:
            return renameFile();
        case 0x57:
            switch (r.R_AL) {
                case 0x00:
                    return getFileTime();
                case 0x01:
                    return setFileTime();
                default:
                    return refuseFunction(0x21, r.R_AX, false);
            }
        case 0x58:
            switch (r.R_AL) {
                case 0x00:
                    return getAllocationStrategy();
                case 0x01:
                    return acceptAllocationSetting();
                case 0x02:
                    return getUpperMemoryLink();
                case 0x03:
                    return acceptAllocationSetting();
                default:
                    return failInvalidFunction();
            }
        case 0x59:
            return extendedError();
        case 0x5B:
            return createNewFile();
        case 0x60:
            return fullPath();
        case 0x62:
            return getPsp();
        case 0x63:
            return doubleByteTable();
        case 0x66:
            switch (r.R_AL) {
                case 0x01:
                    return getCodePage();
                case 0x02:
                    return setCodePage();
                default:
                    return failCodePageFunction();
            }
        case 0x68:
            return commitFile();
        case 0x6C:
            switch (r.R_AL) {
                case 0x00:
                    return extendedOpen();
                default:
                    return refuseFunction(0x21, r.R_AX, false);
            }
        default:
            return refuseFunction(0x21, r.R_AH);
    }
}

}  // namespace pc::cpu
