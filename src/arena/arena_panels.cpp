/*
 * Paints the status panels round the arena map and holds the values they show. Host values enter
 * through ArenaGateStrength, ArenaVitals and ArenaGatesHeld; the first two store a value and
 * redraw at once if the arena is shown, while a gates-held countdown waits for DrawMatchTimer. A
 * draw function pastes its panel when update is nonzero, so a full redraw passes 0 and leaves
 * pasting to its caller. Alerts, button presses and the clock advance when ExpireGateAlerts, Tick
 * and DrawMatchTimer are polled. The button bar needs LoadImages before the first Press.
 */
#include "arena/arena_panels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "arena/arena_combat.h"
#include "arena/arena_draw.h"
#include "arena/arena_scene.h"
#include "battle/battle.h"
#include "common/char_record.h"
#include "common/program.h"
#include "common/screens.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "platform/win/win.h"
#include "toolkit/audio/sound.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/text.h"
#include "town/chars/char_card.h"

std::array<int32_t, kGateCount> g_gateHealth = {kGateStartHealth, kGateStartHealth,
                                                kGateStartHealth};
std::array<int32_t, kGateCount> g_gateMaxHealth = {kGateStartHealth, kGateStartHealth,
                                                   kGateStartHealth};
std::array<int32_t, kGateCount> g_gateUnderAttack{};
std::array<TickTimer, kGateCount> g_gateAlertTimers{};
int32_t g_matchSecondsLeft = 10000;
int32_t g_matchLastSecond = -1;
// -1 is a value no running clock shows, so these fields force the next DrawMatchTimer to paint.
MatchClockShown g_matchTimerShown{-1, -1, -1};
int32_t g_gatesHeld = 0;
int32_t g_gatesHeldTeam = 0;
int32_t g_gatesHeldCountdown = 0;
std::unique_ptr<ArenaButtonBar> g_arenaButtons;

namespace {

constexpr int kPanelFace = 237;
constexpr int kAlertSeconds = 4;

// The rectangle stores minx, miny, maxx, maxy, while ArenaPaste takes both x values before both y
// values.
void PastePanel(const ArenaPanelRect& r) { ArenaPaste(r.minx, r.maxx, r.miny, r.maxy); }

void Print(int x, int y, int colour, const char* text) {
    ArenaPrint(g_fontSmall, -1, x, y, colour, text);
}

void PrintJustified(int xJustify, int x, int y, int colour, const char* text) {
    ArenaPrint(g_fontSmall, xJustify, x, y, colour, text);
}

void FillPanel(const ArenaPanelRect& r, int colour) {
    fg_setcolor(colour);
    fg_rect(r.minx, r.maxx, r.miny, r.maxy);
}

// A bar trough with its bevel: light on the top and left, black on the bottom and right.
void Trough(int bx, int top) {
    const int bottom = top + 8;
    fg_setcolor(252);
    fg_rect(bx, bx + 56, top, bottom);
    fg_setcolor(253);
    fg_move(bx - 1, bottom + 1);
    fg_draw(bx - 1, top - 1);
    fg_draw(bx + 57, top - 1);
    fg_setcolor(0);
    fg_draw(bx + 57, bottom + 1);
    fg_draw(bx - 1, bottom + 1);
}

void Bar(int bx, int top, int length, int colour) {
    // A length of 0 must draw nothing, because fg_rect counts both ends and would still paint one
    // column. At the full length of 52 the bar ends at bx + 54, two pixels inside the trough's
    // right edge at bx + 56.
    if (length < 1) return;
    fg_setcolor(colour);
    fg_rect(bx + 2, bx + 2 + length, top, top + 4);
}

void ShadowedName(int bx, int by, int colour, const char* name) {
    Print(bx + 1, by + 16, 0, name);
    Print(bx, by + 15, colour, name);
}

bool ArenaShownActive() { return g_currentScreen == SCR_ARENA_BATTLE && g_appActive; }

} // namespace

// ---- Panels ------------------------------------------------------------------------------------

int ArenaBarLength(int32_t value, int32_t maximum) {
    // Returning here also keeps a maximum of 0 out of the division. With a maximum of 5000, a
    // value of 2500 gives 26 pixels, 96 gives 0 and 6000 is cut to 52.
    if (value < 1 || maximum < 1) return 0;
    // The host's values may be large: the product needs more than 32 bits.
    return static_cast<int>(std::min<int64_t>(int64_t{value} * 52 / maximum, 52));
}

const char* GateStateText(int32_t health, int32_t maximum) {
    if (health == maximum) return "Full Strength";
    if (health == 0) return "Destroyed";
    // Whole percent, rounded down: 3800 of 5000 is 76, "Light Damage", while 3799 is 75,
    // "Damaged". A gate with 1 left is at 0 percent and still reads "Major Damage", since exactly
    // 0 was handled above.
    const int64_t percent = maximum < 1 ? 0 : int64_t{health} * 100 / maximum;
    if (percent >= 76) return "Light Damage";
    if (percent >= 51) return "Damaged";
    if (percent >= 26) return "Heavy Damage";
    return "Major Damage";
}

void DrawOwnArenaPanel(int update) {
    const ArenaPanelRect& r = kArenaPanels[0];
    const int bx = r.minx + 2, by = r.miny - 3;
    FillPanel(r, kPanelFace);
    // The zeroed extra room ends the string even when the name fills its field, as long as that
    // field is at most 16 bytes.
    char name[17] = {};
    std::memcpy(name, g_ownChar.name, sizeof g_ownChar.name);
    ShadowedName(bx, by, GetNameColor(g_ownChar.charClass), name);
    Trough(bx, by + 18);
    Trough(bx, by + 30);
    Bar(bx, by + 20, ArenaBarLength(g_ownChar.health, g_ownChar.maxHealth), 244);
    Bar(bx, by + 32, ArenaBarLength(g_ownChar.essence, g_ownChar.maxEssence), 245);
    char value[16];
    std::snprintf(value, sizeof value, "%i", g_ownChar.health);
    PrintJustified(1, bx + 88, by + 27, 251, value);
    std::snprintf(value, sizeof value, "%i", g_ownChar.essence);
    PrintJustified(1, bx + 88, by + 40, 251, value);
    if (update) PastePanel(r);
}

void DrawGatePanel(int panel, int update) {
    if (panel < 3 || panel > 5) return;
    static constexpr const char* kNames[] = {"Ice Gate", "Air Gate", "Fire Gate"};
    // Panels 3 to 5 are gates 0 to 2, and the gate number is also the team number for the colour.
    const int gate = panel - 3;
    const ArenaPanelRect& r = kArenaPanels[static_cast<size_t>(panel)];
    const int bx = r.minx + 2, by = r.miny - 3;
    FillPanel(r, kPanelFace);
    ShadowedName(bx, by, TeamColour(gate), kNames[gate]);
    Trough(bx, by + 18);
    const int32_t health = g_gateHealth[static_cast<size_t>(gate)];
    const int32_t maximum = g_gateMaxHealth[static_cast<size_t>(gate)];
    Bar(bx, by + 20, ArenaBarLength(health, maximum), 244);
    char value[16];
    std::snprintf(value, sizeof value, "%i", health);
    PrintJustified(1, bx + 88, by + 27, 251, value);
    const bool alert = g_gateUnderAttack[static_cast<size_t>(gate)] != 0;
    fg_setcolor(alert ? 160 : 252);
    fg_rect(bx, bx + 86, by + 30, by + 38);
    Print(bx + 2, by + 40, 251, alert ? "* Under Attack! *" : GateStateText(health, maximum));
    if (update) PastePanel(r);
}

void DrawArenaPanels(int update) {
    DrawOwnArenaPanel(update);
    for (int panel = 3; panel <= 5; ++panel) DrawGatePanel(panel, update);
}

void GateAlert(int gate) {
    // Further hits during an alert are ignored: they neither repeat the sound nor lengthen the
    // four seconds. Nothing is drawn here; ArenaGateStrength draws the panel afterwards.
    if (gate < 0 || gate >= kGateCount || g_gateUnderAttack[static_cast<size_t>(gate)]) return;
    PlaySoundEffect("GATEALRT.WAV");
    SetTimerSeconds(&g_gateAlertTimers[static_cast<size_t>(gate)], kAlertSeconds);
    g_gateUnderAttack[static_cast<size_t>(gate)] = 1;
}

void ExpireGateAlerts(int visible) {
    for (int gate = 0; gate < kGateCount; ++gate) {
        if (!g_gateUnderAttack[static_cast<size_t>(gate)] ||
            !TimerElapsed(&g_gateAlertTimers[static_cast<size_t>(gate)]))
            continue;
        // Cleared even when the arena is not visible, so the next hit can sound again; the panel
        // then shows the change at its next draw.
        g_gateUnderAttack[static_cast<size_t>(gate)] = 0;
        if (visible) DrawGatePanel(3 + gate, 1);
    }
}

int TeamColour(int team) {
    switch (team) {
    case 1: return 255;
    case 2: return 160;
    }
    return 218;
}

void CycleMessageTarget() {
    switch (g_messageTarget) {
    case 1: g_messageTarget = 2; break;
    case 2: g_messageTarget = 3; break;
    case 3: g_messageTarget = 0; break;
    // 0 moves on to 1, and so does a number outside 0 to 3, which DrawMessageTarget shows as ALL.
    default: g_messageTarget = 1; break;
    }
}

void DrawMessageTarget(int update) {
    fg_setcolor(0);
    fg_rect(407, 551, 314, 328);
    static constexpr const char* kTexts[] = {"Messages Go To: ALL", "Messages Go To: ICE",
                                             "Messages Go To: AIR", "Messages Go To: FIRE"};
    static constexpr int kColours[] = {251, 218, 255, 160};
    const int t = g_messageTarget >= 0 && g_messageTarget <= 3 ? g_messageTarget : 0;
    PrintJustified(0, 479, 326, kColours[t], kTexts[t]);
    if (update) ArenaPaste(407, 551, 314, 328);
}

// ---- Match clock -------------------------------------------------------------------------------

void SetMatchTimer(int seconds) {
    // Seconds count from this moment, and the cleared g_matchTimerShown makes the next
    // DrawMatchTimer paint even if the new time equals the old one.
    g_matchSecondsLeft = seconds;
    g_matchLastSecond = static_cast<int32_t>(GetTickCount() / 1000);
    g_matchTimerShown = {-1, -1, -1};
}

void FormatMatchClock(int seconds, char* out, size_t size) {
    // For 3725: 3725 / 3600 is 1, the remaining 125 / 60 is 2, and 5 seconds are left over;
    // minutes and seconds are padded to two digits.
    std::snprintf(out, size, "%i:%2.2i:%2.2i", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

void DrawMatchTimer(int update) {
    // Time comes from the tick count, not from the number of calls, so seconds that pass between
    // draws are subtracted together at the next call.
    const auto now = static_cast<int32_t>(GetTickCount() / 1000);
    if (g_matchLastSecond != -1) {
        // A wrapped tick count counts as one second.
        const int32_t passed = now >= g_matchLastSecond ? now - g_matchLastSecond : 1;
        g_matchSecondsLeft = std::max(g_matchSecondsLeft - passed, 0);
        if (g_gatesHeld == 1) g_gatesHeldCountdown = std::max(g_gatesHeldCountdown - passed, 0);
    }
    g_matchLastSecond = now;
    const int left = g_matchSecondsLeft;
    const MatchClockShown shown{left / 3600, left % 3600 / 60, left % 60};
    // The passed time is already subtracted, so leaving here loses nothing.
    if (shown.hours == g_matchTimerShown.hours && shown.minutes == g_matchTimerShown.minutes &&
        shown.seconds == g_matchTimerShown.seconds)
        return;
    g_matchTimerShown = shown;
    const ArenaPanelRect& r = kArenaPanels[1];
    FillPanel(r, kPanelFace);
    PrintJustified(0, r.minx + 45, r.miny + 11, 251, "Time Left");
    char text[40];
    FormatMatchClock(left, text, sizeof text);
    PrintJustified(0, r.minx + 45, r.maxy - 16, 251, text);
    // This line is painted together with the clock, so a hold that starts or ends within a second
    // appears at the clock's next repaint.
    if (g_gatesHeld == 1) {
        const char* format = g_gatesHeldTeam == 1   ? "Air triumphs in %i"
                             : g_gatesHeldTeam == 2 ? "Fire wins in %i"
                                                    : "Ice triumphs in %i";
        std::snprintf(text, sizeof text, format, g_gatesHeldCountdown);
        PrintJustified(0, r.minx + 45, r.maxy - 3, GetTeamColour(g_gatesHeldTeam), text);
    }
    if (update) PastePanel(r);
}

void RedrawArenaPanels() {
    DrawArenaPanels(0);
    DrawAttackType(0);
    DrawMessageTarget(0);
    // The background under the clock was just drawn again: the clock goes on it whatever it shows.
    g_matchTimerShown = {-1, -1, -1};
    DrawMatchTimer(0);
}

void RedrawArenaStatus() {
    DrawArenaPanels(0);
    g_matchTimerShown = {-1, -1, -1};
    DrawMatchTimer(0);
}

// ---- The host's gate, vitals and hold messages -------------------------------------------------

void ArenaGateStrength(int gate, int32_t health) {
    if (gate < 0 || gate >= kGateCount) return;
    int32_t& current = g_gateHealth[static_cast<size_t>(gate)];
    // Compared with the old value before it is replaced, so a repair or a repeated value raises no
    // alert. The alert comes before the drawing below, so the panel already reads as under attack.
    if (health < current && ArenaShownActive()) GateAlert(gate);
    // The old value must be above 0, so repeated zeros play the sound once. It needs the program
    // to be active, but not the arena screen.
    if (health == 0 && current > 0 && g_appActive) PlaySoundEffect("GATEDES3.WAV");
    current = health;
    if (ArenaShownActive()) DrawGatePanel(3 + gate, 1);
}

void ArenaVitals(int kind, int32_t value) {
    if (kind == 0)
        g_ownChar.health = value;
    else if (kind == 1)
        g_ownChar.essence = value;
    else
        return;
    if (ArenaShownActive()) DrawArenaPanels(1);
}

void ArenaGatesHeld(int kind, int team, int32_t seconds) {
    if (kind == 0) {
        // Team and countdown keep their old values; DrawMatchTimer reads them only while
        // g_gatesHeld is 1.
        g_gatesHeld = 0;
        return;
    }
    g_gatesHeldTeam = team;
    g_gatesHeldCountdown = seconds;
    g_gatesHeld = 1;
}

// ---- Leaving -----------------------------------------------------------------------------------

void LeaveArena() {
    DeleteArenaButtonBar();
    MVDUArenaLeave();
    EraseHoverLabel();
    FreeBattleBuffers();
    // The scene's figures came from the animation slots just freed.
    g_arenaScene.Reset();
    g_frameWorkOn = 0;
}

// ---- Button bar --------------------------------------------------------------------------------

ArenaButtonBar::ArenaButtonBar() {
    // 3584 bytes is 56 x 64, the largest place at one byte a pixel; smaller buttons use part of
    // it.
    for (auto& image : images_) image = std::make_unique<uint8_t[]>(kImageBytes);
}

void ArenaButtonBar::LoadImages() {
    // The picture is drawn onto the page, and the buttons are cut out of it at the same
    // coordinates where Press later puts them, so loading overwrites that area.
    fg_move(284, 312);
    ShowPcxResource("BBTN2.PCX", 3, g_arenaArchive);
    for (int k = 0; k < kButtons; ++k) {
        const Place& p = kPlaces[static_cast<size_t>(k)];
        fg_move(p.x, p.y);
        fg_getimage(images_[static_cast<size_t>(k)].get(), p.width, p.height);
    }
}

void ArenaButtonBar::Press(int k) {
    if (k < 0 || k >= kButtons) return;
    Button& b = buttons_[static_cast<size_t>(k)];
    if (!b.pressed) {
        const Place& p = kPlaces[static_cast<size_t>(k)];
        SuspendHoverLabel();
        fg_move(p.x, p.y);
        fg_putimage(images_[static_cast<size_t>(k)].get(), p.width, p.height);
        ResumeHoverLabel();
        // y is the bottom row: button 0 covers columns 409 to 455 and rows 339 to 390.
        ArenaPaste(p.x, p.x + p.width - 1, p.y - p.height + 1, p.y);
        b.pressed = 1;
    }
    // Runs for a repeated press too, so the button comes up 160 ms after the last press, not the
    // first.
    SetTimerMs(&b.timer, 160);
}

void ArenaButtonBar::Tick(int visible) {
    // Away from the arena nothing is released; a button whose time ran out meanwhile comes up at
    // the first Tick with the arena shown.
    if (g_currentScreen != SCR_ARENA_BATTLE || !visible) return;
    for (int k = 0; k < kButtons; ++k) {
        Button& b = buttons_[static_cast<size_t>(k)];
        if (b.pressed && TimerElapsed(&b.timer)) Release(k);
    }
}

void ArenaButtonBar::Release(int k) {
    if (!Pressed(k)) return;
    buttons_[static_cast<size_t>(k)].pressed = 0;
    const Place& p = kPlaces[static_cast<size_t>(k)];
    SuspendHoverLabel();
    // images_ holds the pressed look, so the normal one has to be brought back by
    // RestoreScreenRect.
    RestoreScreenRect(p.x, p.y, p.width, p.height);
    ResumeHoverLabel();
    ArenaPaste(p.x, p.x + p.width - 1, p.y - p.height + 1, p.y);
}

void DeleteArenaButtonBar() { g_arenaButtons.reset(); }
