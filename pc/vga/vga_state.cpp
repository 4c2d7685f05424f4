#include "pc/vga/vga_state.h"

#include <array>
#include <vector>

namespace pc::vga {
namespace {

constexpr std::uint16_t Hardware = 1, BiosData = 2, Dac = 4;
constexpr std::uint32_t Block = 64;
// The data area's video fields: mode to CGA palette, and rows to VGA flags.
constexpr std::array<std::pair<std::uint16_t, std::uint16_t>, 2> DataFields = {
    {{0x49, 0x67}, {0x84, 0x8A}}};

std::uint32_t blocksFor(std::uint16_t state) {
    switch (state) {
        case Hardware:
            return 2;
        case BiosData:
            return 1;
        default:
            return 13;  // 768 bytes of colours and the pixel mask
    }
}

// The registers as one run of bytes, in either direction.
std::vector<std::uint8_t*> registerBytes(Registers& r) {
    std::vector<std::uint8_t*> bytes = {&r.misc, &r.cgaMode, &r.cgaPalette};
    for (auto& b : r.sequencer) bytes.push_back(&b);
    for (auto& b : r.graphics) bytes.push_back(&b);
    for (auto& b : r.crtc) bytes.push_back(&b);
    for (auto& b : r.attribute) bytes.push_back(&b);
    return bytes;
}

}  // namespace

std::uint16_t videoStateBlocks(std::uint16_t states) {
    std::uint32_t blocks = 0;
    for (std::uint16_t s : {Hardware, BiosData, Dac})
        if (states & s) blocks += blocksFor(s);
    return static_cast<std::uint16_t>(blocks);
}

void saveVideoState(const Vga& vga, const VideoDataArea& data, std::uint16_t states,
                    std::uint32_t buffer, GuestBytes& memory) {
    std::uint32_t at = buffer;
    if (states & Hardware) {
        Registers copy = vga.registers();
        std::uint32_t i = at;
        for (const std::uint8_t* b : registerBytes(copy)) memory.write(i++, *b);
        at += blocksFor(Hardware) * Block;
    }
    if (states & BiosData) {
        std::uint32_t i = at;
        for (const auto& [from, to] : DataFields)
            for (std::uint16_t o = from; o < to; ++o) memory.write(i++, data.readByte(o));
        at += blocksFor(BiosData) * Block;
    }
    if (states & Dac) {
        memory.write(at, vga.pelMask());
        for (int c = 0; c < 256; ++c)
            for (int k = 0; k < 3; ++k)
                memory.write(at + 1 + static_cast<std::uint32_t>(c * 3 + k), vga.dac()[c][k]);
    }
}

void restoreVideoState(Vga& vga, VideoDataArea& data, std::uint16_t states, std::uint32_t buffer,
                       const GuestBytes& memory) {
    std::uint32_t at = buffer;
    if (states & Hardware) {
        std::uint32_t i = at;
        for (std::uint8_t* b : registerBytes(vga.registers())) *b = memory.read(i++);
        vga.touch();
        at += blocksFor(Hardware) * Block;
    }
    if (states & BiosData) {
        std::uint32_t i = at;
        for (const auto& [from, to] : DataFields)
            for (std::uint16_t o = from; o < to; ++o) data.writeByte(o, memory.read(i++));
        at += blocksFor(BiosData) * Block;
    }
    if (states & Dac) {
        vga.writePort(0x3C6, memory.read(at));
        for (int c = 0; c < 256; ++c) {
            const std::uint32_t e = at + 1 + static_cast<std::uint32_t>(c * 3);
            vga.setDacEntry(c, memory.read(e), memory.read(e + 1), memory.read(e + 2));
        }
    }
}

}  // namespace pc::vga
