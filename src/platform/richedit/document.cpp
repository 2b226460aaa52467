/*
 * Holds the edited text as parallel arrays: text_ and fmt_ have one entry per character and align_
 * one per paragraph, so align_ stays one longer than the number of breaks. Each format is stored
 * in formats_ and named by index; Intern finds or adds one, and CompactFormats renumbers them.
 * Inserting and erasing clamp their positions, count the breaks involved and change all three
 * arrays, so the sizes agree again on return. The functions at the end convert between code
 * points, Windows-1252 and UTF-8.
 */
#include "platform/richedit/document.h"

#include <algorithm>
#include <array>

#include "platform/gdi/gdi.h"
#include "platform/richedit/richedit.h"

namespace richedit {

namespace {

constexpr std::size_t kFormatTableCompactAt = 1024;

// Works on the magnitude, so halves round away from zero on both sides: 204 gives 200, 205 gives
// 210, -205 gives -210.
int RoundToHalfPoints(int twips) {
    const int sign = twips < 0 ? -1 : 1;
    return sign * ((sign * twips + 5) / 10 * 10);
}

// Refuses control characters too, except the tab and the break, so "\r\n" goes in as a single
// break.
bool Keeps(char32_t c) {
    return (c >= 0x20 || c == U'\t' || c == kParagraphBreak) && c != 0x7F && IsKeepableCodePoint(c);
}

} // namespace

// Intern compares whole formats, so fields that mean the same must come out the same here.
CharFormat Normalised(CharFormat f) {
    if (f.face.size() > kFaceNameMax) f.face.resize(kFaceNameMax);
    if (const auto nul = f.face.find('\0'); nul != std::string::npos) f.face.resize(nul);
    // A ';' would end the name in a font table.
    std::erase_if(f.face, [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return c == ';' || b < 0x20 || b == 0x7F || Cp1252ToUnicode(b) == 0;
    });
    // Both limits are multiples of 10, so clamping after rounding still leaves whole half points:
    // 5 rounds to 10 and is raised to 20.
    f.sizeTwips = std::clamp(RoundToHalfPoints(f.sizeTwips), kMinSizeTwips, kMaxSizeTwips);
    f.offsetTwips = std::clamp(RoundToHalfPoints(f.offsetTwips), -kMaxOffsetTwips, kMaxOffsetTwips);
    if (f.autoColour) f.colour = 0;
    f.colour &= 0xFFFFFF;
    const int family = f.pitchFamily >> 4;
    const int pitch = f.pitchFamily & 3;
    // A family above 5 or a pitch of 3 falls back to 0, and bits 2 and 3 are dropped: 0x22 stays,
    // 0x63 becomes 0.
    f.pitchFamily = static_cast<BYTE>(((family <= 5 ? family : 0) << 4) | (pitch <= 2 ? pitch : 0));
    return f;
}

// Even an empty document has one paragraph and a format for endFmt_ to name; EndFormat, Append and
// SetAlign rely on that.
Document::Document() {
    formats_.push_back(CharFormat{});
    align_.push_back(Align::Left);
}

// Counts breaks from the start of the text, so the cost grows with pos. A break belongs to the
// paragraph it ends: in "a\rb" position 1 is in paragraph 0, position 2 in paragraph 1.
std::size_t Document::ParagraphOf(std::size_t pos) const {
    pos = std::min(pos, text_.size());
    return static_cast<std::size_t>(std::count(
        text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(pos), kParagraphBreak));
}

std::size_t Document::ParagraphStart(std::size_t n) const {
    if (n == 0) return 0;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text_.size(); ++i)
        if (text_[i] == kParagraphBreak && ++seen == n) return i + 1;
    // A number past the last paragraph gives the end of the text.
    return text_.size();
}

std::size_t Document::ParagraphEnd(std::size_t n) const {
    const std::size_t start = ParagraphStart(n);
    const auto at = text_.find(kParagraphBreak, start);
    return at == std::u32string::npos ? text_.size() : at;
}

std::uint16_t Document::Intern(const CharFormat& format) {
    for (std::size_t i = 0; i < formats_.size(); ++i)
        if (formats_[i] == format) return static_cast<std::uint16_t>(i);
    if (formats_.size() >= kFormatTableCompactAt) {
        CompactFormats();
        for (std::size_t i = 0; i < formats_.size(); ++i)
            if (formats_[i] == format) return static_cast<std::uint16_t>(i);
    }
    formats_.push_back(format);
    return static_cast<std::uint16_t>(formats_.size() - 1);
}

// Edits leave formats nobody uses; the table is rebuilt from the ones in use before it grows
// past its bound.
void Document::CompactFormats() {
    std::vector<CharFormat> used;
    // -1 marks a format not met yet. Numbers follow first use: with A, B, C in the table, fmt_ {2,
    // 2, 0} and endFmt_ 2, the table becomes C, A, fmt_ {0, 0, 1} and endFmt_ 0.
    std::vector<int> remap(formats_.size(), -1);
    auto keep = [&](std::uint16_t& index) {
        if (remap[index] < 0) {
            remap[index] = static_cast<int>(used.size());
            used.push_back(formats_[index]);
        }
        index = static_cast<std::uint16_t>(remap[index]);
    };
    for (auto& f : fmt_) keep(f);
    keep(endFmt_);
    formats_ = std::move(used);
}

// Filters into a copy first, so text may be a view of this document's own characters. When nothing
// is kept, the format table is left alone too.
std::size_t Document::Insert(std::size_t pos, std::u32string_view text, const CharFormat& format) {
    pos = std::min(pos, text_.size());
    std::u32string kept;
    kept.reserve(text.size());
    for (char32_t c : text)
        if (Keeps(c)) kept += c;
    if (kept.empty()) return 0;
    const std::uint16_t f = Intern(Normalised(format));
    const std::size_t para = ParagraphOf(pos);
    const auto breaks = std::count(kept.begin(), kept.end(), kParagraphBreak);
    text_.insert(pos, kept);
    fmt_.insert(fmt_.begin() + static_cast<std::ptrdiff_t>(pos), kept.size(), f);
    // Inserting "x\ry" at 1 in a centred "ab" gives "ax\ryb", one break more and so one more
    // centred entry.
    align_.insert(align_.begin() + static_cast<std::ptrdiff_t>(para) + 1,
                  static_cast<std::size_t>(breaks), align_[para]);
    return kept.size();
}

std::size_t Document::InsertDocument(std::size_t pos, const Document& other, std::size_t maxChars) {
    pos = std::min(pos, text_.size());
    const std::size_t n = std::min(other.Length(), maxChars);
    if (n == 0) return 0;
    const std::size_t para = ParagraphOf(pos);
    const Align tail = align_[para];
    std::vector<std::uint16_t> formats(n);
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < n; ++i) {
        formats[i] = Intern(other.FormatAt(i));
        if (other.At(i) == kParagraphBreak) ++breaks;
    }
    text_.insert(pos, other.Text().substr(0, n));
    fmt_.insert(fmt_.begin() + static_cast<std::ptrdiff_t>(pos), formats.begin(), formats.end());
    // Paragraphs that an inserted break ends take the inserted alignment; the last one keeps
    // the alignment of the paragraph it was put into.
    align_.insert(align_.begin() + static_cast<std::ptrdiff_t>(para) + 1, breaks, tail);
    // Inserting "x\ry", ranged right then left, into the middle of a centred "ab" gives "ax"
    // ranged right and "yb" centred.
    for (std::size_t k = 0; k < breaks; ++k) align_[para + k] = other.ParagraphAlign(k);
    return n;
}

// The paragraph that holds from keeps its alignment and takes in the ones joined to it: erasing
// [1, 4) of "a\rb\rc" leaves "ac" with the alignment of paragraph 0. An empty or reversed range
// does nothing.
void Document::Erase(std::size_t from, std::size_t to) {
    to = std::min(to, text_.size());
    if (from >= to) return;
    const std::size_t para = ParagraphOf(from);
    const auto breaks =
        std::count(text_.begin() + static_cast<std::ptrdiff_t>(from),
                   text_.begin() + static_cast<std::ptrdiff_t>(to), kParagraphBreak);
    text_.erase(from, to - from);
    fmt_.erase(fmt_.begin() + static_cast<std::ptrdiff_t>(from),
               fmt_.begin() + static_cast<std::ptrdiff_t>(to));
    align_.erase(align_.begin() + static_cast<std::ptrdiff_t>(para) + 1,
                 align_.begin() + static_cast<std::ptrdiff_t>(para) + 1 + breaks);
}

namespace {
CharFormat Merge(CharFormat base, DWORD mask, const CharFormat& with) {
    // Pitch and family describe the face, so they change with it.
    if (mask & CFM_FACE) {
        base.face = with.face;
        base.pitchFamily = with.pitchFamily;
    }
    if (mask & CFM_CHARSET) base.charset = with.charset;
    if (mask & CFM_SIZE) base.sizeTwips = with.sizeTwips;
    if (mask & CFM_BOLD) base.bold = with.bold;
    if (mask & CFM_ITALIC) base.italic = with.italic;
    if (mask & CFM_UNDERLINE) base.underline = with.underline;
    if (mask & CFM_COLOR) {
        base.autoColour = with.autoColour;
        base.colour = with.colour;
    }
    if (mask & CFM_OFFSET) base.offsetTwips = with.offsetTwips;
    // Normalising again keeps an out-of-range size or offset from reaching the table.
    return Normalised(base);
}
} // namespace

void Document::ApplyFormat(std::size_t from, std::size_t to, DWORD mask, const CharFormat& format,
                           bool includeEnd) {
    to = std::min(to, text_.size());
    // Runs of one format become runs of one new format: one look-up per run.
    std::uint16_t lastOld = 0xFFFF, lastNew = 0;
    for (std::size_t i = from; i < to; ++i) {
        if (fmt_[i] != lastOld) {
            lastOld = fmt_[i];
            lastNew = Intern(Merge(formats_[lastOld], mask, format));
        }
        fmt_[i] = lastNew;
    }
    // An empty range can still get here: with from and to both at Length(), only the end format
    // changes.
    if (includeEnd && to == text_.size()) endFmt_ = Intern(Merge(formats_[endFmt_], mask, format));
}

void Document::Append(std::u32string_view text, const CharFormat& format) {
    if (text.empty()) return;
    // Trying the last character's format first saves the table search while a run continues. The
    // format is stored as given, without Normalised.
    const std::uint16_t f =
        !fmt_.empty() && formats_[fmt_.back()] == format ? fmt_.back() : Intern(format);
    text_.append(text);
    fmt_.insert(fmt_.end(), text.size(), f);
    for (char32_t c : text)
        if (c == kParagraphBreak) align_.push_back(align_.back());
}

void Document::SetEndFormat(const CharFormat& format) { endFmt_ = Intern(Normalised(format)); }

void Document::SetAlign(std::size_t firstParagraph, std::size_t lastParagraph, Align align) {
    // align_ has at least one entry, so size() - 1 does not wrap.
    lastParagraph = std::min(lastParagraph, align_.size() - 1);
    for (std::size_t p = firstParagraph; p <= lastParagraph; ++p) align_[p] = align;
}

void Document::Clear() {
    // Has to be a copy, because EndFormat refers into formats_, which is replaced below. The end
    // format outlives the text, while the alignment goes back to left.
    const CharFormat end = EndFormat();
    text_.clear();
    fmt_.clear();
    formats_.assign(1, end);
    endFmt_ = 0;
    align_.assign(1, Align::Left);
}

Document Document::Slice(std::size_t from, std::size_t to) const {
    to = std::min(to, text_.size());
    from = std::min(from, to);
    Document out;
    // Drops the constructor's default format, so the new table starts with only what the slice
    // uses.
    out.formats_.clear();
    out.text_ = text_.substr(from, to - from);
    out.fmt_.reserve(out.text_.size());
    for (std::size_t i = from; i < to; ++i) out.fmt_.push_back(out.Intern(formats_[fmt_[i]]));
    // The last character taken gives the end format; an empty slice uses the character at its
    // position, or the end format at the end of the text.
    const CharFormat& end =
        to > from ? FormatAt(to - 1) : (to < text_.size() ? FormatAt(to) : EndFormat());
    out.endFmt_ = out.Intern(end);
    // Both ends are included, giving one entry more than the breaks taken: [0, 2) of "a\rb" is
    // "a\r" with two alignments.
    const std::size_t first = ParagraphOf(from), last = ParagraphOf(to);
    out.align_.assign(align_.begin() + static_cast<std::ptrdiff_t>(first),
                      align_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    return out;
}

// Formats are compared by value, since two documents can give the same format different indices.
bool Document::operator==(const Document& other) const {
    if (text_ != other.text_ || align_ != other.align_ || !(EndFormat() == other.EndFormat()))
        return false;
    for (std::size_t i = 0; i < text_.size(); ++i)
        if (!(FormatAt(i) == other.FormatAt(i))) return false;
    return true;
}

// ---- Text conversions -------------------------------------------------------------------------

bool IsKeepableCodePoint(char32_t c) {
    if (c > 0x10FFFF) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    // The mask ignores the plane and bit 0, which catches the last two code points of each plane,
    // such as 0xFFFF and 0x1FFFE.
    if ((c & 0xFFFE) == 0xFFFE) return false;
    if (c >= 0xFDD0 && c <= 0xFDEF) return false;
    return true;
}

// Outside 0x80 to 0x9F the byte equals the code point; only that range needs a search, as for the
// euro sign U+20AC at 0x80.
unsigned char Cp1252Byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(b)] = Cp1252ToUnicode(static_cast<unsigned char>(b));
        return t;
    }();
    for (int b = 0x80; b < 0xA0; ++b)
        if (table[static_cast<std::size_t>(b)] == c && c != 0) return static_cast<unsigned char>(b);
    return 0;
}

std::u32string FromCp1252(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) {
        const char32_t c = Cp1252ToUnicode(b);
        out += c ? c : U'\uFFFD';
    }
    return out;
}

std::string ToCp1252(std::u32string_view text, char fallback) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        const unsigned char b = Cp1252Byte(c);
        // Cp1252Byte gives 0 for U+0000 as well as for no match, so c is tested to let a real
        // U+0000 through.
        out += (b || c == 0) ? static_cast<char>(b) : fallback;
    }
    return out;
}

std::string ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // Replacing these first means that four bytes are enough for whatever is left.
        if (!IsKeepableCodePoint(c)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A bad sequence gives one U+FFFD and skips only one byte, so good text behind it is not
// swallowed: E2 82 41 becomes two U+FFFD and then 'A'.
std::u32string FromUtf8(std::string_view text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
        } else {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        // The last continuation byte must lie inside the text, or the loop would read past the
        // end. For a single byte the test always holds.
        bool ok = i + static_cast<std::size_t>(extra) < text.size() + (extra == 0 ? 1 : 0);
        for (int k = 1; ok && k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (n & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // kMin refuses overlong forms: C0 AF decodes to 0x2F, below the 0x80 that two bytes must
        // reach.
        if (!ok || c < kMin[extra] || !IsKeepableCodePoint(c)) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += c;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

} // namespace richedit
