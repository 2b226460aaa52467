#pragma once
// The rich text model behind the edit controls, the RTF reader and writer and the paginator:
// characters (Unicode; '\r' ends a paragraph), one character format per character, one alignment
// per paragraph, and the format of the final paragraph mark.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/win.h"

namespace richedit {

constexpr char32_t kParagraphBreak = U'\r';
constexpr std::size_t kFaceNameMax = 31;
// Sizes and offsets are kept in half points (10 twips), as RTF stores them.
constexpr int kMinSizeTwips = 20;
constexpr int kMaxSizeTwips = 16380;
constexpr int kMaxOffsetTwips = 16380;

struct CharFormat {
    std::string face = "Arial"; // Windows-1252, at most kFaceNameMax bytes
    int sizeTwips = 200;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool autoColour = true;
    COLORREF colour = 0; // only when not automatic
    int offsetTwips = 0; // up when positive
    BYTE charset = 0;
    BYTE pitchFamily = 0x22; // variable pitch, swiss

    bool operator==(const CharFormat&) const = default;
};

// The model's own forms: face cut to 31 bytes, sizes and offsets in whole half points and in
// range, colour 0 when automatic, a pitch and family RTF can name.
CharFormat Normalised(CharFormat f);

enum class Align : std::uint8_t { Left, Centre, Right };

class Document {
public:
    Document();

    std::size_t Length() const { return text_.size(); }
    bool Empty() const { return text_.empty(); }
    char32_t At(std::size_t pos) const { return text_[pos]; }
    std::u32string_view Text() const { return text_; }
    const CharFormat& FormatAt(std::size_t pos) const { return formats_[fmt_[pos]]; }
    // Same index, same format: lets loops find run ends without comparing formats.
    std::uint16_t FormatIndexAt(std::size_t pos) const { return fmt_[pos]; }
    const CharFormat& EndFormat() const { return formats_[endFmt_]; }

    std::size_t ParagraphCount() const { return align_.size(); }
    std::size_t ParagraphOf(std::size_t pos) const;
    // First position of paragraph n, and the position of its break (Length() for the last).
    std::size_t ParagraphStart(std::size_t n) const;
    std::size_t ParagraphEnd(std::size_t n) const;
    Align ParagraphAlign(std::size_t n) const { return align_[n]; }

    // Inserts at pos (clamped); '\r' starts a new paragraph with the alignment of the one it
    // splits. Characters below 0x20 other than '\t' and '\r' are not kept. Returns how many
    // characters went in.
    std::size_t Insert(std::size_t pos, std::u32string_view text, const CharFormat& format);
    // Inserts another document (its formats and alignments) at pos.
    std::size_t InsertDocument(std::size_t pos, const Document& other, std::size_t maxChars);
    void Erase(std::size_t from, std::size_t to);
    // Applies the masked fields of `format` (CFM_ bits) to [from, to); the final paragraph mark
    // too when to is Length() and includeEnd is set.
    void ApplyFormat(std::size_t from, std::size_t to, DWORD mask, const CharFormat& format,
                     bool includeEnd = false);
    void SetEndFormat(const CharFormat& format);
    // Appends characters that are already known to be kept (the RTF reader's fast path); a '\r'
    // starts a paragraph ranged like the one before it.
    void Append(std::u32string_view text, const CharFormat& format);
    void SetLastParagraphAlign(Align align) { align_.back() = align; }
    // The bulk form for readers: a format's index, and characters without paragraph breaks
    // appended in the format of an index it gave.
    std::uint16_t FormatIndex(const CharFormat& format) { return Intern(format); }
    void AppendRun(const char32_t* text, std::size_t n, std::uint16_t formatIndex) {
        text_.append(text, n);
        fmt_.resize(fmt_.size() + n, formatIndex);
    }
    void AppendBreak(std::uint16_t formatIndex) {
        text_ += kParagraphBreak;
        fmt_.push_back(formatIndex);
        align_.push_back(align_.back());
    }
    std::size_t Capacity() const { return text_.capacity(); }
    void Reserve(std::size_t chars) {
        text_.reserve(chars);
        fmt_.reserve(chars);
    }
    void SetAlign(std::size_t firstParagraph, std::size_t lastParagraph, Align align);
    void Clear();

    // [from, to) as a document of its own.
    Document Slice(std::size_t from, std::size_t to) const;

    bool operator==(const Document& other) const;

private:
    std::uint16_t Intern(const CharFormat& format);
    void CompactFormats();

    std::u32string text_;
    std::vector<std::uint16_t> fmt_;
    std::vector<CharFormat> formats_;
    std::uint16_t endFmt_ = 0;
    std::vector<Align> align_;
};

// Plain text helpers: Windows-1252 and UTF-8 (invalid sequences become U+FFFD).
std::u32string FromCp1252(std::string_view bytes);
std::string ToCp1252(std::u32string_view text, char fallback = '?');
std::string ToUtf8(std::u32string_view text);
std::u32string FromUtf8(std::string_view text);
// The Windows-1252 byte of a code point, or 0 when it has none.
unsigned char Cp1252Byte(char32_t c);
// Code points a document keeps: no surrogates, no non-characters, nothing above U+10FFFF.
bool IsKeepableCodePoint(char32_t c);

} // namespace richedit
