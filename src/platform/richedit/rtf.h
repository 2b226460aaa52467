#pragma once
// RTF for letters, files and the clipboard. The writer's output is what a Rich Edit 1.0 reader
// takes: \ansicpg1252, a font and a colour table, \ql \qc \qr, \b \i \ul \fs \f \cf \up \dn,
// \'hh for Windows-1252 and \uN with a '?' fallback for the rest.
//
// The reader takes its input in chunks of any size. RTF comes from other players, so it knows
// only the control words it acts on: every other destination (\*, \pict, \object, \fldinst ...)
// is skipped, a field shows its result and nothing else, and every count has a bound (group
// depth, control word and number lengths, \bin, the font and colour tables, face names, sizes,
// and the characters a control takes).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/richedit/document.h"

namespace richedit {

// The RTF of [from, to) of the document.
std::string WriteRtf(const Document& doc, std::size_t from = 0, std::size_t to = SIZE_MAX);

struct RtfLimits {
    std::size_t maxChars = 32767;   // characters kept in the document
    int maxDepth = 64;              // deeper groups share the state of the deepest kept one
    std::size_t maxWordLength = 32; // letters of a control word; longer ones are unknown words
    int maxDigits = 10;             // digits of a parameter; more are read but ignored
    std::size_t maxFonts = 256;
    std::size_t maxColours = 256;
    bool plainText = false; // read the input as plain text even when it looks like RTF
};

class RtfReader {
public:
    explicit RtfReader(RtfLimits limits = {});
    RtfReader(const RtfReader&) = delete;
    RtfReader& operator=(const RtfReader&) = delete;

    // Any chunking gives the same document.
    void Feed(std::span<const std::uint8_t> bytes);
    // Ends the input and returns the document read (an unclosed group is taken as closed).
    Document Finish();
    // True when the input began with "{\rtf"; plain text otherwise (decided after a few bytes).
    bool IsRtf() const { return mode_ == Mode::Rtf; }

private:
    enum class Mode { Sniffing, Rtf, Text };
    enum class Dest : std::uint8_t { Body, FontTable, FontEntry, ColourTable, Skip };
    enum class Lex : std::uint8_t { Text, Backslash, Word, Number, Hex1, Hex2, Binary };

    struct State {
        Dest dest = Dest::Body;
        int font = -1; // font number as written, -1 the default
        int halfPoints = 24;
        bool bold = false, italic = false, underline = false;
        int colour = 0;
        int offsetHalfPoints = 0;
        Align align = Align::Left;
        int unicodeSkip = 1;
    };
    struct Font {
        int number = 0;
        std::string face;
        BYTE charset = 0;
        BYTE pitchFamily = 0;
        bool complete = false;
    };
    struct Colour {
        int r = -1, g = -1, b = -1;
    };

    void Byte(std::uint8_t c);
    void TextByte(std::uint8_t c);
    void Symbol(std::uint8_t c);
    void ControlWord();
    void Push();
    void Pop();
    void Char(char32_t c);
    void Paragraph();
    void FeedText(std::uint8_t c);
    std::size_t Used() const;
    std::uint16_t CurrentIndex();
    const CharFormat& CurrentFormat();

    RtfLimits limits_;
    Mode mode_ = Mode::Sniffing;
    std::string sniffed_;
    Lex lex_ = Lex::Text;
    std::string word_;
    bool wordTooLong_ = false;
    bool negative_ = false;
    bool hasNumber_ = false;
    int digits_ = 0;
    std::int64_t number_ = 0;
    int hex_ = 0;
    std::uint64_t binaryLeft_ = 0;
    bool starPending_ = false; // \* seen: the next control word opens a skipped destination
    bool lastWasCr_ = false;   // plain text: CR LF is one break
    int depth_ = 0;            // groups open, counting those past the bound
    bool ended_ = false;       // the outermost group closed
    int fallbackLeft_ = 0;     // characters of a \u fallback still to skip
    std::vector<State> stack_;
    State state_;
    int defaultFont_ = 0;
    std::vector<Font> fonts_;
    int fontEntry_ = -1; // index into fonts_ being read
    std::vector<Colour> colours_;
    Colour colourEntry_;
    std::uint32_t highSurrogate_ = 0;
    Document doc_;
    bool formatDirty_ = true;
    // Formats made so far, numbered; generation_ is the number of the state's format while
    // formatDirty_ is clear.
    struct Key {
        int font, halfPoints, colour, offset;
        bool bold, italic, underline;
        bool operator==(const Key&) const = default;
    };
    std::vector<std::pair<Key, std::uint64_t>> known_;
    std::vector<CharFormat> formatsByGeneration_;
    std::vector<int> indexByGeneration_; // the document's index of each, -1 until used
    std::size_t cachedFonts_ = 0, cachedColours_ = 0;
    std::uint64_t generation_ = static_cast<std::uint64_t>(-1);
    std::uint64_t indexGeneration_ = static_cast<std::uint64_t>(-2);
    std::uint16_t index_ = 0; // the document's index of that format, while indexGeneration_ matches
    bool haveFinal_ = false;  // the document's group closed: its last state is kept below
    Align finalAlign_ = Align::Left;
    CharFormat finalFormat_;
};

// Reads a whole RTF (or plain text) buffer.
Document ReadRtf(std::span<const std::uint8_t> bytes, RtfLimits limits = {});

} // namespace richedit
