/*
 * Wraps coloured messages into a fixed store of lines, draws them with a scroll bar in the
 * off-screen buffer and pastes the result to the display. WrapText picks where each line is cut
 * and AppendLine stores the piece, while firstVisible_ decides what DrawLines and DrawThumb show.
 * While the view follows the end, firstVisible_ is the line count minus the visible rows, so it is
 * negative until the rows are full. TextWindowMouseProc records a press in g_textWindowPress, and
 * TextWindowRepeatTick reads that record to repeat a held arrow or track. Repainting the track
 * wipes the thumb, and repainting the thumb wipes its padlock, so they are drawn in that order.
 */
#include "toolkit/ui/text_window.h"

#include "platform/kit/fg.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/ui/text.h"
#include "toolkit/util/util.h"

#include <algorithm>
#include <cstring>

TextLineStore g_textLines;
HFONT g_textWindowFont = nullptr;
TextWindowPress g_textWindowPress;
TextWindow* g_textWindow = nullptr;

namespace {

constexpr int kMaxPrinted = 199;

// Assigning an empty TextLine releases the old text. Both the constructor and the destructor call
// this, so a new window starts with an empty log.
void FreeTextLines() {
    for (auto& e : g_textLines.entries) e = TextLine{};
    g_textLines.count = 0;
}

HFONT WindowFont() {
    if (!g_textWindowFont) {
        LOGFONT lf{};
        lf.lfHeight = 15;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        // The structure was zeroed and the last byte is left alone, so the face name stays
        // terminated.
        std::strncpy(lf.lfFaceName, "Arial", sizeof lf.lfFaceName - 1);
        g_textWindowFont = CreateFontIndirect(&lf);
    }
    return g_textWindowFont;
}

// The cast keeps characters above 127 from reaching the lookup as negative values where char is
// signed. WindowFont must have run first.
int Advance(char c) { return GetCharAdvance(g_textWindowFont, static_cast<unsigned char>(c)); }

// Left and top edges in first, right and bottom in second, the corners in face, on the
// rectangle shrunk by one and then two pixels from shrink.
void TwoPixelBevel(int l, int r, int t, int b, int shrink, int first, int second, int face) {
    for (int i = 0; i < 2; ++i) {
        const int s = shrink + i;
        const int L = l + s, R = r - s, T = t + s, B = b - s;
        fg_setcolor(first);
        fg_move(L, B);
        fg_draw(L, T);
        fg_draw(R, T);
        // The pen already rests at the top right corner, so the second colour continues from there
        // without a move.
        fg_setcolor(second);
        fg_draw(R, B);
        fg_draw(L, B);
        // The corners go last because both edge colours have run through them by now.
        fg_setcolor(face);
        fg_point(L, T);
        fg_point(R, T);
        fg_point(L, B);
        fg_point(R, B);
    }
}

void HLine(int x1, int x2, int y) {
    fg_move(x1, y);
    fg_draw(x2, y);
}

} // namespace

// The order matters: the store is emptied before its count is used, and visibleRows_ is set before
// LayoutScrollBar, which derives textBottom_ from it.
TextWindow::TextWindow(int x1, int x2, int y1, int y2, HDC) {
    WindowFont();
    FreeTextLines();
    x1_ = x1, y1_ = y1;
    width_ = x2 - x1, height_ = y2 - y1;
    // A height of 200 gives (200 - 12) / 16 = 11 rows. At least one row is kept, however low the
    // window is.
    visibleRows_ = std::max(1, (height_ - 12) / kLineHeight);
    LayoutScrollBar();
    // The count is 0 here, so with 11 rows this starts at -11 and reaches 0 once eleven lines are
    // stored.
    firstVisible_ = g_textLines.count - visibleRows_;
    held_ = 0;
    thumbPos_ = -1;

    upDesc_ = {
        {{scrollLeft_, scrollRight_, upTop_, upBottom_ - 1, face_, 0}, dark_, light_, 0, 0, 2},
        kLabelArrow,
        0,
        0,
        nullptr,
        kArrowUp,
        nullptr};
    // The two arrows differ only in their vertical edges and direction, so the second description
    // starts as a copy.
    downDesc_ = upDesc_;
    downDesc_.panel.box.top = downTop_ + 1;
    downDesc_.panel.box.bottom = downBottom_;
    downDesc_.arrow = kArrowDown;
    upButton_ = std::make_unique<PushButton>();
    downButton_ = std::make_unique<PushButton>();
    upButton_->Create(&upDesc_);
    downButton_->Create(&downDesc_);

    region_ = RegisterMouseRegion(x1, x2, y1, y2, 3, TextWindowMouseProc);
    // The mouse procedure gets the window back from this value, so the region must be unregistered
    // before the object is gone.
    SetMouseRegionState(region_, reinterpret_cast<intptr_t>(this));
}

TextWindow::~TextWindow() {
    // Deleted in the middle of a thumb drag: the pointer must not stay confined to the track.
    if (g_textWindowPress.state == 4) EndThumbDrag();
    // The press record outlives the window, so it is cleared for the next one. This has to follow
    // the drag test above, which reads the state.
    g_textWindowPress.state = 0;
    g_textWindowPress.part = -1;
    FreeTextLines();
    UnregisterMouseRegion(region_);
    // Another window may already have been stored in the global, and that pointer must survive
    // this deletion.
    if (g_textWindow == this) g_textWindow = nullptr;
}

void DeleteTextWindow(TextWindow* window) { delete window; }

void TextWindow::LayoutScrollBar() {
    scrollRight_ = x1_ + width_ - 1;
    scrollLeft_ = scrollRight_ - 23;
    upTop_ = y1_;
    upBottom_ = y1_ + 23;
    downBottom_ = y1_ + height_;
    downTop_ = downBottom_ - 23;
    // With y1_ 0 and a height of 200, the up arrow ends at 23, the down arrow starts at 177 and
    // the track runs from 25 to 151, a range of 126. The 26 is the thumb's height of 24 plus a
    // margin of 2, so the lowest thumb ends at 175.
    trackTop_ = upBottom_ + 2;
    trackBottom_ = downTop_ - 26;
    // DragThumb divides by this range, so it may not drop to 0 in a low window.
    trackRange_ = std::max(1, trackBottom_ - trackTop_);
    textLeft_ = x1_ + 9;
    textRight_ = scrollLeft_ - 10;
    textTop_ = y1_ + 10;
    textBottom_ = textTop_ + 1 + visibleRows_ * kLineHeight;
}

// New text brings the view to the end unless it is locked. Even a locked view is redrawn if it had
// empty rows before the call, since the new lines still have room to appear.
void TextWindow::AddText(const char* text, int colour) {
    TextWindowPress& press = g_textWindowPress;
    const int savedState = press.state;
    const int savedFirst = firstVisible_;
    // Hold the logical pointer where it is while the window redraws.
    POINT at{};
    GetCursorPos(&at);
    const RECT point{at.x, at.y, at.x, at.y};
    RECT savedClip{};
    GetClipCursor(&savedClip);

    // The wrap width is two pixels less than the textRight_ - textLeft_ that DrawLine allows: for
    // a window 300 wide, 255 against 257.
    WrapText(text, width_ - 45, 1, 8, 12, colour);

    if (savedFirst < 0 || !held_) {
        press.state = 0;
        ClipCursor(&point);
        // AppendLine does not advance the view while it is locked, so the position is worked out
        // afresh here.
        firstVisible_ = g_textLines.count - visibleRows_;
        ClearTextArea();
        DrawThumb();
        BeginCursorOverlay();
        fg_vbpaste(x1_, x1_ + width_, y1_, y1_ + height_, x1_, y1_ + height_);
        EndCursorOverlay();
        // A press in progress was suspended for the redraw and resumes here, together with the
        // caller's pointer confinement.
        press.state = savedState;
        ClipCursor(&savedClip);
    }
}

void TextWindow::AddTextQuiet(const char* text, int colour) {
    WrapText(text, width_ - 45, 1, 8, 12, colour);
}

// Cuts greedily: each pass adds characters until the line overflows, then moves cur_ back to the
// chosen last character and lets AppendLine store lineStart_ to cur_. Words of at least maxWord
// letters are split where the line ends, and mid-sized ones are halved if the half fits. Null or
// empty text adds nothing.
void TextWindow::WrapText(const char* text, int maxWidth, int hyphenate, int minWord, int maxWord,
                          int colour) {
    if (!text || !*text || !WindowFont()) return;
    wrapText_ = text;
    const int end = static_cast<int>(std::strlen(text)) - 1;
    const int hyphenWidth = Advance('-');
    cur_ = lineStart_ = 0;
    lastBreak_ = -1;
    // The end of the word that holds position p.
    auto wordEnd = [&](int p) {
        while (p < end && IsWordChar(static_cast<unsigned char>(text[p + 1]))) ++p;
        return p;
    };
    auto widthOf = [&](int from, int n) {
        int w = 0;
        for (int i = 0; i < n; ++i) w += Advance(text[from + i]);
        return w;
    };
    while (cur_ <= end) {
        // AppendLine leaves cur_ equal to lineStart_, so the running width starts with a single
        // character.
        int width = Advance(text[cur_]);
        bool last = false;
        while (width <= maxWidth) {
            if (cur_ < end) {
                if (!IsWordChar(static_cast<unsigned char>(text[cur_]))) {
                    // Remembers the latest place to cut and the line's width up to and including
                    // it, which spares measuring that part again when a word is halved.
                    lastBreak_ = cur_;
                    lastBreakWidth_ = width;
                }
                ++cur_;
                width += Advance(text[cur_]);
            } else {
                last = true;
                break;
            }
        }
        if (last) {
            AppendLine(false, colour);
            break;
        }
        // Back to the last character that fits; a character wider than the line goes alone.
        width -= Advance(text[cur_]);
        if (cur_ > lineStart_) --cur_;
        // With only one character on the line there is nothing to move back to. Cutting after it
        // guarantees progress.
        const bool atStart = cur_ == lineStart_;
        bool hyphen = false;
        if (!IsWordChar(static_cast<unsigned char>(text[cur_])) || atStart) {
            // Cut after it.
        } else if (lastBreak_ < 0) {
            // The word began the line, so there is no earlier break to return to. If it ends
            // exactly at cur_ it fits whole and is left uncut.
            const int we = wordEnd(cur_);
            const int wordLength = we - lineStart_ + 1;
            if (we == cur_) {
            } else if (wordLength < maxWord) {
                if (hyphenate) {
                    hyphen = true;
                    // A word of 11 letters gives a half of 5, so the line holds five letters and a
                    // hyphen and the other six start the next line.
                    const int half = wordLength / 2;
                    if (half > 0 && widthOf(lineStart_, half) + hyphenWidth <= maxWidth)
                        cur_ = lineStart_ + half - 1;
                }
            } else {
                // Gives up one letter to make room for the hyphen. At least one remains, because
                // cur_ was past lineStart_.
                --cur_;
                hyphen = hyphenate != 0;
            }
        } else {
            const int we = wordEnd(cur_);
            // Counts the letters after the last break. With the limits 8 and 12, words of 9 to 11
            // letters are tried in halves, longer ones are split at the edge and shorter ones move
            // to the next line whole.
            const int wordLength = we - lastBreak_;
            if (we == cur_) {
            } else if (wordLength > minWord && wordLength < maxWord) {
                const int half = wordLength / 2;
                if (hyphenate &&
                    lastBreakWidth_ + widthOf(lastBreak_ + 1, half) + hyphenWidth <= maxWidth) {
                    // With the break at 20 and a word of 10 letters, the half is 5 and the line
                    // ends at 25, after letters 21 to 25.
                    cur_ = lastBreak_ + half;
                    hyphen = true;
                } else {
                    cur_ = lastBreak_;
                }
            } else if (wordLength >= maxWord) {
                --cur_;
                hyphen = hyphenate != 0;
            } else {
                // Ends the line at the break itself, so the whole word starts the next one.
                cur_ = lastBreak_;
            }
        }
        AppendLine(hyphen, colour);
    }
    wrapText_ = nullptr;
}

// Stores the piece from lineStart_ to cur_ without its leading spaces, then resets the wrap state
// for the next line. The positions move on even when nothing is stored, or WrapText would not
// finish.
void TextWindow::AppendLine(bool hyphen, int colour) {
    const char* text = wrapText_;
    while (lineStart_ <= cur_ && text[lineStart_] == ' ') ++lineStart_;
    // A piece made only of spaces comes to 0 and adds no line.
    const int n = std::max(0, cur_ - lineStart_ + 1);
    if (n > 0 || hyphen) {
        bool dropped = false;
        // When the store is full, the oldest line is dropped and the rest slide down one place.
        // The count falls to 199 so that the new line lands in the last entry.
        if (g_textLines.count >= kTextLineCapacity) {
            std::move(g_textLines.entries.begin() + 1, g_textLines.entries.end(),
                      g_textLines.entries.begin());
            g_textLines.entries.back() = TextLine{};
            g_textLines.count = kTextLineCapacity - 1;
            dropped = true;
        }
        // Five letters with a hyphen need 7 bytes, counting the terminator.
        const size_t size = static_cast<size_t>(n) + (hyphen ? 1 : 0) + 1;
        auto copy = std::make_unique<char[]>(size);
        std::memcpy(copy.get(), text + lineStart_, static_cast<size_t>(n));
        if (hyphen) copy[static_cast<size_t>(n)] = '-';
        copy[size - 1] = '\0';
        g_textLines.entries[static_cast<size_t>(g_textLines.count)] = {std::move(copy), colour};
        // Keeps a following view at the end. After a drop the count comes out unchanged, so the
        // position must not move either.
        if (!dropped && !held_) ++firstVisible_;
        ++g_textLines.count;
    }
    ++cur_;
    lineStart_ = cur_;
    lastBreak_ = -1;
}

void TextWindow::Draw() {
    fg_setcolor(background_);
    fg_rect(x1_, scrollLeft_, y1_, y1_ + height_);
    fg_box(x1_, scrollLeft_, y1_, y1_ + height_);
    DrawScrollBar();
    ClearTextArea();
    DrawThumb();
}

// Fills the strip between the arrows, which wipes the thumb, so each caller draws the thumb again
// afterwards.
void TextWindow::DrawScrollBar() {
    FgSurfaceLock();
    fg_setcolor(face_);
    fg_rect(scrollLeft_, scrollRight_, upBottom_, downTop_);
    fg_box(scrollLeft_, scrollRight_, upBottom_, downTop_);
    TwoPixelBevel(scrollLeft_, scrollRight_, upBottom_, downTop_, 0, dark_, light_, face_);
    FgSurfaceUnlock();
    upButton_->Paint(0);
    downButton_->Paint(0);
}

// Erases the thumb at its old place before drawing it at pos, an offset from trackTop_. A
// thumbPos_ of -1 means none has been painted yet. The padlock lies inside the thumb, so erasing
// one removes both.
void TextWindow::PaintThumbAt(int pos) {
    FgSurfaceLock();
    fg_setcolor(face_);
    if (thumbPos_ != -1)
        fg_rect(scrollLeft_ + 2, scrollRight_ - 2, trackTop_ + thumbPos_,
                trackTop_ + thumbPos_ + kThumbHeight);
    thumbPos_ = pos;
    const int l = scrollLeft_ + 2, r = scrollRight_ - 2, t = trackTop_ + pos,
              b = trackTop_ + pos + kThumbHeight;
    fg_setcolor(face_);
    fg_rect(l, r, t, b);
    fg_box(l, r, t, b);
    TwoPixelBevel(l, r, t, b, 1, light_, dark_, face_);
    FgSurfaceUnlock();
}

void TextWindow::DrawThumb() {
    const int count = g_textLines.count;
    int pos = trackRange_;
    if (count > visibleRows_) pos = firstVisible_ * trackRange_ / (count - visibleRows_);
    // The clamp also covers a negative firstVisible_, which a locked view can keep while lines are
    // added quietly.
    PaintThumbAt(std::clamp(pos, 0, trackRange_));
    DrawLockGlyph(held_ ? 1 : 0, scrollLeft_ + (scrollRight_ - scrollLeft_) / 2,
                  trackTop_ + 12 + thumbPos_);
}

// Besides erasing, this redraws the visible lines, so callers need no separate call for the text.
void TextWindow::ClearTextArea() {
    fg_setcolor(background_);
    // The margin below the last row stays inside the window whatever its height.
    fg_rect(textLeft_ - 1, textRight_ + 2, textTop_ - 1, std::min(textBottom_ + 5, y1_ + height_));
    DrawLines();
}

void TextWindow::DrawLines() {
    const int count = g_textLines.count;
    if (firstVisible_ < 0) {
        for (int row = visibleRows_ - 1, index = count - 1; row >= 0 && index >= 0; --row, --index)
            DrawLine(index, row);
    } else {
        for (int row = 0; row < visibleRows_ && firstVisible_ + row < count; ++row)
            DrawLine(firstVisible_ + row, row);
    }
}

// Prints over whatever is there, so the row must have been cleared by the caller.
void TextWindow::DrawLine(int index, int row) {
    if (index < 0 || index >= g_textLines.count) return;
    const TextLine& line = g_textLines.entries[static_cast<size_t>(index)];
    if (!line.text) return;
    const char* text = line.text.get();
    int n = static_cast<int>(std::strlen(text));
    if (n > kMaxPrinted + 1) n = kMaxPrinted;
    // The first n - 1 characters are tested against the width; when they fit, all n print.
    int printed = n;
    if (n > 1) {
        // For 40 characters, 39 are measured. If all 39 fit, 40 are printed; if only 35 fit, 35
        // are.
        const int fit = FitCharCount(g_textWindowFont, text, n - 1, textRight_ - textLeft_);
        if (fit < n - 1) printed = fit;
    }
    fg_setcolor(line.colour);
    fg_move(textLeft_, RowBaseline(row));
    // The justification is shared drawing state that the buttons also change, so it is set before
    // each line is printed.
    fg_justify(-1, -1);
    WinPrintText(g_textWindowFont, text, printed);
}

// Pastes a rectangle of the buffer to the same place on the display. The cursor is hidden
// meanwhile and comes back only if it was showing, so a thumb drag keeps it hidden.
void TextWindow::CopyToDisplay(int minx, int maxx, int miny, int maxy) {
    const bool shown = IsMouseCursorShown() != 0;
    ShowMouseCursor(0);
    fg_vbpaste(minx, maxx, miny, maxy, minx, maxy);
    if (shown) ShowMouseCursor(1);
}

void TextWindow::CopyWindow() { CopyToDisplay(x1_, x1_ + width_, y1_, y1_ + height_); }

void TextWindow::ScrollUpLine() {
    // Stops at the oldest line, and also when the rows are not yet filled and the position is
    // negative.
    if (firstVisible_ <= 0) return;
    // The vacated strip is filled with the current colour, so the background has to be selected
    // before scrolling. Only the one uncovered row is then printed.
    fg_setcolor(background_);
    fg_scroll(textLeft_ - 1, textRight_, textTop_, textBottom_ - kLineHeight, -kLineHeight, 1);
    --firstVisible_;
    DrawLine(firstVisible_, 0);
    DrawThumb();
    CopyWindow();
}

void TextWindow::ScrollDownLine() {
    if (firstVisible_ + visibleRows_ >= g_textLines.count) return;
    fg_setcolor(background_);
    fg_scroll(textLeft_ - 1, textRight_, textTop_ + 18, textBottom_ + 2, kLineHeight, 1);
    ++firstVisible_;
    DrawLine(firstVisible_ + visibleRows_ - 1, visibleRows_ - 1);
    DrawThumb();
    CopyWindow();
}

void TextWindow::PageUp() {
    // Without this test, the max below would lift a negative position to 0 and lose the bottom
    // alignment.
    if (firstVisible_ < 0) return;
    const int before = firstVisible_;
    firstVisible_ = std::max(0, firstVisible_ - visibleRows_);
    if (firstVisible_ == before) return;
    ClearTextArea();
    DrawThumb();
    CopyWindow();
}

void TextWindow::PageDown() {
    const int before = firstVisible_;
    firstVisible_ = std::min(firstVisible_ + visibleRows_, g_textLines.count - visibleRows_);
    // A page down may not move the view upward, which the limit above could otherwise do.
    if (firstVisible_ < before) firstVisible_ = before;
    if (firstVisible_ == before) return;
    ClearTextArea();
    DrawThumb();
    CopyWindow();
}

void TextWindow::HoldScroll() {
    // Set before DrawThumb so that the padlock is drawn closed. The text does not change, so only
    // the track strip is copied to the display.
    held_ = 1;
    DrawScrollBar();
    DrawThumb();
    CopyToDisplay(scrollLeft_, scrollRight_, upBottom_, downTop_);
}

void TextWindow::ReleaseScroll() {
    DrawScrollBar();
    // Cleared before DrawThumb for the open padlock. Unlocking also jumps to the newest lines.
    held_ = 0;
    firstVisible_ = g_textLines.count - visibleRows_;
    DrawThumb();
    ClearTextArea();
    CopyWindow();
}

void TextWindow::OnRightClick(int x, int y) {
    if (x < scrollLeft_ || x > scrollRight_ || y < upBottom_ || y > downTop_) return;
    if (held_)
        ReleaseScroll();
    else
        HoldScroll();
}

void TextWindow::OnMouseDown(int x, int y) {
    TextWindowPress& press = g_textWindowPress;
    int part = -1;
    if (x > scrollLeft_ && x < scrollRight_) {
        // Taken before any scrolling, so the part is judged by where the thumb was when pressed.
        // The comparisons are strict, and a click exactly on an edge between parts hits none.
        const int thumbTop = trackTop_ + thumbPos_;
        if (y > upBottom_ && y < thumbTop) {
            PageUp();
            // Targets are measured from trackTop_, like thumbPos_, so RepeatScroll can compare
            // them directly.
            press.pageUpTarget = y - trackTop_;
            part = 7;
        } else if (y > thumbTop + kThumbHeight && y < downTop_) {
            press.pageDownTarget = y - trackTop_ - 1;
            PageDown();
            part = 8;
        } else if (y > thumbTop && y < thumbTop + kThumbHeight) {
            BeginThumbDrag(x, y);
            part = 6;
        } else if (y > upTop_ && y < upBottom_) {
            upButton_->Paint(1);
            CopyToDisplay(scrollLeft_, scrollRight_, upTop_, upBottom_);
            ScrollUpLine();
            part = 4;
        } else if (y > downTop_ && y < downBottom_) {
            downButton_->Paint(1);
            CopyToDisplay(scrollLeft_, scrollRight_, downTop_, downBottom_);
            ScrollDownLine();
            part = 5;
        }
    }
    press.part = part;
    switch (part) {
    case 4: press.state = 2; break;
    case 5: press.state = 3; break;
    case 6: press.state = 4; break;
    case 7: press.state = 5; break;
    case 8: press.state = 6; break;
    default: press.state = 0; break;
    }
    // Only these parts repeat. The flag makes the next tick start the initial delay.
    if (part == 4 || part == 5 || part == 7 || part == 8) press.restart = 1;
}

void TextWindow::OnMouseUp(int part) {
    if (part == 4 || part == 5) {
        (part == 4 ? upButton_ : downButton_)->Paint(0);
        CopyWindow();
    } else if (part == 6) {
        EndThumbDrag();
    }
}

// Moves the hidden pointer to the thumb's top, so that during the drag its height gives the thumb
// position directly. Pressing at 80 with the track at 25 and the thumb at 42 stores an offset of
// 13, which EndThumbDrag adds back.
void TextWindow::BeginThumbDrag(int x, int y) {
    TextWindowPress& press = g_textWindowPress;
    press.grabX = x;
    press.grabOffset = y - trackTop_ - thumbPos_;
    // Matches the new pointer position, so the mouse move caused by SetCursorPos does not count as
    // dragging.
    press.lastDragY = trackTop_ + thumbPos_;
    ShowMouseCursor(0);
    SetCursorPos(x, trackTop_ + thumbPos_);
    // The right and bottom edges of a clip rectangle are exclusive, so this is a column one pixel
    // wide that includes trackBottom_.
    const RECT column{x, trackTop_, x + 1, trackBottom_ + 1};
    ClipCursor(&column);
}

void TextWindow::DragThumb(int, int y) {
    TextWindowPress& press = g_textWindowPress;
    if (y == press.lastDragY) return;
    press.lastDragY = y;
    const int pos = std::clamp(y - trackTop_, 1, std::max(1, trackRange_ - 1));
    if (pos != thumbPos_) PaintThumbAt(pos);
    const int count = g_textLines.count;
    // The position stops at trackRange_ - 1, so the + 1 is needed to reach the end: with 50 lines,
    // 11 rows and a range of 126, position 125 gives 125 * 40 / 126 = 39, where a factor of 39
    // would give 38.
    if (count > visibleRows_)
        firstVisible_ =
            std::min(pos * (count - visibleRows_ + 1) / trackRange_, count - visibleRows_);
    else
        firstVisible_ = count - visibleRows_;
    DrawLockGlyph(held_ ? 1 : 0, scrollLeft_ + (scrollRight_ - scrollLeft_) / 2,
                  trackTop_ + 12 + thumbPos_);
    ClearTextArea();
    CopyWindow();
}

void TextWindow::EndThumbDrag() {
    const TextWindowPress& press = g_textWindowPress;
    const RECT screen{1, 0, 639, 479};
    // The column must be lifted before the pointer moves, or it would hold the pointer inside the
    // track.
    ClipCursor(&screen);
    SetCursorPos(press.grabX, trackTop_ + thumbPos_ + press.grabOffset);
    ShowMouseCursor(1);
}

// Pages until the thumb reaches the pressed spot. A press at 60 with the track at 25 has an upward
// target of 35, so paging up stops once thumbPos_ is below 35.
void TextWindow::RepeatScroll() {
    const TextWindowPress& press = g_textWindowPress;
    if (press.state == 5 && thumbPos_ >= press.pageUpTarget) PageUp();
    if (press.state == 6 && thumbPos_ < press.pageDownTarget) PageDown();
}

LRESULT TextWindowMouseProc(HWND, UINT message, WPARAM, LPARAM lParam) {
    if (message < WM_MOUSEMOVE || message > WM_RBUTTONDOWN) return 0;
    auto* window = reinterpret_cast<TextWindow*>(GetMouseRegionState());
    if (!window) return 0;
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    TextWindowPress& press = g_textWindowPress;
    // Painting the arrows hides the software cursor; it comes back unless the thumb drag hid it.
    const bool shown = IsMouseCursorShown() != 0;
    switch (message) {
    case WM_LBUTTONDOWN: window->OnMouseDown(x, y); break;
    case WM_MOUSEMOVE:
        if (press.state == 4) window->DragThumb(x, y);
        break;
    case WM_LBUTTONUP:
        // A release without a recorded part has nothing to undo. The part is handled before it is
        // cleared below.
        if (press.part > 0) window->OnMouseUp(press.part);
        press.state = 0;
        press.part = -1;
        break;
    case WM_RBUTTONDOWN: window->OnRightClick(x, y); break;
    default: return 0;
    }
    if (shown && press.state != 4 && !IsMouseCursorShown()) ShowMouseCursor(1);
    return 0;
}

// The first repeat comes more than 500 clock units after the tick that sees restart, and later
// ones more than 62 apart.
void TextWindowRepeatTick(TextWindow* window) {
    if (!window) return;
    TextWindowPress& press = g_textWindowPress;
    const long now = ProcessClock();
    if (press.restart) {
        press.nextRepeat = now + 500;
        press.restart = 0;
    }
    const bool held = press.state == 2 || press.state == 3 || press.state == 5 || press.state == 6;
    if (!held) return;
    if (now <= press.nextRepeat) {
        // The test above is strict, so the earliest useful moment is one past nextRepeat.
        NotePolledDeadline(press.nextRepeat + 1);
        return;
    }
    switch (press.state) {
    case 2: window->ScrollUpLine(); break;
    case 3: window->ScrollDownLine(); break;
    default: window->RepeatScroll(); break;
    }
    // Counted from now rather than from the missed deadline, so a late tick does not set off a
    // burst of repeats.
    press.nextRepeat = now + 62;
    NotePolledDeadline(press.nextRepeat + 1);
}

void DrawLockGlyph(int locked, int x, int y) {
    fg_setcolor(0);
    fg_rect(x - 3, x + 3, y, y + 7);
    fg_setcolor(252);
    fg_point(x, y + 2);
    HLine(x - 1, x + 1, y + 3);
    fg_point(x, y + 4);
    fg_point(x, y + 5);
    fg_setcolor(0);
    // The closed shackle has both legs touching the body. The open one sits three rows higher, and
    // its left leg stops at y - 4, leaving a gap above the body.
    if (locked) {
        for (int r : {y - 1, y - 2}) {
            HLine(x - 3, x - 2, r);
            HLine(x + 2, x + 3, r);
        }
        HLine(x - 2, x - 1, y - 3);
        HLine(x + 1, x + 2, y - 3);
        HLine(x - 2, x + 2, y - 4);
        HLine(x - 1, x + 1, y - 5);
    } else {
        for (int r : {y - 1, y - 2, y - 3}) HLine(x + 2, x + 3, r);
        for (int r : {y - 4, y - 5}) {
            HLine(x - 3, x - 2, r);
            HLine(x + 2, x + 3, r);
        }
        HLine(x - 2, x - 1, y - 6);
        HLine(x + 1, x + 2, y - 6);
        HLine(x - 2, x + 2, y - 7);
        HLine(x - 1, x + 1, y - 8);
    }
}
