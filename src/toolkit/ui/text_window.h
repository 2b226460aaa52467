#pragma once
// The scrolling, coloured message log of a screen (the chat box): word-wrapped lines in one
// store shared by all text windows, a scroll bar with two arrow buttons, a track and a thumb that
// shows a padlock while the view is locked. One window at a time, in g_textWindow.

#include "platform/win/win.h"
#include "toolkit/ui/widgets.h"

#include <array>
#include <cstdint>
#include <memory>

constexpr int kTextLineCapacity = 200;

struct TextLine {
    std::unique_ptr<char[]> text;
    int32_t colour = 0;
};
// Entry 0 is the oldest line.
struct TextLineStore {
    int32_t count = 0;
    std::array<TextLine, kTextLineCapacity> entries{};
};
extern TextLineStore g_textLines;

// Regular Arial 15, created by the first window and kept.
extern HFONT g_textWindowFont;

// The press state shared by the one window.
struct TextWindowPress {
    int32_t state = 0; // 0 none, 2 up held, 3 down held, 4 thumb drag, 5 track above, 6 below
    int32_t part = -1; // 4 up, 5 down, 6 thumb, 7 track above, 8 track below
    int32_t restart = 1;
    long nextRepeat = 0;
    int32_t pageUpTarget = 0, pageDownTarget = 0;
    int32_t grabOffset = 0, grabX = 0, lastDragY = 0;
};
extern TextWindowPress g_textWindowPress;

class TextWindow {
public:
    TextWindow(int x1, int x2, int y1, int y2, HDC windowDC = nullptr);
    ~TextWindow();
    TextWindow(const TextWindow&) = delete;
    TextWindow& operator=(const TextWindow&) = delete;

    // Wraps and stores; redraws and shows the window when the view follows the end.
    void AddText(const char* text, int colour);
    // Wraps and stores only.
    void AddTextQuiet(const char* text, int colour);
    // The whole window into the off-screen buffer; the caller pastes it.
    void Draw();

    void WrapText(const char* text, int maxWidth, int hyphenate, int minWord, int maxWord,
                  int colour);
    void ScrollUpLine();
    void ScrollDownLine();
    void PageUp();
    void PageDown();
    void HoldScroll();
    void ReleaseScroll();
    void OnMouseDown(int x, int y);
    void OnMouseUp(int part);
    void OnRightClick(int x, int y);
    void DragThumb(int x, int y);
    void RepeatScroll();

    // Geometry and view, for the owner and the tests.
    int VisibleRows() const { return visibleRows_; }
    int FirstVisible() const { return firstVisible_; }
    bool Held() const { return held_ != 0; }
    int ThumbPos() const { return thumbPos_; }
    int TrackTop() const { return trackTop_; }
    int TrackBottom() const { return trackBottom_; }
    int ScrollLeft() const { return scrollLeft_; }
    int ScrollRight() const { return scrollRight_; }
    int UpTop() const { return upTop_; }
    int UpBottom() const { return upBottom_; }
    int DownTop() const { return downTop_; }
    int DownBottom() const { return downBottom_; }
    int TextLeft() const { return textLeft_; }
    int TextRight() const { return textRight_; }
    int TextTop() const { return textTop_; }
    int RowBaseline(int row) const { return textTop_ + (row + 1) * kLineHeight; }
    int MouseRegion() const { return region_; }

private:
    static constexpr int kLineHeight = 16;
    static constexpr int kThumbHeight = 24;

    void AppendLine(bool hyphen, int colour);
    void LayoutScrollBar();
    void DrawScrollBar();
    void DrawThumb();
    void PaintThumbAt(int pos);
    void ClearTextArea();
    void DrawLines();
    void DrawLine(int index, int row);
    void BeginThumbDrag(int x, int y);
    void EndThumbDrag();
    void CopyToDisplay(int minx, int maxx, int miny, int maxy);
    void CopyWindow();

    int scrollLeft_ = 0;
    int x1_ = 0, y1_ = 0;
    std::unique_ptr<PushButton> upButton_, downButton_;
    PushButtonDesc upDesc_{}, downDesc_{};
    int held_ = 0;
    int width_ = 0, height_ = 0;
    int textLeft_ = 0, textRight_ = 0, textTop_ = 0, textBottom_ = 0;
    int scrollRight_ = 0, upTop_ = 0, upBottom_ = 0, downTop_ = 0, downBottom_ = 0;
    int trackTop_ = 0, trackBottom_ = 0, trackRange_ = 0;
    int thumbPos_ = -1;
    int background_ = 0, dark_ = 254, light_ = 253, face_ = 252;
    int firstVisible_ = 0;
    int visibleRows_ = 0;
    // Wrap state: positions in the text being wrapped.
    const char* wrapText_ = nullptr;
    int cur_ = 0, lineStart_ = 0, lastBreak_ = -1, lastBreakWidth_ = 0;
    int region_ = -1;
};

extern TextWindow* g_textWindow;

void DeleteTextWindow(TextWindow* window);
LRESULT TextWindowMouseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The per-frame auto-repeat of a held arrow or track.
void TextWindowRepeatTick(TextWindow* window);
// The padlock on the thumb, closed (1) or open (0), centred across x with its body from y down.
void DrawLockGlyph(int locked, int x, int y);
