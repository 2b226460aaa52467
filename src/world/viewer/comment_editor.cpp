// The map comment editor: a box over the map with the text field, five colour swatches, "Erase"
// and "Keep".
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/kit/fg.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/ui/popups.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/widgets.h"
#include "toolkit/util/util.h"
#include "world/files/map_comments.h"
#include "world/viewer/map_comments_draw.h"
#include "world/viewer/map_viewer.h"

// Edits one map comment at a time in a box drawn over the map, with all state in g_commentEditor.
// Opening loads the comment, keeps the pixels under the box and draws it; keys, clicks and the
// caret timer then change that state and repaint just the part concerned. Nothing reaches
// g_mapComments until the box shuts, which puts the pixels back and then stores, deletes or drops
// the edit. While this flag is 0, the other entry points return at once.
int32_t g_commentEditorOpen = 0;
CommentEditor g_commentEditor;

namespace {

// The screen under the box: 440 x 140 with its lower-left corner at (20, 260).
constexpr int kBoxX = 20, kBoxBottom = 260, kBoxW = 440, kBoxH = 140;
constexpr int kTextX = 60, kTextY = 175;
// Inside the sunken field, which the text and the caret never leave.
constexpr int kFieldMinX = 58, kFieldMaxX = 422, kFieldMinY = 163, kFieldMaxY = 176;
// The caret covers rows 166 to 173, inside the field's rows 163 to 176.
constexpr int kCaretBottom = 173;
constexpr int kBlinkMs = 500;
constexpr int kSwatchY = 205;
// Palette colours by swatch; a comment's colour is the index 0 to 4 into this table, not the
// palette value.
constexpr std::array<int, 5> kSwatchColours{1, 51, 52, 251, 255};

int SwatchX(int i) { return 60 + 30 * i; }

// Measures the first count characters, which gives the caret's offset as well as the width of the
// whole text.
int TextWidth(const CommentEditor& e, int count) {
    return GetTextWidth(g_fontSmall, e.text.data(), count);
}

// Narrows the clip to the field for as long as the object lives and then restores the previous
// one. Copying is ruled out because each copy would restore the clip again at its own end.
class FieldClip {
public:
    FieldClip() {
        fg_getclip(&minx_, &maxx_, &miny_, &maxy_);
        fg_setclip(kFieldMinX, kFieldMaxX, kFieldMinY, kFieldMaxY);
    }
    ~FieldClip() { fg_setclip(minx_, maxx_, miny_, maxy_); }
    FieldClip(const FieldClip&) = delete;
    FieldClip& operator=(const FieldClip&) = delete;

private:
    int minx_ = 0, maxx_ = 0, miny_ = 0, maxy_ = 0;
};

// The caret's eight pixels are kept and put back; within the field clip.
void DrawCaret() {
    CommentEditor& e = g_commentEditor;
    // The column is remembered so that EraseCaret and the paste after a blink use the place where
    // the caret was really drawn. The pixels must be read before the line is drawn over them.
    e.caretX = kTextX + TextWidth(e, e.caret);
    for (int i = 0; i < 8; ++i)
        e.underCaret[i] = static_cast<uint8_t>(fg_getpixel(e.caretX, kCaretBottom - i));
    fg_setcolor(255);
    fg_move(e.caretX, kCaretBottom);
    fg_draw(e.caretX, kCaretBottom - 7);
}

// Works only while the field is unchanged since DrawCaret; after a repaint the kept pixels would
// be out of date.
void EraseCaret() {
    const CommentEditor& e = g_commentEditor;
    for (int i = 0; i < 8; ++i) {
        fg_setcolor(e.underCaret[i]);
        fg_point(e.caretX, kCaretBottom - i);
    }
}

void DrawField() {
    const CommentEditor& e = g_commentEditor;
    DrawPolygonBevelBox(55, 179, 370, 19);
    // Set after the bevel box, whose edges lie outside the field and would be cut off.
    const FieldClip clip;
    fg_justify(-1, -1);
    fg_setcolor(251);
    fg_move(kTextX, kTextY);
    WinPrintText(g_fontSmall, e.text.data(), e.length);
    // Drawn last, so the pixels kept under the caret already include the text. An old caret needs
    // no erasing, as the box has painted over it.
    if (e.caretShown) DrawCaret();
}

void DrawSwatches() {
    // Clears more than the swatches, because the frame round the chosen one reaches 5 pixels out:
    // for swatch 0 it spans x 55 to 84, and the old frame has to go.
    fg_setcolor(g_frameFaceColour);
    fg_rect(52, 209, 199, 231);
    for (int i = 0; i < 5; ++i) {
        const int x = SwatchX(i);
        fg_setcolor(0);
        fg_rect(x + 2, x + 21, kSwatchY + 2, kSwatchY + 21);
        fg_setcolor(kSwatchColours[i]);
        fg_rect(x, x + 19, kSwatchY, kSwatchY + 19);
    }
    const int chosen = g_commentEditor.colour;
    if (chosen >= 0 && chosen < 5) {
        fg_setcolor(251);
        fg_box(SwatchX(chosen) - 5, SwatchX(chosen) + 24, kSwatchY - 5, kSwatchY + 24);
    }
}

void PrintShadowed(const char* text, int x, int y) {
    PrintSmallText(x + 1, y + 1, 0, text);
    PrintSmallText(x, y, 251, text);
}

// Needs room for one more character, which the key handler checks. The terminator is not moved but
// written anew: "ac" with the caret at 1 and 'b' moves one character, ends at index 3 and leaves
// the caret at 2.
void Insert(CommentEditor& e, char ch) {
    std::memmove(&e.text[e.caret + 1], &e.text[e.caret], static_cast<size_t>(e.length - e.caret));
    e.text[e.caret] = ch;
    e.text[++e.length] = '\0';
    ++e.caret;
}

// The position must lie inside the text. The caret is left to the caller: Backspace steps it back
// first, while deleting under the caret leaves it in place.
void Remove(CommentEditor& e, int at) {
    std::memmove(&e.text[at], &e.text[at + 1], static_cast<size_t>(e.length - at - 1));
    e.text[--e.length] = '\0';
}

void Keep(const CommentEditor& e) {
    const int n = e.comment;
    if (n >= 0) {
        // Emptying an existing comment and keeping it deletes it; an empty new one is never added.
        if (e.length == 0) {
            g_mapComments.Delete(n);
            return;
        }
        g_mapComments.SetText(n, e.text.data());
        g_mapComments.SetColour(n, e.colour);
        const MapCommentRec* r = g_mapComments.Record(n);
        // The new text may have another width, so the label's x is fitted again after SetText; its
        // y stays.
        const int x = FitLabelX(r->labelX, MapCommentLabelWidth(n));
        if (x != r->labelX) g_mapComments.SetLabelPosition(n, x, r->labelY);
    } else if (e.length > 0) {
        const LabelPlace at = PlaceNewLabel(e.anchorX, e.anchorY, TextWidth(e, e.length));
        AddMapComment(g_shownMap, e.colour, e.anchorX, e.anchorY, at.x, at.y, e.text.data());
    }
}

// The box over the screen it keeps, with the field, the swatches and the buttons.
void DrawEditorBox() {
    CommentEditor& e = g_commentEditor;
    // The pixels are taken before anything is drawn, 61,600 bytes at one per pixel. A redraw takes
    // them again, so the map must have been repainted without the box by then, or the box would be
    // kept as its own background.
    e.under.resize(static_cast<size_t>(kBoxW) * kBoxH);
    fg_move(kBoxX, kBoxBottom);
    fg_getimage(e.under.data(), kBoxW, kBoxH);
    // Set before the swatches, which use the face colour to clear their area.
    g_frameFaceColour = 252;
    g_frameLightColour = 253;
    g_frameShadowColour = 254;
    DrawBevelFrame(30, 250, 420, 120);
    fg_justify(-1, -1);
    PrintShadowed("Map Comment:", 55, 154);
    PrintShadowed("Comment Color:", 55, 193);
    DrawSwatches();
    DrawButton("Erase", 255, 204, 40);
    DrawButton("Keep", 335, 204, 40);
    DrawField();
}

} // namespace

// A negative comment means a new one, which uses the anchor when it is kept; its colour starts as
// the last edit left it.
void OpenMapCommentEditor(int comment, int anchorX, int anchorY) {
    CommentEditor& e = g_commentEditor;
    e.comment = comment;
    e.anchorX = anchorX;
    e.anchorY = anchorY;
    e.text.fill(0);
    e.length = 0;
    if (comment >= 0) {
        e.colour = g_mapComments.ColourIndex(comment);
        // A text of the file may be longer than the editor takes.
        const char* text = g_mapComments.Text(comment);
        // Only what fits is loaded, so keeping a longer text stores the shortened one. The zero
        // fill above supplies the terminator.
        e.length = static_cast<int32_t>(strnlen(text, kEditorTextMax));
        std::memcpy(e.text.data(), text, static_cast<size_t>(e.length));
    }
    e.caret = e.length;
    e.caretShown = true;
    e.blinkCounter = kBlinkMs;
    DrawEditorBox();
    g_commentEditorOpen = 1;
    PasteToDisplay(kBoxX, kBoxX + kBoxW - 1, kBoxBottom - kBoxH + 1, kBoxBottom);
}

void RedrawMapCommentEditor() {
    if (g_commentEditorOpen) DrawEditorBox();
}

void ShutMapCommentEditor(int mode) {
    if (!g_commentEditorOpen) return;
    // Cleared first, so a redraw set off further down cannot draw the box again.
    g_commentEditorOpen = 0;
    CommentEditor& e = g_commentEditor;
    fg_move(kBoxX, kBoxBottom);
    fg_putimage(e.under.data(), kBoxW, kBoxH);
    // Swapping with an empty vector frees the memory, which clear() would not do.
    std::vector<uint8_t>().swap(e.under);
    if (mode == 1) {
        Keep(e);
    } else if (mode == 2 && e.comment >= 0) {
        g_mapComments.Delete(e.comment);
    }
    // Modes 1 and 2 may have changed the comments, so those are redrawn; any other mode drops the
    // edit and only the box's area is pasted.
    if (mode == 1 || mode == 2) {
        RedrawMapViewerComments();
    } else {
        PasteToDisplay(kBoxX, kBoxX + kBoxW - 1, kBoxBottom - kBoxH + 1, kBoxBottom);
    }
}

void MapCommentEditorClick(int x, int y) {
    if (!g_commentEditorOpen) return;
    CommentEditor& e = g_commentEditor;
    for (int i = 0; i < 5; ++i)
        if (x >= SwatchX(i) && x <= SwatchX(i) + 20 && y >= kSwatchY && y <= kSwatchY + 20) {
            e.colour = i;
            DrawSwatches();
            PasteToDisplay(52, 209, 199, 231);
            return;
        }
    if (y < 204 || y > 225) return;
    if (x >= 255 && x <= 297) {
        e.text.fill(0);
        e.length = e.caret = 0;
        ShutMapCommentEditor(2);
    } else if (x >= 335 && x <= 377) {
        ShutMapCommentEditor(1);
    }
}

void MapCommentEditorKey(int ch, int key) {
    if (!g_commentEditorOpen) return;
    CommentEditor& e = g_commentEditor;
    if (ch != 0) {
        if (ch >= 32 && ch <= 126) {
            // A text cannot be given a leading space by typing.
            if (ch == ' ' && e.caret == 0) return;
            // The width is tested before the new character is added, so the last one may pass the
            // limit; the clip keeps it inside the field.
            if (e.length >= kEditorTextMax || TextWidth(e, e.length) >= kEditorTextWidth) return;
            Insert(e, static_cast<char>(ch));
        } else if (ch == 8) {
            // Nothing lies before the caret at the start, nor in an empty text.
            if (e.caret == 0) return;
            Remove(e, --e.caret);
        } else if (ch == 13) {
            ShutMapCommentEditor(1);
            return;
        } else {
            return;
        }
    } else {
        const std::string_view text(e.text.data(), static_cast<size_t>(e.length));
        int caret = e.caret;
        switch (key) {
        case -1: ShutMapCommentEditor(0); return;
        case 71: caret = 0; break;
        case 79: caret = e.length; break;
        case 75: caret = std::max(caret - 1, 0); break;
        case 77: caret = std::min(caret + 1, e.length); break;
        case -2: {
            // Goes to the space itself: in "red door" from 8 to 3, then to 0. The start is handled
            // apart because caret - 1 would become a huge unsigned position.
            const size_t at = caret > 0 ? text.rfind(' ', static_cast<size_t>(caret - 1))
                                        : std::string_view::npos;
            caret = at == std::string_view::npos ? 0 : static_cast<int>(at);
            break;
        }
        case -3: {
            // Searching from one past the caret lets it leave a space it stands on: in "red door"
            // from 0 to 3, then to the end at 8.
            const size_t at = text.find(' ', static_cast<size_t>(caret) + 1);
            caret = at == std::string_view::npos ? e.length : static_cast<int>(at);
            break;
        }
        case 83:
            // At the end there is no character under the caret.
            if (e.caret >= e.length) return;
            Remove(e, e.caret);
            break;
        default: return;
        }
        // A key that moved nothing needs no repaint, but deleting changes the text while the caret
        // stays.
        if (key != 83 && caret == e.caret) return;
        e.caret = caret;
    }
    DrawField();
    PasteToDisplay(55, 425, 160, 179);
}

void BlinkMapCommentCaret() {
    if (!g_commentEditorOpen) return;
    CommentEditor& e = g_commentEditor;
    if (!ClockTimerElapsed(&e.blinkCounter, &e.blinkClock)) return;
    e.blinkCounter = kBlinkMs;
    {
        const FieldClip clip;
        if (e.caretShown) {
            EraseCaret();
        } else {
            DrawCaret();
        }
    }
    e.caretShown = !e.caretShown;
    PasteToDisplay(e.caretX, e.caretX, kCaretBottom - 7, kCaretBottom);
}
