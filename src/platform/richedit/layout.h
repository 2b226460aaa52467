#pragma once
// The one paginator: lines and pages of a document laid out in twips with the layer's fonts. The
// edit controls move the caret by its lines, EM_FORMATRANGE prints its pages, so the pages a test
// sees headless are the pages a printer gets.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/richedit/document.h"

namespace richedit {

constexpr int kTabStopTwips = 720;

struct Line {
    std::size_t start = 0; // first character
    std::size_t end = 0;   // one past the last, the paragraph break included
    int top = 0;           // twips from the top of the area
    int ascent = 0;
    int height = 0;
    int left = 0; // where the first character starts (the alignment's offset)
};

struct Page {
    std::size_t start = 0;
    std::size_t next = 0; // the first character not on the page
    std::vector<Line> lines;
};

// A piece of one line in one format, placed by its baseline (twips from the area's corner).
struct Fragment {
    int x = 0;
    int baseline = 0;
    int width = 0;
    std::u32string text;
    CharFormat format;
};

class Layout {
public:
    explicit Layout(const Document& doc) : doc_(doc) {}

    // Lines of [start, end) that fit in width x height (at least one line, so a page always
    // moves on); height < 0 is no bound.
    Page LayOut(std::size_t start, std::size_t end, int width, int height);
    // What to draw of a page: text runs without tabs and breaks.
    std::vector<Fragment> Fragments(const Page& page);
    // The x of the caret before position pos on a line, and the position nearest x.
    int XOf(const Line& line, std::size_t pos);
    std::size_t PositionAt(const Line& line, int x);
    // The sum of the advances of [from, to), tabs and breaks as 0: what measuring once costs.
    double Measure(std::size_t from, std::size_t to);

private:
    struct Metrics {
        const FontDesign* design = nullptr;
        double scale = 0; // twips per font unit
        int ascent = 0, descent = 0;
        int offset = 0;
    };
    const Metrics& MetricsOf(std::size_t pos);
    const Metrics& MetricsOfFormat(const CharFormat& f);
    double Advance(std::size_t pos);
    void Finish(Line& line);

    const Document& doc_;
    std::vector<Metrics> byIndex_;
    std::vector<bool> known_;
    Metrics endMetrics_;
    bool endKnown_ = false;
    // The index of the last position looked up, to skip the table on runs.
    int lastIndex_ = -1;
    const Metrics* last_ = nullptr;
};

} // namespace richedit
