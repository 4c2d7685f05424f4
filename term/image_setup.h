#pragma once
// Choosing how a graphics mode's frames reach this terminal: the protocol its replies
// offered, and where on the screen the picture goes. The picture keeps the 4:3 shape of the
// monitor DOS programs drew for, is centred, and stays off the last row, where a sixel image
// would scroll the screen.

#include <memory>

#include "term/block_picture.h"
#include "term/graphics_query.h"
#include "term/image_output.h"

namespace term {

struct ImageSetup {
    ImageProtocol protocol = ImageProtocol::Blocks;
    CellArea area;
    PixelSize cell;  // 0 x 0 when the terminal did not tell
    int scale = 1;   // sixel only
    int colorRegisters = 256;
    PixelSize sixelMaximum;
    BlockStyle style = BlockStyle::HalfBlocks;
};

ImageSetup chooseImageSetup(const GraphicsCapabilities& caps, int columns, int rows, int frameWidth,
                            int frameHeight);
std::unique_ptr<ImageEncoder> makeImageEncoder(const ImageSetup& setup);

}  // namespace term
