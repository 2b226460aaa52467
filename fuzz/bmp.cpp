// The kit's BMP decoder and display.
#include "platform/kit/fg.h"

#include <span>

// Decodes the bytes, then shows the same bytes twice near the right edge, whatever the decoder
// made of them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> image(data, size);
    kit::Picture pic;
    kit::DecodeBmpPicture(image, &pic);
    fg_move(630, 470);
    kit::ShowBmpImage(image, 2);
    kit::ShowBmpImage(image, 0);
    return 0;
}
