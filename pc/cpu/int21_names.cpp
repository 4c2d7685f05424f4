// INT 21h functions on names and attributes: 29h parses a command-line word into an FCB's
// drive, name and extension; 43h reads and sets a file's attributes; 6Ch opens or creates
// in one call, as the action code says.
#include <string_view>

#include "pc/ascii.h"
#include "pc/cpu/session.h"

namespace pc::cpu {

namespace {

// These may stand before a name and be skipped. The zero that ends a command line is not among
// them, so the scan cannot step over the end this way.
bool separator(std::uint8_t c) {
    return std::string_view(":.;,=+").find(static_cast<char>(c)) != std::string_view::npos;
}

bool blank(std::uint8_t c) {
    return c == ' ' || c == '\t';
}

// The characters that end a name in an FCB.
bool terminator(std::uint8_t c) {
    return c < 0x20 || c == ' ' ||
           std::string_view(".\"/\\[]:|<>+=;,").find(static_cast<char>(c)) !=
               std::string_view::npos;
}

}  // namespace

void Session::parseFileName() {
    auto& r = cpu.regs();
    auto parsed = parseName(r.R_DS, r.R_SI, Processor::linear(r.R_ES, r.R_DI), r.R_AL);
    r.R_SI = parsed.next;
    r.R_AL = parsed.answer;
}

Session::ParsedName Session::parseName(std::uint16_t segment, std::uint16_t si, std::uint32_t fcb,
                                       std::uint8_t flags) {
    auto at = [&](int ahead = 0) {
        return cpu.read8(Processor::linear(segment, static_cast<std::uint16_t>(si + ahead)));
    };
    auto put = [&](int i, std::uint8_t c) { cpu.write8(fcb + static_cast<std::uint32_t>(i), c); };

    // One separator right at the start, then blanks, as DOS programs find it done.
    if ((flags & 1) && separator(at())) ++si;
    while (blank(at())) ++si;
    std::uint8_t answer = 0;
    std::uint8_t letter = static_cast<std::uint8_t>(upperAscii(static_cast<char>(at())));
    if (letter >= 'A' && letter <= 'Z' && at(1) == ':') {
        int drive = letter - 'A';
        bool known = dos.driveExists(drive);
        if (!known) answer = 0xFF;
        put(0, static_cast<std::uint8_t>(known ? drive + 1 : 0));
        si = static_cast<std::uint16_t>(si + 2);
    } else if (!(flags & 2)) {
        put(0, 0);
    }
    bool wild = false;
    // One field of `width` characters at FCB offset `from`: blanks when absent unless
    // `keep`, '?' from a '*' on; the scan stops when the field is full.
    auto field = [&](int from, int width, bool keep) {
        bool given = !terminator(at()) || at() == '*';
        if (!given) {
            if (!keep) {
                for (int i = 0; i < width; ++i) put(from + i, ' ');
            }
            return;
        }
        for (int i = 0; i < width; ++i) put(from + i, ' ');
        int n = 0;
        while (n < width && !terminator(at())) {
            std::uint8_t c = at();
            ++si;
            if (c == '*') {
                for (; n < width; ++n) put(from + n, '?');
                wild = true;
                break;
            }
            if (c == '?') wild = true;
            put(from + n++, static_cast<std::uint8_t>(upperAscii(static_cast<char>(c))));
        }
    };
    field(1, 8, flags & 4);
    if (at() == '.') {
        ++si;
        field(9, 3, false);
    } else if (!(flags & 8)) {
        for (int i = 0; i < 3; ++i) put(9 + i, ' ');
    }
    return {si, static_cast<std::uint8_t>(answer == 0xFF ? 0xFF : (wild ? 1 : 0))};
}

void Session::getAttributes() {
    auto& r = cpu.regs();
    auto a = dos.attributes(pathAtDsDx());
    if (!a) return fail(dosErrorCode(a.error));
    r.R_CX = a.value;
    r.R_AX = a.value;
    succeed();
}

void Session::setAttributes() {
    answer(dos.setAttributes(pathAtDsDx(), cpu.regs().R_CX));
}

void Session::extendedOpen() {
    auto& r = cpu.regs();
    std::string name = cpu.readString(r.R_DS, r.R_SI);
    std::uint16_t mode = r.R_BX;
    std::uint16_t action = r.R_DX;
    std::uint8_t ifExists = action & 0x0F, ifMissing = (action >> 4) & 0x0F;
    if (ifExists > 2 || ifMissing > 1 || (mode & 7) > 2)
        return fail(dosErrorCode(DosError::InvalidFunction));
    failDeviceErrors = (mode & 0x2000) != 0;
    bool inheritable = (mode & 0x80) == 0;
    auto give = [&](DosResult<std::uint16_t> opened, std::uint16_t how) {
        if (giveHandle(opened, name, inheritable)) r.R_CX = how;
    };
    if (auto dev = dosDevice(name); dev.kind != DosDevice::Kind::None) {
        if (giveDevice(dev, inheritable)) r.R_CX = 1;
        return;
    }
    auto existing = dos.attributes(name);
    if (!existing && existing.error != DosError::FileNotFound)
        return fail(dosErrorCode(existing.error));
    if (existing) {
        if (existing.value & attr::Directory) return fail(dosErrorCode(DosError::AccessDenied));
        if (ifExists == 0) return fail(dosErrorCode(DosError::FileExists));
        if (ifExists == 1) return give(dos.open(name, static_cast<OpenMode>(mode & 7)), 1);
        return give(dos.create(name, static_cast<std::uint8_t>(r.R_CX & 0x27)), 3);
    }
    if (ifMissing == 0) return fail(dosErrorCode(DosError::FileNotFound));
    give(dos.create(name, static_cast<std::uint8_t>(r.R_CX & 0x27)), 2);
}

}  // namespace pc::cpu
