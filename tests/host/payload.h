#pragma once
// The little-endian numbers and fixed-width texts the scripted host's worlds put into their
// messages.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace host {

inline void Put16(std::vector<uint8_t>& b, int v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

inline void Put32(std::vector<uint8_t>& b, int64_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

// A fixed-width field, NUL-padded; a text as long as the field fills it.
inline void PutField(std::vector<uint8_t>& b, std::string_view text, size_t width) {
    for (size_t i = 0; i < width; ++i) b.push_back(i < text.size() ? text[i] : 0);
}

} // namespace host
