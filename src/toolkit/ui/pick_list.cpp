/*
 * Defines the shared pick-list record and draws the two-tone outline as one connected path that
 * changes colour midway.
 */
#include "toolkit/ui/pick_list.h"

#include "platform/kit/fg.h"
#include "toolkit/ui/text.h"

PickListData g_pickListData;

void DrawTwoToneRect(int x1, int x2, int y1, int y2) {
    fg_setcolor(g_frameLightColour);
    fg_move(x1, y2);
    fg_draw(x1, y1);
    fg_draw(x2, y1);
    fg_setcolor(g_frameShadowColour);
    fg_draw(x2, y2);
    fg_draw(x1, y2);
}
