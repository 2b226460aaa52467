/*
 * Turns font descriptions into FreeType faces and draws Windows-1252 text from them as one-bit
 * glyphs into 8-bit buffers. Two paths share the search for a font file: one yields sized fonts
 * with glyphs rendered and cached in pixels, the other unscaled designs whose advances stay in
 * font units. Both keep what they open in static lists, so a repeated request returns the same
 * pointer. Measuring, fitting and drawing read the same cached integer advances, which keeps their
 * widths in agreement.
 */
#include "platform/gdi/gdi.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr const char* kLiberationDir = "/usr/share/fonts/truetype/liberation2/";

// 0x80..0x9F of Windows-1252; zero marks the unassigned bytes.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// One cached character. A default entry with loaded set stands for a character that shows nothing,
// since zero rows and width make the drawing loops skip it.
struct Glyph {
    bool loaded = false;
    int advance = 0;
    int left = 0; // bitmap offset from the pen
    int top = 0;  // rows from the baseline up to the bitmap's first row
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> bits; // one byte per pixel, 1 = covered
};

// The one FreeType instance behind both fonts and designs, started on first use. A failed start is
// remembered as null and not retried. Nothing here shuts the library down, so faces released at
// process exit still have it.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return lib;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: tolower is undefined for the negative values that bytes
    // from 0x80 up take where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The Windows faces the client names map to the metric-compatible Liberation files directly,
// so no fontconfig preference can substitute another family with other widths.
std::string LiberationFile(std::string_view face, bool bold, bool italic) {
    std::string name = Lower(face);
    const char* family = nullptr;
    if (name.empty() || name == "arial" || name == "helvetica" || name == "liberation sans" ||
        name == "ms sans serif" || name == "ms shell dlg" || name == "system")
        family = "LiberationSans";
    else if (name == "times new roman" || name == "times" || name == "liberation serif")
        family = "LiberationSerif";
    else if (name == "courier new" || name == "courier" || name == "liberation mono")
        family = "LiberationMono";
    // An empty name tells the caller's open step to go on to the next candidate.
    if (!family) return {};
    const char* style = bold ? (italic ? "BoldItalic" : "Bold") : (italic ? "Italic" : "Regular");
    return std::string(kLiberationDir) + family + "-" + style + ".ttf";
}

std::string FontconfigFile(std::string_view face, bool bold, bool italic) {
    // Fontconfig is initialised once, on the first face that needs it, and the outcome is kept.
    static bool ok = FcInit() == FcTrue;
    if (!ok) return {};
    std::string name(face);
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Substitution and defaults have to be applied to the pattern before matching. The match is
    // the nearest installed font, so the file returned may belong to another family than the one
    // asked for.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
    // The path string belongs to the match, so it is copied into file before the pattern is
    // destroyed.
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return file;
}

// Decides whether two requests share one font. Flags compare as zero or nonzero and names without
// regard to case; escapement, orientation, character set, precision, quality and pitch are left
// out, so requests differing only in those get the same handle.
bool SameDescription(const LOGFONT& a, const LOGFONT& b) {
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfWeight == b.lfWeight &&
           (a.lfItalic != 0) == (b.lfItalic != 0) && (a.lfUnderline != 0) == (b.lfUnderline != 0) &&
           (a.lfStrikeOut != 0) == (b.lfStrikeOut != 0) &&
           Lower(std::string_view(a.lfFaceName, strnlen(a.lfFaceName, sizeof a.lfFaceName))) ==
               Lower(std::string_view(b.lfFaceName, strnlen(b.lfFaceName, sizeof b.lfFaceName)));
}

} // namespace

// A face at one size with its metrics and glyph cache. It owns the FreeType face, so a font
// dropped halfway through opening releases it too.
struct GdiFont {
    LOGFONT desc{};
    std::string file;
    FT_Face face = nullptr;
    TEXTMETRIC tm{};
    int underlineRow = 0; // rows below the baseline
    int lineThickness = 1;
    int strikeRow = 0; // rows above the baseline
    std::array<Glyph, 256> glyphs{};

    ~GdiFont() {
        if (face) FT_Done_Face(face);
    }

    // Renders a character the first time it is asked for. The reference stays good for the life of
    // the font, because the cache is a fixed array.
    const Glyph& Get(unsigned char ch) {
        Glyph& g = glyphs[ch];
        if (!g.loaded) Load(ch, g);
        return g;
    }

    // Needs the face to have its pixel size already, since the outline is scaled and hinted for
    // that size here.
    void Load(unsigned char ch, Glyph& g) {
        // Set before anything can fail, so a character that cannot be loaded stays blank instead
        // of being tried again on each use.
        g.loaded = true;
        char32_t cp = Cp1252ToUnicode(ch);
        // Control bytes and unassigned codes neither show nor take room.
        if (cp < 0x20) return;
        FT_UInt index = FT_Get_Char_Index(face, cp);
        if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) return;
        FT_GlyphSlot slot = face->glyph;
        // Advances come in 64ths of a pixel and are rounded to the nearest whole one: 480 is 7.5
        // pixels, and (480 + 32) >> 6 gives 8.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        // If rendering fails the advance is already stored, so the character still takes its room
        // but shows nothing.
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_MONO) return;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.bits.assign(static_cast<size_t>(g.width) * g.rows, 0);
        for (int r = 0; r < g.rows; ++r) {
            // Source rows are pitch bytes apart, which can be more than the width needs.
            const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
            // Unpacks eight pixels per byte, leftmost in the highest bit: column 10 is read from
            // byte 1, bit 5.
            for (int c = 0; c < g.width; ++c)
                g.bits[static_cast<size_t>(r) * g.width + c] = (src[c >> 3] >> (7 - (c & 7))) & 1;
        }
    }
};

namespace {

// Fontconfig is asked only for a face the Liberation files do not stand in for.
template <typename Open>
bool OpenFaceFile(std::string_view faceName, bool bold, bool italic, Open open) {
    // Tries the candidates in order and stops at the first that opens, so Fontconfig is not
    // consulted when a Liberation file loads. The sans face is the last resort for an unknown
    // name.
    return open(LiberationFile(faceName, bold, italic)) ||
           open(FontconfigFile(faceName, bold, italic)) ||
           open(LiberationFile("Arial", bold, italic));
}

// Finds the file, turns the requested height into an em size, sets that size on the face and then
// fills the metrics. On false the font is unusable and the caller discards it.
bool OpenFace(GdiFont& f) {
    FT_Library lib = Library();
    if (!lib) return false;
    const LOGFONT& lf = f.desc;
    // Only two weights exist from here on: 600 and above selects the bold file and is reported as
    // FW_BOLD, anything lower as FW_NORMAL.
    bool bold = lf.lfWeight >= 600;
    bool italic = lf.lfItalic != 0;
    std::string_view faceName(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    auto open = [&](const std::string& file) {
        if (file.empty() || FT_New_Face(lib, file.c_str(), 0, &f.face) != 0) {
            f.face = nullptr;
            return false;
        }
        f.file = file;
        return true;
    };
    if (!OpenFaceFile(faceName, bold, italic, open)) return false;

    FT_Face face = f.face;
    double upem = face->units_per_EM ? face->units_per_EM : 2048;
    double winAscent = face->ascender;
    double winDescent = -face->descender;
    // The Windows ascent and descent from the OS/2 table take precedence over the face's general
    // ones, because cell heights are defined by them.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    // The lower bound of 1 keeps the divisions below valid for a face that reports no height.
    double cellUnits = std::max(1.0, winAscent + winDescent);

    int height = lf.lfHeight;
    double ppem;
    int ascent, descent;
    if (height == 0) height = 16; // the Windows default size for a zero height
    // With an em of 2000, ascent 1800 and descent 600, a height of 24 gives an em of 24 * 2000 /
    // 2400 = 20 pixels, ascent 18 and descent 6. A height of -20 asks for that em directly and
    // arrives at the same 18, 6 and a cell of 24.
    if (height > 0) {
        ppem = height * upem / cellUnits;
        ascent = static_cast<int>(std::lround(height * winAscent / cellUnits));
        // Taken as the remainder, not rounded separately, so ascent and descent add up to exactly
        // the requested cell.
        descent = height - ascent;
    } else {
        ppem = -height;
        ascent = static_cast<int>(std::lround(winAscent * ppem / upem));
        descent = static_cast<int>(std::lround(winDescent * ppem / upem));
        height = ascent + descent;
    }
    FT_Size_RequestRec req{};
    req.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
    req.width = 0;
    // FreeType takes the size in 64ths of a pixel, so a fractional em is kept instead of being
    // rounded to whole pixels.
    req.height = static_cast<FT_Long>(std::lround(ppem * 64));
    if (FT_Request_Size(face, &req) != 0) return false;

    f.tm.tmHeight = height;
    f.tm.tmAscent = ascent;
    f.tm.tmDescent = descent;
    // The part of the cell beyond the em: 24 - 20 = 4 in the example above.
    f.tm.tmInternalLeading = height - static_cast<int>(std::lround(ppem));
    f.tm.tmExternalLeading = 0;
    f.tm.tmWeight = bold ? FW_BOLD : FW_NORMAL;
    double scale = ppem / upem;
    // FreeType gives the underline position as negative below the baseline, hence the sign change.
    // The minimum of 1 keeps the line off the baseline at small sizes.
    f.underlineRow = std::max(1, static_cast<int>(std::lround(-face->underline_position * scale)));
    f.lineThickness = std::max(1, static_cast<int>(std::lround(face->underline_thickness * scale)));
    f.strikeRow = std::max(1, ascent / 3);
    // These loops go through the glyph cache, so they must follow the size request, and they leave
    // every character from 32 up already rendered.
    int total = 0, maxw = 0, n = 0;
    for (int ch = 'a'; ch <= 'z'; ++ch, ++n) total += f.Get(static_cast<unsigned char>(ch)).advance;
    for (int ch = 32; ch < 256; ++ch)
        maxw = std::max(maxw, f.Get(static_cast<unsigned char>(ch)).advance);
    // Average of the 26 lowercase advances, rounded to nearest: a total of 170 gives (170 + 13) /
    // 26 = 7.
    f.tm.tmAveCharWidth = n ? (total + n / 2) / n : 0;
    f.tm.tmMaxCharWidth = maxw;
    return true;
}

// Holds pointers, not fonts by value, so handles already given out stay valid when the list grows.
std::vector<std::unique_ptr<GdiFont>>& Fonts() {
    static std::vector<std::unique_ptr<GdiFont>> fonts;
    return fonts;
}

// Resolves the count convention for the text functions: null text has length 0 whatever the count,
// and a negative count means up to the terminating zero. Any other count is taken as given, so the
// text must have that many bytes.
int Length(const char* text, int count) {
    if (!text) return 0;
    if (count < 0) return static_cast<int>(std::strlen(text));
    return count;
}

} // namespace

// A face kept without a pixel size, plus its advances in font units. Codes below 0x100 have a
// direct table and the rest a map, both filled on demand.
struct FontDesign {
    std::string face;
    bool bold = false, italic = false;
    FT_Face ftFace = nullptr;
    int unitsPerEm = 2048, ascent = 0, descent = 0;
    std::array<int, 256> low{}; // advances of U+0000..U+00FF, -1 until looked up
    std::unordered_map<char32_t, int> high;

    ~FontDesign() {
        if (ftFace) FT_Done_Face(ftFace);
    }

    // A code point the face lacks maps to glyph index 0, so its advance is that of the
    // missing-glyph shape. FT_LOAD_NO_SCALE is what makes the result font units and lets this work
    // on a face that was never sized.
    int Lookup(char32_t c) {
        if (c < 0x20) return 0;
        FT_Fixed advance = 0;
        const FT_UInt index = FT_Get_Char_Index(ftFace, c);
        if (FT_Get_Advance(ftFace, index, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
        return static_cast<int>(advance);
    }
};

const FontDesign* GetFontDesign(std::string_view face, bool bold, bool italic) {
    static std::vector<std::unique_ptr<FontDesign>> designs;
    // Cut to 31 characters, the most a LOGFONT face name holds before its zero, so a long name
    // leads to the same face by either path.
    const std::string key = Lower(face.substr(0, std::min<size_t>(face.size(), 31)));
    for (auto& d : designs)
        if (d->face == key && d->bold == bold && d->italic == italic) return d.get();
    FT_Library lib = Library();
    if (!lib) return nullptr;
    auto d = std::make_unique<FontDesign>();
    d->face = key;
    d->bold = bold;
    d->italic = italic;
    auto open = [&](const std::string& file) {
        if (file.empty() || FT_New_Face(lib, file.c_str(), 0, &d->ftFace) != 0) {
            d->ftFace = nullptr;
            return false;
        }
        return true;
    };
    // A failure is not stored, so the next request for the same face searches again.
    if (!OpenFaceFile(key, bold, italic, open)) return nullptr;
    FT_Face f = d->ftFace;
    d->unitsPerEm = f->units_per_EM ? f->units_per_EM : 2048;
    d->ascent = f->ascender;
    d->descent = -f->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        d->ascent = os2->usWinAscent;
        d->descent = os2->usWinDescent;
    }
    // Zero is a real advance, for control characters for instance, so -1 marks the entries not
    // looked up yet.
    d->low.fill(-1);
    designs.push_back(std::move(d));
    return designs.back().get();
}

// A null design answers with an em of 2048 here, not 0, so that callers can divide by it.
int DesignUnitsPerEm(const FontDesign* d) { return d ? d->unitsPerEm : 2048; }
int DesignAscent(const FontDesign* d) { return d ? d->ascent : 0; }
int DesignDescent(const FontDesign* d) { return d ? d->descent : 0; }

int DesignAdvance(const FontDesign* design, char32_t c) {
    if (!design) return 0;
    auto* d = const_cast<FontDesign*>(design); // the caches fill in on first use
    if (c < 0x100) {
        int& a = d->low[c];
        if (a < 0) a = d->Lookup(c);
        return a;
    }
    auto it = d->high.find(c);
    if (it != d->high.end()) return it->second;
    const int a = d->Lookup(c);
    // Past 4096 entries new code points are still answered, but looked up each time, which bounds
    // the map's memory.
    if (d->high.size() < 4096) d->high.emplace(c, a);
    return a;
}

// Only 0x80 to 0x9F needs the table, 0x80 giving U+20AC for example; the other bytes equal their
// code points.
char32_t Cp1252ToUnicode(unsigned char ch) {
    if (ch >= 0x80 && ch <= 0x9F) return kCp1252High[ch - 0x80];
    return ch;
}

// Searches the fonts already made before opening a face. Only a fully opened font joins the list,
// so a handle that is not null has a sized face and metrics.
HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) return nullptr;
    for (auto& f : Fonts())
        if (SameDescription(f->desc, *lf)) return f.get();
    auto font = std::make_unique<GdiFont>();
    font->desc = *lf;
    // The name is copied as raw bytes, so the last one is forced to zero to make it a terminated
    // string.
    font->desc.lfFaceName[sizeof font->desc.lfFaceName - 1] = '\0';
    if (!OpenFace(*font)) return nullptr;
    Fonts().push_back(std::move(font));
    return Fonts().back().get();
}

bool GetFontMetrics(HFONT font, TEXTMETRIC* metrics) {
    if (!font || !metrics) return false;
    *metrics = font->tm;
    return true;
}

int GetCharAdvance(HFONT font, unsigned char ch) { return font ? font->Get(ch).advance : 0; }

// A plain sum without kerning, which is why widths of pieces add up to the width of the whole.
int GetTextWidthPx(HFONT font, const char* text, int count) {
    if (!font) return 0;
    int n = Length(text, count);
    int width = 0;
    for (int i = 0; i < n; ++i) width += font->Get(static_cast<unsigned char>(text[i])).advance;
    return width;
}

int FitCharCount(HFONT font, const char* text, int count, int maxWidth) {
    if (!font) return 0;
    int n = Length(text, count);
    int width = 0;
    for (int i = 0; i < n; ++i) {
        width += font->Get(static_cast<unsigned char>(text[i])).advance;
        // Returns the number of characters before the one that overflowed: with advances of 6 and
        // a limit of 20, the fourth brings 24 and the result is 3. A width equal to the limit
        // still fits.
        if (width > maxWidth) return i;
    }
    return n;
}

std::string_view GetFontFile(HFONT font) { return font ? std::string_view(font->file) : ""; }

// Works out the visible rectangle once, then copies only the glyph rows and columns inside it, so
// no pixel write needs its own bounds check.
void DrawTextCell(HFONT font, const char* text, int count, int left, int top, uint8_t index,
                  const TextTarget& t) {
    if (!font || !t.pixels) return;
    int n = Length(text, count);
    if (n <= 0) return;
    int textWidth = GetTextWidthPx(font, text, n);
    // The visible window: the text's cell, the clip and the buffer.
    int x1 = std::max({left, t.clipLeft, 0});
    // Both ends are inclusive, hence the -1 on the text width and the target size.
    int x2 = std::min({left + textWidth - 1, t.clipRight, t.width - 1});
    int y1 = std::max({top, t.clipTop, 0});
    int y2 = std::min({top + font->tm.tmHeight - 1, t.clipBottom, t.height - 1});
    // Also catches a target whose clip was left at its defaults, since a right edge of -1 lies
    // before any visible column.
    if (x1 > x2 || y1 > y2) return;
    int baseline = top + font->tm.tmAscent;
    int pen = left;
    for (int i = 0; i < n; ++i) {
        const Glyph& g = font->Get(static_cast<unsigned char>(text[i]));
        int gx = pen + g.left;
        int gy = baseline - g.top;
        // Rows run from r0 up to but not including r1, while y2 is inclusive, hence the + 1. A
        // 10-row glyph at gy 5 with visible rows 8 to 11 gets r0 = 3 and r1 = 7, which draws rows
        // 8 to 11.
        int r0 = std::max(0, y1 - gy), r1 = std::min(g.rows, y2 - gy + 1);
        int c0 = std::max(0, x1 - gx), c1 = std::min(g.width, x2 - gx + 1);
        for (int r = r0; r < r1; ++r) {
            const uint8_t* src = g.bits.data() + static_cast<size_t>(r) * g.width;
            uint8_t* row = t.pixels + static_cast<ptrdiff_t>(gy + r) * t.pitch;
            for (int c = c0; c < c1; ++c)
                if (src[c]) row[gx + c] = index;
        }
        // Moves on even when the glyph was clipped away, so the visible ones keep their places.
        pen += g.advance;
    }
    // Draws a bar over the visible part of the whole text, spaces included, and drops rows outside
    // the cell or clip.
    auto hline = [&](int row, int thickness) {
        for (int k = 0; k < thickness; ++k) {
            int y = row + k;
            if (y < y1 || y > y2) continue;
            std::memset(t.pixels + static_cast<ptrdiff_t>(y) * t.pitch + x1, index, x2 - x1 + 1);
        }
    };
    if (font->desc.lfUnderline) hline(baseline + font->underlineRow, font->lineThickness);
    if (font->desc.lfStrikeOut) hline(baseline - font->strikeRow, font->lineThickness);
}

void DrawTextJustified(HFONT font, const char* text, int count, int x, int y, int hjust, int vjust,
                       uint8_t index, const TextTarget& target) {
    if (!font) return;
    // Measured once and passed on as n, so placing and drawing use the same length.
    int n = Length(text, count);
    int w = GetTextWidthPx(font, text, n);
    int h = font->tm.tmHeight;
    // For a width of 11 and x = 100, the left edge is 100, 95 or 90 for left, centred and right;
    // the last puts the final column, 90 + 11 - 1, on 100 itself.
    int left = hjust < 0 ? x : hjust == 0 ? x - w / 2 : x - w + 1;
    int top = vjust < 0 ? y - h + 1 : vjust == 0 ? y - h / 2 : y;
    DrawTextCell(font, text, n, left, top, index, target);
}
