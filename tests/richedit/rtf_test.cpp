/*
 * Checks the RTF writer and reader against each other and against fixed strings. Documents built
 * in code are written, read back in pieces of several sizes and compared, so the reader cannot
 * rely on a token arriving whole. Broken, huge or foreign input is then read and checked for the
 * text and formats that should remain. All reading goes through ReadInChunks, which feeds a fresh
 * RtfReader piece by piece and takes the document from Finish.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/richedit/richedit.h"
#include "platform/richedit/rtf.h"
#include "richedit/letters.h"

using letters::Piece;
using richedit::Align;
using richedit::CharFormat;
using richedit::Document;

namespace {

std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

Document ReadInChunks(const std::string& rtf, std::size_t chunk, richedit::RtfLimits limits = {}) {
    richedit::RtfReader reader(limits);
    // The last piece is cut to what is left: 10 bytes at chunk 7 are fed as 7 and 3. chunk must
    // not be 0, or the loop would not move on; empty input goes to Finish without any Feed.
    for (std::size_t i = 0; i < rtf.size(); i += chunk)
        reader.Feed(Bytes(rtf).subspan(i, std::min(chunk, rtf.size() - i)));
    return reader.Finish();
}

std::u32string TextOf(const Document& d) { return std::u32string(d.Text()); }

struct Letter {
    const char* name;
    Document doc;
};

// The order matters: a test below takes index 4 as the long letter, so new letters belong at the
// end.
std::vector<Letter> Letters() {
    CharFormat big;
    big.sizeTwips = 480;
    big.face = "Times New Roman";
    big.pitchFamily = 0x12;
    CharFormat up;
    // Twips are twentieths of a point, so 60 raises the text by 3 points. RTF gives sizes and
    // offsets in half-points, 10 twips each, so values here must be multiples of 10 to come back
    // unchanged.
    up.offsetTwips = 60;
    CharFormat down = letters::Coloured(RGB(0, 0, 255));
    down.offsetTwips = -40;
    CharFormat under;
    under.underline = true;
    under.bold = true;
    CharFormat courier;
    courier.face = "Courier New";
    courier.pitchFamily = 0x31;
    courier.charset = 0;
    std::vector<Letter> out;
    out.push_back({"plain", letters::Build({{U"Hello, Morvandel.", {}}})});
    out.push_back({"formats", letters::Build({{U"bold ", letters::Bold()},
                                              {U"italic ", letters::Italic()},
                                              {U"red ", letters::Coloured(RGB(255, 0, 0))},
                                              {U"black ", letters::Coloured(RGB(0, 0, 0))},
                                              {U"big ", big},
                                              {U"up", up},
                                              {U"down", down},
                                              {U" under", under},
                                              {U" mono", courier}})});
    // Four breaks and five alignments: the third is for the empty paragraph in the middle, the
    // fifth for what follows the last break.
    out.push_back({"paragraphs", letters::Build({{U"left\rcentre\r\rright\r", {}}},
                                                {Align::Left, Align::Centre, Align::Centre,
                                                 Align::Right, Align::Right})});
    out.push_back(
        {"specials", letters::Build({{U"a\\b{c}d\te \u00e9\u20ac\u201cq\u201d \u03a9 \U0001F600"
                                      U" nb\u00a0sp 1 2",
                                      {}}})});
    std::vector<Piece> many;
    for (int i = 0; i < 400; ++i) {
        CharFormat f;
        f.bold = i % 3 == 0;
        f.italic = i % 5 == 0;
        f.sizeTwips = 160 + (i % 7) * 20;
        if (i % 4 == 0) f = letters::Coloured(RGB(static_cast<BYTE>(i), 40, 200));
        many.push_back(
            {U"Line " + richedit::FromCp1252(std::to_string(i)) + U" of the long letter\r", f});
    }
    out.push_back({"long", letters::Build(many, {Align::Centre, Align::Right})});
    // With no characters the colour lives in the end format alone, which must survive the trip
    // too.
    Document empty;
    empty.SetEndFormat(letters::Coloured(RGB(0, 255, 0)));
    out.push_back({"empty", empty});
    return out;
}

} // namespace

TEST(Rtf, LettersRoundTripInAnyChunkingAndRewriteByteForByte) {
    for (const Letter& letter : Letters()) {
        const std::string rtf = richedit::WriteRtf(letter.doc);
        // Chunk 1 splits the input at every possible place, 2 and 7 shift the cuts, and 4096 hands
        // over shorter letters whole.
        for (std::size_t chunk : {1u, 2u, 7u, 4096u}) {
            SCOPED_TRACE(std::string(letter.name) + " in chunks of " + std::to_string(chunk));
            const Document back = ReadInChunks(rtf, chunk);
            EXPECT_TRUE(back == letter.doc) << rtf;
            EXPECT_EQ(richedit::WriteRtf(back), rtf);
        }
    }
    EXPECT_GT(richedit::WriteRtf(Letters()[4].doc).size(), 4096u * 2)
        << "the long letter spans chunks";
}

TEST(Rtf, WriterSpeaksRichEditOne) {
    const Document d = letters::Build(
        {{U"Hi ", letters::Bold()}, {U"\u00e9\u03a9", letters::Coloured(RGB(255, 0, 0))}},
        {Align::Centre});
    const std::string rtf = richedit::WriteRtf(d);
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0", 0), 0u) << rtf;
    EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Arial;}}"), std::string::npos);
    // The empty first entry is the automatic colour, so red becomes number 1.
    EXPECT_NE(rtf.find("{\\colortbl ;\\red255\\green0\\blue0;}"), std::string::npos);
    EXPECT_NE(rtf.find("\\qc"), std::string::npos);
    EXPECT_NE(rtf.find("\\b Hi "), std::string::npos);
    EXPECT_NE(rtf.find("\\'e9\\u937?"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.back(), '}');
}

TEST(Rtf, HostileInputStaysWithinItsLimits) {
    const std::string deep = std::string(100000, '{') + "deep" + std::string(100000, '}');
    std::string fonts = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < 10000; ++i)
        fonts += "{\\f" + std::to_string(i) + "\\fswiss Font" + std::to_string(i) + ";}";
    fonts += "}\\f9999 hi}";
    const std::string longWord(300, 'w');
    const std::string longControl = "\\" + std::string(300, 'a') + "5 ";
    struct Case {
        const char* name;
        std::string input;
        std::u32string text;
    };
    const std::vector<Case> cases = {
        {"100,000 open groups", "{\\rtf1 " + deep + "}", U"deep"},
        {"\\bin past the end", "{\\rtf1 before\\bin2000000000 after}", U"before"},
        {"negative \\bin", "{\\rtf1 a\\bin-5 b}", U"ab"},
        {"\\u-1", "{\\rtf1 a\\u-1?b}", U"a\uFFFDb"},
        {"lone surrogate", "{\\rtf1 a\\u-10240?b}", U"a\uFFFDb"},
        {"surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}", U"\U0001F600"},
        {"bad hex", "{\\rtf1 x\\'zzy}", U"xzzy"},
        {"10,000 fonts", fonts, U"hi"},
        {"colour past the table", "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf9999 x\\cf1 y}",
         U"xy"},
        {"300-letter text word", "{\\rtf1 " + longWord + "}", richedit::FromCp1252(longWord)},
        {"300-letter control word", "{\\rtf1 " + longControl + "x}", U"x"},
        {"NULs", std::string("{\\rtf1 a\0b\0\0c}", 13), U"abc"},
        {"an \\object", "{\\rtf1 a{\\object\\objemb{\\*\\objdata 01020304}{\\result res}}b}",
         U"ab"},
        {"a \\pict", "{\\rtf1 a{\\pict\\pngblip 89504e47}b}", U"ab"},
        {"HYPERLINK field",
         "{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://evil\"}{\\fldrslt here}} now}",
         U"see here now"},
        {"INCLUDE field", "{\\rtf1 {\\field{\\fldinst INCLUDETEXT \"/etc/passwd\"}{\\fldrslt r}}}",
         U"r"},
        {"unknown \\* destination", "{\\rtf1 a{\\*\\mystery hidden {\\b deeper}}b}", U"ab"},
        {"unclosed", "{\\rtf1 abc{\\b def", U"abcdef"},
        {"text after the end", "{\\rtf1 in}out", U"in"},
        {"stray closing braces", "{\\rtf1 a}}}}", U"a"},
        {"control characters",
         "{\\rtf1 a\x01\x1f\x7f"
         "b}",
         U"ab"},
        {"huge number", "{\\rtf1 \\fs99999999999999999999 x}", U"x"},
        {"plain text", "Hello\r\nWorld\nagain\r", U"Hello\rWorld\ragain\r"},
        {"short", "{\\rt", U"{\\rt"},
        {"empty", "", U""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t chunk : {1u, 7u, 4096u}) {
            const Document d = ReadInChunks(c.input, chunk);
            EXPECT_EQ(TextOf(d), c.text);
            // What a view gets is valid UTF-8 that decodes to the same text.
            EXPECT_EQ(richedit::FromUtf8(richedit::ToUtf8(d.Text())), TextOf(d));
            // Whatever was read, written again, reads the same.
            EXPECT_TRUE(ReadInChunks(richedit::WriteRtf(d), 3) == d);
        }
    }
}

TEST(Rtf, HostileTablesAndSizesAreBounded) {
    std::string fonts = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < 10000; ++i)
        fonts += "{\\f" + std::to_string(i) + "\\fswiss Font" + std::to_string(i) + ";}";
    fonts += "}\\f9999 far\\f3 near}";
    const Document d = ReadInChunks(fonts, 4096);
    // "far" and "near" are 3 + 4 characters, so position 3 is the first one in Font3.
    ASSERT_EQ(d.Length(), 7u);
    EXPECT_EQ(d.FormatAt(0).face, "Font0") << "an index past the kept table is the default font";
    EXPECT_EQ(d.FormatAt(3).face, "Font3");

    const Document colours =
        ReadInChunks("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf9999 x\\cf1 y}", 3);
    EXPECT_TRUE(colours.FormatAt(0).autoColour);
    EXPECT_FALSE(colours.FormatAt(1).autoColour);
    EXPECT_EQ(colours.FormatAt(1).colour, RGB(255, 0, 0));

    const Document face = ReadInChunks(
        "{\\rtf1{\\fonttbl{\\f0 " + std::string(40, 'F') + ";}}\\fs99999 \\up99999 x}", 5);
    // 31 characters and the terminating zero fill a 32-character face name, as in LOGFONT. Size
    // and offset are cut to their limits, not dropped.
    EXPECT_EQ(face.FormatAt(0).face, std::string(31, 'F'));
    EXPECT_EQ(face.FormatAt(0).sizeTwips, richedit::kMaxSizeTwips);
    EXPECT_EQ(face.FormatAt(0).offsetTwips, richedit::kMaxOffsetTwips);

    richedit::RtfLimits limits;
    // The break counts towards the limit: three letters, the break and d make 5.
    limits.maxChars = 5;
    EXPECT_EQ(TextOf(ReadInChunks("{\\rtf1 abc\\par defgh}", 2, limits)), U"abc\rd");
}

TEST(Rtf, ReadsTheFormatsOfOtherWriters) {
    // Shapes other word processors write: \plain resets, \ul0, \cf0, grouped runs, \pard\qr.
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}"
        "{\\f1\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
        "{\\*\\generator Other 1.0;}\\pard\\plain\\f1\\fs24 {\\b bold}{\\i italic}\\cf2 red\\cf0 "
        "auto\\ul under\\ul0 done\\par\\pard\\qr\\plain\\f0 right\\par}";
    const Document d = ReadInChunks(rtf, 4096);
    // "bold" starts at 0, "italic" at 4, "red" at 10, "auto" at 13, "under" at 17 and "done" at
    // 22; the break is 26 and "right" starts at 27. The checks below use these positions.
    EXPECT_EQ(TextOf(d), U"bolditalicredautounderdone\rright\r");
    EXPECT_TRUE(d.FormatAt(0).bold);
    // The closing brace ends bold, since a group's end restores the format from before it.
    EXPECT_FALSE(d.FormatAt(4).bold);
    EXPECT_TRUE(d.FormatAt(4).italic);
    EXPECT_EQ(d.FormatAt(10).colour, RGB(255, 0, 0));
    EXPECT_TRUE(d.FormatAt(13).autoColour);
    EXPECT_TRUE(d.FormatAt(17).underline);
    EXPECT_FALSE(d.FormatAt(22).underline);
    EXPECT_EQ(d.FormatAt(0).face, "Arial");
    EXPECT_EQ(d.FormatAt(27).face, "Times New Roman");
    // \fs counts half-points: 24 is 12 points, or 240 twips.
    EXPECT_EQ(d.FormatAt(0).sizeTwips, 240);
    EXPECT_EQ(d.ParagraphAlign(0), Align::Left);
    EXPECT_EQ(d.ParagraphAlign(1), Align::Right);
}
