#include "pc/cpu/video_adapter.h"

#include <algorithm>
#include <utility>

#include "pc/vga/bios_font.h"
#include "pc/vga/vga_modes.h"

namespace pc::cpu {

namespace {
constexpr std::uint32_t BiosData = 0x400;
// DOS writes its console output in a graphics mode in light grey, as the BIOS is asked to.
constexpr std::uint8_t ConsoleColor = 0x07;
// Where the fonts lie in the ROM segment, clear of the machine's own code there.
constexpr std::uint16_t FontSegment = 0xF000;
constexpr std::uint16_t Font8x8At = 0xA000, Font8x14At = 0xA800, Font8x16At = 0xB600;

void setVector(Processor& cpu, std::uint8_t vector, std::uint16_t offset) {
    cpu.write16(vector * 4u, offset);
    cpu.write16(vector * 4u + 2, FontSegment);
}
}  // namespace

std::uint8_t VideoAdapter::DataArea::readByte(std::uint16_t offset) const {
    return cpu_.read8(BiosData + offset);
}

void VideoAdapter::DataArea::writeByte(std::uint16_t offset, std::uint8_t value) {
    cpu_.write8(BiosData + offset, value);
}

std::uint8_t VideoAdapter::Guest::read(std::uint32_t linear) const {
    return cpu_.read8(linear);
}

void VideoAdapter::Guest::write(std::uint32_t linear, std::uint8_t value) {
    cpu_.write8(linear, value);
}

VideoAdapter::VideoAdapter(Processor& cpu, MonotonicClock& clock)
    : cpu_(cpu),
      vga_([&clock] { return clock.now(); }),
      data_(cpu),
      guest_(cpu),
      bios_(vga_, data_) {
    // The card starts in the colour text mode, whose timing the status port follows.
    const vga::ModeInfo* text = vga::findMode(3);
    vga::loadModeRegisters(vga_, *text);
    vga::loadDefaultColors(vga_, text->colors);
}

VideoAdapter::~VideoAdapter() {
    if (windowOpen_) cpu_.closeWindow();
}

void VideoAdapter::installFonts() {
    const std::pair<std::uint16_t, std::span<const std::uint8_t>> fonts[] = {
        {Font8x8At, vga::Font8x8}, {Font8x14At, vga::Font8x14}, {Font8x16At, vga::Font8x16}};
    for (const auto& [at, font] : fonts)
        for (std::size_t i = 0; i < font.size(); ++i)
            cpu_.write8(Processor::linear(FontSegment, static_cast<std::uint16_t>(at + i)),
                        font[i]);
    // The upper half of the 8 x 8 set, and the set graphics modes draw text with.
    setVector(cpu_, 0x1F, Font8x8At + 128 * 8);
    setVector(cpu_, 0x43, Font8x8At);
}

// AX=1130h: ES:BP at the set BH names, CX the height of the mode's characters, DL its last
// row.
void VideoAdapter::fontPointer() {
    auto& r = cpu_.regs();
    std::uint16_t segment = FontSegment, offset = Font8x8At;
    switch (r.R_BH) {
        case 0x00:
        case 0x01: {
            const std::uint8_t vector = r.R_BH == 0 ? 0x1F : 0x43;
            offset = cpu_.read16(vector * 4u);
            segment = cpu_.read16(vector * 4u + 2);
            break;
        }
        case 0x02:
        case 0x05:
            offset = Font8x14At;
            break;
        case 0x04:
            offset = Font8x8At + 128 * 8;
            break;
        case 0x06:
        case 0x07:
            offset = Font8x16At;
            break;
        default:
            break;
    }
    r.R_ES = segment;
    r.R_BP = offset;
    r.R_CX = cpu_.read16(BiosData + vga::bda::CharHeight);
    r.R_DL = cpu_.read8(BiosData + vga::bda::Rows);
}

// AX=1120h-1124h: the fonts graphics modes draw text with, ES:BP for 20h (the upper half of
// the 8 x 8 set) and 21h (a program's own, CX bytes a character), the ROM's for 22h-24h; and
// for 21h-24h the rows on the screen, by BL: DL rows, or 14, 25 or 43.
void VideoAdapter::graphicsFont() {
    auto& r = cpu_.regs();
    if (r.R_AL == 0x20) {
        cpu_.write16(0x1F * 4u, r.R_BP);
        cpu_.write16(0x1F * 4u + 2, r.R_ES);
        return;
    }
    std::uint16_t height = 8;
    if (r.R_AL == 0x21) {
        cpu_.write16(0x43 * 4u, r.R_BP);
        cpu_.write16(0x43 * 4u + 2, r.R_ES);
        height = r.R_CX;
    } else {
        height = r.R_AL == 0x22 ? 14 : r.R_AL == 0x24 ? 16 : 8;
        setVector(cpu_, 0x43, height == 14 ? Font8x14At : height == 16 ? Font8x16At : Font8x8At);
    }
    static constexpr int Rows[] = {0, 14, 25, 43};
    const int rows = r.R_BL == 0 ? r.R_DL : r.R_BL <= 3 ? Rows[r.R_BL] : 25;
    cpu_.write16(BiosData + vga::bda::CharHeight, height);
    cpu_.write8(BiosData + vga::bda::Rows, static_cast<std::uint8_t>(std::max(rows, 1) - 1));
}

bool VideoAdapter::int10() {
    auto& r = cpu_.regs();
    if (r.R_AX == 0x1130) {
        fontPointer();
        return true;
    }
    if (r.R_AH == 0x11 && r.R_AL >= 0x20 && r.R_AL <= 0x24) {
        graphicsFont();
        return true;
    }
    // No VESA BIOS: AX comes back as it went, its AL not 4Fh, which tells a program that
    // looks for one to do without.
    if (r.R_AH == 0x4F) return true;
    const std::uint8_t function = r.R_AH;
    vga::VideoRegisters v{r.R_AX, r.R_BX, r.R_CX, r.R_DX, r.R_BP, r.R_ES};
    const auto result = vga::graphicsInt10(bios_, v, guest_);
    r.R_AX = v.ax;
    r.R_BX = v.bx;
    r.R_CX = v.cx;
    r.R_DX = v.dx;
    followMode();
    // A graphics mode's text is drawn with the set of its character height.
    if (function == 0x00 && result == vga::Int10Result::Handled) {
        const int height = cpu_.read16(BiosData + vga::bda::CharHeight);
        setVector(cpu_, 0x43, height >= 16 ? Font8x16At : height >= 14 ? Font8x14At : Font8x8At);
    }
    return result == vga::Int10Result::Handled;
}

void VideoAdapter::teletype(std::uint8_t character) {
    bios_.teletype(character, ConsoleColor);
}

std::optional<std::pair<int, int>> VideoAdapter::mousePosition(int pictureX, int pictureY) const {
    const vga::Frame& f = renderer_.frame();
    if (!windowOpen_ || pictureX < 0 || pictureY < 0 || f.width == 0) return std::nullopt;
    return std::pair{pictureX * 640 / f.width, pictureY};
}

std::optional<std::pair<int, int>> VideoAdapter::mouseScreen() const {
    if (!windowOpen_) return std::nullopt;
    const vga::Frame& f = renderer_.frame();
    if (f.height > 0) return std::pair{640, f.height};
    const vga::ModeInfo* mode = bios_.currentMode();
    return std::pair{640, mode ? mode->height : 200};
}

void VideoAdapter::leaveGraphics() {
    if (!windowOpen_) return;
    vga::loadModeRegisters(vga_, *vga::findMode(3));
    followMode();
}

void VideoAdapter::followMode() {
    const bool graphics = vga_.registers().graphics[vga::gc::Misc] & 1;
    if (graphics == windowOpen_) return;
    if (graphics) {
        cpu_.openWindow(
            vga::MemoryStart, vga::MemoryEnd - vga::MemoryStart,
            [this](std::uint32_t a) { return vga_.readMemory(a); },
            [this](std::uint32_t a, std::uint8_t v) { vga_.writeMemory(a, v); });
    } else {
        cpu_.closeWindow();
        lastFrame_.reset();
    }
    windowOpen_ = graphics;
}

std::optional<DosPicture> VideoAdapter::picture(std::chrono::nanoseconds now, bool force) {
    if (!windowOpen_) return std::nullopt;
    // One frame in each of the display's refresh periods, counted on the clock: wherever in
    // its period the last one went, the next period may have its own.
    const auto slot = now / vga_.framePeriod();
    if (!force && lastFrame_ && slot == *lastFrame_) return std::nullopt;
    if (!renderer_.render(vga_) || !renderer_.changes().any()) return std::nullopt;
    lastFrame_ = slot;
    pictureShown_ = true;
    const vga::Frame& f = renderer_.frame();
    return DosPicture{f.width, f.height, f.rgb};
}

bool VideoAdapter::takePictureShown() {
    return std::exchange(pictureShown_, false);
}

}  // namespace pc::cpu
