#include "pc/vga/vga_int10.h"

#include <array>
#include <vector>

#include "pc/vga/vga_state.h"

namespace pc::vga {
namespace {

std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
    return (std::uint32_t{segment} << 4) + offset;
}

std::uint8_t hi(std::uint16_t v) {
    return static_cast<std::uint8_t>(v >> 8);
}
std::uint8_t lo(std::uint16_t v) {
    return static_cast<std::uint8_t>(v);
}

void paletteFunction(VideoBios& bios, VideoRegisters& r, GuestBytes& memory) {
    const std::uint32_t table = linear(r.es, r.dx);
    switch (r.al()) {
        case 0x00:
            bios.setPaletteRegister(r.bl() & 0x1F, r.bh());
            break;
        case 0x01:
            bios.setOverscan(r.bh());
            break;
        case 0x02: {
            std::array<std::uint8_t, 17> registers{};
            for (std::size_t i = 0; i < registers.size(); ++i)
                registers[i] = memory.read(table + static_cast<std::uint32_t>(i));
            bios.setAllPalette(registers);
            break;
        }
        case 0x03:
            bios.setBlinkEnabled(r.bl() & 1);
            break;
        case 0x07:
            r.setBh(bios.paletteRegister(r.bl()));
            break;
        case 0x08:
            r.setBh(bios.overscan());
            break;
        case 0x09: {
            const auto registers = bios.allPalette();
            for (std::size_t i = 0; i < registers.size(); ++i)
                memory.write(table + static_cast<std::uint32_t>(i), registers[i]);
            break;
        }
        case 0x10:
            bios.setDacRegister(r.bx & 0xFF, hi(r.dx), hi(r.cx), lo(r.cx));
            break;
        case 0x12: {
            std::vector<std::uint8_t> rgb(std::size_t(r.cx) * 3);
            for (std::size_t i = 0; i < rgb.size(); ++i)
                rgb[i] = memory.read(table + static_cast<std::uint32_t>(i));
            bios.setDacBlock(r.bx & 0xFF, rgb);
            break;
        }
        case 0x13:
            bios.selectColorPage(r.bl(), r.bh());
            break;
        case 0x15: {
            const auto [red, green, blue] = bios.dacRegister(r.bx & 0xFF);
            r.dx = static_cast<std::uint16_t>((red << 8) | lo(r.dx));
            r.cx = static_cast<std::uint16_t>((green << 8) | blue);
            break;
        }
        case 0x17: {
            std::vector<std::uint8_t> rgb(std::size_t(r.cx) * 3);
            bios.readDacBlock(r.bx & 0xFF, rgb);
            for (std::size_t i = 0; i < rgb.size(); ++i)
                memory.write(table + static_cast<std::uint32_t>(i), rgb[i]);
            break;
        }
        case 0x18:
            bios.setPelMask(r.bl());
            break;
        case 0x19:
            r.bx = static_cast<std::uint16_t>((r.bx & 0xFF00) | bios.pelMask());
            break;
        case 0x1A: {
            const auto [mode, page] = bios.colorPageState();
            r.bx = static_cast<std::uint16_t>((page << 8) | mode);
            break;
        }
        case 0x1B:
            bios.sumToGrey(r.bx, r.cx);
            break;
        default:
            break;  // FIXME: the rest (1Ch, save and restore the DAC) are not in this BIOS
    }
}

// AH=13h: a string at ES:BP at a position, characters alone or character and colour pairs,
// the cursor left after it when bit 0 of AL says so.
void writeString(VideoBios& bios, VideoRegisters& r, GuestBytes& memory) {
    const std::uint16_t saved = bios.cursor();
    bios.setCursor(r.dx);
    const bool pairs = r.al() & 2;
    for (std::uint16_t i = 0; i < r.cx; ++i) {
        const auto at = static_cast<std::uint16_t>(r.bp + (pairs ? 2 * i : i));
        const std::uint8_t color =
            pairs ? memory.read(linear(r.es, static_cast<std::uint16_t>(at + 1))) : r.bl();
        bios.teletype(memory.read(linear(r.es, at)), color);
    }
    if (!(r.al() & 1)) bios.setCursor(saved);
}

// AH=1Ch, in every mode: AL=00h the buffer's size in BX, 01h save, 02h restore, the states
// CX names, the buffer at ES:BX; AL=1Ch says the function is there.
void videoState(VideoBios& bios, VideoRegisters& r, GuestBytes& memory) {
    const std::uint32_t buffer = linear(r.es, r.bx);
    switch (r.al()) {
        case 0x00:
            r.bx = videoStateBlocks(r.cx);
            break;
        case 0x01:
            saveVideoState(bios.vga(), bios.data(), r.cx, buffer, memory);
            break;
        case 0x02:
            restoreVideoState(bios.vga(), bios.data(), r.cx, buffer, memory);
            break;
        default:
            return;
    }
    r.setAl(0x1C);
}

}  // namespace

Int10Result graphicsInt10(VideoBios& bios, VideoRegisters& r, GuestBytes& memory) {
    if (r.ah() == 0x00) {
        const ModeInfo* mode = findMode(r.al() & 0x7F);
        if (!mode || mode->kind == ModeKind::Text) {
            bios.setMode(0x03 | (r.al() & 0x80));
            return Int10Result::NotMine;
        }
        bios.setMode(r.al());
        return Int10Result::Handled;
    }
    if (r.ah() == 0x1C) {
        videoState(bios, r, memory);
        return Int10Result::Handled;
    }
    const ModeInfo* mode = bios.currentMode();
    if (!mode || mode->kind == ModeKind::Text) return Int10Result::NotMine;
    switch (r.ah()) {
        case 0x06:
        case 0x07:
            bios.scrollWindow(r.ah() == 0x06, r.al(), r.bh(), hi(r.cx), lo(r.cx), hi(r.dx),
                              lo(r.dx));
            break;
        case 0x08:
            r.ax = bios.readCharacter(r.bh());
            break;
        case 0x09:
        case 0x0A:
            bios.writeCharacter(r.al(), r.bh(), r.bl(), r.cx);
            break;
        case 0x0B:
            bios.setCgaPalette(r.bh(), r.bl());
            break;
        case 0x0C:
            bios.writePixel(r.bh(), r.cx, r.dx, r.al());
            break;
        case 0x0D:
            r.setAl(bios.readPixel(r.bh(), r.cx, r.dx));
            break;
        case 0x0E:
            bios.teletype(r.al(), r.bl());
            break;
        case 0x10:
            paletteFunction(bios, r, memory);
            break;
        case 0x13:
            writeString(bios, r, memory);
            break;
        default:
            return Int10Result::NotMine;
    }
    return Int10Result::Handled;
}

}  // namespace pc::vga
