// The three PCX decoders: the kit's picture display and the client's transparent and plain
// decoders.
#include "platform/kit/fg.h"
#include "toolkit/graphics/screen.h"

#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> image(data, size);
    kit::Picture pic;
    kit::DecodePcxPicture(image, &pic);
    fg_move(0, 0);
    kit::ShowPcxImage(image, 2);

    const int w = PcxWidth(image) + 1, h = PcxHeight(image) + 1;
    if (w <= 640 && h <= 480) {
        std::vector<uint8_t> out(static_cast<size_t>(w) * h);
        DecodePcxTransparent(image, out, w, h);
        // A caller that got the size wrong.
        std::vector<uint8_t> small(out.size() / 2);
        DecodePcxTransparent(image, small, w, h);
    }
    const size_t plain = static_cast<size_t>(PcxWidth(image)) * PcxHeight(image) + 64;
    if (plain <= (1u << 20)) {
        std::vector<uint8_t> out(plain);
        DecodePcx(image, out);
    }
    std::vector<uint8_t> tiny(7);
    DecodePcx(image, tiny);
    return 0;
}
