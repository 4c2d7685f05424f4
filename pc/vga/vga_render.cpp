#include "pc/vga/vga_render.h"

#include <algorithm>
#include <cstring>

namespace pc::vga {
namespace {

enum class Shift { Planar, Interleaved, Linear256 };

struct Geometry {
    int width, height;
    int verticalScale;  // scan lines a frame row takes
    Shift shift;
};

int crtcWide(const Registers& r, int low, int bit8, int bit9) {
    const std::uint8_t overflow = r.crtc[crtc::Overflow];
    return r.crtc[low] | (((overflow >> bit8) & 1) << 8) | (((overflow >> bit9) & 1) << 9);
}

Geometry geometry(const Registers& r) {
    const std::uint8_t maxScan = r.crtc[crtc::MaxScanLine];
    const bool doubleScan = maxScan & 0x80;
    const int rowScans = (maxScan & 0x1F) + 1;
    // The CGA layout takes the row scan counter into the address, so each scan of a row is
    // a line of its own; elsewhere the scans of a row repeat the same line.
    const bool rowScanAddresses = (r.crtc[crtc::ModeControl] & 0x03) != 0x03;
    const int scale = (doubleScan ? 2 : 1) * (rowScanAddresses ? 1 : rowScans);
    const int scanLines = crtcWide(r, crtc::VerticalDisplayEnd, 1, 6) + 1;
    const int characters = r.crtc[crtc::HorizontalDisplayEnd] + 1;
    const std::uint8_t shiftField = (r.graphics[gc::Mode] >> 5) & 3;
    const Shift shift = shiftField >= 2   ? Shift::Linear256
                        : shiftField == 1 ? Shift::Interleaved
                                          : Shift::Planar;
    return {characters * (shift == Shift::Linear256 ? 4 : 8), std::max(1, scanLines / scale), scale,
            shift};
}

// The memory address the CRTC fetches for a character clock, after its byte, word or
// doubleword addressing and the CGA's row-scan substitution.
std::uint32_t fetchAddress(const Registers& r, std::uint32_t counter, int rowScan) {
    const std::uint8_t modeControl = r.crtc[crtc::ModeControl];
    std::uint32_t address;
    if (r.crtc[crtc::Underline] & 0x40) {
        address = counter << 2;
    } else if (!(modeControl & 0x40)) {
        const int wrapBit = (modeControl & 0x20) ? 15 : 13;
        address = (counter << 1) | ((counter >> wrapBit) & 1);
    } else {
        address = counter;
    }
    if (!(modeControl & 0x01)) address = (address & ~0x2000u) | ((rowScan & 1) << 13);
    if (!(modeControl & 0x02)) address = (address & ~0x4000u) | (((rowScan >> 1) & 1) << 14);
    return address & 0xFFFF;
}

}  // namespace

bool TileMap::any() const {
    return std::ranges::find(dirty, std::uint8_t{1}) != dirty.end();
}

bool Renderer::render(const Vga& vga) {
    const Registers& r = vga.registers();
    if (!(r.graphics[gc::Misc] & 1) || !(r.attribute[attr::ModeControl] & 1)) {
        frame_ = {};
        changes_ = {};
        generation_ = ~0ull;
        return false;
    }
    if (vga.generation() == generation_) {
        std::ranges::fill(changes_.dirty, std::uint8_t{0});
        return true;
    }
    generation_ = vga.generation();
    const Geometry g = geometry(r);
    scratch_.swap(frame_.rgb);
    const bool resized = frame_.width != g.width || frame_.height != g.height;
    frame_.width = g.width;
    frame_.height = g.height;
    frame_.rgb.assign(std::size_t(g.width) * g.height * 3, 0);

    // The 256 colours a pixel value can end as, after the attribute palette and the DAC.
    std::array<std::array<std::uint8_t, 3>, 256> colors{};
    const auto& a = r.attribute;
    const bool blanked = (r.sequencer[seq::ClockingMode] & 0x20) || !vga.paletteLocked();
    for (int value = 0; value < 256; ++value) {
        int index = value;
        if (g.shift != Shift::Linear256) {
            const int palette = a[value & a[attr::ColorPlaneEnable] & 0x0F];
            index = (a[attr::ModeControl] & 0x80)
                        ? ((a[attr::ColorSelect] & 3) << 4) | (palette & 0x0F)
                        : palette & 0x3F;
            index |= (a[attr::ColorSelect] & 0x0C) << 4;
        }
        if (blanked) index = a[attr::Overscan];
        const auto& entry = vga.dac()[index & vga.pelMask()];
        for (int c = 0; c < 3; ++c) {
            colors[value][c] = static_cast<std::uint8_t>((entry[c] << 2) | (entry[c] >> 4));
        }
    }

    // Byte panning (preset row scan bits 5-6) starts each line whole characters later.
    const std::uint32_t bytePan = (r.crtc[crtc::PresetRowScan] >> 5) & 3;
    const std::uint32_t start = ((r.crtc[crtc::StartHigh] << 8) | r.crtc[crtc::StartLow]) + bytePan;
    const std::uint32_t pitch = r.crtc[crtc::Offset] * 2u;
    const int rowScans = (r.crtc[crtc::MaxScanLine] & 0x1F) + 1;
    const bool doubleScan = r.crtc[crtc::MaxScanLine] & 0x80;
    const int characters = r.crtc[crtc::HorizontalDisplayEnd] + 1;
    std::array<std::span<const std::uint8_t>, 4> planes = {vga.plane(0), vga.plane(1), vga.plane(2),
                                                           vga.plane(3)};
    // The split screen: below the line-compare scan line the picture starts again at
    // address 0, and, where the attribute controller says so, without panning.
    const int lineCompare = r.crtc[crtc::LineCompare] | ((r.crtc[crtc::Overflow] >> 4 & 1) << 8) |
                            ((r.crtc[crtc::MaxScanLine] >> 6 & 1) << 9);
    const int panning =
        (a[attr::HorizontalPanning] & 0x0F) >> (g.shift == Shift::Linear256 ? 1 : 0);
    std::vector<std::uint8_t> values(std::size_t(characters + 1) * 8);
    for (int y = 0; y < g.height; ++y) {
        int scanLine = y * g.verticalScale;
        std::uint32_t counter = start;
        int pan = panning & 7;
        if (scanLine > lineCompare) {
            scanLine -= lineCompare + 1;
            counter = bytePan;
            if (a[attr::ModeControl] & 0x20) pan = 0, counter = 0;
        }
        const int line = doubleScan ? scanLine / 2 : scanLine;
        const int row = line / rowScans, rowScan = line % rowScans;
        counter += row * pitch;
        std::size_t count = 0;
        for (int c = 0; c <= characters; ++c, ++counter) {
            const std::uint32_t m = fetchAddress(r, counter, rowScan);
            std::uint8_t* v = values.data() + count;
            if (g.shift == Shift::Linear256) {
                for (int p = 0; p < 4; ++p) v[p] = planes[p][m];
                count += 4;
                continue;
            }
            if (g.shift == Shift::Interleaved) {
                // Two bits a pixel: planes 0 and 1 give the first and second four pixels,
                // planes 2 and 3 the upper two bits of each.
                for (int i = 0; i < 8; ++i) {
                    const int low = i < 4 ? 0 : 1, shift = 6 - 2 * (i % 4);
                    v[i] = static_cast<std::uint8_t>(((planes[low][m] >> shift) & 3) |
                                                     (((planes[low + 2][m] >> shift) & 3) << 2));
                }
            } else {
                const std::uint8_t b0 = planes[0][m], b1 = planes[1][m], b2 = planes[2][m],
                                   b3 = planes[3][m];
                for (int i = 0; i < 8; ++i) {
                    const int bit = 7 - i;
                    v[i] = static_cast<std::uint8_t>(((b0 >> bit) & 1) | (((b1 >> bit) & 1) << 1) |
                                                     (((b2 >> bit) & 1) << 2) |
                                                     (((b3 >> bit) & 1) << 3));
                }
            }
            count += 8;
        }
        std::uint8_t* out = frame_.rgb.data() + std::size_t(y) * g.width * 3;
        for (int x = 0; x < g.width; ++x, out += 3)
            std::memcpy(out, colors[values[x + pan]].data(), 3);
    }
    if (resized) {
        changes_.columns = (g.width + TileSize - 1) / TileSize;
        changes_.rows = (g.height + TileSize - 1) / TileSize;
        changes_.dirty.assign(std::size_t(changes_.columns) * changes_.rows, 1);
    } else {
        markChanges(scratch_);
    }
    return true;
}

void Renderer::markChanges(const std::vector<std::uint8_t>& previous) {
    std::ranges::fill(changes_.dirty, std::uint8_t{0});
    const std::size_t stride = std::size_t(frame_.width) * 3;
    for (int y = 0; y < frame_.height; ++y) {
        for (int column = 0; column < changes_.columns; ++column) {
            const int row = y / TileSize;
            if (changes_.dirty[row * changes_.columns + column]) continue;
            const int x0 = column * TileSize, x1 = std::min(frame_.width, x0 + TileSize);
            const std::size_t at = y * stride + std::size_t(x0) * 3;
            if (std::memcmp(&frame_.rgb[at], &previous[at], std::size_t(x1 - x0) * 3) != 0) {
                changes_.dirty[row * changes_.columns + column] = 1;
            }
        }
    }
}

}  // namespace pc::vga
