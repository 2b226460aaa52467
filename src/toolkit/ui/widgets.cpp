/*
 * Paints boxes, bevelled panels and push buttons in layers, each placed inside the one before.
 * DrawPlain fills the box and restarts inset_, BevelPanel::Paint adds its rings to it, and
 * PushButton::Paint puts a text or an arrow in the space left. Create stores the description and
 * must come before painting. The free functions at the end draw simple text buttons straight from
 * their arguments and keep no state. Painting goes to the buffer, and only the variants with
 * showNow paste the result to the display.
 */
#include "toolkit/ui/widgets.h"

#include "platform/kit/fg.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/ui/text.h"

#include <cstring>

namespace {

// One ring of a bevel on l..r x t..b: left edge upward and top edge rightward in first, right
// edge downward and bottom edge leftward in second.
void Ring(int l, int r, int t, int b, int first, int second) {
    fg_setcolor(first);
    fg_move(l, b);
    fg_draw(l, t);
    fg_draw(r, t);
    fg_setcolor(second);
    fg_draw(r, b);
    fg_draw(l, b);
}

void Corners(int l, int r, int t, int b, int colour) {
    fg_setcolor(colour);
    fg_point(l, t);
    fg_point(r, t);
    fg_point(l, b);
    fg_point(r, b);
}

// Null text counts as empty, so Print passes a length of 0 for it.
int Length(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

// What x and y refer to depends on the justification in force, which the caller sets.
void Print(HFONT font, const char* text, int colour, int x, int y) {
    fg_setcolor(colour);
    fg_move(x, y);
    WinPrintText(font, text, Length(text));
}

// The width is that of the label, and the box adds 5 pixels on each side. At x 100 with width 40
// it spans 100 to 150, and the label is centred on 125.
void FilledButton(HFONT font, const char* text, int x, int y, int width) {
    fg_setcolor(g_frameFaceColour);
    fg_rect(x, x + 10 + width, y, y + 23);
    DrawBevelOutline(x, x + 10 + width, y, y + 23);
    const int cx = x + 5 + width / 2;
    fg_justify(0, -1);
    // The dark copy, one pixel right and down, goes first so that the light text covers it and
    // leaves a shadow.
    Print(font, text, 0, cx + 1, y + 21);
    Print(font, text, 255, cx, y + 20);
    fg_justify(-1, -1);
}

void ShowButton(int x, int y, int width) {
    BeginCursorOverlay();
    fg_vbpaste(x, x + 10 + width, y, y + 23, x, y + 23);
    EndCursorOverlay();
}

} // namespace

// A null description keeps the current box and only resets the drawing state.
void FrameBox::Create(const FrameBoxDesc* desc) {
    if (desc) box_ = *desc;
    inset_ = 0;
    drawn_ = false;
}

void FrameBox::Draw() {
    DrawPlain();
    drawn_ = true;
}

void FrameBox::DrawPlain() {
    // The fill and border change the current colour, so the caller's is restored at the end.
    const int saved = fg_getcolor();
    fg_setcolor(box_.fill);
    fg_rect(box_.left, box_.right, box_.top, box_.bottom);
    // Restarted on each paint, or repeated painting would push the bevels further inward every
    // time.
    inset_ = 0;
    if (box_.border > 0) {
        fg_setcolor(0);
        for (int i = 0; i < box_.border; ++i)
            fg_box(box_.left + i, box_.right - i, box_.top + i, box_.bottom - i);
        inset_ = box_.border;
    }
    fg_setcolor(saved);
}

// All four edges count as inside.
bool FrameBox::Contains(int x, int y) const {
    return x >= box_.left && x <= box_.right && y >= box_.top && y <= box_.bottom;
}

void BevelPanel::Create(const BevelPanelDesc* desc) {
    if (desc) bevel_ = *desc;
    FrameBox::Create(&bevel_.box);
}

// The box is painted first because that resets inset_, from which the rings are placed. With
// border 1, outer width 1, gap 2 and inner width 1, the outer ring lies at inset 1, the inner one
// at 4, and the content starts at 5.
void BevelPanel::Paint(int pressed) {
    if (!IsDrawn())
        FrameBox::Draw();
    else
        DrawPlain();
    const FrameBoxDesc& b = bevel_.box;
    const int a = bevel_.colourA, c = bevel_.colourB;
    for (int i = 0; i < bevel_.outerWidth; ++i) {
        const int s = inset_ + i;
        const int l = b.left + s, r = b.right - s, t = b.top + s, bt = b.bottom - s;
        // Pressing swaps the two colours. The inner rings use them in the opposite order to the
        // outer ones, so the two bevels contrast in either state.
        Ring(l, r, t, bt, pressed ? a : c, pressed ? c : a);
        if (bevel_.outerWidth > 1) Corners(l, r, t, bt, b.fill);
    }
    inset_ += bevel_.outerWidth;
    if (bevel_.gap > 0) inset_ += bevel_.gap;
    for (int i = 0; i < bevel_.innerWidth; ++i) {
        const int s = inset_ + i;
        const int l = b.left + s, r = b.right - s, t = b.top + s, bt = b.bottom - s;
        Ring(l, r, t, bt, pressed ? c : a, pressed ? a : c);
        if (bevel_.innerWidth > 1) Corners(l, r, t, bt, b.fill);
    }
    inset_ += bevel_.innerWidth;
}

void PushButton::Create(const PushButtonDesc* desc) {
    if (desc) {
        labelKind_ = desc->labelKind;
        textColour_ = desc->textColour;
        shadowColour_ = desc->shadowColour;
        font_ = desc->font;
        arrow_ = desc->arrow;
        text_ = desc->text;
        BevelPanel::Create(&desc->panel);
    } else {
        // The label fields keep their values, and the panel repaints from the description it
        // already holds.
        BevelPanel::Create(nullptr);
    }
}

void PushButton::Paint(int pressed) {
    BevelPanel::Paint(pressed ? 1 : 0);
    // Read after the panel is painted, since only then does the inset include the bevels.
    const int L = InnerLeft(), R = InnerRight(), T = InnerTop(), B = InnerBottom();
    if ((labelKind_ == kLabelText || labelKind_ == kLabelShadowText) && text_ && *text_) {
        // The cursor is hidden here and not shown again, so bringing it back is up to the caller.
        ShowMouseCursor(0);
        int hj = -1, vj = -1;
        fg_getjustify(&hj, &vj);
        const int cx = L + (R - L) / 2, cy = T + (B - T) / 2;
        fg_justify(0, 0);
        // A pressed label moves one pixel right and down, but only in the shadowed style. Plain
        // text stays where it is.
        const int shift = pressed ? 1 : 0;
        if (labelKind_ == kLabelShadowText)
            Print(font_, text_, shadowColour_, cx + 1 + shift, cy + 1 + shift);
        Print(font_, text_, textColour_, cx + (labelKind_ == kLabelShadowText ? shift : 0),
              cy + (labelKind_ == kLabelShadowText ? shift : 0));
        fg_justify(hj, vj);
    } else if (labelKind_ == kLabelArrow) {
        // Both boxes have the same size, so pressing moves the arrow by one pixel without changing
        // its shape.
        if (pressed)
            DrawArrowGlyph(L + 2, R, T + 2, B, arrow_, 0);
        else
            DrawArrowGlyph(L + 1, R - 1, T + 1, B - 1, arrow_, 0);
    }
}

void PushButton::DrawArrowGlyph(int x1, int x2, int y1, int y2, int direction, int colour) {
    ShowMouseCursor(0);
    int w = x2 - x1 + 1, h = y2 - y1 + 1;
    const int cx = x2 - w / 2, cy = y2 - h / 2;
    if (w <= 0 || h <= 0) return;
    fg_setcolor(colour);
    if (direction == kArrowUp || direction == kArrowDown) {
        while (w > 1 && w / 2 + 1 >= h) --w;
        // An odd width lets the rows shrink by one pixel on each side down to a single-point tip.
        // A box 20 wide and 6 high is narrowed to 9, which gives 5 rows.
        if (w % 2 == 0) --w;
        const int half = w / 2, rows = half + 1;
        // Row 0 is the wide base. For an up arrow the following rows climb, and for a down arrow
        // they descend.
        for (int i = 0; i < rows; ++i) {
            const int y =
                direction == kArrowUp ? cy - rows / 2 + half - i : y1 + h / 2 + rows / 2 - half + i;
            fg_move(cx - half + i, y);
            fg_draw(cx + half - i, y);
        }
    } else {
        while (h > 1 && h / 2 + 1 >= w) --h;
        // Same method turned sideways, with columns in place of rows and an odd height.
        if (h % 2 == 0) --h;
        const int half = h / 2, cols = half + 1;
        for (int i = 0; i < cols; ++i) {
            const int x = direction == kArrowLeft ? cx - cols / 2 + half - i
                                                  : x1 + w / 2 + cols / 2 - half + i;
            fg_move(x, cy - half + i);
            fg_draw(x, cy + half - i);
        }
    }
}

// Two nested rings make the edge two pixels thick. The inside is not filled.
void DrawBevelOutline(int x1, int x2, int y1, int y2) {
    Ring(x1, x2, y1, y2, g_frameLightColour, g_frameShadowColour);
    Ring(x1 + 1, x2 - 1, y1 + 1, y2 - 1, g_frameLightColour, g_frameShadowColour);
}

// Measures the text itself and draws only the outline and label, so the background shows through
// and the caller's justification applies.
void DrawTextButton(const char* text, int x, int y) {
    const int w = GetTextWidth(g_fontMedium, text, -1);
    DrawBevelOutline(x, x + 10 + w, y, y + 25);
    Print(g_fontMedium, text, 0, x + 6, y + 22);
    Print(g_fontMedium, text, 255, x + 5, y + 21);
}

void DrawButton(const char* text, int x, int y, int width) {
    FilledButton(g_fontMedium, text, x, y, width);
}

// With showNow the finished button is also pasted to the display; otherwise it stays in the buffer
// until the caller pastes it.
void DrawButtonB(const char* text, int x, int y, int width, int showNow) {
    FilledButton(g_fontMedium, text, x, y, width);
    if (showNow) ShowButton(x, y, width);
}

void DrawButtonSmall(const char* text, int x, int y, int width, int showNow) {
    FilledButton(g_fontSmall, text, x, y, width);
    if (showNow) ShowButton(x, y, width);
}
