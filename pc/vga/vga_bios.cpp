#include "pc/vga/vga_bios.h"

#include <algorithm>

#include "pc/vga/bios_font.h"

namespace pc::vga {
namespace {

std::uint16_t cursorSlot(int page) {
    return static_cast<std::uint16_t>(bda::CursorPositions + 2 * (page & 7));
}

}  // namespace

std::uint16_t VideoDataArea::readWord(std::uint16_t offset) const {
    return static_cast<std::uint16_t>(readByte(offset) | (readByte(offset + 1) << 8));
}

void VideoDataArea::writeWord(std::uint16_t offset, std::uint16_t value) {
    writeByte(offset, static_cast<std::uint8_t>(value));
    writeByte(offset + 1, static_cast<std::uint8_t>(value >> 8));
}

std::optional<VideoFields> VideoBios::setMode(std::uint8_t modeAndFlag) {
    const ModeInfo* mode = findMode(modeAndFlag & 0x7F);
    if (!mode) return std::nullopt;
    loadModeRegisters(vga_, *mode);
    loadDefaultColors(vga_, mode->colors);
    if (!(modeAndFlag & 0x80)) {
        for (int p = 0; p < 4; ++p) {
            // A text screen clears to blanks in light grey; graphics to colour 0.
            const bool text = mode->kind == ModeKind::Text;
            std::ranges::fill(vga_.plane(p), text && p == 0 ? 0x20 : text && p == 1 ? 0x07 : 0x00);
        }
        vga_.touch();
    }
    const VideoFields fields = {
        .mode = mode->number,
        .columns = static_cast<std::uint16_t>(mode->columns),
        .pageSize = mode->pageSize,
        .pageStart = 0,
        .activePage = 0,
        .crtcPort = 0x3D4,
        .modeControl = mode->cgaMode,
        .cgaPalette = mode->cgaPalette,
        .rows = static_cast<std::uint8_t>(mode->rows - 1),
        .charHeight = static_cast<std::uint16_t>(mode->charHeight),
        .egaControl = static_cast<std::uint8_t>(0x60 | (modeAndFlag & 0x80)),
    };
    data_.writeByte(bda::VideoMode, fields.mode);
    data_.writeWord(bda::Columns, fields.columns);
    data_.writeWord(bda::PageSize, fields.pageSize);
    data_.writeWord(bda::PageStart, fields.pageStart);
    for (int page = 0; page < 8; ++page) data_.writeWord(cursorSlot(page), 0);
    data_.writeWord(bda::CursorShape, 0x0607);
    data_.writeByte(bda::ActivePage, fields.activePage);
    data_.writeWord(bda::CrtcPort, fields.crtcPort);
    data_.writeByte(bda::ModeControl, fields.modeControl);
    data_.writeByte(bda::CgaPalette, fields.cgaPalette);
    data_.writeByte(bda::Rows, fields.rows);
    data_.writeWord(bda::CharHeight, fields.charHeight);
    data_.writeByte(bda::EgaControl, fields.egaControl);
    return fields;
}

const ModeInfo* VideoBios::currentMode() const {
    return findMode(data_.readByte(bda::VideoMode));
}

bool VideoBios::locatePixel(const ModeInfo& mode, std::uint8_t page, int x, int y,
                            Spot& spot) const {
    if (x < 0 || y < 0 || x >= mode.width || y >= mode.height) return false;
    const std::uint32_t pageBase = std::uint32_t{page} * mode.pageSize;
    const std::uint32_t interleaved = (y & 1) * 0x2000u + (y >> 1) * 80u;
    switch (mode.kind) {
        case ModeKind::Cga4: {
            const std::uint32_t address = interleaved + x / 4;
            spot = {static_cast<int>(address & 1), address & ~1u, 6 - 2 * (x % 4), 2};
            return true;
        }
        case ModeKind::Cga2:
            spot = {0, interleaved + x / 8, 7 - x % 8, 1};
            return true;
        case ModeKind::Planar16:
            spot = {-1, (pageBase + std::uint32_t(y) * (mode.width / 8) + x / 8) & 0xFFFF,
                    7 - x % 8, 1};
            return true;
        case ModeKind::Linear256: {
            const std::uint32_t address = std::uint32_t(y) * 320 + x;
            spot = {static_cast<int>(address & 3), address & ~3u, 0, 8};
            return true;
        }
        case ModeKind::Text:
            return false;
    }
    return false;
}

void VideoBios::writePixel(std::uint8_t page, int x, int y, std::uint8_t color) {
    const ModeInfo* mode = currentMode();
    Spot spot{};
    if (!mode || !locatePixel(*mode, page, x, y, spot)) return;
    const bool xorIn = mode->kind != ModeKind::Linear256 && (color & 0x80);
    if (spot.plane < 0) {
        for (int p = 0; p < 4; ++p) {
            std::uint8_t& byte = vga_.plane(p)[spot.offset];
            const auto bit = static_cast<std::uint8_t>(1 << spot.shift);
            const bool on = color & (1 << p);
            if (xorIn) {
                if (on) byte ^= bit;
            } else {
                byte = static_cast<std::uint8_t>(on ? byte | bit : byte & ~bit);
            }
        }
    } else {
        std::uint8_t& byte = vga_.plane(spot.plane)[spot.offset];
        const int mask = ((1 << spot.bits) - 1) << spot.shift;
        const int value = (color << spot.shift) & mask;
        byte = static_cast<std::uint8_t>(xorIn ? byte ^ value : (byte & ~mask) | value);
    }
    vga_.touch();
}

std::uint8_t VideoBios::readPixel(std::uint8_t page, int x, int y) const {
    const ModeInfo* mode = currentMode();
    Spot spot{};
    if (!mode || !locatePixel(*mode, page, x, y, spot)) return 0;
    if (spot.plane >= 0) {
        const int byte = vga_.plane(spot.plane)[spot.offset];
        return static_cast<std::uint8_t>((byte >> spot.shift) & ((1 << spot.bits) - 1));
    }
    int color = 0;
    for (int p = 0; p < 4; ++p) color |= ((vga_.plane(p)[spot.offset] >> spot.shift) & 1) << p;
    return static_cast<std::uint8_t>(color);
}

void VideoBios::drawGlyph(const ModeInfo& mode, std::uint8_t character, int column, int row,
                          std::uint8_t color) {
    const auto font = biosFont(mode.charHeight);
    const int height = static_cast<int>(font.size() / 256);
    const bool xorIn = mode.kind != ModeKind::Linear256 && (color & 0x80);
    const std::uint8_t page = data_.readByte(bda::ActivePage);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t bits = font[character * height + y];
        for (int x = 0; x < 8; ++x) {
            const bool on = bits & (0x80 >> x);
            if (xorIn && !on) continue;
            writePixel(mode.kind == ModeKind::Planar16 ? page : 0, column * 8 + x, row * height + y,
                       on ? color : 0);
        }
    }
}

void VideoBios::writeCharacter(std::uint8_t character, std::uint8_t page, std::uint8_t color,
                               int count) {
    const ModeInfo* mode = currentMode();
    if (!mode || mode->kind == ModeKind::Text) return;
    const std::uint16_t cursor = data_.readWord(cursorSlot(page));
    int column = cursor & 0xFF;
    const int row = cursor >> 8;
    for (int i = 0; i < count && column < mode->columns; ++i) {
        drawGlyph(*mode, character, column++, row, color);
    }
}

std::uint8_t VideoBios::readCharacter(std::uint8_t page) const {
    const ModeInfo* mode = currentMode();
    if (!mode || mode->kind == ModeKind::Text) return 0;
    const auto font = biosFont(mode->charHeight);
    const int height = static_cast<int>(font.size() / 256);
    const std::uint16_t cursor = data_.readWord(cursorSlot(page));
    const int left = (cursor & 0xFF) * 8, top = (cursor >> 8) * height;
    const std::uint8_t pixelPage = mode->kind == ModeKind::Planar16 ? page : 0;
    std::array<std::uint8_t, 16> cell{};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 8; ++x)
            if (readPixel(pixelPage, left + x, top + y) != 0)
                cell[y] |= static_cast<std::uint8_t>(0x80 >> x);
    for (int c = 0; c < 256; ++c) {
        if (std::equal(cell.begin(), cell.begin() + height, font.begin() + c * height))
            return static_cast<std::uint8_t>(c);
    }
    return 0;
}

void VideoBios::scrollWindow(bool up, int lines, std::uint8_t color, int top, int left, int bottom,
                             int right) {
    const ModeInfo* mode = currentMode();
    if (!mode || mode->kind == ModeKind::Text) return;
    bottom = std::min<int>(bottom, data_.readByte(bda::Rows));
    right = std::min(right, mode->columns - 1);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    if (lines <= 0 || lines > height) lines = height;
    const int cell = mode->charHeight, shift = lines * cell;
    const std::uint8_t page = data_.readByte(bda::ActivePage);
    const int y0 = top * cell, y1 = (bottom + 1) * cell, x0 = left * 8, x1 = (right + 1) * 8;
    for (int i = 0; i < y1 - y0; ++i) {
        const int y = up ? y0 + i : y1 - 1 - i;
        const int from = up ? y + shift : y - shift;
        const bool blank = up ? from >= y1 : from < y0;
        for (int x = x0; x < x1; ++x)
            writePixel(page, x, y, blank ? color : readPixel(page, x, from));
    }
}

std::uint16_t VideoBios::cursor() const {
    return data_.readWord(cursorSlot(data_.readByte(bda::ActivePage)));
}

void VideoBios::setCursor(std::uint16_t position) {
    data_.writeWord(cursorSlot(data_.readByte(bda::ActivePage)), position);
}

void VideoBios::teletype(std::uint8_t character, std::uint8_t color) {
    const ModeInfo* mode = currentMode();
    if (!mode || mode->kind == ModeKind::Text) return;
    const std::uint8_t page = data_.readByte(bda::ActivePage);
    const std::uint16_t at = cursorSlot(page);
    int column = data_.readWord(at) & 0xFF;
    int row = data_.readWord(at) >> 8;
    const int lastRow = data_.readByte(bda::Rows);
    switch (character) {
        case '\r':
            column = 0;
            break;
        case '\n':
            ++row;
            break;
        case '\b':
            column = std::max(0, column - 1);
            break;
        case 0x07:
            break;  // as in text modes, the bell draws nothing and sounds nothing
        default:
            drawGlyph(*mode, character, column, row, color);
            if (++column >= mode->columns) {
                column = 0;
                ++row;
            }
            break;
    }
    if (row > lastRow) {
        scrollWindow(true, 1, 0, 0, 0, lastRow, mode->columns - 1);
        row = lastRow;
    }
    data_.writeWord(at, static_cast<std::uint16_t>((row << 8) | column));
}

}  // namespace pc::vga
