// The RTF reader on letters from other players: any bytes in any chunking. What it reads is
// written and read again, and the second writing must match the first byte for byte.
#include "platform/richedit/rtf.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>

namespace {

richedit::Document Read(std::span<const uint8_t> bytes, size_t chunk) {
    richedit::RtfReader reader;
    for (size_t i = 0; i < bytes.size(); i += chunk)
        reader.Feed(bytes.subspan(i, std::min(chunk, bytes.size() - i)));
    return reader.Finish();
}

std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the chunk sizes of the two readings.
    const size_t first = 1 + data[0] % 64 * (data[0] & 0x80 ? 64 : 1);
    const size_t second = 1 + data[1] % 17;
    const std::span<const uint8_t> input(data + 2, size - 2);
    const richedit::Document doc = Read(input, first);
    if (doc.Length() > 32767) std::abort();
    const std::string written = richedit::WriteRtf(doc);
    const richedit::Document again = Read(Bytes(written), second);
    if (!(again == doc)) std::abort();
    if (richedit::WriteRtf(again) != written) std::abort();
    return 0;
}
