// The index-file parser on any text.
#include "world/files/media_index.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int kind = data[0] % 3;
    ParseIndexFile(data + 1, static_cast<int32_t>(size - 1), kind);
    char out[50] = {};
    for (int n : {0, 1, 7, 999}) {
        SoundNameByNumber(out, n);
        PictureNameByNumber(out, n);
    }
    FreeIndexFiles();
    return 0;
}
