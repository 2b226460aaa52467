// PCX and BMP pictures of 8 bits (or fewer) per pixel, decoded from untrusted bytes.
#include "platform/kit/display.h"
#include "platform/kit/fg.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kit {
namespace {

// Neither reader checks bounds, so callers test the data size before reading a field.
uint16_t U16(std::span<const uint8_t> d, size_t at) { return d[at] | (d[at + 1] << 8); }
// The top byte is widened to uint32_t before its shift, because a value of 0x80 or more moved up
// 24 bits does not fit in an int.
uint32_t U32(std::span<const uint8_t> d, size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (uint32_t{d[at + 3]} << 24);
}

// RLE8 or RLE4 pixel data into out (sized and zeroed): pixels beyond the picture are dropped,
// runs that end early leave the rest at 0, a stored stretch cut short refuses the picture.
bool DecodeBmpRuns(std::span<const uint8_t> d, int bits, Picture* out) {
    const int width = out->width, height = out->height;
    int x = 0, y = 0; // y counts rows from the bottom
    // Row 0 of the file is the bottom one: with height 480 it lands in output row 479. y needs no
    // test here, since the loop checks it before each pair and no pixel is placed after y changes
    // within a pair.
    auto put = [&](uint8_t v) {
        if (x >= width) return; // past the row's end: dropped
        out->pixels[static_cast<size_t>(height - 1 - y) * width + x] = v;
        ++x;
    };
    size_t at = 0;
    while (at + 1 < d.size() && y < height) {
        const uint8_t count = d[at], value = d[at + 1];
        at += 2;
        if (count > 0) {
            // In RLE4 the value byte holds two colours used in turn, high half first: count 3 with
            // value 0x1A gives 1, 10, 1.
            for (int k = 0; k < count; ++k)
                put(bits == 8 ? value : (k & 1) ? value & 0x0F : value >> 4);
            continue;
        }
        if (value == 0) { // end of the row
            x = 0, ++y;
        } else if (value == 1) { // end of the picture
            break;
        } else if (value == 2) { // a jump right and up
            if (at + 1 >= d.size()) break;
            // With x held at width, further pixels of that row are dropped; a y past the top row
            // ends the loop.
            x = std::min(x + d[at], width), y += d[at + 1];
            at += 2;
        } else { // value pixels stored as they are, padded to an even byte count
            // RLE4 packs two pixels in a byte: 5 pixels take 3 bytes, and the padding makes at
            // advance by 4. The loop condition leaves at no larger than d.size(), so the
            // subtraction cannot wrap.
            const size_t bytes = bits == 8 ? value : (value + 1u) / 2;
            if (bytes > d.size() - at) return false;
            for (int k = 0; k < value; ++k) {
                const uint8_t b = d[at + (bits == 8 ? k : k / 2)];
                put(bits == 8 ? b : (k & 1) ? b & 0x0F : b >> 4);
            }
            at += bytes + (bytes & 1);
        }
    }
    return true;
}

constexpr size_t kPcxHeader = 128;
constexpr int kMaxRowBytes = 4096;

} // namespace

// Gathers the decoded bytes of one row, all planes together, and unpacks each row into pixels once
// it is full. A failure during decoding leaves out partly filled, so its contents count only when
// the result is true.
bool DecodePcxPicture(std::span<const uint8_t> data, Picture* out) {
    // The 128-byte minimum puts the fixed header fields in range, including the 16-colour palette
    // at 16..63.
    if (!out || data.size() < kPcxHeader || data[0] != 0x0A) return false;
    const int encoding = data[2], bits = data[3], planes = data[65];
    // 256 colours in one plane, or up to 16 as packed pixels or one-bit planes.
    const bool packed = planes == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
    const bool planar = bits == 1 && planes >= 2 && planes <= 4;
    if (encoding > 1 || (!packed && !planar)) return false;
    const int xmin = U16(data, 4), ymin = U16(data, 6), xmax = U16(data, 8), ymax = U16(data, 10);
    if (xmax < xmin || ymax < ymin) return false;
    // The corners are inclusive: 0 and 639 give a width of 640.
    const int width = xmax - xmin + 1, height = ymax - ymin + 1;
    if (width > kScreenWidth || height > kScreenHeight) return false;
    const int lineBytes = U16(data, 66);
    // This keeps the reads in flush inside the row: 639 pixels at 4 bits need 2556 bits, so 320
    // bytes a line pass and 319 (2552 bits) do not.
    if (lineBytes * 8 < width * bits || lineBytes > kMaxRowBytes) return false;

    out->width = width;
    out->height = height;
    out->x = xmin;
    out->y = ymin;
    out->pixels.assign(static_cast<size_t>(width) * height, 0);

    // Data ends where the 256-colour palette starts, when there is one.
    size_t end = data.size();
    bool palette256 = false;
    // The palette block is one marker byte and 256 entries of 3 bytes, 769 in all.
    if (bits == 8 && data[1] >= 5 && data.size() >= kPcxHeader + 769 &&
        data[data.size() - 769] == 0x0C) {
        palette256 = true;
        end = data.size() - 769;
    }
    // A row holds one line of bytes per plane.
    const size_t rowBytes = static_cast<size_t>(lineBytes) * planes;
    std::vector<uint8_t> row(rowBytes);
    const size_t total = rowBytes * height;
    size_t at = kPcxHeader, placed = 0;
    auto flush = [&](int y) {
        uint8_t* dst = &out->pixels[static_cast<size_t>(y) * width];
        for (int x = 0; x < width; ++x) {
            if (bits == 8) {
                dst[x] = row[x];
            } else if (packed) {
                // The leftmost pixel sits in the highest bits: at 2 bits, pixel 5 starts at bit
                // 10, so it is in byte 1 and is shifted down by 4.
                const int shift = 8 - bits - (x * bits) % 8;
                dst[x] = static_cast<uint8_t>((row[x * bits / 8] >> shift) & ((1 << bits) - 1));
            } else {
                uint8_t v = 0;
                // Plane p supplies bit p of the colour: a pixel set in planes 0 and 2 only is
                // colour 5.
                for (int p = 0; p < planes; ++p)
                    v |= ((row[p * lineBytes + x / 8] >> (7 - x % 8)) & 1) << p;
                dst[x] = v;
            }
        }
    };
    // placed counts bytes over the whole picture, so a run may cross from one row into the next;
    // whatever exceeds the total is dropped.
    auto put = [&](uint8_t v, size_t count) {
        for (; count > 0 && placed < total; --count, ++placed) {
            row[placed % rowBytes] = v;
            if ((placed + 1) % rowBytes == 0) flush(static_cast<int>(placed / rowBytes));
        }
    };
    while (placed < total) {
        if (at >= end) {
            // A palette marker may sit inside a short picture's data: take the whole rest then.
            if (palette256 && end < data.size()) {
                // Clearing the flag also selects the header's 16 colours below and prevents a
                // second extension. Decoding carries on from at; nothing is restarted.
                palette256 = false;
                end = data.size();
                continue;
            }
            return false;
        }
        const uint8_t b = data[at++];
        // The low six bits are the run length: 0xC5 0x07 gives five bytes of 7. A single byte of
        // 0xC0 or more therefore has to be stored as a run of one.
        if (encoding == 1 && b >= 0xC0) {
            if (at >= end) return false;
            put(data[at++], b & 0x3F);
        } else {
            put(b, 1);
        }
    }
    out->palette.fill(0);
    if (palette256) {
        std::memcpy(out->palette.data(), &data[data.size() - 768], 768);
        out->colours = 256;
    } else {
        std::memcpy(out->palette.data(), &data[16], 48);
        out->colours = 16;
    }
    return true;
}

bool DecodeBmpPicture(std::span<const uint8_t> data, Picture* out) {
    if (!out || data.size() < 26 || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t pixelsAt = U32(data, 10), infoSize = U32(data, 14);
    int32_t width, height;
    int bits;
    uint32_t compression = 0, colours = 0;
    size_t entrySize;
    // The 12-byte header has 16-bit sizes and 3-byte palette entries; the longer ones have 32-bit
    // sizes and 4-byte entries.
    if (infoSize == 12) {
        width = U16(data, 18);
        height = static_cast<int16_t>(U16(data, 20));
        bits = U16(data, 24);
        entrySize = 3;
    } else if (infoSize >= 40 && data.size() >= 14 + 40) {
        width = static_cast<int32_t>(U32(data, 18));
        height = static_cast<int32_t>(U32(data, 22));
        bits = U16(data, 28);
        compression = U32(data, 30);
        colours = U32(data, 46);
        entrySize = 4;
    } else {
        return false;
    }
    // Negating INT32_MIN would overflow, so it is refused before the sign is removed.
    if (height == INT32_MIN) return false;
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width > kScreenWidth || height > kScreenHeight) return false;
    if (bits != 1 && bits != 4 && bits != 8) return false;
    // Run-length pictures (as common tools write them) are stored bottom row first.
    const bool rle = (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    // DecodeBmpRuns fills from the bottom row up, so it has no way to place a top-down picture.
    if ((compression != 0 && !rle) || (rle && topDown)) return false;
    const uint32_t maxColours = 1u << bits;
    if (colours == 0 || colours > maxColours) colours = maxColours;

    const size_t tableAt = 14 + static_cast<size_t>(infoSize);
    // Dividing the space left by the entry size checks the table without a product that could
    // overflow.
    if (tableAt > data.size() || (data.size() - tableAt) / entrySize < colours) return false;
    out->palette.fill(0);
    for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t* e = &data[tableAt + i * entrySize];
        // Entries are stored blue, green, red and turned round here. Pixels are not checked
        // against colours; an index past the table finds the black left by fill.
        out->palette[i * 3] = e[2];
        out->palette[i * 3 + 1] = e[1];
        out->palette[i * 3 + 2] = e[0];
    }
    out->colours = static_cast<int>(colours);

    if (rle) {
        if (pixelsAt > data.size()) return false;
        out->width = width;
        out->height = height;
        out->x = out->y = 0;
        out->pixels.assign(static_cast<size_t>(width) * height, 0);
        return DecodeBmpRuns(data.subspan(pixelsAt), bits, out);
    }
    // Rows are padded to four bytes: 9 pixels at 4 bits are 36 bits, which rounds up to 8 bytes.
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    if (pixelsAt > data.size() || (data.size() - pixelsAt) / stride < static_cast<size_t>(height))
        return false;
    out->width = width;
    out->height = height;
    out->x = out->y = 0;
    out->pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int r = 0; r < height; ++r) {
        const uint8_t* row = &data[pixelsAt + static_cast<size_t>(r) * stride];
        uint8_t* dst = &out->pixels[static_cast<size_t>(topDown ? r : height - 1 - r) * width];
        for (int c = 0; c < width; ++c) {
            uint8_t v;
            if (bits == 8) {
                v = row[c];
            } else if (bits == 4) {
                v = (c & 1) ? row[c / 2] & 0x0F : row[c / 2] >> 4;
            } else {
                v = (row[c / 8] >> (7 - (c & 7))) & 1;
            }
            dst[c] = v;
        }
    }
    return true;
}

} // namespace kit
