#pragma once
// The small label box that follows the pointer on the town screens, the challenge arena, the
// battle and the arena, naming the hot spot under it. Each such screen owns one record with its
// hit test and label function; the box is drawn over a saved copy of what it covers.

#include <array>
#include <cstdint>

// The index of the hot spot at (x, y), or -1.
using HoverHitTest = int (*)(int x, int y);
// The label of a hot spot.
using HoverLabelText = const char* (*)(int index);

constexpr int kHoverBackgroundBytes = 12800;
constexpr int kHoverOneLineHeight = 13;
constexpr int kHoverLetterTipHeight = 27;

struct HoverLabel {
    HoverHitTest hitTest;
    HoverLabelText label;
    int32_t unused;
    int32_t height;
    // width x height pixels under the box, bottom row first.
    std::array<uint8_t, kHoverBackgroundBytes> background;
    int32_t lastX, lastY;
    int32_t x, y; // left column and bottom row of the box
    int32_t visible;
    int32_t width;
};

// One record per labelled screen.
extern HoverLabel g_townMapHover, g_arenaDistrictHover, g_studyHover, g_gamblingHallHover,
    g_smithHover, g_coopHover, g_westHallHover, g_guildHover, g_intersectionHover,
    g_northWingEntryHover, g_northWingHover, g_trainingGroundHover, g_eldersHover,
    g_castleEntranceHover, g_battleHover, g_arenaHover, g_challengeArenaHover;

// The record of the last update, or null (a screen switch clears it).
extern HoverLabel* g_hoverLabel;

// The two lines of a letter's tip, filled by the pigeon coop's tip formatter.
extern std::array<char, 200> g_letterTipSubject;
extern std::array<char, 200> g_letterTipSender;

// The record a screen owns, or null for a screen without labels.
HoverLabel* HoverLabelForScreen(int screen);
// A screen's registration of its hit test and label function.
void SetHoverLabelPair(HoverLabel& record, HoverHitTest hitTest, HoverLabelText label);
// The pigeon coop's letters: the letter under a point (negative for none) and the tip formatter
// that fills g_letterTipSubject and g_letterTipSender.
using LetterAtFn = int (*)(int x, int y);
using FormatLetterTipFn = void (*)(int letter);
void SetLetterTipFunctions(LetterAtFn letterAt, FormatLetterTipFn formatTip);

void UpdateHoverLabel(int x, int y, HoverLabel* record);
void UpdateMailHoverLabel(int x, int y, HoverLabel* record);
void EraseHoverLabel();
void SuspendHoverLabel();
void ResumeHoverLabel();
// Marks a screen's record hidden without touching the display (its box is gone with the screen).
void HideHoverRecord(int screen);
bool HoverSuspended();

extern int32_t g_hoverFillColour, g_hoverLightColour, g_hoverDarkColour;
void ResetHoverLabelColours();
void SetHoverLabelColours(int fill, int light, int dark);

// Where a box of width x height goes for the pointer at (mx, my) on screen: left column and
// bottom row. The box stays on the screen and, on the battle screen above row 310, left of
// column 398.
struct HoverPlace {
    int x, y;
};
HoverPlace PlaceHoverBox(int mx, int my, int width, int height, int screen);
// The widest box a record's saved block and the screen hold for that height.
int HoverMaxBoxWidth(int height);
