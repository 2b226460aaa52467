#pragma once
// The one record the framed pick lists are filled from (the battle's and the arena's spell lists,
// the dungeon's "Join Who?" list): a title, the requested box and up to 30 rows of a text and a
// number. Also the two-tone outline those lists draw around their rows and buttons.

#include <array>
#include <cstdint>

struct PickListEntry {
    char text[50]; // zero-terminated, at most 49 characters
    int32_t id;
};

struct PickListData {
    const char* title = nullptr;
    int32_t showTitle = 0;
    int32_t third = 0; // set by the openers, read by no list
    int32_t sorted = 0;
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    int32_t count = 0;
    int32_t capacity = 30;
    std::array<PickListEntry, 30> entries{};
};
extern PickListData g_pickListData;

// An outline: the left and top edges in the light frame colour, the right and bottom edges in
// the shadow colour.
void DrawTwoToneRect(int x1, int x2, int y1, int y2);
