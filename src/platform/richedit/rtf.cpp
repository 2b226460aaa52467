#include "platform/richedit/rtf.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <string_view>

#include "platform/gdi/gdi.h"
#include "platform/richedit/richedit.h"

namespace richedit {

// ---- Writer ---------------------------------------------------------------------------------

namespace {

constexpr std::array<const char*, 6> kFamilyWords = {"\\fnil",   "\\froman", "\\fswiss",
                                                     "\\fmodern", "\\fscript", "\\fdecor"};

struct FontKey {
    std::string face;
    BYTE charset = 0;
    BYTE pitchFamily = 0;
    bool operator==(const FontKey&) const = default;
};

class Writer {
public:
    explicit Writer(const Document& doc) : doc_(doc) {}

    std::string Write() {
        CollectTables();
        out_.reserve(doc_.Length() + 256);
        out_ += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl";
        for (std::size_t i = 0; i < fonts_.size(); ++i) {
            const FontKey& f = fonts_[i];
            out_ += "{\\f" + std::to_string(i) + kFamilyWords[f.pitchFamily >> 4];
            if (f.pitchFamily & 3) out_ += "\\fprq" + std::to_string(f.pitchFamily & 3);
            out_ += "\\fcharset" + std::to_string(f.charset) + ' ';
            AppendText(FromCp1252(f.face), false);
            out_ += ";}";
        }
        out_ += '}';
        if (!colours_.empty()) {
            out_ += "{\\colortbl ;";
            for (COLORREF c : colours_) {
                char entry[48];
                std::snprintf(entry, sizeof entry, "\\red%d\\green%d\\blue%d;", GetR(c), GetG(c),
                              GetB(c));
                out_ += entry;
            }
            out_ += '}';
        }
        out_ += "\r\n\\uc1\\pard";
        Align align = doc_.ParagraphAlign(0);
        WordAlign(align, true);
        std::size_t para = 0;
        int lastIndex = -1;
        for (std::size_t i = 0; i < doc_.Length(); ++i) {
            if (doc_.FormatIndexAt(i) != lastIndex) {
                lastIndex = doc_.FormatIndexAt(i);
                Switch(doc_.FormatAt(i));
            }
            const char32_t c = doc_.At(i);
            if (c == kParagraphBreak) {
                out_ += "\\par\r\n";
                delimit_ = false;
                const Align next = doc_.ParagraphAlign(++para);
                if (next != align) WordAlign(next, false);
                align = next;
            } else {
                AppendText(std::u32string_view(&c, 1), true);
            }
        }
        Switch(doc_.EndFormat());
        out_ += '}';
        return std::move(out_);
    }

private:
    static int GetR(COLORREF c) { return static_cast<int>(c & 0xFF); }
    static int GetG(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
    static int GetB(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

    static FontKey KeyOf(const CharFormat& f) { return {f.face, f.charset, f.pitchFamily}; }

    void CollectTables() {
        auto add = [&](const CharFormat& f) {
            const FontKey key = KeyOf(f);
            if (std::find(fonts_.begin(), fonts_.end(), key) == fonts_.end()) fonts_.push_back(key);
            if (!f.autoColour &&
                std::find(colours_.begin(), colours_.end(), f.colour) == colours_.end())
                colours_.push_back(f.colour);
        };
        int lastIndex = -1;
        for (std::size_t i = 0; i < doc_.Length(); ++i) {
            if (doc_.FormatIndexAt(i) == lastIndex) continue;
            lastIndex = doc_.FormatIndexAt(i);
            add(doc_.FormatAt(i));
        }
        add(doc_.EndFormat());
    }

    void Word(std::string_view word) {
        out_ += word;
        delimit_ = true;
    }
    void Word(std::string_view word, int value) {
        out_ += word;
        out_ += std::to_string(value);
        delimit_ = true;
    }

    void WordAlign(Align a, bool first) {
        switch (a) {
        case Align::Left:
            if (!first) Word("\\ql");
            break;
        case Align::Centre: Word("\\qc"); break;
        case Align::Right: Word("\\qr"); break;
        }
    }

    // Writes what changes from the state written so far to f.
    void Switch(const CharFormat& f) {
        const int font = static_cast<int>(
            std::find(fonts_.begin(), fonts_.end(), KeyOf(f)) - fonts_.begin());
        const int halfPoints = f.sizeTwips / 10;
        const int colour =
            f.autoColour ? 0
                         : static_cast<int>(std::find(colours_.begin(), colours_.end(), f.colour) -
                                            colours_.begin()) +
                               1;
        const int offset = f.offsetTwips / 10;
        if (font != font_) Word("\\f", font);
        if (halfPoints != halfPoints_) Word("\\fs", halfPoints);
        if (f.bold != bold_) Word(f.bold ? "\\b" : "\\b0");
        if (f.italic != italic_) Word(f.italic ? "\\i" : "\\i0");
        if (f.underline != underline_) Word(f.underline ? "\\ul" : "\\ulnone");
        if (colour != colour_) Word("\\cf", colour);
        if (offset != offset_) {
            if (offset > 0) Word("\\up", offset);
            else if (offset < 0) Word("\\dn", -offset);
            else Word("\\up0");
        }
        font_ = font;
        halfPoints_ = halfPoints;
        bold_ = f.bold;
        italic_ = f.italic;
        underline_ = f.underline;
        colour_ = colour;
        offset_ = offset;
    }

    void AppendText(std::u32string_view text, bool body) {
        for (char32_t c : text) {
            if (c == U'\\' || c == U'{' || c == U'}') {
                out_ += '\\';
                out_ += static_cast<char>(c);
                delimit_ = false;
            } else if (c == U'\t' && body) {
                Word("\\tab");
            } else if (c >= 0x20 && c < 0x80) {
                if (delimit_) out_ += ' ';
                delimit_ = false;
                out_ += static_cast<char>(c);
            } else if (const unsigned char b = Cp1252Byte(c); b >= 0x80) {
                static constexpr char kHex[] = "0123456789abcdef";
                out_ += "\\'";
                out_ += kHex[b >> 4];
                out_ += kHex[b & 15];
                delimit_ = false;
            } else if (c >= 0x80) {
                auto unit = [&](unsigned v) {
                    out_ += "\\u";
                    out_ += std::to_string(v > 32767 ? static_cast<int>(v) - 65536
                                                     : static_cast<int>(v));
                    out_ += '?';
                };
                if (c > 0xFFFF) {
                    const unsigned v = static_cast<unsigned>(c) - 0x10000;
                    unit(0xD800 + (v >> 10));
                    unit(0xDC00 + (v & 0x3FF));
                } else {
                    unit(static_cast<unsigned>(c));
                }
                delimit_ = false;
            }
        }
    }

    const Document& doc_;
    std::string out_;
    std::vector<FontKey> fonts_;
    std::vector<COLORREF> colours_;
    bool delimit_ = false;
    // The reader's starting state.
    int font_ = 0, halfPoints_ = 24, colour_ = 0, offset_ = 0;
    bool bold_ = false, italic_ = false, underline_ = false;
};

} // namespace

std::string WriteRtf(const Document& doc, std::size_t from, std::size_t to) {
    if (from == 0 && to >= doc.Length()) return Writer(doc).Write();
    const Document part = doc.Slice(from, to);
    return Writer(part).Write();
}

// ---- Reader ---------------------------------------------------------------------------------

namespace {

constexpr std::string_view kRtfSignature = "{\\rtf";

bool IsLetter(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
int HexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Destinations whose content is never shown. \* marks the rest.
constexpr std::array<std::string_view, 52> kSkippedDestinations = {
    "stylesheet", "info",      "pict",       "object",     "objdata",    "fldinst",
    "header",     "headerl",   "headerr",    "headerf",    "footer",     "footerl",
    "footerr",    "footerf",   "footnote",   "annotation", "atnid",      "atnauthor",
    "xe",         "tc",        "txe",        "rxe",        "bkmkstart",  "bkmkend",
    "pntext",     "pntxta",    "pntxtb",     "template",   "listtable",  "listoverridetable",
    "revtbl",     "rsidtbl",   "generator",  "themedata",  "colorschememapping",
    "latentstyles", "datastore", "xmlnstbl", "pgdsctbl",   "fchars",     "lchars",
    "author",     "title",     "subject",    "doccomm",    "comment",    "keywords",
    "company",    "operator",  "falt",       "panose",     "nonshppict"};

const std::array<char32_t, 256>& Cp1252Table() {
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char32_t c = Cp1252ToUnicode(static_cast<unsigned char>(b));
            t[static_cast<std::size_t>(b)] = c ? c : U'\uFFFD';
        }
        return t;
    }();
    return table;
}

} // namespace

RtfReader::RtfReader(RtfLimits limits) : limits_(limits) {
    if (limits_.plainText) mode_ = Mode::Text;
    stack_.reserve(static_cast<std::size_t>(std::max(1, limits_.maxDepth)));
}

void RtfReader::Feed(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (mode_ == Mode::Sniffing && i < bytes.size()) {
        sniffed_ += static_cast<char>(bytes[i++]);
        if (kRtfSignature.substr(0, sniffed_.size()) != sniffed_) {
            mode_ = Mode::Text;
        } else if (sniffed_.size() == kRtfSignature.size()) {
            mode_ = Mode::Rtf;
        }
        if (mode_ != Mode::Sniffing) {
            const std::string head = std::move(sniffed_);
            for (char c : head) Byte(static_cast<std::uint8_t>(c));
        }
    }
    const std::array<char32_t, 256>& table = Cp1252Table();
    while (i < bytes.size()) {
        // Plain text of the body in bulk: most of a letter.
        if (mode_ == Mode::Rtf && lex_ == Lex::Text && state_.dest == Dest::Body &&
            fallbackLeft_ == 0 && highSurrogate_ == 0 && !ended_) {
            std::size_t j = i;
            while (j < bytes.size()) {
                const std::uint8_t c = bytes[j];
                if (c == '\\' || c == '{' || c == '}' || c < 0x20 || c == 0x7F) break;
                ++j;
            }
            if (j > i) {
                if (formatDirty_) {
                    CurrentFormat();
                }
                const std::size_t room = limits_.maxChars - std::min(limits_.maxChars, Used());
                const std::size_t n = std::min(j - i, room);
                if (n && !(cached_ == pendingFormat_) && !pending_.empty()) Flush();
                if (n) pendingFormat_ = cached_;
                for (std::size_t k = 0; k < n; ++k) pending_ += table[bytes[i + k]];
                i = j;
                continue;
            }
        }
        Byte(bytes[i++]);
    }
}

std::size_t RtfReader::Used() const { return doc_.Length() + pending_.size(); }

void RtfReader::Flush() {
    doc_.Append(pending_, pendingFormat_);
    pending_.clear();
}

void RtfReader::Byte(std::uint8_t c) {
    if (mode_ == Mode::Text) {
        FeedText(c);
        return;
    }
    switch (lex_) {
    case Lex::Binary:
        if (--binaryLeft_ == 0) lex_ = Lex::Text;
        return;
    case Lex::Text: TextByte(c); return;
    case Lex::Backslash:
        if (IsLetter(c)) {
            word_.assign(1, static_cast<char>(c));
            wordTooLong_ = false;
            negative_ = false;
            hasNumber_ = false;
            digits_ = 0;
            number_ = 0;
            lex_ = Lex::Word;
        } else {
            lex_ = Lex::Text;
            Symbol(c);
        }
        return;
    case Lex::Word:
        if (IsLetter(c)) {
            if (word_.size() < limits_.maxWordLength) word_ += static_cast<char>(c);
            else wordTooLong_ = true;
            return;
        }
        if (c == '-' && !negative_) {
            negative_ = true;
            lex_ = Lex::Number;
            return;
        }
        if (IsDigit(c)) {
            lex_ = Lex::Number;
            Byte(c);
            return;
        }
        break;
    case Lex::Number:
        if (IsDigit(c)) {
            hasNumber_ = true;
            if (digits_ < limits_.maxDigits) {
                number_ = number_ * 10 + (c - '0');
                ++digits_;
            }
            return;
        }
        break;
    case Lex::Hex1:
        if (const int v = HexValue(c); v >= 0) {
            hex_ = v;
            lex_ = Lex::Hex2;
            return;
        }
        lex_ = Lex::Text;
        TextByte(c);
        return;
    case Lex::Hex2:
        lex_ = Lex::Text;
        if (const int v = HexValue(c); v >= 0) {
            FeedText(static_cast<std::uint8_t>(hex_ * 16 + v));
            return;
        }
        TextByte(c);
        return;
    }
    // A control word ended at c: a space belongs to it, anything else is read again.
    lex_ = Lex::Text;
    ControlWord();
    if (lex_ == Lex::Binary) {
        if (c == ' ') return;
        Byte(c);
        return;
    }
    if (c != ' ') TextByte(c);
}

void RtfReader::TextByte(std::uint8_t c) {
    switch (c) {
    case '{': Push(); return;
    case '}': Pop(); return;
    case '\\': lex_ = Lex::Backslash; return;
    case '\r':
    case '\n':
    case 0: return;
    default: FeedText(c); return;
    }
}

void RtfReader::Symbol(std::uint8_t c) {
    if (c == '\'') {
        lex_ = Lex::Hex1;
        return;
    }
    if (c == '*') {
        starPending_ = true;
        return;
    }
    if (c == '\\' || c == '{' || c == '}') {
        FeedText(c);
        return;
    }
    if (fallbackLeft_ > 0) {
        --fallbackLeft_;
        return;
    }
    switch (c) {
    case '~': Char(0xA0); return;
    case '_': Char(U'-'); return;
    case '\r':
    case '\n': Paragraph(); return;
    default: return; // \- and the rest show nothing
    }
}

void RtfReader::Push() {
    fallbackLeft_ = 0;
    starPending_ = false;
    if (ended_) return;
    ++depth_;
    if (depth_ > limits_.maxDepth) return;
    stack_.push_back(state_);
}

void RtfReader::Pop() {
    fallbackLeft_ = 0;
    starPending_ = false;
    if (ended_ || depth_ == 0) return;
    if (depth_ > limits_.maxDepth) {
        --depth_;
        return;
    }
    if (depth_ == 1) {
        // The document ends: its last paragraph and final mark keep the state inside it.
        finalAlign_ = state_.align;
        finalFormat_ = CurrentFormat();
        haveFinal_ = true;
        ended_ = true;
    }
    if (state_.dest == Dest::FontTable && fontEntry_ >= 0)
        fonts_[static_cast<std::size_t>(fontEntry_)].complete = true;
    state_ = stack_.back();
    stack_.pop_back();
    --depth_;
    formatDirty_ = true;
}

void RtfReader::FeedText(std::uint8_t c) {
    if (mode_ == Mode::Text) {
        if (c == '\n') {
            if (!lastWasCr_) Paragraph();
            lastWasCr_ = false;
            return;
        }
        lastWasCr_ = c == '\r';
        if (c == '\r') {
            Paragraph();
            return;
        }
        Char(Cp1252Table()[c]);
        return;
    }
    if (ended_) return;
    if (fallbackLeft_ > 0) {
        --fallbackLeft_;
        return;
    }
    switch (state_.dest) {
    case Dest::Body: Char(Cp1252Table()[c]); return;
    case Dest::FontTable:
    case Dest::FontEntry:
        if (fontEntry_ < 0) return;
        if (Font& f = fonts_[static_cast<std::size_t>(fontEntry_)]; !f.complete) {
            if (c == ';') f.complete = true;
            else if (c >= 0x20 && f.face.size() < kFaceNameMax) f.face += static_cast<char>(c);
        }
        return;
    case Dest::ColourTable:
        if (c == ';') {
            if (colours_.size() < limits_.maxColours) colours_.push_back(colourEntry_);
            colourEntry_ = Colour{};
        }
        return;
    case Dest::Skip: return;
    }
}

void RtfReader::Char(char32_t c) {
    if (ended_ || state_.dest != Dest::Body) return;
    if (highSurrogate_) {
        // A high surrogate not followed by its low one.
        highSurrogate_ = 0;
        Char(U'\uFFFD');
    }
    if ((c < 0x20 && c != U'\t') || c == 0x7F || !IsKeepableCodePoint(c)) return;
    if (Used() >= limits_.maxChars) return;
    const CharFormat& f = CurrentFormat();
    if (!pending_.empty() && !(f == pendingFormat_)) Flush();
    if (pending_.empty()) pendingFormat_ = f;
    pending_ += c;
}

void RtfReader::Paragraph() {
    if (ended_ || state_.dest != Dest::Body) return;
    if (Used() >= limits_.maxChars) return;
    const CharFormat& f = CurrentFormat();
    if (!pending_.empty() && !(f == pendingFormat_)) Flush();
    if (pending_.empty()) pendingFormat_ = f;
    Flush();
    doc_.SetLastParagraphAlign(state_.align);
    doc_.Append(std::u32string_view(&kParagraphBreak, 1), f);
}

const CharFormat& RtfReader::CurrentFormat() {
    if (!formatDirty_) return cached_;
    formatDirty_ = false;
    CharFormat f;
    const int number = state_.font >= 0 ? state_.font : defaultFont_;
    const Font* font = nullptr;
    for (const Font& candidate : fonts_)
        if (candidate.number == number) font = &candidate;
    if (!font)
        for (const Font& candidate : fonts_)
            if (candidate.number == defaultFont_) font = &candidate;
    if (font) {
        f.face = font->face;
        f.charset = font->charset;
        f.pitchFamily = font->pitchFamily;
    }
    f.sizeTwips = state_.halfPoints * 10;
    f.bold = state_.bold;
    f.italic = state_.italic;
    f.underline = state_.underline;
    if (state_.colour > 0 && static_cast<std::size_t>(state_.colour) < colours_.size()) {
        const Colour& c = colours_[static_cast<std::size_t>(state_.colour)];
        if (c.r >= 0 || c.g >= 0 || c.b >= 0) {
            f.autoColour = false;
            f.colour = RGB(static_cast<BYTE>(std::max(0, c.r)), static_cast<BYTE>(std::max(0, c.g)),
                           static_cast<BYTE>(std::max(0, c.b)));
        }
    }
    f.offsetTwips = state_.offsetHalfPoints * 10;
    cached_ = Normalised(std::move(f));
    return cached_;
}

void RtfReader::ControlWord() {
    const std::string_view word = wordTooLong_ ? std::string_view{} : std::string_view(word_);
    const std::int64_t value = negative_ ? -number_ : number_;
    const int n = static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN / 2, INT_MAX / 2));
    const bool has = hasNumber_;
    const bool star = starPending_;
    starPending_ = false;
    if (word == "bin") {
        if (value > 0) {
            binaryLeft_ = static_cast<std::uint64_t>(value);
            lex_ = Lex::Binary;
        }
        return;
    }
    if (ended_) return;
    if (fallbackLeft_ > 0) {
        --fallbackLeft_;
        return;
    }
    if (state_.dest == Dest::Skip) return;
    if (star) {
        // Only the destinations this reader knows are read; \* ones are all optional.
        state_.dest = Dest::Skip;
        return;
    }
    if (std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word) !=
        kSkippedDestinations.end()) {
        state_.dest = Dest::Skip;
        return;
    }
    if (word == "fonttbl") {
        state_.dest = Dest::FontTable;
        fontEntry_ = -1;
        return;
    }
    if (word == "colortbl") {
        state_.dest = Dest::ColourTable;
        colourEntry_ = Colour{};
        return;
    }
    if (word == "deff") {
        defaultFont_ = n;
        formatDirty_ = true;
        return;
    }
    if (state_.dest == Dest::FontTable || state_.dest == Dest::FontEntry) {
        Font* f = fontEntry_ >= 0 ? &fonts_[static_cast<std::size_t>(fontEntry_)] : nullptr;
        if (word == "f") {
            if (f) f->complete = true;
            if (fonts_.size() >= limits_.maxFonts) {
                fontEntry_ = -1;
                return;
            }
            fonts_.push_back(Font{n, {}, 0, 0, false});
            fontEntry_ = static_cast<int>(fonts_.size() - 1);
            formatDirty_ = true;
            return;
        }
        if (!f) return;
        static constexpr std::array<std::string_view, 8> kFamilies = {
            "fnil", "froman", "fswiss", "fmodern", "fscript", "fdecor", "ftech", "fbidi"};
        for (std::size_t k = 0; k < kFamilies.size(); ++k)
            if (word == kFamilies[k]) {
                const int family = k <= 5 ? static_cast<int>(k) : 0;
                f->pitchFamily = static_cast<BYTE>((family << 4) | (f->pitchFamily & 3));
                return;
            }
        if (word == "fcharset") f->charset = static_cast<BYTE>(std::clamp(n, 0, 255));
        else if (word == "fprq")
            f->pitchFamily = static_cast<BYTE>((f->pitchFamily & 0xF0) | std::clamp(n, 0, 2));
        return;
    }
    if (state_.dest == Dest::ColourTable) {
        const int v = std::clamp(n, 0, 255);
        if (word == "red") colourEntry_.r = v;
        else if (word == "green") colourEntry_.g = v;
        else if (word == "blue") colourEntry_.b = v;
        return;
    }
    // The body.
    auto on = [&] { return !has || n != 0; };
    if (word == "par" || word == "line" || word == "page" || word == "row") {
        Paragraph();
    } else if (word == "tab" || word == "cell") {
        Char(U'\t');
    } else if (word == "emdash") {
        Char(0x2014);
    } else if (word == "endash") {
        Char(0x2013);
    } else if (word == "lquote") {
        Char(0x2018);
    } else if (word == "rquote") {
        Char(0x2019);
    } else if (word == "ldblquote") {
        Char(0x201C);
    } else if (word == "rdblquote") {
        Char(0x201D);
    } else if (word == "bullet") {
        Char(0x2022);
    } else if (word == "emspace" || word == "enspace") {
        Char(U' ');
    } else if (word == "u") {
        const int unit = n < 0 ? n + 65536 : n;
        char32_t c = 0xFFFD;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highSurrogate_ = static_cast<std::uint32_t>(unit);
            c = 0;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF && highSurrogate_) {
            c = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + static_cast<char32_t>(unit - 0xDC00);
        } else if (unit >= 0 && unit <= 0xFFFF) {
            c = static_cast<char32_t>(unit);
        }
        if (c) {
            highSurrogate_ = 0;
            Char(IsKeepableCodePoint(c) ? c : U'\uFFFD');
        }
        fallbackLeft_ = state_.unicodeSkip;
    } else if (word == "uc") {
        state_.unicodeSkip = std::clamp(n, 0, 8);
    } else if (word == "plain") {
        state_.font = -1;
        state_.halfPoints = 24;
        state_.bold = state_.italic = state_.underline = false;
        state_.colour = 0;
        state_.offsetHalfPoints = 0;
        formatDirty_ = true;
    } else if (word == "pard") {
        state_.align = Align::Left;
    } else if (word == "ql" || word == "qj") {
        state_.align = Align::Left;
    } else if (word == "qc") {
        state_.align = Align::Centre;
    } else if (word == "qr") {
        state_.align = Align::Right;
    } else if (word == "b") {
        state_.bold = on();
        formatDirty_ = true;
    } else if (word == "i") {
        state_.italic = on();
        formatDirty_ = true;
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" ||
               word == "uldash" || word == "ulwave" || word == "ulth" || word == "uldashd") {
        state_.underline = on();
        formatDirty_ = true;
    } else if (word == "ulnone") {
        state_.underline = false;
        formatDirty_ = true;
    } else if (word == "f") {
        state_.font = std::max(0, n);
        formatDirty_ = true;
    } else if (word == "fs") {
        state_.halfPoints = has ? std::clamp(n, kMinSizeTwips / 10, kMaxSizeTwips / 10) : 24;
        formatDirty_ = true;
    } else if (word == "cf") {
        state_.colour = std::max(0, n);
        formatDirty_ = true;
    } else if (word == "up" || word == "super") {
        state_.offsetHalfPoints = std::clamp(has ? n : 6, 0, kMaxOffsetTwips / 10);
        formatDirty_ = true;
    } else if (word == "dn" || word == "sub") {
        state_.offsetHalfPoints = -std::clamp(has ? n : 6, 0, kMaxOffsetTwips / 10);
        formatDirty_ = true;
    } else if (word == "nosupersub") {
        state_.offsetHalfPoints = 0;
        formatDirty_ = true;
    }
}

Document RtfReader::Finish() {
    if (mode_ == Mode::Sniffing) {
        mode_ = Mode::Text;
        const std::string head = std::move(sniffed_);
        for (char c : head) Byte(static_cast<std::uint8_t>(c));
    }
    if (mode_ == Mode::Text) {
        Flush();
        return std::move(doc_);
    }
    if (!haveFinal_) {
        finalAlign_ = state_.align;
        finalFormat_ = CurrentFormat();
    }
    if (!pending_.empty()) Flush();
    doc_.SetLastParagraphAlign(finalAlign_);
    doc_.SetEndFormat(finalFormat_);
    return std::move(doc_);
}

Document ReadRtf(std::span<const std::uint8_t> bytes, RtfLimits limits) {
    RtfReader reader(limits);
    reader.Feed(bytes);
    return reader.Finish();
}

} // namespace richedit
