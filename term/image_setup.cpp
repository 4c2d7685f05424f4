/*
 * Decides how a frame is shown on a given terminal and builds the encoder for it.
 * chooseImageSetup() takes the best protocol the terminal reported, then works out the cell area,
 * and for sixel the scale or for blocks the style; makeImageEncoder() turns that result into an
 * object. Every area leaves the last row free, unless the terminal has just one.
 */
#include "term/image_setup.h"

#include <algorithm>

#include "term/kitty_graphics.h"
#include "term/sixel.h"

namespace term {
namespace {

// The largest 4:3 rectangle of cells above the last row, centred.
CellArea monitorShape(int columns, int rows, double cellAspect) {
    const int usable = std::max(1, rows - 1);
    int height = usable;
    // cellAspect is a cell's width over its height. With 80 columns, 25 rows and 0.5, the 24
    // usable rows need 64 columns, placed from column 9. With only 40 columns the width is the
    // limit, and the height shrinks to 15 rows from row 5.
    int width = static_cast<int>(height * 4.0 / 3.0 / cellAspect + 0.5);
    if (width > columns) {
        width = columns;
        height = std::max(1, static_cast<int>(width * 3.0 / 4.0 * cellAspect + 0.5));
    }
    return {1 + (usable - height) / 2, 1 + (columns - width) / 2, width, height};
}

}  // namespace

ImageSetup chooseImageSetup(const GraphicsCapabilities& caps, int columns, int rows, int frameWidth,
                            int frameHeight) {
    ImageSetup setup;
    setup.protocol = caps.best();
    if (const auto cell = caps.cellSize(columns, rows)) setup.cell = *cell;
    // Without a known cell size, cells are taken to be twice as high as wide.
    const double cellAspect =
        setup.cell.width > 0 ? double(setup.cell.width) / setup.cell.height : 0.5;
    setup.area = monitorShape(columns, rows, cellAspect);
    switch (setup.protocol) {
        case ImageProtocol::Kitty:
            break;
        case ImageProtocol::Sixel: {
            setup.colorRegisters = caps.colorRegisters.value_or(256);
            if (caps.sixelMaximum) setup.sixelMaximum = *caps.sixelMaximum;
            // The scale is worked out against the full width, not the 4:3 area, and the 1 passed
            // here is replaced by the result. Values go by position, in the same order as in
            // makeImageEncoder(), so a change to SixelOptions touches both.
            SixelOptions options{{1, 1, columns, std::max(1, rows - 1)},
                                 setup.cell.width,
                                 setup.cell.height,
                                 1,
                                 setup.colorRegisters,
                                 setup.sixelMaximum.width,
                                 setup.sixelMaximum.height};
            setup.scale = sixelScale(frameWidth, frameHeight, options);
            if (setup.cell.width > 0) {
                // Centre what the scaled frame covers.
                const int wide =
                    (frameWidth * setup.scale + setup.cell.width - 1) / setup.cell.width;
                const int high =
                    (frameHeight * setup.scale + setup.cell.height - 1) / setup.cell.height;
                // The cell counts are rounded up so that a partly covered cell belongs to the
                // area. A 320 x 200 frame at scale 2 in 8 x 16 cells covers 80 x 25; with 100
                // columns and 31 rows it starts at row 3, column 11.
                setup.area = {1 + (std::max(1, rows - 1) - high) / 2, 1 + (columns - wide) / 2,
                              wide, high};
            } else {
                setup.area = {1, 1, columns, std::max(1, rows - 1)};
            }
            break;
        }
        case ImageProtocol::Blocks:
            setup.style =
                chooseBlockStyle(frameWidth, frameHeight, setup.area.columns, setup.area.rows);
            break;
    }
    return setup;
}

std::unique_ptr<ImageEncoder> makeImageEncoder(const ImageSetup& setup) {
    switch (setup.protocol) {
        case ImageProtocol::Kitty:
            return std::make_unique<KittyGraphics>(setup.area);
        case ImageProtocol::Sixel:
            return std::make_unique<Sixel>(SixelOptions{
                setup.area, setup.cell.width, setup.cell.height, setup.scale, setup.colorRegisters,
                setup.sixelMaximum.width, setup.sixelMaximum.height});
        case ImageProtocol::Blocks:
            return std::make_unique<BlockPicture>(setup.area, setup.style);
    }
    // Reached only by a value outside the enumeration.
    return nullptr;
}

}  // namespace term
