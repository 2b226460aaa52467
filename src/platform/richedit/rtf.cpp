/*
 * Turns a Document into RTF and RTF or plain text back into a Document. Writing gathers the fonts
 * and colours in use, emits them as tables, then walks the text putting out only the words that
 * change the current state. Reading takes bytes in chunks cut anywhere: the first bytes decide
 * between RTF and plain text, a byte-level lexer finds words and symbols, and a stack of group
 * states decides where text goes and how it looks. Feed may be called repeatedly, then Finish
 * once, which gives the document away. Both sides start from the same defaults, so the writer can
 * leave those unsaid.
 */
#include "platform/richedit/rtf.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/gdi/gdi.h"
#include "platform/richedit/richedit.h"

namespace richedit {

// ---- Writer ---------------------------------------------------------------------------------

namespace {

// Indexed by the high four bits of pitchFamily, so that value has to lie between 0 and 5. The
// reader keeps to this by storing 0 for the family words that are not listed here.
constexpr std::array<const char*, 6> kFamilyWords = {"\\fnil",    "\\froman",  "\\fswiss",
                                                     "\\fmodern", "\\fscript", "\\fdecor"};

// What makes a font table entry distinct: the same face with another charset or pitch gets an
// entry of its own.
struct FontKey {
    std::string face;
    BYTE charset = 0;
    BYTE pitchFamily = 0;
    bool operator==(const FontKey&) const = default;
};

// Builds one RTF text for one document. It holds a reference, so the document must outlive it, and
// Write moves the result out, so an instance serves once.
class Writer {
public:
    explicit Writer(const Document& doc) : doc_(doc) {}

    std::string Write() {
        // Has to come first: the header prints these tables, and Resolve turns formats into
        // positions in them.
        CollectTables();
        out_.reserve(doc_.Length() + 256);
        out_ += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl";
        for (std::size_t i = 0; i < fonts_.size(); ++i) {
            const FontKey& f = fonts_[i];
            out_ += "{\\f" + std::to_string(i) + kFamilyWords[f.pitchFamily >> 4];
            // The low two bits hold the pitch; 0 is the default and gets no word.
            if (f.pitchFamily & 3) out_ += "\\fprq" + std::to_string(f.pitchFamily & 3);
            // The space ends the number, so a face name that begins with a digit is not read as
            // part of the charset.
            out_ += "\\fcharset" + std::to_string(f.charset) + ' ';
            AppendText(FromCp1252(f.face), false);
            out_ += ";}";
        }
        out_ += '}';
        if (!colours_.empty()) {
            // The lone semicolon is entry 0, which stands for the automatic colour. Real colours
            // therefore count from 1, and Resolve adds that 1.
            out_ += "{\\colortbl ;";
            for (COLORREF c : colours_) {
                // The longest entry, with three values of 255, takes 25 characters and the
                // terminator.
                char entry[48];
                std::snprintf(entry, sizeof entry, "\\red%d\\green%d\\blue%d;", GetR(c), GetG(c),
                              GetB(c));
                out_ += entry;
            }
            out_ += '}';
        }
        out_ += "\r\n\\uc1";
        Word("\\pard");
        // \pard already means left, so the first paragraph gets an alignment word only when it is
        // centred or right.
        Align align = doc_.ParagraphAlign(0);
        WordAlign(align, true);
        std::size_t para = 0;
        // No format has index -1, so the first character goes through Switch.
        int lastIndex = -1;
        const std::u32string_view text = doc_.Text();
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Comparing indices is cheap; Switch then compares the actual values, so two formats
            // that differ only in what rounding drops produce no words.
            if (doc_.FormatIndexAt(i) != lastIndex) {
                lastIndex = doc_.FormatIndexAt(i);
                Switch(Written(lastIndex, doc_.FormatAt(i)));
            }
            const char32_t c = text[i];
            if (IsPlain(c)) {
                // A run of plain characters in one format goes in at once.
                if (delimit_) out_ += ' ';
                // The space just written, if any, closed the last control word; the rest of the
                // run needs none.
                delimit_ = false;
                const int index = lastIndex;
                std::array<char, 512> run;
                std::size_t n = 0;
                std::size_t k = i;
                // The run stops at a character that needs escaping, at a break or at a change of
                // format, so one Switch covers it whole.
                while (k < text.size() && IsPlain(text[k]) && doc_.FormatIndexAt(k) == index) {
                    run[n++] = static_cast<char>(text[k++]);
                    if (n == run.size()) {
                        out_.append(run.data(), n);
                        n = 0;
                    }
                }
                out_.append(run.data(), n);
                // The loop's own increment then lands on k, the first character not written.
                i = k - 1;
            } else if (c == kParagraphBreak) {
                // The line end closes the \par word, so no space is owed; the reader skips line
                // ends between words.
                out_ += "\\par\r\n";
                delimit_ = false;
                // The alignment of the paragraph that now begins goes after the \par, because the
                // reader gives a paragraph the alignment in force when its own \par arrives.
                const Align next = doc_.ParagraphAlign(++para);
                if (next != align) WordAlign(next, false);
                align = next;
            } else {
                AppendText(std::u32string_view(&c, 1), true);
            }
        }
        // The end format belongs to no character, so it has no index for Written to cache. It is
        // written just before the closing brace, where the reader picks up the final format.
        Switch(Resolve(doc_.EndFormat()));
        out_ += '}';
        return std::move(out_);
    }

private:
    static bool IsPlain(char32_t c) {
        // Marks printable ASCII without the three characters RTF gives a meaning. The range test
        // on c comes before the lookup, which has only 128 entries.
        static constexpr auto kPlain = [] {
            std::array<bool, 128> t{};
            for (int b = 0x20; b < 0x7F; ++b)
                t[static_cast<std::size_t>(b)] = b != '\\' && b != '{' && b != '}';
            return t;
        }();
        return c < 0x80 && kPlain[c];
    }
    static int GetR(COLORREF c) { return static_cast<int>(c & 0xFF); }
    static int GetG(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
    static int GetB(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

    static FontKey KeyOf(const CharFormat& f) { return {f.face, f.charset, f.pitchFamily}; }

    // Lists each font and colour once, in order of first use, so the first character's font
    // becomes number 0, matching \deff0 and the starting state. With no text, the end format
    // supplies font 0.
    void CollectTables() {
        auto add = [&](const CharFormat& f) {
            const FontKey key = KeyOf(f);
            if (std::find(fonts_.begin(), fonts_.end(), key) == fonts_.end()) fonts_.push_back(key);
            if (!f.autoColour &&
                std::find(colours_.begin(), colours_.end(), f.colour) == colours_.end())
                colours_.push_back(f.colour);
        };
        int lastIndex = -1;
        // Marks format indices already handled, so the linear searches in add run once for each
        // format rather than once for each run.
        std::vector<bool> seen;
        for (std::size_t i = 0; i < doc_.Length(); ++i) {
            const int index = doc_.FormatIndexAt(i);
            if (index == lastIndex) continue;
            lastIndex = index;
            const auto at = static_cast<std::size_t>(index);
            if (seen.size() <= at) seen.resize(at + 1, false);
            if (seen[at]) continue;
            seen[at] = true;
            add(doc_.FormatAt(i));
        }
        // The end format may be used by no character, yet Resolve needs to find its font and
        // colour too.
        add(doc_.EndFormat());
    }

    // Writes a control word and notes that a plain character after it needs a space first. Without
    // that, \b followed by "old" would read as the word \bold.
    void Word(std::string_view word) {
        out_ += word;
        delimit_ = true;
    }
    void Word(std::string_view word, int value) {
        out_ += word;
        out_ += std::to_string(value);
        delimit_ = true;
    }

    // With first set, left is left out because \pard has just set it; later changes back to left
    // need \ql.
    void WordAlign(Align a, bool first) {
        switch (a) {
        case Align::Left:
            if (!first) Word("\\ql");
            break;
        case Align::Centre: Word("\\qc"); break;
        case Align::Right: Word("\\qr"); break;
        }
    }

    // A format as the words write it.
    struct Words {
        int font = 0, halfPoints = 24, colour = 0, offset = 0;
        bool bold = false, italic = false, underline = false;
    };

    // Converts to table positions and half-points: 240 twips become 24, and 245 do too, as the
    // division truncates. The format's font and colour must be in the tables, or the search gives
    // a position past their end.
    Words Resolve(const CharFormat& f) const {
        Words w;
        w.font =
            static_cast<int>(std::find(fonts_.begin(), fonts_.end(), KeyOf(f)) - fonts_.begin());
        w.halfPoints = f.sizeTwips / 10;
        w.colour = f.autoColour
                       ? 0
                       : static_cast<int>(std::find(colours_.begin(), colours_.end(), f.colour) -
                                          colours_.begin()) +
                             1;
        w.offset = f.offsetTwips / 10;
        w.bold = f.bold;
        w.italic = f.italic;
        w.underline = f.underline;
        return w;
    }

    // Each of the document's formats is resolved once.
    const Words& Written(int index, const CharFormat& f) {
        const auto i = static_cast<std::size_t>(index);
        // Indices arrive in any order, so the gaps stay empty until their format comes up. Growing
        // moves the entries, so a returned reference holds only until the next call.
        if (resolved_.size() <= i) resolved_.resize(i + 1);
        if (!resolved_[i]) resolved_[i] = Resolve(f);
        return *resolved_[i];
    }

    // Writes what changes from the state written so far to w.
    void Switch(const Words& w) {
        // Writes one word for each property that differs. Going from 12 point bold to 14 point
        // regular gives \fs28\b0; a property that stays the same costs nothing.
        if (w.font != state_.font) Word("\\f", w.font);
        if (w.halfPoints != state_.halfPoints) Word("\\fs", w.halfPoints);
        if (w.bold != state_.bold) Word(w.bold ? "\\b" : "\\b0");
        if (w.italic != state_.italic) Word(w.italic ? "\\i" : "\\i0");
        if (w.underline != state_.underline) Word(w.underline ? "\\ul" : "\\ulnone");
        if (w.colour != state_.colour) Word("\\cf", w.colour);
        if (w.offset != state_.offset) {
            if (w.offset > 0)
                Word("\\up", w.offset);
            else if (w.offset < 0)
                Word("\\dn", -w.offset);
            else
                Word("\\up0");
        }
        state_ = w;
    }

    void AppendText(std::u32string_view text, bool body) {
        for (char32_t c : text) {
            if (c == U'\\' || c == U'{' || c == U'}') {
                out_ += '\\';
                out_ += static_cast<char>(c);
                // An escape ends in a character, not a word, so no space is owed after it; a space
                // here would show up as text.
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
    Words state_; // starts as the reader's starting state
    std::vector<std::optional<Words>> resolved_;
};

} // namespace

std::string WriteRtf(const Document& doc, std::size_t from, std::size_t to) {
    // The whole document is written without a copy. A part is sliced out first, so its tables name
    // just the fonts and colours that part uses.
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
    "stylesheet",   "info",      "pict",      "object",    "objdata",
    "fldinst",      "header",    "headerl",   "headerr",   "headerf",
    "footer",       "footerl",   "footerr",   "footerf",   "footnote",
    "annotation",   "atnid",     "atnauthor", "xe",        "tc",
    "txe",          "rxe",       "bkmkstart", "bkmkend",   "pntext",
    "pntxta",       "pntxtb",    "template",  "listtable", "listoverridetable",
    "revtbl",       "rsidtbl",   "generator", "themedata", "colorschememapping",
    "latentstyles", "datastore", "xmlnstbl",  "pgdsctbl",  "fchars",
    "lchars",       "author",    "title",     "subject",   "doccomm",
    "comment",      "keywords",  "company",   "operator",  "falt",
    "panose",       "nonshppict"};

// Text bytes of the body as characters; 0 for the bytes a run of plain text stops at.
const std::array<char32_t, 256>& PlainRunTable() {
    // Built on first use. An entry of 0 means the byte needs the slower path; control bytes keep
    // the 0 they start with, and bytes with no character become U+FFFD so that they are not
    // mistaken for a stop.
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> t{};
        for (int b = 0x20; b < 256; ++b) {
            const char32_t c = Cp1252ToUnicode(static_cast<unsigned char>(b));
            t[static_cast<std::size_t>(b)] = c ? c : U'\uFFFD';
        }
        // These three have a meaning in RTF, and 0x7F is dropped by Char, so the bulk copy must
        // not take them.
        t['\\'] = t['{'] = t['}'] = t[0x7F] = 0;
        return t;
    }();
    return table;
}

const std::array<char32_t, 256>& Cp1252Table() {
    // Unlike the table above it has no stop entries, so escaped braces and hex bytes find their
    // characters here.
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
    // Asked for plain text, the reader skips the signature test, so even input that begins like
    // RTF is taken literally.
    if (limits_.plainText) mode_ = Mode::Text;
    // Push saves no more than maxDepth states, so the stack does not have to grow later.
    stack_.reserve(static_cast<std::size_t>(std::max(1, limits_.maxDepth)));
}

// Accepts input cut at any byte. The two fast paths below handle what lies whole within this
// chunk; everything else goes through Byte, whose progress is kept in members from one call to the
// next.
void RtfReader::Feed(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (mode_ == Mode::Sniffing && i < bytes.size()) {
        sniffed_ += static_cast<char>(bytes[i++]);
        // Compares the bytes so far with the same length of the signature. The first mismatch
        // settles on plain text; "{\rt" at the end of a chunk keeps waiting.
        if (kRtfSignature.substr(0, sniffed_.size()) != sniffed_) {
            mode_ = Mode::Text;
        } else if (sniffed_.size() == kRtfSignature.size()) {
            mode_ = Mode::Rtf;
        }
        if (mode_ != Mode::Sniffing) {
            // The bytes held back are replayed once the mode is known, so the opening brace is
            // pushed as a group, or shown as text in plain mode.
            const std::string head = std::move(sniffed_);
            for (char c : head) Byte(static_cast<std::uint8_t>(c));
        }
    }
    const std::array<char32_t, 256>& table = PlainRunTable();
    // Most bytes of a letter become a character each.
    const std::size_t want = std::min(limits_.maxChars, doc_.Length() + bytes.size());
    // At least doubling the capacity keeps many small chunks from causing a reallocation each.
    if (doc_.Capacity() < want) doc_.Reserve(std::max(want, 2 * doc_.Capacity()));
    while (i < bytes.size()) {
        // Plain text of the body in bulk: most of a letter.
        if (mode_ == Mode::Rtf && lex_ == Lex::Text && state_.dest == Dest::Body &&
            fallbackLeft_ == 0 && highSurrogate_ == 0 && !ended_) {
            // Decoded while scanning, a buffer at a time, straight into the document.
            std::size_t j = i;
            // Stays true while a full buffer was decoded and bytes remain; a stop byte or the end
            // of the chunk ends the loop.
            bool more = true;
            while (more) {
                std::array<char32_t, 512> decoded;
                // Space left under the limit, worked out anew after each append. The inner min
                // keeps the unsigned subtraction from wrapping if the limit is already passed.
                const std::size_t room = limits_.maxChars - std::min(limits_.maxChars, Used());
                const std::size_t stop = std::min(bytes.size(), j + decoded.size());
                std::size_t k = j;
                for (; k < stop; ++k) {
                    const char32_t c = table[bytes[k]];
                    if (c == 0) break;
                    decoded[k - j] = c;
                }
                more = k == stop && k < bytes.size();
                // Bytes beyond the limit are still consumed, just not stored, so the groups that
                // follow are read in step.
                const std::size_t n = std::min(k - j, room);
                if (n) doc_.AppendRun(decoded.data(), n, CurrentIndex());
                j = k;
            }
            if (j > i) {
                i = j;
                continue;
            }
            // Line ends between words are nothing.
            if (bytes[i] == '\r' || bytes[i] == '\n') {
                ++i;
                continue;
            }
        }
        // A whole control word inside this chunk is read in place.
        if (mode_ == Mode::Rtf && lex_ == Lex::Text && bytes[i] == '\\' && i + 1 < bytes.size() &&
            IsLetter(bytes[i + 1])) {
            std::size_t j = i + 1;
            while (j < bytes.size() && IsLetter(bytes[j]) && j - i - 1 < limits_.maxWordLength) ++j;
            // If the word was cut at maxWordLength, a letter still follows here, the completeness
            // test fails and the slow path takes over. Too many digits end the same way.
            const std::size_t wordEnd = j;
            bool negative = false;
            if (j < bytes.size() && bytes[j] == '-') {
                negative = true;
                ++j;
            }
            const std::size_t digitsStart = j;
            std::int64_t number = 0;
            while (j < bytes.size() && IsDigit(bytes[j]) &&
                   static_cast<int>(j - digitsStart) < limits_.maxDigits)
                number = number * 10 + (bytes[j++] - '0');
            // The byte that ends the word must be in this chunk, since more letters or digits
            // could still arrive in the next one. Nothing has been stored yet, so an incomplete
            // word is simply read again by Byte.
            const bool complete = j < bytes.size() && !IsLetter(bytes[j]) && !IsDigit(bytes[j]) &&
                                  (!negative || j > digitsStart);
            if (complete) {
                word_.assign(reinterpret_cast<const char*>(bytes.data()) + i + 1, wordEnd - i - 1);
                wordTooLong_ = false;
                negative_ = negative;
                hasNumber_ = j > digitsStart;
                number_ = number;
                // May switch the lexer to binary after \bin; the loop then passes the data bytes
                // to Byte.
                ControlWord();
                i = j;
                // One space belongs to the word; a second one is text. After \bin this space is
                // not part of the counted data.
                if (bytes[i] == ' ') ++i;
                continue;
            }
        }
        Byte(bytes[i++]);
    }
}

std::size_t RtfReader::Used() const { return doc_.Length(); }

// Gives the document's index for the current format, asking the document once for each generation.
// CurrentFormat must run first, as it is what moves generation_ on.
std::uint16_t RtfReader::CurrentIndex() {
    CurrentFormat();
    if (indexGeneration_ != generation_) {
        // -1 marks a generation whose index has not been asked for yet.
        if (indexByGeneration_.size() <= generation_)
            indexByGeneration_.resize(generation_ + 1, -1);
        int& index = indexByGeneration_[generation_];
        if (index < 0) index = doc_.FormatIndex(formatsByGeneration_[generation_]);
        index_ = static_cast<std::uint16_t>(index);
        indexGeneration_ = generation_;
    }
    return index_;
}

// The lexer, one byte at a time. The state lives in members, so input may stop inside a word, a
// number, a hex pair or binary data and go on later.
void RtfReader::Byte(std::uint8_t c) {
    if (mode_ == Mode::Text) {
        FeedText(c);
        return;
    }
    switch (lex_) {
    case Lex::Binary:
        // ControlWord enters this state only with a count above 0, so the decrement cannot wrap.
        // The bytes are not looked at, braces included.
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
            // Back to Text before Symbol runs, because \' sets the next state itself.
            lex_ = Lex::Text;
            Symbol(c);
        }
        return;
    case Lex::Word:
        if (IsLetter(c)) {
            // Further letters are swallowed but noted, so the shortened word is not taken for a
            // known one.
            if (word_.size() < limits_.maxWordLength)
                word_ += static_cast<char>(c);
            else
                wordTooLong_ = true;
            return;
        }
        // A minus may open a number; hasNumber_ stays false until a digit really follows.
        if (c == '-' && !negative_) {
            negative_ = true;
            lex_ = Lex::Number;
            return;
        }
        if (IsDigit(c)) {
            lex_ = Lex::Number;
            // The same byte is read again as the first digit.
            Byte(c);
            return;
        }
        break;
    case Lex::Number:
        if (IsDigit(c)) {
            hasNumber_ = true;
            // Extra digits are consumed without changing the number, which keeps it bounded.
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
        // Without two hex digits the escape yields nothing, and the byte that broke it is read as
        // usual, so a brace there still closes its group.
        lex_ = Lex::Text;
        TextByte(c);
        return;
    case Lex::Hex2:
        lex_ = Lex::Text;
        if (const int v = HexValue(c); v >= 0) {
            // For \'e9 this is 14 * 16 + 9 = 233. It goes to FeedText, so it counts as one
            // fallback character where one is due.
            FeedText(static_cast<std::uint8_t>(hex_ * 16 + v));
            return;
        }
        TextByte(c);
        return;
    }
    // A control word ended at c: a space belongs to it, anything else is read again.
    lex_ = Lex::Text;
    // The state is set to Text before this call because \bin changes it to Binary, which the next
    // test relies on.
    ControlWord();
    if (lex_ == Lex::Binary) {
        if (c == ' ') return;
        // With no space after \bin's number, this byte is already the first of the data and has to
        // be counted.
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
    // Hex escapes and escaped braces are dealt with before the fallback count below, as FeedText
    // does the counting for them; counting here too would skip twice.
    if (c == '\'') {
        lex_ = Lex::Hex1;
        return;
    }
    if (c == '*') {
        // Remembered for the next control word, which then opens a destination to be skipped.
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
    // A backslash before a line end means a paragraph break, while a bare line end means nothing.
    case '\n': Paragraph(); return;
    default: return; // \- and the rest show nothing
    }
}

void RtfReader::Push() {
    fallbackLeft_ = 0;
    starPending_ = false;
    if (ended_) return;
    ++depth_;
    // Groups beyond the limit are counted but not saved, so their closing braces still match up in
    // Pop.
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
        // Taken before the outer state is restored below, which would lose it.
        finalFormat_ = CurrentFormat();
        haveFinal_ = true;
        ended_ = true;
    }
    // A font entry closed by its brace without a semicolon is complete too; later text must not be
    // added to its name.
    if (state_.dest == Dest::FontTable && fontEntry_ >= 0)
        fonts_[static_cast<std::size_t>(fontEntry_)].complete = true;
    state_ = stack_.back();
    stack_.pop_back();
    --depth_;
    // The restored state may look different, so the cached format no longer counts.
    formatDirty_ = true;
}

void RtfReader::FeedText(std::uint8_t c) {
    if (mode_ == Mode::Text) {
        // A CR makes the break at once and an LF right after it is ignored, so "a\r\nb" has one
        // break and "a\n\nb" two. The flag is a member, so the pair may be split between chunks.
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
        // Text ahead of the first \f in the table belongs to no font.
        if (fontEntry_ < 0) return;
        // The name ends at the semicolon. Control bytes are left out, and bytes past the length
        // limit are dropped while the entry stays open.
        if (Font& f = fonts_[static_cast<std::size_t>(fontEntry_)]; !f.complete) {
            if (c == ';')
                f.complete = true;
            else if (c >= 0x20 && f.face.size() < kFaceNameMax)
                f.face += static_cast<char>(c);
        }
        return;
    case Dest::ColourTable:
        if (c == ';') {
            // Empty entries are stored as well, since \cf refers to colours by position. Those
            // past the limit are dropped.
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
    // At the limit characters are dropped quietly, while reading goes on to the end of the input.
    if (Used() >= limits_.maxChars) return;
    doc_.AppendRun(&c, 1, CurrentIndex());
}

void RtfReader::Paragraph() {
    if (ended_ || state_.dest != Dest::Body) return;
    if (Used() >= limits_.maxChars) return;
    const std::uint16_t f = CurrentIndex();
    // The alignment in force at the end of a paragraph counts for all of it, so it is set on the
    // last paragraph before the break opens a new one.
    doc_.SetLastParagraphAlign(state_.align);
    doc_.AppendBreak(f);
}

// Works out the format for the group state and makes generation_ point at it. The reference holds
// until another format is added.
const CharFormat& RtfReader::CurrentFormat() {
    if (!formatDirty_) return formatsByGeneration_[generation_];
    formatDirty_ = false;
    const int number = state_.font >= 0 ? state_.font : defaultFont_;
    int font = -1;
    // There is no early exit, so when two entries carry the same number the later one wins.
    for (std::size_t k = 0; k < fonts_.size(); ++k)
        if (fonts_[k].number == number) font = static_cast<int>(k);
    // An unknown number falls back to the default font. If that is missing too, font stays -1 and
    // the face is the one a new CharFormat has.
    if (font < 0)
        for (std::size_t k = 0; k < fonts_.size(); ++k)
            if (fonts_[k].number == defaultFont_) font = static_cast<int>(k);
    int colour = -1;
    // Colour 0, a position outside the table and an entry with no component set all mean
    // automatic.
    if (state_.colour > 0 && static_cast<std::size_t>(state_.colour) < colours_.size()) {
        const Colour& c = colours_[static_cast<std::size_t>(state_.colour)];
        if (c.r >= 0 || c.g >= 0 || c.b >= 0) colour = state_.colour;
    }
    // The key holds resolved positions, not the numbers as written, so an unknown font and the
    // default font share one format.
    const Key key{font,        state_.halfPoints, colour,          state_.offsetHalfPoints,
                  state_.bold, state_.italic,     state_.underline};
    // A letter switches between a few formats; each is made once. The tables may still grow
    // while a font entry is read, so the cache forgets what it made when they do.
    if (fonts_.size() != cachedFonts_ || colours_.size() != cachedColours_) {
        known_.clear();
        cachedFonts_ = fonts_.size();
        cachedColours_ = colours_.size();
    }
    for (const auto& [k, generation] : known_)
        if (k == key) {
            generation_ = generation;
            return formatsByGeneration_[generation];
        }
    CharFormat f;
    if (font >= 0) {
        const Font& entry = fonts_[static_cast<std::size_t>(font)];
        f.face = entry.face;
        f.charset = entry.charset;
        f.pitchFamily = entry.pitchFamily;
    }
    // Half-points to twips: 24 becomes 240, or 12 points. The writer divides by the same 10.
    f.sizeTwips = state_.halfPoints * 10;
    f.bold = state_.bold;
    f.italic = state_.italic;
    f.underline = state_.underline;
    if (colour > 0) {
        const Colour& c = colours_[static_cast<std::size_t>(colour)];
        f.autoColour = false;
        f.colour = RGB(static_cast<BYTE>(std::max(0, c.r)), static_cast<BYTE>(std::max(0, c.g)),
                       static_cast<BYTE>(std::max(0, c.b)));
    }
    f.offsetTwips = state_.offsetHalfPoints * 10;
    // Formats are only appended, so earlier generations and the indices kept for them remain
    // valid.
    generation_ = formatsByGeneration_.size();
    formatsByGeneration_.push_back(Normalised(std::move(f)));
    // Beyond 64 remembered formats new ones still work; they are just made again when next needed,
    // and the search above stays short.
    if (known_.size() < 64) known_.emplace_back(key, generation_);
    return formatsByGeneration_[generation_];
}

namespace {

// What a control word does to the reader. Words with the same effect here share one value, so
// ControlWord needs one case for them.
enum class Op : std::uint8_t {
    Unknown,
    Bin,
    Skip,
    FontTable,
    ColourTable,
    Deff,
    Font,
    Family,
    Charset,
    Pitch,
    Red,
    Green,
    Blue,
    Par,
    Tab,
    Symbol,
    Unicode,
    UnicodeSkip,
    Plain,
    Pard,
    Left,
    Centre,
    Right,
    Bold,
    Italic,
    Underline,
    NoUnderline,
    Size,
    Colour,
    Up,
    Down,
    NoOffset
};

struct WordInfo {
    Op op = Op::Unknown;
    char32_t symbol = 0; // Op::Symbol: the character; Op::Family: the family
};

// Finds the action for a word without its backslash; letter case counts. The result refers to
// static data and stays valid.
const WordInfo& Lookup(std::string_view word) {
    static const std::unordered_map<std::string_view, WordInfo> table = [] {
        std::unordered_map<std::string_view, WordInfo> t;
        for (std::string_view d : kSkippedDestinations) t[d] = {Op::Skip};
        t["bin"] = {Op::Bin};
        t["fonttbl"] = {Op::FontTable};
        t["colortbl"] = {Op::ColourTable};
        t["deff"] = {Op::Deff};
        t["f"] = {Op::Font};
        const char* families[] = {"fnil",    "froman", "fswiss", "fmodern",
                                  "fscript", "fdecor", "ftech",  "fbidi"};
        // The position is the family number, matching kFamilyWords; the last two have no word
        // there and count as 0.
        for (int k = 0; k < 8; ++k)
            t[families[k]] = {Op::Family, static_cast<char32_t>(k <= 5 ? k : 0)};
        t["fcharset"] = {Op::Charset};
        t["fprq"] = {Op::Pitch};
        t["red"] = {Op::Red};
        t["green"] = {Op::Green};
        t["blue"] = {Op::Blue};
        // Line, page and table row ends all become paragraph breaks, and a table cell becomes a
        // tab, since the model has no tables or pages.
        for (const char* w : {"par", "line", "page", "row"}) t[w] = {Op::Par};
        for (const char* w : {"tab", "cell"}) t[w] = {Op::Tab};
        t["emdash"] = {Op::Symbol, 0x2014};
        t["endash"] = {Op::Symbol, 0x2013};
        t["lquote"] = {Op::Symbol, 0x2018};
        t["rquote"] = {Op::Symbol, 0x2019};
        t["ldblquote"] = {Op::Symbol, 0x201C};
        t["rdblquote"] = {Op::Symbol, 0x201D};
        t["bullet"] = {Op::Symbol, 0x2022};
        t["emspace"] = {Op::Symbol, U' '};
        t["enspace"] = {Op::Symbol, U' '};
        t["u"] = {Op::Unicode};
        t["uc"] = {Op::UnicodeSkip};
        t["plain"] = {Op::Plain};
        t["pard"] = {Op::Pard};
        t["ql"] = {Op::Left};
        // Justified text has no counterpart in the model and is read as left.
        t["qj"] = {Op::Left};
        t["qc"] = {Op::Centre};
        t["qr"] = {Op::Right};
        t["b"] = {Op::Bold};
        t["i"] = {Op::Italic};
        for (const char* w : {"ul", "uld", "uldb", "ulw", "uldash", "ulwave", "ulth", "uldashd"})
            t[w] = {Op::Underline};
        t["ulnone"] = {Op::NoUnderline};
        t["fs"] = {Op::Size};
        t["cf"] = {Op::Colour};
        t["up"] = {Op::Up};
        t["super"] = {Op::Up};
        t["dn"] = {Op::Down};
        t["sub"] = {Op::Down};
        t["nosupersub"] = {Op::NoOffset};
        return t;
    }();
    static const WordInfo unknown;
    // The words of nearly every letter, before the table.
    static const WordInfo kPar{Op::Par}, kBold{Op::Bold}, kItalic{Op::Italic}, kColour{Op::Colour},
        kFont{Op::Font}, kSize{Op::Size}, kUnicode{Op::Unicode};
    // Answers for the commonest words without hashing. They must agree with their table entries,
    // as the table is not asked for them.
    switch (word.size()) {
    case 1:
        if (word[0] == 'b') return kBold;
        if (word[0] == 'i') return kItalic;
        if (word[0] == 'f') return kFont;
        if (word[0] == 'u') return kUnicode;
        break;
    case 2:
        if (word == "cf") return kColour;
        if (word == "fs") return kSize;
        break;
    case 3:
        if (word == "par") return kPar;
        break;
    default: break;
    }
    const auto it = table.find(word);
    return it == table.end() ? unknown : it->second;
}

} // namespace

// Carries out one complete control word. The order of the checks matters: binary data first, then
// skipping, then the tables, and last the body's own words.
void RtfReader::ControlWord() {
    // An overlong word counts as unknown, whatever its first letters spell.
    const WordInfo& info = wordTooLong_ ? Lookup({}) : Lookup(word_);
    const std::int64_t value = negative_ ? -number_ : number_;
    // Half the int range leaves room for later sums such as n + 65536.
    const int n = static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN / 2, INT_MAX / 2));
    const bool has = hasNumber_;
    const bool star = starPending_;
    starPending_ = false;
    // Handled even in skipped groups, in fallback text and after the end, because the data may
    // contain braces and backslashes that would upset the group count if read as RTF.
    if (info.op == Op::Bin) {
        if (value > 0) {
            binaryLeft_ = static_cast<std::uint64_t>(value);
            lex_ = Lex::Binary;
        }
        return;
    }
    if (ended_) return;
    // A whole control word, with its number, counts as one fallback character.
    if (fallbackLeft_ > 0) {
        --fallbackLeft_;
        return;
    }
    // Nothing inside a skipped group acts; the closing brace brings the old destination back from
    // the stack.
    if (state_.dest == Dest::Skip) return;
    if (star || info.op == Op::Skip) {
        // Only the destinations this reader knows are read; \* ones are all optional.
        state_.dest = Dest::Skip;
        return;
    }
    switch (info.op) {
    case Op::FontTable:
        state_.dest = Dest::FontTable;
        // No font is open until the first \f in the table.
        fontEntry_ = -1;
        return;
    case Op::ColourTable:
        state_.dest = Dest::ColourTable;
        colourEntry_ = Colour{};
        return;
    case Op::Deff:
        defaultFont_ = n;
        // Text with no font of its own resolves through the default, so its format may have
        // changed.
        formatDirty_ = true;
        return;
    default: break;
    }
    // Nested groups in the table inherit this destination from the copied state, so entries with
    // and without braces of their own both arrive here.
    if (state_.dest == Dest::FontTable || state_.dest == Dest::FontEntry) {
        Font* f = fontEntry_ >= 0 ? &fonts_[static_cast<std::size_t>(fontEntry_)] : nullptr;
        if (info.op == Op::Font) {
            if (f) f->complete = true;
            if (fonts_.size() >= limits_.maxFonts) {
                // With no entry open, the name and settings of the surplus font are ignored rather
                // than added to the one before.
                fontEntry_ = -1;
                return;
            }
            fonts_.push_back(Font{n, {}, 0, 0, false});
            fontEntry_ = static_cast<int>(fonts_.size() - 1);
            formatDirty_ = true;
            return;
        }
        if (!f) return;
        // Family and pitch share one byte, so each keeps the other's bits: \fswiss and \fprq2 give
        // 0x22, from which the writer makes the same two words.
        if (info.op == Op::Family)
            f->pitchFamily = static_cast<BYTE>((info.symbol << 4) | (f->pitchFamily & 3));
        else if (info.op == Op::Charset)
            f->charset = static_cast<BYTE>(std::clamp(n, 0, 255));
        else if (info.op == Op::Pitch)
            f->pitchFamily = static_cast<BYTE>((f->pitchFamily & 0xF0) | std::clamp(n, 0, 2));
        return;
    }
    if (state_.dest == Dest::ColourTable) {
        const int v = std::clamp(n, 0, 255);
        if (info.op == Op::Red)
            colourEntry_.r = v;
        else if (info.op == Op::Green)
            colourEntry_.g = v;
        else if (info.op == Op::Blue)
            colourEntry_.b = v;
        return;
    }
    // The body.
    const bool on = !has || n != 0;
    switch (info.op) {
    case Op::Par: Paragraph(); return;
    case Op::Tab: Char(U'\t'); return;
    case Op::Symbol: Char(info.symbol); return;
    case Op::Unicode: {
        // Undoes the signed form: -10179 becomes 55357, or 0xD83D.
        const int unit = n < 0 ? n + 65536 : n;
        char32_t c = 0xFFFD;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (highSurrogate_) {
                highSurrogate_ = 0;
                Char(U'\uFFFD');
            }
            c = 0;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF && highSurrogate_) {
            // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + static_cast<char32_t>(unit - 0xDC00);
            // Cleared before Char is called, which would otherwise put U+FFFD ahead of the
            // finished character.
            highSurrogate_ = 0;
        } else if (unit >= 0 && unit <= 0xFFFF) {
            c = static_cast<char32_t>(unit);
        }
        if (c)
            Char(IsKeepableCodePoint(c) ? c : U'\uFFFD');
        else
            highSurrogate_ = static_cast<std::uint32_t>(unit);
        // Set after the character is out. The fallback between two surrogate halves is skipped
        // without reaching Char, so the waiting half survives it.
        fallbackLeft_ = state_.unicodeSkip;
        return;
    }
    // Part of the group state, so it returns to its former value when the group closes.
    case Op::UnicodeSkip: state_.unicodeSkip = std::clamp(n, 0, 8); return;
    case Op::Pard:
    // Alignment is no part of the character format, so these return without marking it as changed.
    case Op::Left: state_.align = Align::Left; return;
    case Op::Centre: state_.align = Align::Centre; return;
    case Op::Right: state_.align = Align::Right; return;
    case Op::Plain:
        // -1 stands for the default font, looked up when the format is next needed. Alignment and
        // the fallback count are left alone.
        state_.font = -1;
        state_.halfPoints = 24;
        state_.bold = state_.italic = state_.underline = false;
        state_.colour = 0;
        state_.offsetHalfPoints = 0;
        break;
    // A bare \b or a non-zero number turns it on, \b0 turns it off; italic and underline work
    // alike.
    case Op::Bold: state_.bold = on; break;
    case Op::Italic: state_.italic = on; break;
    case Op::Underline: state_.underline = on; break;
    case Op::NoUnderline: state_.underline = false; break;
    case Op::Font: state_.font = std::max(0, n); break;
    case Op::Size:
        state_.halfPoints = has ? std::clamp(n, kMinSizeTwips / 10, kMaxSizeTwips / 10) : 24;
        break;
    case Op::Colour: state_.colour = std::max(0, n); break;
    // Without a number, as with \super, the shift is 6 half-points, or 60 twips. A negative number
    // is clamped to 0 instead of changing direction.
    case Op::Up: state_.offsetHalfPoints = std::clamp(has ? n : 6, 0, kMaxOffsetTwips / 10); break;
    case Op::Down:
        state_.offsetHalfPoints = -std::clamp(has ? n : 6, 0, kMaxOffsetTwips / 10);
        break;
    case Op::NoOffset: state_.offsetHalfPoints = 0; break;
    default: return;
    }
    // The cases that break out of the switch changed the look of the text; the new format is
    // worked out only when something uses it.
    formatDirty_ = true;
}

Document RtfReader::Finish() {
    // Input that ended while it still matched the signature, such as "{\r", was too short to be
    // RTF and is taken as text.
    if (mode_ == Mode::Sniffing) {
        mode_ = Mode::Text;
        const std::string head = std::move(sniffed_);
        for (char c : head) Byte(static_cast<std::uint8_t>(c));
    }
    if (mode_ == Mode::Text) return std::move(doc_);
    // The outermost group was not closed, so the state at the end of the input serves as the final
    // one.
    if (!haveFinal_) {
        finalAlign_ = state_.align;
        finalFormat_ = CurrentFormat();
    }
    doc_.SetLastParagraphAlign(finalAlign_);
    doc_.SetEndFormat(finalFormat_);
    return std::move(doc_);
}

Document ReadRtf(std::span<const std::uint8_t> bytes, RtfLimits limits) {
    // Reads input that is already complete as a single chunk, with the same result as feeding it
    // in pieces.
    RtfReader reader(limits);
    reader.Feed(bytes);
    return reader.Finish();
}

} // namespace richedit
