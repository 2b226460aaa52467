/*
 * Checks the PCX and BMP decoders in three ways. Hand-built byte streams pin down single rules
 * such as runs, skipped zeros and row ends. PcxEntryTest puts good and damaged pictures in an
 * archive and reaches them by name through FileBlit and DecodePcxEntry. The remaining tests let
 * netpbm or ImageMagick write pictures and compare the decoded colours with a reference, and they
 * are skipped when the tool cannot be run. Output buffers are often filled with a marker value
 * first, so that an unwritten byte can be told from a written one.
 */
#include "common/program.h"
#include "fixture.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// A PCX header for a w x h picture followed by the given data bytes.
std::vector<uint8_t> Pcx(int w, int h, std::vector<uint8_t> data) {
    // The header has a fixed 128 bytes; fields not set below stay 0, among them the left and top
    // edges.
    std::vector<uint8_t> out(128, 0);
    // In order: the PCX signature, version 5, run-length coding and 8 bits per pixel.
    out[0] = 0x0A, out[1] = 5, out[2] = 1, out[3] = 8;
    // The header stores the last column and row, low byte first, and not the size: a width of 4 is
    // stored as 3.
    out[8] = static_cast<uint8_t>(w - 1), out[9] = static_cast<uint8_t>((w - 1) >> 8);
    out[10] = static_cast<uint8_t>(h - 1), out[11] = static_cast<uint8_t>((h - 1) >> 8);
    out[65] = 1;
    // One colour plane, with a row of exactly w bytes. No padding is added for odd widths.
    out[66] = static_cast<uint8_t>(w), out[67] = static_cast<uint8_t>(w >> 8);
    out.resize(128 + data.size());
    std::copy(data.begin(), data.end(), out.begin() + 128);
    return out;
}

// A byte with its top two bits set is a run, whose length is in the low six bits and whose value
// follows: 0xC2, 5 means two fives. Lower bytes are single pixels. In the third case two columns
// are left after 1, 2, so the run of three moves to the next row and the gap keeps its 9s.
TEST(DecodePcxTransparent, RunsSinglesZerosAndRowEnds) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        std::vector<uint8_t> expect; // 4 x 3, 9 where nothing was written
    } cases[] = {
        {"runs and singles",
         {0xC2, 5, 6, 7, 0xC4, 8, 1, 2, 3, 4},
         {5, 5, 6, 7, 8, 8, 8, 8, 1, 2, 3, 4}},
        {"zero pixels are skipped",
         {0, 1, 0xC2, 0, 0xC4, 2, 0, 0, 3, 0},
         {9, 1, 9, 9, 2, 2, 2, 2, 9, 9, 3, 9}},
        {"a run that does not fit starts the next row",
         {1, 2, 0xC3, 4, 5, 6, 7, 8, 9},
         {1, 2, 9, 9, 4, 4, 4, 5, 6, 7, 8, 9}},
        {"a single byte at a row end goes on in the next row",
         {1, 2, 3, 4, 5, 0xC3, 6},
         {1, 2, 3, 4, 5, 6, 6, 6, 9, 9, 9, 9}},
        {"a run wider than a row ends decoding",
         {1, 0xC5, 2, 3},
         {1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
        {"a cut stream leaves the rest", {1, 2, 0xC2}, {1, 2, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
        {"a zero-length run is read and places nothing",
         {0xC0, 7, 1, 2, 3, 4},
         {1, 2, 3, 4, 9, 9, 9, 9, 9, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        // Filled with 9, which shows the difference between a skipped pixel and a written zero.
        std::vector<uint8_t> out(12, 9);
        DecodePcxTransparent(Pcx(4, 3, c.data), out, 4, 3);
        EXPECT_EQ(out, c.expect) << c.what;
    }
    // An output smaller than the picture is not written at all.
    std::vector<uint8_t> small(11, 9);
    DecodePcxTransparent(Pcx(4, 3, {0xCC, 1}), small, 4, 3);
    EXPECT_EQ(small, std::vector<uint8_t>(11, 9));
}

TEST(DecodePcx, RunsAcrossRowsUpToTheHeaderExtents) {
    // 4 x 3 picture: the header's extents without +1 are 3 x 2, so decoding goes on while the
    // output index is at most 6 and the last run is written whole.
    std::vector<uint8_t> out(6 + 64, 0xEE);
    // Three 1s, a 0 and a 2 take the output index to 5, which is still within 6, so the run of
    // five is written at 5 to 9. The index is then 10 and decoding stops before the 4s. Unlike the
    // transparent decoder, this one writes the zero.
    DecodePcx(Pcx(4, 3, {0xC3, 1, 0, 2, 0xC5, 3, 4, 4}), out);
    const std::vector<uint8_t> expect = {1, 1, 1, 0, 2, 3, 3, 3, 3, 3, 0xEE};
    EXPECT_TRUE(std::equal(expect.begin(), expect.end(), out.begin()));
    // The caller's buffer bounds the output.
    std::vector<uint8_t> tiny(2, 0xEE);
    // 0xFF asks for a run of 63, of which only the two bytes that fit may be written.
    DecodePcx(Pcx(100, 100, {0xFF, 5}), tiny);
    EXPECT_EQ(tiny, (std::vector<uint8_t>{5, 5}));
    // These return last minus first column or row, one less than the real size. Callers that need
    // the size must add 1.
    EXPECT_EQ(PcxWidth(Pcx(100, 50, {})), 99);
    EXPECT_EQ(PcxHeight(Pcx(100, 50, {})), 49);
    // Ten bytes are too few for a header, and the width is then 0.
    EXPECT_EQ(PcxWidth(std::vector<uint8_t>(10)), 0);
}

struct PcxEntryTest : ::testing::Test {
    std::string dir;
    int32_t archive = 0;
    void SetUp() override {
        dir = ScratchDir();
        kit::ResetKit();
        assetgen::ArchiveBuilder b;
        // 3 x 2: bottom row 4 0 6 on screen, top row 1 2 3.
        b.AddPcx("ICON.PCX", Pcx(3, 2, {1, 2, 3, 4, 0, 6}));
        // 100 bytes is shorter than the 128-byte header.
        b.AddPcx("SHORT.PCX", std::vector<uint8_t>(100, 0));
        std::vector<uint8_t> inverted = Pcx(3, 2, {1, 2, 3});
        // The last column is now 0 and the first is 5, which gives a negative width.
        inverted[8] = 0, inverted[4] = 5; // xmax below xmin
        b.AddPcx("BACKWARD.PCX", inverted);
        std::vector<uint8_t> huge = Pcx(3, 2, {1});
        // The last column becomes 0x7FFF, a width of 32768, with a single byte of picture data
        // behind it.
        huge[8] = 0xFF, huge[9] = 0x7F;
        b.AddPcx("HUGE.PCX", huge);
        b.AddPcx("PAST.PCX", Pcx(3, 2, {1, 2, 3, 4, 5, 6}));
        // Built into memory because the directory is patched before the file is written. PAST.PCX
        // is entry 4, so its size field is at 4 * 24 + 16 = 112.
        std::vector<uint8_t> bytes = b.Build();
        // PAST.PCX is the last entry: its size runs past the end of the file.
        assetgen::PutU32(bytes, 4 * 24 + 16, 5000);
        std::ofstream(dir + "/ICONS.RES", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        archive = OpenResourceFile((dir + "/ICONS.RES").c_str());
        ASSERT_NE(archive, 0);
    }
};

TEST_F(PcxEntryTest, FileBlitDrawsAtTheLowerLeftCornerWithZeroTransparent) {
    // A background of 9 makes transparent pixels visible: a zero in the picture must leave the 9
    // in place.
    fg_setcolor(9);
    fg_fillpage();
    fg_move(10, 20);
    FileBlit("icon.pcx", archive);
    // The graphics position (10, 20) is the lower-left corner, so the two rows land on y 19 and
    // 20, and y 21 stays untouched.
    EXPECT_EQ(fg_getpixel(10, 19), 1);
    EXPECT_EQ(fg_getpixel(12, 19), 3);
    EXPECT_EQ(fg_getpixel(10, 20), 4);
    EXPECT_EQ(fg_getpixel(11, 20), 9);
    EXPECT_EQ(fg_getpixel(12, 20), 6);
    EXPECT_EQ(fg_getpixel(10, 21), 9);
}

TEST_F(PcxEntryTest, FileBlitEndsTheProgramOnMissingOrUnreadablePictures) {
    // A missing entry and one shorter than a header end with the same message. Pictures whose
    // header or data cannot be used get the other one.
    struct Case {
        const char* name;
        const char* exit;
    } cases[] = {
        {"MISSING.PCX", "File Blit - file size too small."},
        {"SHORT.PCX", "File Blit - file size too small."},
        {"BACKWARD.PCX", "File Blit - can't read file."},
        {"HUGE.PCX", "File Blit - can't read file."},
        {"PAST.PCX", "File Blit - can't read file."},
    };
    for (const auto& c : cases) {
        // Cleared so that a message left by the case before cannot satisfy this one.
        g_exitMessage = nullptr;
        // In the test program the request to quit is only counted and the call returns, which lets
        // the loop go on. The difference must be exactly one.
        const int quits = g_quitGameCount;
        fg_move(10, 20);
        FileBlit(c.name, archive);
        ASSERT_NE(g_exitMessage, nullptr) << c.name;
        EXPECT_STREQ(g_exitMessage, c.exit) << c.name;
        EXPECT_EQ(g_quitGameCount, quits + 1) << c.name;
    }
    // Checked after all the cases: none of the failures may have drawn part of a picture.
    for (uint8_t p : kit::BufferPixels()) ASSERT_EQ(p, 0);
}

TEST_F(PcxEntryTest, DecodePcxEntryFillsTheCallersBufferBottomRowFirst) {
    std::vector<uint8_t> out(6, 0xEE);
    DecodePcxEntry("ICON.PCX", out, archive);
    // The lower row 4 0 6 comes first, the reverse of the file's order. The zero pixel leaves the
    // caller's byte as it was.
    EXPECT_EQ(out, (std::vector<uint8_t>{4, 0xEE, 6, 1, 2, 3}));
    // The picture needs 3 * 2 = 6 bytes. With one too few nothing is written, not even the row
    // that would fit.
    std::vector<uint8_t> small(5, 0xEE);
    DecodePcxEntry("ICON.PCX", small, archive);
    EXPECT_EQ(small, std::vector<uint8_t>(5, 0xEE));
    std::vector<uint8_t> any(64, 0xEE);
    // These failures are silent for the caller, and an unchanged buffer is the only sign of them.
    for (const char* bad : {"SHORT.PCX", "BACKWARD.PCX", "HUGE.PCX", "MISSING.PCX"}) {
        DecodePcxEntry(bad, any, archive);
        EXPECT_EQ(any, std::vector<uint8_t>(64, 0xEE)) << bad;
    }
}

// A picture written by netpbm, decoded by the kit, the archive path and the client's decoder,
// compared with the source pixels colour for colour.
TEST(PcxFromOutsideTool, MatchesTheSourcePixelForPixel) {
    const std::string dir = ScratchDir();
    // An odd width, so that rows do not end on an even byte.
    const int w = 37, h = 23;
    std::vector<uint8_t> rgb;
    std::ofstream ppm(dir + "/src.ppm", std::ios::binary);
    // A binary PPM: a text header with the size and the maximum value, then three bytes per pixel
    // from the top row.
    ppm << "P6 " << w << " " << h << " 255\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Long runs of one colour and some variety: 60 colours in all.
            const uint8_t px[3] = {static_cast<uint8_t>((x / 4) * 25), static_cast<uint8_t>(y * 11),
                                   static_cast<uint8_t>(x > 30 ? 200 : 0)};
            rgb.insert(rgb.end(), px, px + 3);
        }
    ppm.write(reinterpret_cast<const char*>(rgb.data()), rgb.size());
    // Closed here so that the data is on disk before the external command reads it.
    ppm.close();
    const std::string cmd =
        "ppmtopcx -8bit '" + dir + "/src.ppm' > '" + dir + "/out.pcx' 2>/dev/null";
    // A failing command is taken as a missing tool, so the test is skipped and does not fail.
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "ppmtopcx is not installed";
    std::ifstream in(dir + "/out.pcx", std::ios::binary);
    const std::vector<uint8_t> pcx{std::istreambuf_iterator<char>(in), {}};

    kit::Picture pic;
    ASSERT_TRUE(kit::DecodePcxPicture(pcx, &pic));
    ASSERT_EQ(pic.width, w);
    ASSERT_EQ(pic.height, h);
    ASSERT_EQ(pic.colours, 256);
    // Compared as colours through the palette, because the tool numbers the colours in its own
    // order and the indices have no counterpart in the source.
    for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(0, std::memcmp(&pic.palette[pic.pixels[i] * 3], &rgb[i * 3], 3)) << i;

    // Through an archive: the palette and the picture.
    kit::ResetKit();
    assetgen::ArchiveBuilder b;
    b.AddPcx("OUT.PCX", pcx);
    b.WriteFile(dir + "/T.RES");
    const int32_t archive = OpenResourceFile((dir + "/T.RES").c_str());
    std::array<uint8_t, 768> palette{};
    ASSERT_EQ(GetPcxPalette("OUT.PCX", palette.data(), archive), 256);
    // Mode 1 draws at the position in the header, which has to be (0, 0) for the comparison below
    // to line up.
    ASSERT_EQ(ShowPcxResource("OUT.PCX", 1, archive), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(0, std::memcmp(&palette[fg_getpixel(x, y) * 3], &rgb[(y * w + x) * 3], 3));

    // The client's own decoder: every pixel but those of index 0.
    std::vector<uint8_t> out(w * h, 0);
    DecodePcxTransparent(pcx, out, w, h);
    // The buffer started out as 0, so pixels of index 0, which the decoder skips, compare equal as
    // well.
    for (int i = 0; i < w * h; ++i) ASSERT_EQ(out[i], pic.pixels[i]) << i;
}

// Pictures of up to 16 colours as netpbm writes them: one-bit planes or packed pixels.
TEST(PcxFromOutsideTool, SixteenColourFormatsMatchTheSource) {
    const std::string dir = ScratchDir();
    // The last two fields are the bits per pixel and the number of planes expected in the file's
    // header.
    struct Case {
        int colours;
        const char* options;
        int bits, planes;
    } cases[] = {
        {2, "", 1, 1},        {5, "", 1, 3},         {12, "", 1, 4},
        {4, "-packed", 2, 1}, {12, "-packed", 4, 1}, {3, "-planes=4", 1, 4},
    };
    // 29 pixels take 3 bytes and 5 bits at one bit per pixel, 7 bytes and 2 bits at two, and 14
    // bytes and 4 bits at four.
    const int w = 29, h = 11; // rows that end inside a byte
    for (const auto& c : cases) {
        std::vector<uint8_t> rgb;
        std::ofstream ppm(dir + "/src.ppm", std::ios::binary);
        ppm << "P6 " << w << " " << h << " 255\n";
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // x / 3 + y runs from 0 to 19, so even with 12 colours all of them occur. That
                // matters because the tool picks the format from the number of colours it finds.
                const int k = (x / 3 + y) % c.colours;
                const uint8_t px[3] = {static_cast<uint8_t>(k * 20), static_cast<uint8_t>(255 - k),
                                       static_cast<uint8_t>(k * 7)};
                rgb.insert(rgb.end(), px, px + 3);
            }
        ppm.write(reinterpret_cast<const char*>(rgb.data()), rgb.size());
        ppm.close();
        const std::string cmd = std::string("ppmtopcx ") + c.options + " '" + dir +
                                "/src.ppm' > '" + dir + "/out.pcx' 2>/dev/null";
        if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "ppmtopcx is not installed";
        std::ifstream in(dir + "/out.pcx", std::ios::binary);
        const std::vector<uint8_t> pcx{std::istreambuf_iterator<char>(in), {}};
        // Makes sure there is a whole header before bytes 3 and 65 are read.
        ASSERT_GE(pcx.size(), 128u);
        const std::string what = std::to_string(c.colours) + " colours " + c.options;
        // Confirms that the tool wrote the layout this case is meant for; otherwise the case would
        // pass without testing it.
        ASSERT_EQ(pcx[3], c.bits) << what;
        ASSERT_EQ(pcx[65], c.planes) << what;
        kit::Picture pic;
        ASSERT_TRUE(kit::DecodePcxPicture(pcx, &pic)) << what;
        // The decoder reports 16 colours for these formats, however few the picture uses.
        ASSERT_EQ(pic.colours, 16) << what;
        for (int i = 0; i < w * h; ++i)
            ASSERT_EQ(0, std::memcmp(&pic.palette[pic.pixels[i] * 3], &rgb[i * 3], 3))
                << what << " pixel " << i;
    }
}

TEST(PcxFromOutsideTool, ImageMagickPictureWithPaddedRows) {
    const std::string dir = ScratchDir();
    // 15 x 9, odd width: ImageMagick pads each row to an even length.
    const std::string cmd =
        "convert -size 15x9 xc:red -fill blue -draw 'rectangle 3,2 9,6' -type palette '" + dir +
        "/im.pcx' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "ImageMagick is not installed";
    std::ifstream in(dir + "/im.pcx", std::ios::binary);
    const std::vector<uint8_t> pcx{std::istreambuf_iterator<char>(in), {}};
    kit::Picture pic;
    ASSERT_TRUE(kit::DecodePcxPicture(pcx, &pic));
    ASSERT_EQ(pic.width, 15);
    ASSERT_EQ(pic.height, 9);
    // Packs a pixel's palette colour as 0xRRGGBB, so the check does not depend on which index the
    // tool gave to red or blue.
    auto colour = [&](int x, int y) {
        const uint8_t* p = &pic.palette[pic.pixels[y * 15 + x] * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 15; ++x) {
            // The drawn rectangle includes both of its corners, (3, 2) and (9, 6).
            const bool blue = x >= 3 && x <= 9 && y >= 2 && y <= 6;
            ASSERT_EQ(colour(x, y), blue ? 0x0000FF : 0xFF0000) << x << "," << y;
        }
    std::vector<uint8_t> out(15 * 9, 0);
    // The output is 15 wide while the stored rows are longer, so a padding byte taken for a pixel
    // would shift the rows after it.
    DecodePcxTransparent(pcx, out, 15, 9);
    for (int i = 0; i < 15 * 9; ++i) ASSERT_EQ(out[i], pic.pixels[i]) << i;
}

// BMP files written by ImageMagick at 1, 4 and 8 bits, plain and run-length coded, decoded by the
// kit and compared colour for colour with ImageMagick's own reading of the same file.
TEST(BmpFromOutsideTool, MatchesImageMagicksPixels) {
    const std::string dir = ScratchDir();
    // The command line for the source picture is followed by the bit depth and compression that
    // the BMP header should then show.
    struct Case {
        const char* what;
        const char* source;
        int bits, compression;
    } cases[] = {
        {"two colours", "-size 15x9 xc:red -fill blue -draw 'rectangle 3,2 9,6'", 1, 0},
        {"twelve colours", "-size 37x23 gradient:red-blue -colors 12 -compress none", 4, 0},
        {"twelve colours, runs", "-size 37x23 gradient:red-blue -colors 12 -compress rle", 8, 1},
        {"two hundred colours", "-size 37x23 gradient:red-blue -colors 200 -compress none", 8, 0},
        {"two hundred colours, runs",
         "-size 37x23 plasma:fractal -seed 3 -colors 200 -compress rle", 8, 1},
    };
    for (const auto& c : cases) {
        const std::string bmp = dir + "/pic.bmp", ppm = dir + "/pic.ppm";
        // The second command converts the BMP just written, not the source. The reference
        // therefore matches the file even where colours were reduced or the source is a random
        // pattern.
        const std::string cmd = std::string("convert ") + c.source + " -type palette 'BMP3:" + bmp +
                                "' 2>/dev/null && convert '" + bmp + "' -depth 8 '" + ppm +
                                "' 2>/dev/null";
        if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "ImageMagick is not installed";
        std::ifstream in(bmp, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_GE(bytes.size(), 30u);
        // Byte 28 holds the bits per pixel and byte 30 the compression, where 1 stands for 8-bit
        // runs.
        EXPECT_EQ(bytes[28], c.bits) << c.what;
        EXPECT_EQ(bytes[30], c.compression) << c.what;
        std::ifstream pin(ppm, std::ios::binary);
        std::string magic;
        int w = 0, h = 0, max = 0;
        pin >> magic >> w >> h >> max;
        // Drops the single whitespace byte after the maximum value. Left in place, it would shift
        // all the pixel data by one byte.
        pin.get();
        std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
        pin.read(reinterpret_cast<char*>(rgb.data()), rgb.size());
        // A read that comes up short clears the good state, so a truncated reference is caught
        // here.
        ASSERT_TRUE(pin.good()) << c.what;

        kit::Picture pic;
        ASSERT_TRUE(kit::DecodeBmpPicture(bytes, &pic)) << c.what;
        ASSERT_EQ(pic.width, w);
        ASSERT_EQ(pic.height, h);
        for (int i = 0; i < w * h; ++i)
            ASSERT_EQ(0, std::memcmp(&pic.palette[pic.pixels[i] * 3], &rgb[i * 3], 3))
                << c.what << " pixel " << i;
    }
}

// A 4-bit run-length BMP (ImageMagick writes none): runs, a stored stretch, a jump, and a run
// past the row's end that is dropped.
TEST(BmpPicture, FourBitRunsDecode) {
    // File header, info header and 16 palette entries of 4 bytes: 14 + 40 + 64 = 118 bytes, after
    // which the pixel data begins.
    std::vector<uint8_t> bmp(14 + 40 + 16 * 4, 0);
    bmp[0] = 'B', bmp[1] = 'M';
    bmp[10] = static_cast<uint8_t>(bmp.size());
    // Info header size 40, a picture of 5 x 2, one plane, 4 bits per pixel and compression 2,
    // which is 4-bit runs.
    bmp[14] = 40, bmp[18] = 5, bmp[22] = 2, bmp[26] = 1, bmp[28] = 4, bmp[30] = 2;
    // Palette entries are stored as blue, green, red and a spare byte, so red is at offset 2.
    // Entry 9 gets 9 * 16 = 144.
    for (int i = 0; i < 16; ++i) bmp[54 + i * 4 + 2] = static_cast<uint8_t>(i * 16); // red
    // A count and a byte give pixels that alternate between its two halves: 2, 0x12 gives 1 2. A
    // count of 0 is an escape: 0, 0 ends the row, 0, 1 the picture, 0, 2 jumps by the next two
    // bytes, and 0, 3 is followed by three stored pixels. The jump of one column leaves a 0 at
    // column 2.
    const uint8_t runs[] = {
        2, 0x12, 0,    2,    1, 0, 2, 0x99, 3, 0xAA, 0, 0, // bottom row: 1 2 _ 9 9, AAA dropped
        0, 3,    0x34, 0x50,                               // top row: 3 4 5 stored
        2, 0x67, 0,    1,                                  // 6 7, end
    };
    bmp.insert(bmp.end(), std::begin(runs), std::end(runs));
    kit::Picture pic;
    ASSERT_TRUE(kit::DecodeBmpPicture(bmp, &pic));
    // The decoder returns the top row first although the file stores the bottom one first.
    EXPECT_EQ(pic.pixels, (std::vector<uint8_t>{3, 4, 5, 6, 7, 1, 2, 0, 9, 9}));
    EXPECT_EQ(pic.palette[3 * 9], 144);
    // A stored stretch cut by the end of the file is refused.
    bmp.resize(bmp.size() - 6);
    // The last six bytes are gone, so the stream now ends right after 0, 3 and the three stored
    // pixels are missing.
    EXPECT_FALSE(kit::DecodeBmpPicture(bmp, &pic));
}

TEST(BmpPicture, GeneratedCursorDecodes) {
    // The values x * 10 + y differ for all 15 pixels, so a swapped row or column would show.
    assetgen::Image8 img = MakeImage(5, 3, [](int x, int y) { return x * 10 + y; });
    const auto bmp = assetgen::WriteBmp(img);
    kit::Picture pic;
    ASSERT_TRUE(kit::DecodeBmpPicture(bmp, &pic));
    EXPECT_EQ(pic.width, 5);
    EXPECT_EQ(pic.height, 3);
    EXPECT_EQ(pic.pixels, img.pixels);
    EXPECT_EQ(pic.palette, img.palette);
    auto cut = bmp;
    cut.resize(cut.size() - 1);
    // One missing byte is enough for the decoder to refuse the file; it does not fill the gap.
    EXPECT_FALSE(kit::DecodeBmpPicture(cut, &pic));
    auto topDown = bmp; // a height of -3 stores the rows top first
    // Bytes 22 to 25 are the height, low byte first: 0xFFFFFFFD is -3.
    topDown[22] = 0xFD, topDown[23] = topDown[24] = topDown[25] = 0xFF;
    ASSERT_TRUE(kit::DecodeBmpPicture(topDown, &pic));
    // Only the header changed, so the row stored first, which was the bottom one, y = 2, now comes
    // out on top.
    EXPECT_EQ(pic.pixels[0], img.At(0, 2));
    auto lowest = bmp; // INT32_MIN has no positive height
    lowest[22] = lowest[23] = lowest[24] = 0, lowest[25] = 0x80;
    EXPECT_FALSE(kit::DecodeBmpPicture(lowest, &pic));
}

} // namespace
