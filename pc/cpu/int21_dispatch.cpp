// INT 21h: the table from AH (and AL where the function has subfunctions) to the member that
// serves it. A function the table does not have ends the program with the line naming it:
// "function 5Ah", or "function 4403h" for a subfunction of one it has.
#include <array>

#include "pc/cpu/session.h"

namespace pc::cpu {

namespace {

constexpr int AnyAl = -1;

}  // namespace

void Session::int21() {
    ensureFrame(0x21);
    serveInt21();
}

void Session::int21Dispatch() {
    struct Function {
        std::uint8_t ah;
        int al;  // AnyAl: every AL, or the subfunctions without an entry of their own
        void (Session::*serve)();
    };
    static constexpr Function Functions[] = {
        {0x00, AnyAl, &Session::terminate},
        {0x01, AnyAl, &Session::readCharEchoed},
        {0x02, AnyAl, &Session::writeChar},
        {0x03, AnyAl, &Session::auxInput},
        {0x04, AnyAl, &Session::auxOutput},
        {0x05, AnyAl, &Session::printerOutput},
        {0x06, AnyAl, &Session::directConsole},
        {0x07, AnyAl, &Session::readCharRaw},
        {0x08, AnyAl, &Session::readCharChecked},
        {0x09, AnyAl, &Session::writeString},
        {0x0A, AnyAl, &Session::readBufferedLine},
        {0x0B, AnyAl, &Session::inputStatus},
        {0x0C, AnyAl, &Session::flushAndRead},
        {0x0D, AnyAl, &Session::diskReset},
        {0x0E, AnyAl, &Session::selectDrive},
        {0x19, AnyAl, &Session::currentDrive},
        {0x1A, AnyAl, &Session::setDta},
        {0x25, AnyAl, &Session::setVector},
        {0x29, AnyAl, &Session::parseFileName},
        {0x2A, AnyAl, &Session::getDate},
        {0x2B, AnyAl, &Session::setDateOrTime},
        {0x2C, AnyAl, &Session::getTime},
        {0x2D, AnyAl, &Session::setDateOrTime},
        {0x2E, AnyAl, &Session::setVerify},
        {0x2F, AnyAl, &Session::getDta},
        {0x30, AnyAl, &Session::dosVersion},
        {0x31, AnyAl, &Session::keepResident},
        {0x33, 0x00, &Session::getBreakChecking},
        {0x33, 0x01, &Session::setBreakChecking},
        {0x33, 0x05, &Session::bootDrive},
        {0x33, 0x06, &Session::trueVersion},
        {0x33, AnyAl, &Session::unknownSubfunction},
        {0x35, AnyAl, &Session::getVector},
        {0x36, AnyAl, &Session::diskFree},
        {0x37, 0x00, &Session::switchCharacter},
        {0x37, AnyAl, &Session::unknownSubfunction},
        {0x38, AnyAl, &Session::countryInformation},
        {0x39, AnyAl, &Session::makeDirectory},
        {0x3A, AnyAl, &Session::removeDirectory},
        {0x3B, AnyAl, &Session::changeDirectory},
        {0x3C, AnyAl, &Session::createFile},
        {0x3D, AnyAl, &Session::openFile},
        {0x3E, AnyAl, &Session::closeFile},
        {0x3F, AnyAl, &Session::readFile},
        {0x40, AnyAl, &Session::writeFile},
        {0x41, AnyAl, &Session::deleteFile},
        {0x42, AnyAl, &Session::seekFile},
        {0x43, 0x00, &Session::getAttributes},
        {0x43, 0x01, &Session::setAttributes},
        {0x44, 0x00, &Session::deviceInformation},
        {0x44, 0x01, &Session::setDeviceInformation},
        {0x44, 0x06, &Session::handleInputStatus},
        {0x44, 0x07, &Session::handleOutputStatus},
        {0x44, 0x08, &Session::removableMedia},
        {0x44, 0x09, &Session::remoteDrive},
        {0x44, 0x0E, &Session::logicalDriveMap},
        {0x45, AnyAl, &Session::duplicateHandle},
        {0x46, AnyAl, &Session::forceDuplicateHandle},
        {0x47, AnyAl, &Session::currentDirectory},
        {0x48, AnyAl, &Session::allocateMemory},
        {0x49, AnyAl, &Session::freeMemory},
        {0x4A, AnyAl, &Session::resizeMemory},
        {0x4B, 0x00, &Session::execProgram},
        {0x4B, 0x01, &Session::loadProgram},
        {0x4B, 0x03, &Session::loadOverlay},
        {0x4C, AnyAl, &Session::exitProgram},
        {0x4D, AnyAl, &Session::childExitCode},
        {0x4E, AnyAl, &Session::findFirst},
        {0x4F, AnyAl, &Session::findNext},
        {0x50, AnyAl, &Session::setPsp},
        {0x51, AnyAl, &Session::getPsp},
        {0x54, AnyAl, &Session::getVerify},
        {0x56, AnyAl, &Session::renameFile},
        {0x57, 0x00, &Session::getFileTime},
        {0x57, 0x01, &Session::setFileTime},
        {0x58, 0x00, &Session::getAllocationStrategy},
        {0x58, 0x01, &Session::acceptAllocationSetting},
        {0x58, 0x02, &Session::getUpperMemoryLink},
        {0x58, 0x03, &Session::acceptAllocationSetting},
        {0x58, AnyAl, &Session::failInvalidFunction},
        {0x59, AnyAl, &Session::extendedError},
        {0x5B, AnyAl, &Session::createNewFile},
        {0x60, AnyAl, &Session::fullPath},
        {0x62, AnyAl, &Session::getPsp},
        {0x63, AnyAl, &Session::doubleByteTable},
        {0x66, 0x01, &Session::getCodePage},
        {0x66, 0x02, &Session::setCodePage},
        {0x66, AnyAl, &Session::failCodePageFunction},
        {0x68, AnyAl, &Session::commitFile},
        {0x6C, 0x00, &Session::extendedOpen},
    };
    auto& r = cpu.regs();
    const Function* anyAl = nullptr;
    bool bySubfunction = false;
    for (const Function& f : Functions) {
        if (f.ah != r.R_AH) continue;
        if (f.al == AnyAl) {
            anyAl = &f;
        } else if (f.al == r.R_AL) {
            return (this->*f.serve)();
        } else {
            bySubfunction = true;
        }
    }
    if (anyAl) return (this->*anyAl->serve)();
    if (bySubfunction) return refuseFunction(0x21, r.R_AX, false);
    refuseFunction(0x21, r.R_AH);
}

}  // namespace pc::cpu
