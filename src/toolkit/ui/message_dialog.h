#pragma once
// The draggable message window that a player acknowledges: a bevelled frame, a title bar, a
// scrolling list of the word-wrapped text and an "OK" button whose release posts WM_USER + 10 to
// the owner, which deletes the dialog; deleting it puts back the screen under it.

#include "platform/win/win.h"
#include "toolkit/ui/widgets.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

constexpr UINT WM_DIALOG_BUTTON = WM_USER + 10;

struct MessageDialogDesc {
    const char* title; // null: no title bar
    int32_t x1, x2, y1, y2;
    HFONT font; // written by the constructor
    int32_t textColour, faceColour, lightColour, darkColour;
    int32_t flags[2]; // stored, not used
    int32_t buttonCount;
    const char* labels[3];
    int32_t scrollStep; // stored, not used
};
// The one description every caller passes; the shell fills title and rectangle at start-up.
extern MessageDialogDesc g_defaultDialogDesc;
void SetDefaultDialogDesc();

// The wrapped lines of the open dialog (one dialog at a time); a longer text keeps its first 200.
constexpr int kDialogLineCapacity = 200;
struct DialogLineStore {
    int32_t count = 0;
    std::array<std::unique_ptr<char[]>, kDialogLineCapacity> lines{};
};
extern DialogLineStore g_dialogLines;
void FreeDialogLines();

// The scrolling list inside the dialog: the lines, a scroll bar with arrows, track and thumb.
class DialogTextList {
public:
    DialogTextList(int x1, int y1, int width, int height, HFONT font);
    void Draw();
    // A press on the list; false when it was not on a part of the list.
    bool OnMouseDown(int x, int y);
    void OnMouseMove(int x, int y);
    void OnMouseUp();
    bool ThumbDragging() const { return part_ == kThumb; }
    void CancelThumbDrag();

    int TopLine() const { return top_; }
    int Rows() const { return rows_; }
    int ThumbY() const { return trackTop_ + thumbPos_; }
    int TrackTop() const { return trackTop_; }
    int TrackLength() const { return trackLength_; }
    int BarLeft() const { return barLeft_; }
    int TextLeft() const { return textLeft_; }
    int TextTop() const { return textTop_; }
    int UpTop() const { return y1_; }
    int DownBottom() const { return y1_ + height_; }
    void ScrollBy(int lines);

    static constexpr int kLineHeight = 18;

private:
    enum Part { kNone, kUp, kDown, kPageUp, kPageDown, kThumb };
    void DrawLines();
    void DrawThumb();
    void Paste();
    void SetTop(int top);

    int x1_, y1_, width_, height_;
    HFONT font_;
    int top_ = 0;
    int rows_ = 0;
    int textLeft_ = 0, textRight_ = 0, textTop_ = 0;
    int barLeft_ = 0, trackTop_ = 0, trackLength_ = 1, thumbPos_ = 0;
    std::unique_ptr<PushButton> up_, down_;
    PushButtonDesc upDesc_{}, downDesc_{};
    Part part_ = kNone;
    int text_ = 255, background_ = 252, light_ = 254, dark_ = 253, shadow_ = 0;
};

class MessageDialog {
public:
    MessageDialog(MessageDialogDesc* desc, const char* text, int textIsFile, HWND owner, int extra);
    virtual ~MessageDialog();
    MessageDialog(const MessageDialog&) = delete;
    MessageDialog& operator=(const MessageDialog&) = delete;

    virtual bool Contains(int x, int y) const;
    virtual void DrawTitleBar();
    // Frame, title bar, list and buttons into the off-screen buffer; no paste.
    virtual void Draw();
    virtual void SaveBackground();
    virtual void RestoreBackground();
    virtual void OnMouseDown(int x, int y);
    virtual void OnMouseUp(int x, int y);
    virtual void RepeatTick() {}
    virtual void BeginDrag(int x, int y);
    virtual void DragOutline(int x, int y);
    virtual void MoveTo();

    void OnMouseMove(int x, int y);
    // Wraps text into the line store at width pixels of the dialog font.
    static void WrapText(const char* text, int width, int hyphenate, int splitMin, int moveMax,
                         DialogLineStore& store);

    int X1() const { return x1_; }
    int Y1() const { return y1_; }
    int X2() const { return x1_ + width_; }
    int Y2() const { return y1_ + height_; }
    int TitleBarHeight() const { return titleBarHeight_; }
    const FrameBox& Button(int i) const { return *buttons_[static_cast<size_t>(i)]; }
    int ButtonCount() const { return buttonCount_; }
    DialogTextList& List() { return *list_; }
    HWND Owner() const { return owner_; }
    bool Dragging() const { return drag_ == kDragDialog; }
    HFONT Font() const { return font_; }

private:
    enum Drag { kDragNone, kDragDialog, kDragList, kDragButton };
    void Layout();
    void PasteRect(int x1, int x2, int y1, int y2);
    void XorOutline(int x, int y);

    int x1_, y1_, width_, height_;
    int buttonCount_ = 1;
    int innerLeft_ = 0, innerRight_ = 0, buttonTop_ = 0, innerBottom_ = 0;
    int listX1_ = 0, listX2_ = 0, listY1_ = 0, listY2_ = 0;
    const char* title_ = nullptr;
    int titleBarHeight_ = 0, titleTextHeight_ = 0;
    int region_ = -1;
    HWND owner_ = nullptr;
    HFONT font_ = nullptr;
    MessageDialogDesc desc_{};
    std::unique_ptr<BevelPanel> frame_;
    std::unique_ptr<DialogTextList> list_;
    std::array<std::unique_ptr<PushButton>, 3> buttons_{};
    std::vector<uint8_t> background_;
    Drag drag_ = kDragNone;
    int pressedButton_ = -1;
    // The dialog drag: the press point and the outline's current offset from the dialog.
    int pressX_ = 0, pressY_ = 0, outlineDx_ = 0, outlineDy_ = 0;
};

extern MessageDialog* g_messageDialog;

LRESULT MessageDialogMouseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Reads a whole file as the text and wraps it at width; a missing file gives no lines.
void LoadDialogTextFile(const char* fileName, DialogLineStore& store, int width);
// The owner's answer to WM_USER + 10: deletes the open dialog.
void CloseMessageDialog();
