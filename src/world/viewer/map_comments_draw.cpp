/*
 * Draws the comments that belong to the current character, module and map, and tells which label
 * lies under a point. Drawing and hit test choose records by the same test and measure the text in
 * the same font, so the leader's end, the printed label and the clickable box agree. A label's
 * position is the lower left corner of its box.
 */
#include "world/viewer/map_comments_draw.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/ui/text.h"
#include "world/files/game_module.h"
#include "world/files/map_store.h"

namespace {

bool OnCurrentMap(int n, int mapNo) {
    const MapCommentRec* r = g_mapComments.Record(n);
    // Map numbers are compared in 16 bits. A null record fails here too, which is what lets
    // DrawMapComments dereference Record(n) after this test.
    return r && r->charId == g_charMapId && r->moduleId == g_gameModule.header.moduleId &&
           r->mapNo == uint16_t(mapNo);
}

SIZE LabelSize(int n) {
    SIZE size{0, 0};
    const char* text = g_mapComments.Text(n);
    GetTextExtent(g_fontSmall, text, int(std::char_traits<char>::length(text)), &size);
    return size;
}

// Where the leader meets the box on one axis.
int AttachPoint(int anchor, int low, int high) {
    // With a box from 100 to 160, an anchor at 90 gives 100, one at 170 gives 160, and one at 120
    // gives the middle, 130.
    if (anchor < low) return low;
    if (anchor > high) return high;
    return low + (high - low) / 2;
}

} // namespace

int MapCommentLabelWidth(int n) { return int(LabelSize(n).cx); }

bool MapCommentLabelContains(int n, int x, int y) {
    const MapCommentRec* r = g_mapComments.Record(n);
    if (!r) return false;
    const SIZE size = LabelSize(n);
    return r->labelX <= x && x <= r->labelX + size.cx && r->labelY - size.cy <= y && y <= r->labelY;
}

void DrawMapComments(int mapNo, int paste) {
    const MapCommentTable& t = g_mapComments;
    for (int n = 0; n < t.count; ++n) {
        if (!OnCurrentMap(n, mapNo)) continue;
        const MapCommentRec& r = *t.Record(n);
        const SIZE size = LabelSize(n);
        const int x = AttachPoint(r.anchorX, r.labelX, r.labelX + int(size.cx));
        const int y = AttachPoint(r.anchorY, r.labelY - int(size.cy), r.labelY);
        fg_setcolor(251);
        fg_move(r.anchorX, r.anchorY);
        fg_circlef(3);
        fg_setcolor(0);
        fg_circle(3);
        fg_setcolor(251);
        fg_move(r.anchorX, r.anchorY);
        fg_draw(x, y);
    }
    // A separate pass, since in a single one a later comment's leader could cross a label already
    // printed.
    for (int n = 0; n < t.count; ++n) {
        if (!OnCurrentMap(n, mapNo)) continue;
        const MapCommentRec& r = *t.Record(n);
        const char* text = t.Text(n);
        const int length = int(std::char_traits<char>::length(text));
        // The shadow, one pixel right and down, goes first so that the coloured text covers it.
        fg_setcolor(0);
        fg_move(r.labelX + 1, r.labelY + 1);
        WinPrintText(g_fontSmall, text, length);
        fg_setcolor(MapCommentPaletteColour(r.colour));
        fg_move(r.labelX, r.labelY);
        WinPrintText(g_fontSmall, text, length);
    }
    if (paste) {
        BeginCursorOverlay();
        fg_vbpaste(1, 461, 1, 461, 1, 461);
        EndCursorOverlay();
    }
}

int FindMapCommentAt(int mapNo, int x, int y) {
    for (int n = 0; n < g_mapComments.count; ++n)
        if (OnCurrentMap(n, mapNo) && MapCommentLabelContains(n, x, y)) return n;
    return -1;
}
