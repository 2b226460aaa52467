#pragma once
// The framed boxes and push buttons of the scroll bars and the message dialog, and the plain
// buttons that screens draw without an object. Everything draws into the off-screen buffer only;
// the owner pastes the region.

#include "platform/gdi/gdi.h"

#include <cstdint>

struct FrameBoxDesc {
    int32_t left, right, top, bottom; // all edges included
    int32_t fill;
    int32_t border;
};

// Released: the outer ring's left and top edges in colourB, right and bottom in colourA, the
// inner ring the other way round; pressed swaps both. Shadow as A and light as B look raised.
struct BevelPanelDesc {
    FrameBoxDesc box;
    int32_t colourA, colourB;
    int32_t innerWidth, gap, outerWidth;
};

enum LabelKind : int32_t { kLabelText = 1, kLabelShadowText = 2, kLabelArrow = 3 };
enum ArrowDirection : int32_t { kArrowUp = 0, kArrowLeft = 1, kArrowDown = 2, kArrowRight = 3 };

struct PushButtonDesc {
    BevelPanelDesc panel;
    int32_t labelKind;
    int32_t textColour, shadowColour;
    HFONT font;
    int32_t arrow;
    const char* text; // not copied: must outlive the button
};

class FrameBox {
public:
    FrameBox() = default;
    virtual ~FrameBox() = default;
    FrameBox(const FrameBox&) = delete;
    FrameBox& operator=(const FrameBox&) = delete;

    void Create(const FrameBoxDesc* desc);
    virtual void Draw();
    // The same pixels as Draw, leaving the drawn flag alone.
    void DrawPlain();
    virtual bool Contains(int x, int y) const;
    // How far the free inner area lies inside the rectangle: 0 until drawn.
    virtual int GetBorderWidth() const { return inset_; }
    virtual bool IsDrawn() const { return drawn_; }
    virtual int InnerLeft() const { return box_.left + inset_; }
    virtual int InnerRight() const { return box_.right - inset_; }
    virtual int InnerTop() const { return box_.top + inset_; }
    virtual int InnerBottom() const { return box_.bottom - inset_; }
    int Left() const { return box_.left; }
    int Right() const { return box_.right; }
    int Top() const { return box_.top; }
    int Bottom() const { return box_.bottom; }

protected:
    FrameBoxDesc box_{};
    int32_t inset_ = 0;
    bool drawn_ = false;
};

class BevelPanel : public FrameBox {
public:
    void Create(const BevelPanelDesc* desc);
    virtual void Paint(int pressed);

protected:
    BevelPanelDesc bevel_{};
};

class PushButton : public BevelPanel {
public:
    void Create(const PushButtonDesc* desc);
    void Paint(int pressed) override;
    // A filled triangle of one-pixel lines centred in x1..x2 x y1..y2.
    static void DrawArrowGlyph(int x1, int x2, int y1, int y2, int direction, int colour);

private:
    int32_t labelKind_ = 0;
    int32_t textColour_ = 0, shadowColour_ = 0;
    HFONT font_ = nullptr;
    int32_t arrow_ = 0;
    const char* text_ = nullptr;
};

// Two nested one-pixel outlines, light on the left and top, shadow on the right and bottom.
void DrawBevelOutline(int x1, int x2, int y1, int y2);
// A button as wide as its text in g_fontMedium, not filled; the caller's justification.
void DrawTextButton(const char* text, int x, int y);
// A filled button over x..x+10+width, y..y+23 with the text centred in g_fontMedium.
void DrawButton(const char* text, int x, int y, int width);
// The same, shown at once when showNow is nonzero.
void DrawButtonB(const char* text, int x, int y, int width, int showNow);
// As DrawButtonB in g_fontSmall.
void DrawButtonSmall(const char* text, int x, int y, int width, int showNow);
