#include "pc/vga/bios_font.h"

namespace pc::vga {

std::span<const std::uint8_t> biosFont(int charHeight) {
    switch (charHeight) {
        case 8:
            return Font8x8;
        case 14:
            return Font8x14;
        default:
            return Font8x16;
    }
}

}  // namespace pc::vga
