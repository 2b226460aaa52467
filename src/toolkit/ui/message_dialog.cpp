/*
 * Shows a modeless message box on the 640 x 480 screen: a bevelled frame with an optional title
 * bar, a scrolling text list and a push button. The constructor wraps the text into the global
 * line store, computes the layout, saves the pixels it will cover and registers a mouse region
 * whose procedure routes presses, moves and releases back to the object. It doesn't draw, so the
 * owner has to call Draw and paste the result. Drawing goes to Fastgraph's virtual buffer and
 * becomes visible only through a paste. The destructor puts the saved pixels back and empties the
 * store, which the text list reads directly, so only one dialog can hold text at a time.
 */
#include "toolkit/ui/message_dialog.h"

#include "platform/kit/fg.h"
#include "platform/win/files.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/ui/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

MessageDialogDesc g_defaultDialogDesc{};
// The wrapped lines of the current dialog. The list keeps only a top index into them, so replacing
// them while a dialog is open changes what that dialog draws next.
DialogLineStore g_dialogLines;
MessageDialog* g_messageDialog = nullptr;

namespace {

const char kOk[] = "OK";
const char kTitle[] = "Message";

HFONT DialogFont() {
    LOGFONT lf{};
    lf.lfHeight = 14;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    // The length stops one short of the array, and the zeroed record supplies the terminator.
    std::strncpy(lf.lfFaceName, "Arial", sizeof lf.lfFaceName - 1);
    // The font layer hands back the same font for the same description.
    return CreateFontIndirect(&lf);
}

// Widens the pointer's confinement to the game screen instead of lifting it altogether. The right
// and bottom edges of a clip rectangle are exclusive, so the pointer can reach column 638 and row
// 478.
void ReleaseConfinement() {
    const RECT screen{1, 0, 639, 479};
    ClipCursor(&screen);
}

// Copies a rectangle of the virtual buffer to the same place on the display. Fastgraph names the
// destination by its lower left corner, hence x1 and y2 at the end.
void Paste(int x1, int x2, int y1, int y2) {
    BeginCursorOverlay();
    fg_vbpaste(x1, x2, y1, y2, x1, y2);
    EndCursorOverlay();
}

// Draws an outline and, one pixel inside it, a dark left and top edge and a light right and bottom
// edge. The edges are one continuous pen path from the lower left corner, so the order of the
// fg_draw calls matters.
void SunkenFrame(int l, int r, int t, int b, int outline, int dark, int light) {
    fg_setcolor(outline);
    fg_box(l, r, t, b);
    fg_setcolor(dark);
    fg_move(l + 1, b - 1);
    fg_draw(l + 1, t + 1);
    fg_draw(r - 1, t + 1);
    fg_setcolor(light);
    fg_draw(r - 1, b - 1);
    fg_draw(l + 1, b - 1);
}

} // namespace

// Resets the shared description to a titled box 350 pixels wide and 200 high. Everything else is
// zeroed; the dialog's constructor fills in colours, font and button.
void SetDefaultDialogDesc() {
    g_defaultDialogDesc = MessageDialogDesc{};
    g_defaultDialogDesc.title = kTitle;
    g_defaultDialogDesc.x1 = 50;
    g_defaultDialogDesc.x2 = 400;
    g_defaultDialogDesc.y1 = 50;
    g_defaultDialogDesc.y2 = 250;
}

void FreeDialogLines() {
    for (auto& line : g_dialogLines.lines) line.reset();
    g_dialogLines.count = 0;
}

// ---- The text list ---------------------------------------------------------------------------

DialogTextList::DialogTextList(int x1, int y1, int width, int height, HFONT font)
    : x1_(x1), y1_(y1), width_(width), height_(height), font_(font) {
    // Only whole rows count, and a box that is too low gets zero rows rather than a negative
    // number.
    rows_ = std::max(0, (height - 22) / kLineHeight);
    barLeft_ = x1 + width - 24;
    textLeft_ = x1 + 10;
    textRight_ = barLeft_ - 10;
    textTop_ = y1 + 10;
    trackTop_ = y1 + 23 + 2;
    const int trackBottom = y1 + height - 23 - 26;
    // The track is the range of the thumb's top edge, not of the whole thumb, which reaches 23
    // pixels further down. It is at least 1 because the thumb arithmetic divides by it.
    trackLength_ = std::max(1, trackBottom - trackTop_);
    const int right = x1 + width;
    upDesc_ = {{{right - 23, right - 2, y1 + 1, y1 + 22, background_, 0}, light_, dark_, 0, 0, 2},
               kLabelArrow,
               0,
               0,
               nullptr,
               kArrowUp,
               nullptr};
    downDesc_ = upDesc_;
    downDesc_.panel.box.top = y1 + height - 22;
    downDesc_.panel.box.bottom = y1 + height - 1;
    downDesc_.arrow = kArrowDown;
    up_ = std::make_unique<PushButton>();
    down_ = std::make_unique<PushButton>();
    up_->Create(&upDesc_);
    down_->Create(&downDesc_);
}

void DialogTextList::Draw() {
    const int x2 = x1_ + width_, y2 = y1_ + height_;
    fg_setcolor(background_);
    fg_rect(x1_, x2, y1_, y2);
    SunkenFrame(x1_, x2, y1_, y2, shadow_, light_, dark_);
    SunkenFrame(barLeft_, x2, y1_, y2, shadow_, light_, dark_);
    DrawLines();
    DrawThumb();
    up_->Paint(0);
    down_->Paint(0);
}

// Clears the text area and prints the rows from top_ on. Since top_ may go up to the last line,
// there can be blank rows below the text, and the clearing removes what stood there before.
void DialogTextList::DrawLines() {
    fg_setcolor(background_);
    fg_rect(textLeft_ - 2, textRight_ + 2, textTop_, textTop_ + rows_ * kLineHeight + 4);
    fg_justify(-1, -1);
    const int count = g_dialogLines.count;
    for (int row = 0; row < rows_ && top_ + row < count; ++row) {
        const char* line = g_dialogLines.lines[static_cast<size_t>(top_ + row)].get();
        if (!line) continue;
        const int n = static_cast<int>(strnlen(line, 199));
        const int printed = FitCharCount(font_, line, n, textRight_ - textLeft_);
        fg_setcolor(text_);
        // Text is justified to its lower left corner, so the first row is printed one line height
        // below textTop_.
        fg_move(textLeft_, textTop_ + (row + 1) * kLineHeight);
        WinPrintText(font_, line, printed);
    }
}

void DialogTextList::DrawThumb() {
    const int count = g_dialogLines.count;
    // No lines: the thumb rests at the top.
    thumbPos_ = count > 0 ? top_ * trackLength_ / count : 0;
    const int x2 = x1_ + width_;
    fg_setcolor(background_);
    fg_rect(barLeft_ + 2, x2 - 2, trackTop_, trackTop_ + trackLength_ + 23);
    BevelPanelDesc thumb{
        {barLeft_ + 3, x2 - 3, trackTop_ + thumbPos_, trackTop_ + thumbPos_ + 23, background_, 0},
        light_,
        dark_,
        0,
        0,
        2};
    BevelPanel panel;
    panel.Create(&thumb);
    panel.Paint(0);
}

void DialogTextList::Paste() { ::Paste(x1_, x1_ + width_, y1_, y1_ + height_); }

// Clamps to the existing lines, so callers may pass any target, such as a page before the start.
// An unchanged top line returns early without drawing or pasting.
void DialogTextList::SetTop(int top) {
    const int last = std::max(0, g_dialogLines.count - 1);
    top = std::clamp(top, 0, last);
    if (top == top_) return;
    top_ = top;
    DrawLines();
    DrawThumb();
    Paste();
}

void DialogTextList::ScrollBy(int lines) { SetTop(top_ + lines); }

// Handles a press on the scroll bar and returns false for one elsewhere, including on the text.
// The arrows are tested first, and what lies between them is divided into page up, thumb and page
// down by the thumb's current position.
bool DialogTextList::OnMouseDown(int x, int y) {
    const int x2 = x1_ + width_, y2 = y1_ + height_;
    if (x < barLeft_ || x > x2 || y < y1_ || y > y2) return false;
    const int thumbTop = trackTop_ + thumbPos_;
    if (y <= y1_ + 23) {
        part_ = kUp;
        up_->Paint(1);
        // This paste is needed even though scrolling pastes too: at the first line SetTop returns
        // early, and the pressed arrow would not be seen.
        Paste();
        ScrollBy(-1);
    } else if (y >= y2 - 23) {
        part_ = kDown;
        down_->Paint(1);
        Paste();
        ScrollBy(1);
    } else if (y < thumbTop) {
        part_ = kPageUp;
        SetTop(top_ - rows_);
    } else if (y > thumbTop + 23) {
        part_ = kPageDown;
        SetTop(top_ + rows_);
    } else {
        part_ = kThumb;
        // A rectangle one pixel wide keeps the pointer in its column, so it can only slide along
        // the track.
        const RECT line{x, trackTop_, x + 1, trackTop_ + trackLength_ + 1};
        ClipCursor(&line);
    }
    return true;
}

void DialogTextList::OnMouseMove(int, int y) {
    if (part_ != kThumb) return;
    const int pos = std::clamp(y - trackTop_, 1, std::max(1, trackLength_ - 1));
    const int count = g_dialogLines.count;
    const int top = std::clamp(pos * count / trackLength_, 0, std::max(0, count - 1));
    top_ = top;
    DrawLines();
    DrawThumb();
    Paste();
}

// Ends whatever OnMouseDown began: an arrow is painted raised again, and a thumb drag gives the
// pointer back the whole screen. The page areas need no more than the reset.
void DialogTextList::OnMouseUp() {
    if (part_ == kUp || part_ == kDown) {
        (part_ == kUp ? up_ : down_)->Paint(0);
        Paste();
    } else if (part_ == kThumb) {
        ReleaseConfinement();
    }
    part_ = kNone;
}

// Frees the pointer without painting anything, for a list that is about to disappear with its
// dialog.
void DialogTextList::CancelThumbDrag() {
    if (part_ == kThumb) ReleaseConfinement();
    part_ = kNone;
}

// ---- The dialog ------------------------------------------------------------------------------

MessageDialog::MessageDialog(MessageDialogDesc* desc, const char* text, int textIsFile, HWND owner,
                             int) {
    // A null description is replaced by a zeroed local one. It dies with the constructor, so later
    // methods work from the copy in desc_. A description the caller passes is itself changed by
    // the assignments below.
    MessageDialogDesc fallback{};
    if (!desc) desc = &fallback;
    // Every dialog has one "OK" button in the interface colours, whatever the caller set.
    desc->textColour = 255;
    desc->faceColour = 252;
    desc->lightColour = 254;
    desc->darkColour = 253;
    desc->flags[0] = 1;
    desc->flags[1] = 0;
    desc->buttonCount = 1;
    desc->labels[0] = kOk;
    desc->scrollStep = 7;
    font_ = DialogFont();
    desc->font = font_;
    desc_ = *desc;

    x1_ = desc->x1, y1_ = desc->y1;
    width_ = desc->x2 - desc->x1, height_ = desc->y2 - desc->y1;
    buttonCount_ = desc->buttonCount;
    title_ = desc->title;
    owner_ = owner;

    // The store has to be emptied first, because wrapping appends after the lines already there.
    FreeDialogLines();
    // The 72 pixels are what the layout takes from the dialog's width: 14 on each side of the
    // list, 24 for the scroll bar and 10 on each side of the text. A 350 pixel dialog thus wraps
    // at 278, exactly the list's text width.
    if (textIsFile)
        LoadDialogTextFile(text, g_dialogLines, width_ - 72);
    else
        WrapText(text, width_ - 72, 1, 8, 15, g_dialogLines);

    Layout();
    SaveBackground();
    region_ = RegisterMouseRegion(X1(), X2(), Y1(), Y2(), 3, MessageDialogMouseProc);
    // The region carries a raw pointer to this object, so it must be unregistered before the
    // object's memory goes.
    SetMouseRegionState(region_, reinterpret_cast<intptr_t>(this));
}

MessageDialog::~MessageDialog() {
    // Closed (Enter) in the middle of a drag: let the pointer go and take the outline away.
    if (drag_ == kDragDialog) {
        // Drawing the outline a second time removes it. This comes before the background is put
        // back, while the offsets still match what is on screen.
        XorOutline(outlineDx_, outlineDy_);
        ReleaseConfinement();
        ShowMouseCursor(1);
    }
    if (list_) list_->CancelThumbDrag();
    RestoreBackground();
    FreeDialogLines();
    UnregisterMouseRegion(region_);
    if (g_messageDialog == this) g_messageDialog = nullptr;
}

// Computes all positions from the dialog's corner and size and builds new frame, list and button
// objects. They hold absolute coordinates, so a move has to run this again.
void MessageDialog::Layout() {
    frame_ = std::make_unique<BevelPanel>();
    titleTextHeight_ = 0;
    titleBarHeight_ = 0;
    if (title_) {
        SIZE size{};
        GetTextExtent(font_, title_, static_cast<int>(std::strlen(title_)), &size);
        titleTextHeight_ = size.cy;
        titleBarHeight_ = size.cy + 28;
    }
    const int x2 = X2(), y2 = Y2();
    innerLeft_ = x1_ + 7;
    innerRight_ = x2 - 7;
    // The button area starts two thirds down the space below the title bar. For rows 50 to 250 and
    // a title text 16 high, the bar takes 44 and the area starts at row 205.
    buttonTop_ = y1_ + titleBarHeight_ + (height_ - titleBarHeight_) * 2 / 3 + 7;
    innerBottom_ = y2 - 7;
    listX1_ = innerLeft_ + 7;
    listX2_ = innerRight_ - 7;
    listY1_ = y1_ + titleBarHeight_ + 8;
    listY2_ = buttonTop_ - 2;

    BevelPanelDesc frame{
        {x1_, x2, y1_, y2, desc_.faceColour, 1}, desc_.lightColour, desc_.darkColour, 0, 0, 2};
    frame_->Create(&frame);
    list_ = std::make_unique<DialogTextList>(listX1_, listY1_, listX2_ - listX1_, listY2_ - listY1_,
                                             font_);

    // Every button gets the size of the largest label plus a margin, so a row of them looks even.
    int w = 0, h = 0;
    for (int i = 0; i < buttonCount_; ++i) {
        SIZE size{};
        const char* label = desc_.labels[i] ? desc_.labels[i] : "";
        GetTextExtent(font_, label, static_cast<int>(std::strlen(label)), &size);
        w = std::max(w, static_cast<int>(size.cx));
        h = std::max(h, static_cast<int>(size.cy));
    }
    const int span = innerRight_ - innerLeft_;
    // One button is centred, two sit at the quarters and three at one sixth, the middle and five
    // sixths. With a span of 336 from column 57, two buttons are centred on 141 and 309. The array
    // sets the limit of three.
    int centres[3] = {innerLeft_ + span / 2, 0, 0};
    if (buttonCount_ == 2) centres[0] = innerLeft_ + span / 4, centres[1] = innerRight_ - span / 4;
    if (buttonCount_ == 3)
        centres[0] = innerLeft_ + span / 6, centres[1] = innerLeft_ + span / 2,
        centres[2] = innerRight_ - span / 6;
    const int cy = buttonTop_ + (innerBottom_ - buttonTop_) / 2;
    for (int i = 0; i < 3; ++i) buttons_[static_cast<size_t>(i)].reset();
    for (int i = 0; i < buttonCount_; ++i) {
        const PushButtonDesc b{{{centres[i] - w / 2 - 20, centres[i] + w / 2 + 20, cy - h / 2 - 10,
                                 cy + h / 2 + 10, desc_.faceColour, 1},
                                desc_.lightColour,
                                desc_.darkColour,
                                0,
                                0,
                                2},
                               kLabelShadowText,
                               desc_.textColour,
                               0,
                               font_,
                               0,
                               desc_.labels[i]};
        auto button = std::make_unique<PushButton>();
        button->Create(&b);
        buttons_[static_cast<size_t>(i)] = std::move(button);
    }
}

bool MessageDialog::Contains(int x, int y) const {
    return x >= X1() && x <= X2() && y >= Y1() && y <= Y2();
}

void MessageDialog::DrawTitleBar() {
    if (!title_) return;
    const int top = y1_ + 14, bottom = y1_ + 14 + titleTextHeight_ + 8;
    fg_setcolor(desc_.faceColour);
    fg_rect(listX1_, listX2_, top, bottom);
    for (int i = 0; i < 2; ++i) {
        fg_setcolor(desc_.darkColour);
        fg_move(listX1_ + i, bottom - i);
        fg_draw(listX1_ + i, top + i);
        fg_draw(listX2_ - i, top + i);
        fg_setcolor(desc_.lightColour);
        fg_draw(listX2_ - i, bottom - i);
        fg_draw(listX1_ + i, bottom - i);
    }
    const int cx = listX1_ + (listX2_ - listX1_) / 2, cy = top + (bottom - top) / 2;
    const int n = static_cast<int>(std::strlen(title_));
    fg_justify(0, 0);
    // The shadow is printed first, one pixel further right and down, so that the title covers it
    // where they overlap.
    fg_setcolor(0);
    fg_move(cx + 2, cy + 2);
    WinPrintText(font_, title_, n);
    fg_setcolor(desc_.textColour);
    fg_move(cx + 1, cy + 1);
    WinPrintText(font_, title_, n);
    fg_justify(-1, -1);
}

void MessageDialog::Draw() {
    frame_->Paint(0);
    DrawTitleBar();
    list_->Draw();
    for (int i = 0; i < buttonCount_; ++i) buttons_[static_cast<size_t>(i)]->Paint(0);
}

// Copies the pixels under the dialog out of the virtual buffer, so it must run before Draw. Both
// edges belong to the box, hence the extra column and row. The cursor stays hidden afterwards.
void MessageDialog::SaveBackground() {
    ShowMouseCursor(0);
    const int w = width_ + 1, h = height_ + 1;
    background_.assign(static_cast<size_t>(std::max(0, w)) * std::max(0, h), 0);
    fg_move(X1(), Y2());
    fg_getimage(background_.data(), w, h);
}

// Puts the saved pixels back and pastes them. It uses the current position, so it must run before
// x1_ and y1_ change. The block is then dropped, which makes a second call do nothing.
void MessageDialog::RestoreBackground() {
    if (background_.empty()) return;
    ShowMouseCursor(0);
    fg_move(X1(), Y2());
    fg_putimage(background_.data(), width_ + 1, height_ + 1);
    PasteRect(X1(), X2(), Y1(), Y2());
    background_.clear();
}

void MessageDialog::PasteRect(int x1, int x2, int y1, int y2) { Paste(x1, x2, y1, y2); }

void MessageDialog::OnMouseDown(int x, int y) {
    if (!Contains(x, y)) return;
    // The drag handle is the strip above the list, left of the scroll bar's column. It is tested
    // before the list because it overlaps the list's top row.
    if (x < list_->BarLeft() && y < y1_ + titleBarHeight_ + 9) {
        BeginDrag(x, y);
        return;
    }
    if (list_->OnMouseDown(x, y)) {
        drag_ = kDragList;
        return;
    }
    for (int i = 0; i < buttonCount_; ++i) {
        PushButton& b = *buttons_[static_cast<size_t>(i)];
        if (!b.Contains(x, y)) continue;
        b.Paint(1);
        PasteRect(b.Left(), b.Right(), b.Top(), b.Bottom());
        drag_ = kDragButton;
        pressedButton_ = i;
        return;
    }
}

void MessageDialog::OnMouseMove(int x, int y) {
    if (drag_ == kDragDialog)
        DragOutline(x, y);
    else if (drag_ == kDragList)
        list_->OnMouseMove(x, y);
}

// Finishes the press according to what OnMouseDown recorded. The state is cleared first, so a
// release without a matching press does nothing.
void MessageDialog::OnMouseUp(int x, int y) {
    const Drag drag = drag_;
    drag_ = kDragNone;
    if (drag == kDragDialog) {
        drag_ = kDragDialog; // MoveTo ends the drag itself
        MoveTo();
    } else if (drag == kDragButton && pressedButton_ >= 0) {
        PushButton& b = *buttons_[static_cast<size_t>(pressedButton_)];
        const int which = pressedButton_;
        pressedButton_ = -1;
        b.Paint(0);
        PasteRect(b.Left(), b.Right(), b.Top(), b.Bottom());
        // Only a release over the button it was pressed on counts; the third posts nothing.
        if (b.Contains(x, y) && which < 2) PostMessage(owner_, WM_DIALOG_BUTTON, which, 0);
    } else if (drag == kDragList) {
        list_->OnMouseUp();
    }
}

// Draws or removes the drag outline at an offset from the dialog. Exclusive-or drawing means that
// a second call with the same offset restores the pixels, so calls must come in matching pairs.
void MessageDialog::XorOutline(int dx, int dy) {
    fg_setcolor(255);
    fg_boxx(X1() + dx, X2() + dx, Y1() + dy, Y2() + dy);
    PasteRect(std::max(0, X1() + dx), std::min(639, X2() + dx), std::max(0, Y1() + dy),
              std::min(479, Y2() + dy));
}

void MessageDialog::BeginDrag(int x, int y) {
    ShowMouseCursor(0);
    drag_ = kDragDialog;
    pressX_ = x, pressY_ = y;
    outlineDx_ = outlineDy_ = 0;
    XorOutline(0, 0);
    // The pointer may move only as far as the outline stays on the screen.
    const RECT confine{x - X1(), y - Y1(), x + (639 - X2()) + 1, y + (479 - Y2()) + 1};
    ClipCursor(&confine);
    // During the drag the mouse region covers the pointer's whole range instead of the dialog, so
    // that moves and the release outside the old box still arrive here.
    MoveMouseRegion(region_, confine.left, confine.right - 1, confine.top, confine.bottom - 1);
}

void MessageDialog::DragOutline(int x, int y) {
    const int dx = std::clamp(x - pressX_, -X1(), 639 - X2());
    const int dy = std::clamp(y - pressY_, -Y1(), 479 - Y2());
    if (dx == outlineDx_ && dy == outlineDy_) return;
    // The old outline has to be removed with the old offsets before they are overwritten.
    XorOutline(outlineDx_, outlineDy_);
    outlineDx_ = dx, outlineDy_ = dy;
    XorOutline(dx, dy);
}

// Ends a drag by rebuilding the dialog at the outline's place. The order matters: remove the
// outline, restore the old background at the old corner, shift the corner, save the new
// background, and only then draw. A click without movement runs the same steps with offsets of
// zero.
void MessageDialog::MoveTo() {
    XorOutline(outlineDx_, outlineDy_);
    drag_ = kDragNone;
    RestoreBackground();
    x1_ += outlineDx_;
    y1_ += outlineDy_;
    desc_.x1 = x1_, desc_.x2 = X2(), desc_.y1 = y1_, desc_.y2 = Y2();
    outlineDx_ = outlineDy_ = 0;
    SaveBackground();
    Layout();
    Draw();
    PasteRect(X1(), X2(), Y1(), Y2());
    ReleaseConfinement();
    MoveMouseRegion(region_, X1(), X2(), Y1(), Y2());
    ShowMouseCursor(1);
}

// Breaks text into lines no wider than width where it can, and appends them to the store until the
// text ends or the store is full. A line ends at a word boundary if possible; moveMax and splitMin
// decide when a word is split instead.
void MessageDialog::WrapText(const char* text, int width, int hyphenate, int splitMin, int moveMax,
                             DialogLineStore& store) {
    if (!text) return;
    const HFONT font = DialogFont();
    const int n = static_cast<int>(std::strlen(text));
    auto isBreak = [&](int i) { return !IsWordChar(static_cast<unsigned char>(text[i])); };
    // Stores the characters from start to last, both included, without leading spaces. A piece of
    // nothing but spaces adds no row.
    auto append = [&](int start, int last, bool hyphen) {
        while (start <= last && text[start] == ' ') ++start;
        if (store.count >= kDialogLineCapacity) return;
        const int len = std::max(0, last - start + 1);
        if (len == 0 && !hyphen) return;
        const size_t size = static_cast<size_t>(len) + (hyphen ? 1 : 0) + 1;
        auto copy = std::make_unique<char[]>(size);
        std::memcpy(copy.get(), text + start, static_cast<size_t>(len));
        if (hyphen) copy[static_cast<size_t>(len)] = '-';
        copy[size - 1] = '\0';
        store.lines[static_cast<size_t>(store.count++)] = std::move(copy);
    };
    int start = 0;
    while (start < n && store.count < kDialogLineCapacity) {
        int sum = 0, i = start, lastBreak = -1;
        while (i < n) {
            const int w = GetCharAdvance(font, static_cast<unsigned char>(text[i]));
            if (sum + w > width) break;
            sum += w;
            if (isBreak(i)) lastBreak = i;
            ++i;
        }
        if (i >= n) {
            append(start, n - 1, false);
            break;
        }
        // p: the last character that fits; a character wider than the line goes alone.
        const int p = std::max(start, i - 1);
        int end = p;
        bool hyphen = false;
        const bool wordEndsAtP = p + 1 >= n || isBreak(p + 1);
        if (isBreak(p) || wordEndsAtP || p == start) {
            end = p;
        } else if (lastBreak >= start) {
            int wordEnd = p;
            while (wordEnd + 1 < n && !isBreak(wordEnd + 1)) ++wordEnd;
            // The unfinished word moves to the next line if it has at most moveMax characters.
            // With room for 7 characters, "the quick" breaks after "the ", as "quick" has only 5.
            if (wordEnd - lastBreak <= moveMax) {
                end = lastBreak;
            } else {
                // A longer word is split, giving up its last fitting character for the hyphen.
                // With room for 10, "a " and a 20-letter word gives the "a ", 7 letters and a
                // hyphen.
                end = p - 1;
                hyphen = hyphenate != 0;
            }
        } else {
            int wordEnd = p;
            while (wordEnd + 1 < n && !isBreak(wordEnd + 1)) ++wordEnd;
            // Here the word fills the line from its start. With splitMin 8 and room for 6
            // characters, a 12-letter word becomes 5 letters and a hyphen, while a shorter word is
            // cut after the last fitting character without one.
            if (wordEnd - start + 1 >= splitMin) {
                end = p - 1;
                hyphen = hyphenate != 0;
            }
        }
        append(start, end, hyphen);
        start = end + 1;
    }
}

// Reads the whole file and appends its wrapped lines to the store. A null name or a file that
// can't be opened adds nothing, and a zero byte ends the text. Words are split sooner than in text
// passed directly: the limits are 6 and 12, not 8 and 15.
void LoadDialogTextFile(const char* fileName, DialogLineStore& store, int width) {
    if (!fileName) return;
    std::FILE* file = OpenFile(fileName, "rb");
    if (!file) return;
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
    MessageDialog::WrapText(text.c_str(), width, 1, 6, 12, store);
}

// Passes left button and move messages to the dialog stored with the mouse region. The cursor is
// brought back only if it was visible on entry and this dialog is still the global one.
LRESULT MessageDialogMouseProc(HWND, UINT message, WPARAM, LPARAM lParam) {
    auto* dialog = reinterpret_cast<MessageDialog*>(GetMouseRegionState());
    if (!dialog) return 0;
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // Painting a button hides the software cursor; it comes back unless a drag hid it.
    const bool shown = IsMouseCursorShown() != 0;
    switch (message) {
    case WM_LBUTTONDOWN: dialog->OnMouseDown(x, y); break;
    case WM_MOUSEMOVE: dialog->OnMouseMove(x, y); break;
    case WM_LBUTTONUP: dialog->OnMouseUp(x, y); break;
    default: return 0;
    }
    if (shown && g_messageDialog == dialog && !dialog->Dragging() && !IsMouseCursorShown())
        ShowMouseCursor(1);
    return 0;
}

// Clears the global pointer before deleting, so nothing reached from the destructor finds a
// half-destroyed dialog there. With no dialog open it does nothing.
void CloseMessageDialog() {
    MessageDialog* dialog = g_messageDialog;
    g_messageDialog = nullptr;
    delete dialog;
}
