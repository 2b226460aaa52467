/*
 * Runs the screen on which the player picks, deletes or creates a character. A list answer from
 * the host fills g_charList and opens the screen, or redraws the list if the screen is already up.
 * Mouse and key handlers mostly change shared state such as the highlight, the pending flags and
 * the wizard step, while CharSelectFrame advances the fade, the axe and the flames from a 50 ms
 * timer. Drawing goes into an off-screen buffer and shows once the same area is pasted to the
 * display. An accepted selection chooses the character's map files and returns to the previous
 * screen.
 */
#include "town/chars/char_select.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/char_record.h"
#include "common/program.h"
#include "common/screens.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "toolkit/audio/sound.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/popups.h"
#include "toolkit/ui/text.h"
#include "toolkit/util/util.h"
#include "town/chars/equipment.h"
#include "world/files/map_store.h"

// Fields of 21 bytes back to back. The count must change together with it, because CharListName
// checks a row against the count alone.
std::vector<char> g_charList;
int32_t g_charListCount = 0;
int32_t g_charHighlight = 0;
int32_t g_charAxeOn = 0;
// Set from the question until Enter or Esc; meanwhile clicks and the arrow keys do nothing.
int32_t g_deleteConfirmPending = 0;
// Set once a selection was sent. Clicks and button highlighting stop until CharSelectScreenInit
// clears it.
int32_t g_selectPending = 0;
int32_t g_charListRedrawPending = 0;
int32_t g_createStep = 0;
std::array<char, 21> g_newCharName{};
int32_t g_newCharRace = 0;
int32_t g_newCharClass = 0;
int32_t g_newCharGender = 0;
int32_t g_newCharPortrait = 0;
int32_t g_raceListOpen = 0;
int32_t g_classListOpen = 0;
int32_t g_genderListOpen = 0;
// 31 lies outside the 1 to 30 that FadeStep handles, so no fade runs before CharSelectScreenInit
// sets it to 1.
int32_t g_charSelectFadeStep = 31;

namespace {

constexpr int kPanelLeft = 222, kPanelRight = 417, kPanelTop = 115, kPanelBottom = 332;
constexpr int kAxeSize = 30, kAxeFrames = 15;
constexpr int kFlameWidth = 61, kFlameHeight = 75, kFlameFrames = 16;
constexpr int kTickMs = 50;

struct ButtonPlace {
    const char* picture;
    int width, height, x, y; // lower-left corner on the screen
};
// Indexed by the CHARSEL_ values, so the order must match that enum. Corner and size give the area
// drawn: the first button covers x 110 to 210 and y 357 to 385.
constexpr std::array<ButtonPlace, 4> kButtons = {{
    {"CCREATE.PCX", 101, 29, 110, 385},
    {"CDELETE.PCX", 103, 28, 110, 457},
    {"CLOGOFF.PCX", 114, 31, 429, 388},
    {"CSELECT.PCX", 107, 30, 428, 458},
}};

// The screen's pictures; they live while the screen lives.
struct SelectPictures {
    // In the end normal holds the background cut out at each button's place, so drawing it turns a
    // lit button back.
    std::array<std::vector<uint8_t>, 4> normal, lit;
    std::vector<uint8_t> axe;    // 15 frames of 30 x 30
    std::vector<uint8_t> flames; // 16 frames of 61 x 75
};
std::unique_ptr<SelectPictures> g_pictures;

// Scaled copy that goes to the palette registers; g_workPalette keeps the full colours each step
// is computed from.
std::array<uint8_t, 768> g_fadePalette{};
int g_litButton = -1;
int g_axeX = 0;
// Row where the axe was last drawn. It lags behind g_charHighlight until DrawAxeTick has erased
// the old place.
int g_axeRowDrawn = 0;
int g_axeFrame = 0;
int g_flameFrame = 0;
int g_tickCount = 0;
int32_t g_tickCountdown = 0;
int32_t g_tickLastClock = 0;

// The index is both the code sent to the host and the row in the choice list, so the order is
// fixed. The counts in g_raceList, g_classList and g_genderList must follow the sizes of these
// tables.
constexpr const char* kRaceNames[] = {"Human",   "Elf",      "Halfling", "Dwarf",
                                      "Specter", "Half-Orc", "Half-Elf"};
constexpr const char* kClassNames[] = {"Warrior", "Questor",  "Scout",
                                       "Brigand", "War Mage", "Mystic"};
constexpr const char* kGenderNames[] = {"Male", "Female"};

void PastePanel() { PasteToDisplay(kPanelLeft, kPanelRight, kPanelTop, kPanelBottom); }

void ClearPanel() {
    fg_setcolor(0);
    fg_rect(kPanelLeft, kPanelRight, kPanelTop, kPanelBottom);
}

// Frame colours for the pop-ups opened from this screen; FreeCharSelectScreen resets them.
void SelectFrameColours() {
    g_frameFaceColour = 90;
    g_frameLightColour = 147;
    g_frameShadowColour = 81;
    g_frameAccentColour = 0;
}

int NameWidth(int row) {
    const std::string_view name = CharListName(row);
    return GetTextWidth(g_fontLarge, name.data(), static_cast<int>(name.size()));
}

// Names are centred on x 320, so the 30-pixel axe ends 5 pixels before the text. A name 100 wide
// starts at 270 and its axe covers 235 to 264.
int AxeXFor(int row) { return 285 - NameWidth(row) / 2; }

// Any pop-up over the middle of the screen: the list waits until it is gone.
bool PopupOpen() {
    return g_noticeBoxOpen || g_textPromptOpen || g_raceListOpen || g_classListOpen ||
           g_genderListOpen;
}

// Copies a picture's image from the buffer, its upper-left corner at (left, top).
void Grab(uint8_t* out, int left, int top, int width, int height) {
    // The kit takes the current position as the image's lower-left corner, hence the bottom row.
    // The caller's block must hold width x height bytes.
    fg_move(left, top + height - 1);
    fg_getimage(out, width, height);
}

// Each picture is drawn at the top left of the buffer and cut out from there, which overwrites
// what the buffer held. The screen's background therefore has to be drawn after this call.
void LoadPictures() {
    if (!g_pictures) g_pictures = std::make_unique<SelectPictures>();
    SelectPictures& p = *g_pictures;
    for (size_t b = 0; b < kButtons.size(); ++b) {
        const ButtonPlace& place = kButtons[b];
        const size_t bytes = static_cast<size_t>(place.width * place.height);
        p.normal[b].assign(bytes, 0);
        p.lit[b].assign(bytes, 0);
        fg_move(0, 0);
        ShowPcxResource(place.picture, 3, g_gen2Archive);
        Grab(p.normal[b].data(), 0, 0, place.width, place.height);
        // The lit version lies directly to the right of the normal one in the same picture.
        Grab(p.lit[b].data(), place.width, 0, place.width, place.height);
    }
    p.axe.assign(static_cast<size_t>(kAxeSize * kAxeSize * kAxeFrames), 0);
    for (int f = 0; f < kAxeFrames; ++f) {
        char name[16];
        std::snprintf(name, sizeof name, "AXE%04d.PCX", f);
        fg_move(0, 0);
        ShowPcxResource(name, 3, g_gen2Archive);
        Grab(p.axe.data() + f * kAxeSize * kAxeSize, 0, 0, kAxeSize, kAxeSize);
    }
    p.flames.assign(static_cast<size_t>(kFlameWidth * kFlameHeight * kFlameFrames), 0);
    for (int f = 0; f < kFlameFrames; ++f) {
        char name[16];
        std::snprintf(name, sizeof name, "FLCUT%02d.PCX", f);
        fg_move(0, 0);
        ShowPcxResource(name, 3, g_gen2Archive);
        Grab(p.flames.data() + f * kFlameWidth * kFlameHeight, 0, 0, kFlameWidth, kFlameHeight);
    }
}

void PrintCentred(HFONT font, int x, int y, int colour, std::string_view text) {
    // Justification is a global setting of the kit, so it goes back to (-1, -1) below; otherwise
    // later text would be centred too.
    fg_justify(0, -1);
    fg_setcolor(colour);
    fg_move(x, y);
    WinPrintText(font, text.data(), static_cast<int>(text.size()));
    fg_justify(-1, -1);
}

// Draws a square bracket at the left and right side of the panel, three lines thick. Each pass
// moves one pixel inwards with its own colour, so the left edge takes x 226, 227 and 228.
void DrawPanelBrackets() {
    const int colours[3] = {90, 81, 147};
    for (int i = 0; i < 3; ++i) {
        fg_setcolor(colours[i]);
        const int l = kPanelLeft + 4 + i, r = kPanelRight - 4 - i;
        const int t = kPanelTop + 4 + i, b = kPanelBottom - 4 - i;
        fg_move(l + 20, t);
        fg_draw(l, t);
        fg_draw(l, b);
        fg_draw(l + 20, b);
        fg_move(r - 20, t);
        fg_draw(r, t);
        fg_draw(r, b);
        fg_draw(r - 20, b);
    }
}

// ---- Choice lists ----------------------------------------------------------------------------

struct ChoiceList {
    const char* title;
    int titleY;
    int height;  // of the centred frame
    int rowBase; // row r spans rowBase + 15r < y < rowBase + 15 + 15r
    const char* const* names;
    int count;
    int32_t* open;
    // Borrowed from the caller of ShowList; it must stay valid until a row is clicked.
    int32_t* choice = nullptr;
    // Row drawn highlighted, -1 for none.
    int lit = -1;
};

ChoiceList g_raceList{"Select character race:", 185, 160, 189, kRaceNames, 7, &g_raceListOpen};
ChoiceList g_classList{"Select character class:", 192, 150, 199, kClassNames, 6, &g_classListOpen};
ChoiceList g_genderList{"Select gender:", 220, 120, 234, kGenderNames, 2, &g_genderListOpen};

constexpr int kListWidth = 217;
constexpr int kListLeft = 210, kListRight = 428;

// The area the centred frame covers, with a pixel to spare on every side.
struct Area {
    int left, top, width, height;
};
// For the race list, height 160, this gives left 210, top 157, width 220 and height 163. ShowList
// saves this area and ListClick puts it back, so both must get the same result.
Area ListArea(const ChoiceList& list) {
    const int left = 319 - (kListWidth - 1) / 2;
    const int bottom = 239 + (list.height - 1) / 2;
    return {left - 1, bottom - list.height - 1, kListWidth + 3, list.height + 3};
}

// Both row limits are exclusive: with rowBase 189, row 0 is y 190 to 203 and row 1 is y 205 to
// 218, while y 204 between them hits nothing.
int ListRowAt(const ChoiceList& list, int x, int y) {
    if (x < kListLeft || x > kListRight) return -1;
    for (int r = 0; r < list.count; ++r)
        if (y > list.rowBase + 15 * r && y < list.rowBase + 15 + 15 * r) return r;
    return -1;
}

int RowTextY(const ChoiceList& list, int row) { return list.rowBase + 13 + 15 * row; }

void DrawListRow(const ChoiceList& list, int row, bool lit) {
    const int top = list.rowBase + 15 * row;
    fg_setcolor(90);
    // The fill wipes an earlier highlight, so the same function lights a row and puts it out.
    fg_rect(kListLeft + 12, kListRight - 12, top + 1, top + 14);
    if (lit) DrawBevelBox(kListLeft + 14, kListRight - 14, top + 2, top + 13, 147, 90, 81);
    const int y = RowTextY(list, row);
    PrintCentred(g_fontSmall, 320, y + 1, 0, list.names[row]);
    PrintCentred(g_fontSmall, 319, y, 255, list.names[row]);
}

void PasteArea(const Area& a) {
    PasteToDisplay(a.left, a.left + a.width - 1, a.top, a.top + a.height - 1);
}

// The screen under the list is saved in the scratch buffer before the frame covers it. All lists
// share that one buffer and ListClick frees it, so one list must be closed before the next is
// opened.
void ShowList(ChoiceList& list, int32_t* choice) {
    list.choice = choice;
    list.lit = -1;
    if (!g_scratchBuffer) AllocScratchBuffer(kScratchScreenSize);
    const Area a = ListArea(list);
    Grab(g_scratchBuffer, a.left, a.top, a.width, a.height);
    DrawCenteredFrame(kListWidth, list.height);
    PrintCentred(g_fontSmall, 321, list.titleY + 1, 0, list.title);
    PrintCentred(g_fontSmall, 320, list.titleY, 255, list.title);
    for (int r = 0; r < list.count; ++r) DrawListRow(list, r, false);
    *list.open = 1;
    PasteArea(a);
}

// Off the rows the last lit row stays lit. The highlight is for display only, since ListClick
// works out the row again from the pointer.
void ListMouseMove(ChoiceList& list, int x, int y) {
    if (!*list.open) return;
    const int row = ListRowAt(list, x, y);
    if (row == list.lit || row < 0) return;
    if (list.lit >= 0) DrawListRow(list, list.lit, false);
    DrawListRow(list, row, true);
    list.lit = row;
    PasteArea(ListArea(list));
}

// Stores the row, restores the screen below and returns 1; a click beside the rows leaves the list
// open. The wizard is not advanced here: that takes a call of CharCreateNextStep.
int ListClick(ChoiceList& list, int x, int y) {
    if (!*list.open) return 0;
    const int row = ListRowAt(list, x, y);
    if (row < 0) return 0;
    if (list.choice) *list.choice = row;
    const Area a = ListArea(list);
    if (g_scratchBuffer) {
        fg_move(a.left, a.top + a.height - 1);
        fg_putimage(g_scratchBuffer, a.width, a.height);
    }
    FreeScratchBuffer();
    *list.open = 0;
    PasteArea(a);
    return 1;
}

// Changes only the number; DrawAxeTick moves the picture on its next tick.
void SetHighlight(int row) {
    if (row < 0 || row >= g_charListCount) return;
    g_charHighlight = row;
}

void DrawAxeTick() {
    if (!g_pictures || g_charListCount <= 0) return;
    // The old place is blacked out first, while g_axeX still belongs to the old row: the position
    // depends on the width of that row's name.
    if (g_charHighlight != g_axeRowDrawn) {
        fg_setcolor(0);
        fg_rect(g_axeX, g_axeX + kAxeSize - 1, 131 + 30 * g_axeRowDrawn, 160 + 30 * g_axeRowDrawn);
        PasteToDisplay(g_axeX, g_axeX + kAxeSize - 1, 131 + 30 * g_axeRowDrawn,
                       160 + 30 * g_axeRowDrawn);
        g_axeX = AxeXFor(g_charHighlight);
        g_axeRowDrawn = g_charHighlight;
    }
    const int y = 160 + 30 * g_charHighlight;
    fg_move(g_axeX, y);
    fg_putimage(g_pictures->axe.data() + g_axeFrame * kAxeSize * kAxeSize, kAxeSize, kAxeSize);
    PasteToDisplay(g_axeX, g_axeX + kAxeSize - 1, y - kAxeSize + 1, y);
    g_axeFrame = (g_axeFrame + 1) % kAxeFrames;
}

// The right flame is drawn as stored, the left one mirrored and 8 frames ahead. That is half of
// the 16-frame cycle, so the two do not move in step.
void DrawFlameTick() {
    if (!g_pictures) return;
    const int frameBytes = kFlameWidth * kFlameHeight;
    fg_move(445, 200);
    fg_putimage(g_pictures->flames.data() + g_flameFrame * frameBytes, kFlameWidth, kFlameHeight);
    fg_move(134, 200);
    fg_revimage(g_pictures->flames.data() + ((g_flameFrame + 8) % kFlameFrames) * frameBytes,
                kFlameWidth, kFlameHeight);
    PasteToDisplay(445, 445 + kFlameWidth - 1, 200 - kFlameHeight + 1, 200);
    PasteToDisplay(134, 134 + kFlameWidth - 1, 200 - kFlameHeight + 1, 200);
    g_flameFrame = (g_flameFrame + 1) % kFlameFrames;
}

// Thirty steps at one per tick take at least 1.5 seconds. The last one leaves the counter at 31,
// which ends the fade.
void FadeStep() {
    if (g_charSelectFadeStep < 1 || g_charSelectFadeStep > 30) return;
    for (size_t i = 0; i < g_fadePalette.size(); ++i)
        g_fadePalette[i] = FadeComponent(g_workPalette[i], g_charSelectFadeStep);
    fg_setdacs(0, 256, g_fadePalette.data());
    ++g_charSelectFadeStep;
}

} // namespace

const char* RaceName(int race) {
    return race >= 0 && race < static_cast<int>(std::size(kRaceNames)) ? kRaceNames[race] : "";
}
const char* ClassName(int charClass) {
    return charClass >= 0 && charClass < static_cast<int>(std::size(kClassNames))
               ? kClassNames[charClass]
               : "";
}
const char* GenderName(int gender) {
    return gender >= 0 && gender < static_cast<int>(std::size(kGenderNames)) ? kGenderNames[gender]
                                                                             : "";
}

// Fixed-point arithmetic: 122880 is 30 x 4096, so factor is step / 30 scaled by 4096. Step 15
// gives 2048 and turns 200 into 100; step 30 gives 4096 and returns c unchanged.
uint8_t FadeComponent(uint8_t c, int step) {
    // c x 4096 x factor reaches 2^36: past 32 bits.
    const uint64_t factor = (static_cast<uint64_t>(step) << 24) / 122880;
    return static_cast<uint8_t>((static_cast<uint64_t>(c) * 4096 * factor) >> 24);
}

// The view points into g_charList and becomes invalid when the list is replaced or freed. It
// promises no NUL at its end, so callers that need a C string copy it first.
std::string_view CharListName(int row) {
    if (row < 0 || row >= g_charListCount) return {};
    const char* name = g_charList.data() + static_cast<size_t>(row) * kCharListNameBytes;
    return {name, strnlen(name, kCharListNameBytes - 1)};
}

void FreeCharList() {
    g_charList.clear();
    g_charList.shrink_to_fit();
    g_charListCount = 0;
}

// The order matters. LoadPictures uses the buffer as work space, so the background is drawn after
// it, and the list goes on top of that background. The fade to black comes before the paste, so
// the new screen arrives dark and FadeStep then raises its colours.
void CharSelectScreenInit() {
    g_deleteConfirmPending = 0;
    g_selectPending = 0;
    PlayMusic("MVD7FMA.MDS");
    g_charListRedrawPending = 0;
    g_litButton = -1;
    ShowMouseCursor(0);
    GetPcxPalette("SELPALMS.PCX", g_workPalette.data(), g_gen2Archive);
    LoadPictures();
    ShowPcxResource("SELPALMS.PCX", 9, g_gen2Archive);
    // Replaces the normal pictures from LoadPictures with the background at the buttons' places.
    for (size_t b = 0; b < kButtons.size(); ++b) {
        const ButtonPlace& place = kButtons[b];
        Grab(g_pictures->normal[b].data(), place.x, place.y - place.height + 1, place.width,
             place.height);
    }
    g_charSelectFadeStep = 1;
    g_currentScreen = SCR_CHARACTER_SELECT;
    g_fadePalette.fill(0);
    g_tickCount = 0;
    g_tickCountdown = kTickMs;
    DrawCharacterList();
    FadeToBlack(5);
    PasteToDisplay(0, 639, 0, 479);
    ShowMouseCursor(1);
    g_frameWorkOn = 1;
}

// The axe, flame and button drawing test g_pictures, so they do nothing after this.
void FreeCharSelectScreen() {
    g_pictures.reset();
    ResetFrameColours();
}

// Draws into the buffer only; callers paste the panel. When it draws, the highlight returns to the
// first row, so an index from a longer list cannot remain.
void DrawCharacterList() {
    // The flag makes CharSelectFrame try again once the pop-up is gone.
    if (PopupOpen()) {
        g_charListRedrawPending = 1;
        return;
    }
    g_charListRedrawPending = 0;
    g_charHighlight = 0;
    g_axeRowDrawn = 0;
    ClearPanel();
    if (g_charListCount <= 0) {
        PrintCentred(g_fontLarge, 320, 160, 255, "You have no");
        PrintCentred(g_fontLarge, 320, 190, 255, "characters.");
        g_charAxeOn = 0;
        return;
    }
    DrawPanelBrackets();
    for (int row = 0; row < g_charListCount; ++row)
        PrintCentred(g_fontLarge, 320, 160 + 30 * row, 255, CharListName(row));
    g_charAxeOn = 1;
    g_axeX = AxeXFor(0);
}

// Two pixels on either side of the centred name count as well: a width of 100 accepts x 268 to
// 372.
bool IsOnCharacterName(int x, int row) {
    if (row < 0 || row >= g_charListCount) return false;
    const int w = NameWidth(row);
    return x >= 318 - w / 2 && x <= 322 + w / 2;
}

// Row r takes y 131 + 30r to 159 + 30r; the line at 160 + 30r belongs to no row.
int CharacterRowAt(int x, int y) {
    if (y < 131 || y > 160 + 30 * g_charListCount) return -1;
    for (int row = 0; row < g_charListCount; ++row)
        if (y > 130 + 30 * row && y < 160 + 30 * row) return IsOnCharacterName(x, row) ? row : -1;
    return -1;
}

// The areas reach sideways well past the pictures; only x 300 to 340 in the middle belongs to no
// button.
int CharSelectButtonAt(int x, int y) {
    if (g_textPromptOpen || g_raceListOpen || g_classListOpen || g_genderListOpen) return -1;
    if (x < 300) {
        if (y >= 352 && y <= 384) return CHARSEL_CREATE;
        if (y >= 423 && y <= 460) return CHARSEL_DELETE;
    } else if (x >= 341) {
        if (y >= 352 && y <= 384) return CHARSEL_LOG_OFF;
        if (y >= 423 && y <= 460) return CHARSEL_SELECT;
    }
    return -1;
}

void DrawCharSelectButton(int button, int highlighted) {
    if (!g_pictures || button < 0 || button >= static_cast<int>(kButtons.size())) return;
    const ButtonPlace& place = kButtons[static_cast<size_t>(button)];
    const auto& image = highlighted ? g_pictures->lit[static_cast<size_t>(button)]
                                    : g_pictures->normal[static_cast<size_t>(button)];
    fg_move(place.x, place.y);
    fg_putimage(image.data(), place.width, place.height);
    PasteToDisplay(place.x, place.x + place.width - 1, place.y - place.height + 1, place.y);
}

// Draws only when the button under the pointer changes. After a list or the prompt has opened,
// CharSelectButtonAt gives -1, so the next movement puts the lit button out.
void CharSelectMouseMove(int x, int y) {
    if (g_selectPending) return;
    const int button = CharSelectButtonAt(x, y);
    if (button == g_litButton) return;
    if (g_litButton >= 0) DrawCharSelectButton(g_litButton, 0);
    if (button >= 0) DrawCharSelectButton(button, 1);
    g_litButton = button;
}

// A click on a name only moves the highlight; deleting and selecting then act on the highlighted
// row.
void CharSelectClick(int x, int y) {
    if (g_selectPending || g_deleteConfirmPending) return;
    const int row = CharacterRowAt(x, y);
    if (row >= 0) {
        SetHighlight(row);
        return;
    }
    switch (CharSelectButtonAt(x, y)) {
    case CHARSEL_CREATE:
        SelectFrameColours();
        g_newCharName.fill(0);
        // With the axe left on, its ticks would draw over the cleared panel.
        g_charAxeOn = 0;
        g_createStep = 0;
        ClearPanel();
        PastePanel();
        OpenTextPrompt(g_newCharName.data(), "Enter Your New Character Name:", 10);
        break;
    case CHARSEL_DELETE: {
        if (g_charListCount <= 0) break;
        SelectFrameColours();
        g_charAxeOn = 0;
        g_deleteConfirmPending = 1;
        char line[80];
        const std::string_view name = CharListName(g_charHighlight);
        // The view has no guaranteed NUL, so its length is passed along. With a name of 20
        // characters the question takes 53, well inside the 80.
        std::snprintf(line, sizeof line, "Are you sure you want to delete %.*s?",
                      static_cast<int>(name.size()), name.data());
        ShowNoticeBox(line, "PRESS ENTER TO DELETE CHARACTER, ESC TO ABORT");
        break;
    }
    case CHARSEL_LOG_OFF: QuitGame(); break;
    case CHARSEL_SELECT: {
        if (g_charListCount <= 0) break;
        const std::string name(CharListName(g_charHighlight));
        // The answer arrives later in HandleResCharSelect; the flag set below blocks a second
        // request until then.
        MVDUCharSelect(name.c_str());
        g_selectPending = 1;
        break;
    }
    default: break;
    }
}

// The codes are Windows virtual keys: 13 Enter, 27 Esc, 38 up, 40 down. Enter and Esc act only
// while a deletion waits to be confirmed, the arrows only while none does.
void CharSelectKey(int key) {
    switch (key) {
    case 13:
        if (!g_deleteConfirmPending) return;
        g_deleteConfirmPending = 0;
        if (g_charListCount > 0) {
            // A NUL-terminated copy serves both the request and the map files. The list is asked
            // for last, and its answer is what redraws the panel.
            const std::string name(CharListName(g_charHighlight));
            MVDUCharDelete(name.c_str());
            DeleteCharacterMaps(name.c_str());
            MVDUCharList();
        } else if (g_noticeBoxOpen) {
            CloseNoticeBox();
        }
        return;
    case 27:
        if (!g_deleteConfirmPending) return;
        g_deleteConfirmPending = 0;
        g_charAxeOn = 1;
        if (g_noticeBoxOpen) CloseNoticeBox();
        return;
    case 38:
        if (!g_deleteConfirmPending && g_charHighlight > 0) --g_charHighlight;
        return;
    case 40:
        if (!g_deleteConfirmPending && g_charHighlight < g_charListCount - 1) ++g_charHighlight;
        return;
    default: return;
    }
}

// g_createStep tells which input has just finished: 0 name, 1 race, 2 class, 3 gender. Each call
// opens the next list, and the call after the gender sends the request. An empty name stops the
// wizard at step 0.
void CharCreateNextStep() {
    switch (g_createStep) {
    case 0:
        if (g_newCharName[0] == 0) return;
        g_createStep = 1;
        ShowRaceList(&g_newCharRace);
        return;
    case 1:
        g_createStep = 2;
        ShowClassList(&g_newCharClass);
        return;
    case 2:
        g_createStep = 3;
        ShowGenderList(&g_newCharGender);
        return;
    case 3: g_createStep = 4; [[fallthrough]];
    case 4:
        // The class goes before the race here, although the wizard asks for the race first.
        MVDUCharCreate(g_newCharName.data(), static_cast<uint8_t>(g_newCharClass),
                       static_cast<uint8_t>(g_newCharRace), static_cast<uint8_t>(g_newCharGender),
                       0);
        MVDUCharList();
        return;
    default: return;
    }
}

void ShowRaceList(int32_t* choice) { ShowList(g_raceList, choice); }
void ShowClassList(int32_t* choice) { ShowList(g_classList, choice); }
void ShowGenderList(int32_t* choice) { ShowList(g_genderList, choice); }
int RaceRowAt(int x, int y) { return ListRowAt(g_raceList, x, y); }
int ClassRowAt(int x, int y) { return ListRowAt(g_classList, x, y); }
int GenderRowAt(int x, int y) { return ListRowAt(g_genderList, x, y); }
void RaceListMouseMove(int x, int y) { ListMouseMove(g_raceList, x, y); }
void ClassListMouseMove(int x, int y) { ListMouseMove(g_classList, x, y); }
void GenderListMouseMove(int x, int y) { ListMouseMove(g_genderList, x, y); }
int RaceListClick(int x, int y) { return ListClick(g_raceList, x, y); }
int ClassListClick(int x, int y) { return ListClick(g_classList, x, y); }
int GenderListClick(int x, int y) { return ListClick(g_genderList, x, y); }

// The put-off redraw is checked on each call, ahead of the timer; what follows the timer runs at
// most once per 50 ms. The axe moves on every tick while it is on, the flames on every second one.
void CharSelectFrame() {
    if (g_charListRedrawPending && !PopupOpen()) {
        DrawCharacterList();
        PastePanel();
    }
    if (!ClockTimerElapsed(&g_tickCountdown, &g_tickLastClock)) return;
    FadeStep();
    g_tickCountdown = kTickMs;
    if (g_charAxeOn) DrawAxeTick();
    if (++g_tickCount % 2 == 0) DrawFlameTick();
}

void HandleResCharList(const uint8_t* payload, int length) {
    // The count comes from the host; the names it announces must be in the message.
    const int available = length > 2 ? (length - 2) / kCharListNameBytes : 0;
    // A message of 44 bytes has room for (44 - 2) / 21 = 2 names, so an announced count of 5
    // becomes 2.
    const int count = std::min<int>(payload[1], available);
    FreeCharList();
    g_charList.assign(payload + 2, payload + 2 + count * kCharListNameBytes);
    g_charListCount = count;
    if (g_currentScreen == SCR_CHARACTER_SELECT) {
        DrawCharacterList();
        // When the redraw was put off, the buffer holds no new list yet, so there is nothing to
        // paste.
        if (!g_charListRedrawPending) PastePanel();
    } else {
        CharSelectScreenInit();
    }
}

// Only reports the result. The new name reaches the list through the separate list request that
// CharCreateNextStep sends after the creation.
void HandleResCharCreate(const uint8_t* payload, int /*length*/) {
    switch (payload[1]) {
    case 0: ShowPressAnyKeyNotice("Character Created OK."); break;
    case 1: ShowPressAnyKeyNotice("That name is already in use."); break;
    case 2: ShowPressAnyKeyNotice("You can't create more characters."); break;
    default: ShowPressAnyKeyNotice("Wierd Problem - Please report."); break;
    }
}

// Expects g_ownChar to hold the accepted record already, since the map files are chosen by its
// name. On any other screen the call does nothing.
void CharSelectConfirmed() {
    if (g_currentScreen != SCR_CHARACTER_SELECT) return;
    // The store names the own character by the record's 16-byte name and the 4 bytes after it,
    // as the files it already holds were written.
    char name20[20];
    // Addressed from the start of the record because the 20 bytes run past the end of the name
    // field. The result need not end in a NUL.
    std::memcpy(name20, reinterpret_cast<const char*>(&g_ownChar) + offsetof(CharRecord, name), 20);
    SelectMapFileCharacter(name20);
    PlayMusic("MVD4FMA.MDS");
    SwitchScreen(g_previousScreen);
    FreeCharSelectScreen();
    ShowNextQueuedMessage();
}

void NotifyPromptDone(int /*picture*/) { CharCreateNextStep(); }

// A record that AcceptCharSelectRecord refuses leaves the screen as it is.
void HandleResCharSelect(const uint8_t* payload, int length) {
    if (!AcceptCharSelectRecord(payload, length)) return;
    CharSelectConfirmed();
}

// The table is static, so it stays valid after the call whether or not ClaimHostMessages copies
// it.
void RegisterCharsHostMessages() {
    // The character's records and the equipment screen's item and level answers.
    static constexpr std::array<HostMessageClaim, 9> kClaims{{
        {0x28, HandleResCharList},
        {0x29, HandleResCharSelect},
        {0x2B, HandleResCharCreate},
        {0x2F, HandleResLevelUp},
        {0x36, HandleResItemMove},
        {0x3B, HandleResItemUse},
        {0x3E, HandleCharRefresh},
        {0x3F, HandleResItemGive},
        {0x40, HandleResItemRevoke},
    }};
    ClaimHostMessages(kClaims);
}
