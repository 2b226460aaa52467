#pragma once
// The pointer markers of the spell book: six animated hands, each a 50 x 50 area over a saved
// background, turned by quarter turns, one frame every 45 ms from the 33 frames of GEN2.RES.

#include <array>
#include <cstdint>
#include <vector>

#include "toolkit/util/util.h"
#include "town/shops/shops.h"

constexpr int kPointerMarkers = 6;
constexpr int kPointerFrames = 33;

struct PointerMarker {
    int32_t active;
    int32_t x, y; // top-left corner of the area
    int32_t width, height;
    int32_t quarterTurns; // clockwise, applied to each frame
    int32_t frameCount;
    int32_t frame; // the next one to draw
    std::vector<uint8_t> background;
    int32_t periodMs;
    TickTimer timer;
};

// The learn list's arrows (0 up, 1 down), the sell list's (2, 3), and the buttons that learn (4)
// and sell (5) the chosen spell.
enum : int {
    MARKER_LEARN_UP = 0,
    MARKER_LEARN_DOWN = 1,
    MARKER_SELL_UP = 2,
    MARKER_SELL_DOWN = 3,
    MARKER_LEARN = 4,
    MARKER_SELL = 5,
};

extern std::array<PointerMarker, kPointerMarkers> g_pointerMarkers;
// The frames as stored (whole PCX entries); empty while not loaded.
extern std::array<std::vector<uint8_t>, kPointerFrames> g_pointerFrames;

// The markers as at start: inactive, at their places, each at its first frame.
void ResetPointerMarkers();
// "PNTR0000.PCX" with the frame number in its seventh and eighth characters.
void PointerFrameName(int frame, char (&name)[13]);
void LoadPointerFrames();
void FreePointerFrames();
void StartPointerMarker(int n);
void StopPointerMarker(int n);
// Around any drawing under the markers: take them off the buffer and put them back.
void HidePointerMarkers();
void ShowPointerMarkers();
// A frame decoded, turned as marker n turns it, rows bottom first (width x height bytes).
std::vector<uint8_t> TurnedPointerFrame(int n, int frame);
