// The palette side of the BIOS's video services: the CGA palette of function 0Bh, and the
// attribute controller's palette registers and the DAC of function 10h.
#include <algorithm>

#include "pc/vga/vga_bios.h"

namespace pc::vga {

void VideoBios::setCgaPalette(std::uint8_t id, std::uint8_t value) {
    auto& attribute = vga_.registers().attribute;
    std::uint8_t stored = data_.readByte(bda::CgaPalette);
    if (id == 0) {
        stored = static_cast<std::uint8_t>((stored & 0xE0) | (value & 0x1F));
        const auto background = static_cast<std::uint8_t>((value & 7) | ((value & 8) << 1));
        attribute[0] = background;
        attribute[attr::Overscan] = background;
    } else {
        stored = static_cast<std::uint8_t>((stored & ~0x20) | ((value & 1) << 5));
    }
    const ModeInfo* mode = currentMode();
    if (mode && mode->kind == ModeKind::Cga4) {
        // Palette 0 is green, red, brown; palette 1 cyan, magenta, white; bit 4 brightens.
        const int base = (stored & 0x20) ? 3 : 2;
        const std::uint8_t intense = (stored & 0x10) ? 0x10 : 0x00;
        for (int i = 1; i <= 3; ++i) {
            attribute[i] = static_cast<std::uint8_t>((base + 2 * (i - 1)) | intense);
        }
    }
    data_.writeByte(bda::CgaPalette, stored);
    vga_.touch();
}

void VideoBios::setPaletteRegister(int index, std::uint8_t value) {
    if (index < 16 || index == attr::Overscan) vga_.registers().attribute[index] = value;
    vga_.touch();
}

void VideoBios::setOverscan(std::uint8_t value) {
    setPaletteRegister(attr::Overscan, value);
}

void VideoBios::setAllPalette(std::span<const std::uint8_t, 17> registers) {
    for (int i = 0; i < 16; ++i) setPaletteRegister(i, registers[i]);
    setOverscan(registers[16]);
}

void VideoBios::setBlinkEnabled(bool blink) {
    auto& mode = vga_.registers().attribute[attr::ModeControl];
    mode = static_cast<std::uint8_t>(blink ? mode | 0x08 : mode & ~0x08);
    vga_.touch();
}

std::uint8_t VideoBios::paletteRegister(int index) const {
    return vga_.registers().attribute[index & 0x0F];
}

std::uint8_t VideoBios::overscan() const {
    return vga_.registers().attribute[attr::Overscan];
}

std::array<std::uint8_t, 17> VideoBios::allPalette() const {
    std::array<std::uint8_t, 17> out{};
    for (int i = 0; i < 16; ++i) out[i] = paletteRegister(i);
    out[16] = overscan();
    return out;
}

void VideoBios::setDacRegister(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    vga_.setDacEntry(index, r, g, b);
}

void VideoBios::setDacBlock(int first, std::span<const std::uint8_t> rgb) {
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        vga_.setDacEntry(first + static_cast<int>(i / 3), rgb[i], rgb[i + 1], rgb[i + 2]);
    }
}

void VideoBios::selectColorPage(std::uint8_t bl, std::uint8_t bh) {
    auto& attribute = vga_.registers().attribute;
    if (bl == 0) {
        auto& mode = attribute[attr::ModeControl];
        mode = static_cast<std::uint8_t>((bh & 1) ? mode | 0x80 : mode & ~0x80);
    } else {
        const bool sixteen = attribute[attr::ModeControl] & 0x80;
        attribute[attr::ColorSelect] =
            static_cast<std::uint8_t>(sixteen ? bh & 0x0F : (bh & 3) << 2);
    }
    vga_.touch();
}

std::array<std::uint8_t, 3> VideoBios::dacRegister(int index) const {
    return vga_.dac()[index & 0xFF];
}

void VideoBios::readDacBlock(int first, std::span<std::uint8_t> rgb) const {
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const auto entry = vga_.dac()[(first + i / 3) & 0xFF];
        std::copy(entry.begin(), entry.end(), rgb.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void VideoBios::setPelMask(std::uint8_t mask) {
    vga_.writePort(0x3C6, mask);
}

std::uint8_t VideoBios::pelMask() const {
    return vga_.pelMask();
}

std::pair<std::uint8_t, std::uint8_t> VideoBios::colorPageState() const {
    const auto& attribute = vga_.registers().attribute;
    const bool sixteen = attribute[attr::ModeControl] & 0x80;
    const std::uint8_t select = attribute[attr::ColorSelect];
    return {sixteen ? 1 : 0,
            static_cast<std::uint8_t>(sixteen ? select & 0x0F : (select >> 2) & 3)};
}

void VideoBios::sumToGrey(int first, int count) {
    for (int i = first; i < first + count; ++i) {
        const auto [r, g, b] = vga_.dac()[i & 0xFF];
        const auto grey = static_cast<std::uint8_t>((30 * r + 59 * g + 11 * b + 50) / 100);
        vga_.setDacEntry(i, grey, grey, grey);
    }
}

}  // namespace pc::vga
