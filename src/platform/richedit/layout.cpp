/*
 * Breaks a range of a document into lines and pages, then turns them into text runs and caret
 * positions. LayOut measures characters through Advance, sizes each line with Finish and returns a
 * Page; Fragments, XOf and PositionAt walk its lines again with the same advances and tab rule, so
 * drawing and caret agree with the breaks. Metrics are cached by format index and not refreshed,
 * so a Layout serves one unchanged state of its document.
 */
#include "platform/richedit/layout.h"

#include <algorithm>
#include <cmath>

namespace richedit {

namespace {
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The next stop lies strictly after x: 700 gives 20 and 720 gives a full 720, so a tab is never
// zero wide.
double TabAdvance(double x) { return (std::floor(x / kTabStopTwips) + 1) * kTabStopTwips - x; }
} // namespace

const Layout::Metrics& Layout::MetricsOfFormat(const CharFormat& f) {
    // The next call on the thread overwrites this, so MetricsOf copies the result into its cache.
    static thread_local Metrics scratch;
    scratch = Metrics{};
    scratch.design = GetFontDesign(f.face, f.bold, f.italic);
    scratch.scale = static_cast<double>(f.sizeTwips) / DesignUnitsPerEm(scratch.design);
    scratch.ascent = static_cast<int>(std::ceil(DesignAscent(scratch.design) * scratch.scale));
    scratch.descent = static_cast<int>(std::ceil(DesignDescent(scratch.design) * scratch.scale));
    scratch.offset = f.offsetTwips;
    return scratch;
}

const Layout::Metrics& Layout::MetricsOf(std::size_t pos) {
    if (pos >= doc_.Length()) {
        if (!endKnown_) {
            endMetrics_ = MetricsOfFormat(doc_.EndFormat());
            endKnown_ = true;
        }
        return endMetrics_;
    }
    const int index = doc_.FormatIndexAt(pos);
    if (index == lastIndex_) return *last_;
    const auto i = static_cast<std::size_t>(index);
    if (byIndex_.size() <= i) {
        byIndex_.resize(i + 1);
        known_.resize(i + 1, false);
    }
    if (!known_[i]) {
        byIndex_[i] = MetricsOfFormat(doc_.FormatAt(pos));
        known_[i] = true;
    }
    // Set together after any resize, which may have moved the entry last_ pointed to.
    lastIndex_ = index;
    last_ = &byIndex_[i];
    return *last_;
}

double Layout::Advance(std::size_t pos) {
    const char32_t c = doc_.At(pos);
    // A tab's width depends on where it starts, so callers that place text use TabAdvance instead.
    if (c == kParagraphBreak || c == U'\t') return 0;
    const Metrics& m = MetricsOf(pos);
    return DesignAdvance(m.design, c) * m.scale;
}

double Layout::Measure(std::size_t from, std::size_t to) {
    to = std::min(to, doc_.Length());
    double sum = 0;
    for (std::size_t k = from; k < to; ++k) sum += Advance(k);
    return sum;
}

void Layout::Finish(Line& line) {
    int above = 0, below = 0;
    int lastIndex = -1;
    auto take = [&](const Metrics& m) {
        // Raised text needs more room above but gives none back below: ascent 180, descent 40 and
        // offset 60 take 240 and 40, while offset -60 takes 180 and 100.
        above = std::max(above, m.ascent + std::max(0, m.offset));
        below = std::max(below, m.descent + std::max(0, -m.offset));
    };
    if (line.start == line.end) take(MetricsOf(line.start));
    for (std::size_t k = line.start; k < line.end; ++k) {
        if (doc_.FormatIndexAt(k) == lastIndex) continue;
        lastIndex = doc_.FormatIndexAt(k);
        take(MetricsOf(k));
    }
    line.ascent = above;
    line.height = std::max(1, above + below);
}

Page Layout::LayOut(std::size_t start, std::size_t end, int width, int height) {
    Page page;
    end = std::min(end, doc_.Length());
    start = std::min(start, end);
    page.start = start;
    int y = 0;
    std::size_t pos = start;
    const std::size_t paragraphOfStart = doc_.ParagraphOf(start);
    std::size_t paragraph = paragraphOfStart;
    while (pos < end) {
        Line line;
        line.start = pos;
        // x counts every advance, xSolid leaves out trailing spaces, and breakWidth is xSolid at
        // the last break. With width 1000, letters of 200 and spaces of 100, "aaa bbb" overflows
        // at the second b, so the line ends after the space and counts as 600 wide.
        double x = 0, xSolid = 0, breakWidth = 0;
        std::size_t lastBreak = kNone, k = pos, lineEnd = end;
        bool endsParagraph = false;
        while (k < end) {
            const char32_t c = doc_.At(k);
            if (c == kParagraphBreak) {
                lineEnd = k + 1;
                endsParagraph = true;
                break;
            }
            if (c == U' ') {
                // Spaces hang past the edge; the line may break after them.
                if (lastBreak != k) breakWidth = xSolid;
                x += Advance(k);
                lastBreak = ++k;
                continue;
            }
            const double w = c == U'\t' ? TabAdvance(x) : Advance(k);
            // k > pos keeps at least one character on the line, so one wider than the area cannot
            // stall the loop.
            if (x + w > width && k > pos) {
                lineEnd = lastBreak != kNone ? lastBreak : k;
                break;
            }
            x += w;
            xSolid = x;
            ++k;
            if (c == U'\t') {
                breakWidth = xSolid;
                lastBreak = k;
            }
        }
        line.end = lineEnd;
        const double visible = (lineEnd == lastBreak && !endsParagraph) ? breakWidth : xSolid;
        Finish(line);
        const int room = width - static_cast<int>(std::lround(visible));
        switch (doc_.ParagraphAlign(paragraph)) {
        case Align::Left: line.left = 0; break;
        case Align::Centre: line.left = std::max(0, room / 2); break;
        case Align::Right: line.left = std::max(0, room); break;
        }
        // pos has not moved yet, so a refused line starts the next page. The first line goes in
        // whatever its height.
        if (!page.lines.empty() && height >= 0 && y + line.height > height) break;
        line.top = y;
        y += line.height;
        page.lines.push_back(line);
        pos = lineEnd;
        // Counting along avoids ParagraphOf, which would scan the text from its start for each
        // line.
        if (endsParagraph) ++paragraph;
    }
    page.next = pos;
    return page;
}

std::vector<Fragment> Layout::Fragments(const Page& page) {
    std::vector<Fragment> out;
    for (const Line& line : page.lines) {
        double x = 0;
        Fragment* open = nullptr;
        int openIndex = -1;
        for (std::size_t k = line.start; k < line.end; ++k) {
            const char32_t c = doc_.At(k);
            if (c == kParagraphBreak) break;
            if (c == U'\t') {
                x += TabAdvance(x);
                open = nullptr;
                continue;
            }
            const int index = doc_.FormatIndexAt(k);
            if (!open || index != openIndex) {
                const Metrics& m = MetricsOf(k);
                Fragment f;
                f.x = line.left + static_cast<int>(std::lround(x));
                // y grows downwards, so a positive offset makes the baseline smaller.
                f.baseline = line.top + line.ascent - m.offset;
                f.format = doc_.FormatAt(k);
                out.push_back(std::move(f));
                open = &out.back();
                openIndex = index;
            }
            const double w = Advance(k);
            open->text += c;
            x += w;
            // Both edges are rounded from the running x, so neighbouring runs meet: two of 100.4
            // start at 0 and 100 and are 100 and 101 wide.
            open->width = line.left + static_cast<int>(std::lround(x)) - open->x;
        }
    }
    return out;
}

int Layout::XOf(const Line& line, std::size_t pos) {
    double x = 0;
    for (std::size_t k = line.start; k < std::min(pos, line.end); ++k)
        x += doc_.At(k) == U'\t' ? TabAdvance(x) : Advance(k);
    return line.left + static_cast<int>(std::lround(x));
}

std::size_t Layout::PositionAt(const Line& line, int target) {
    double x = line.left;
    std::size_t last = line.end;
    // The position after the break belongs to the next line, so the caret stops before it.
    if (last > line.start && doc_.At(last - 1) == kParagraphBreak) --last;
    for (std::size_t k = line.start; k < last; ++k) {
        // Tab stops count from the line's own start, so the alignment's offset is taken off.
        const double w = doc_.At(k) == U'\t' ? TabAdvance(x - line.left) : Advance(k);
        // The middle of a character decides: on one from 0 to 100, 49 gives the position before it
        // and 50 moves on.
        if (target < x + w / 2) return k;
        x += w;
    }
    return last;
}

} // namespace richedit
