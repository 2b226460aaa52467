#pragma once
// Around the map view: the own health and essence, the three gates with their strength and
// alerts, the match clock with the gates-held countdown, the chat's message target, the attack
// type, the bar of ten picture buttons, and leaving the arena.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "toolkit/util/util.h"

constexpr int kGateCount = 3;
constexpr int32_t kGateStartHealth = 5000;
extern std::array<int32_t, kGateCount> g_gateHealth;
extern std::array<int32_t, kGateCount> g_gateMaxHealth;
extern std::array<int32_t, kGateCount> g_gateUnderAttack;
extern std::array<TickTimer, kGateCount> g_gateAlertTimers;

extern int32_t g_matchSecondsLeft;
extern int32_t g_matchLastSecond;
struct MatchClockShown {
    int32_t hours, minutes, seconds;
};
extern MatchClockShown g_matchTimerShown;

extern int32_t g_gatesHeld;
extern int32_t g_gatesHeldTeam;
extern int32_t g_gatesHeldCountdown;

// Panels, by number: 0 own, 1 clock, 3 Ice Gate, 4 Air Gate, 5 Fire Gate.
struct ArenaPanelRect {
    int minx, miny, maxx, maxy;
};
constexpr std::array<ArenaPanelRect, 6> kArenaPanels = {{{5, 396, 95, 435},
                                                         {5, 437, 95, 473},
                                                         {98, 396, 188, 435},
                                                         {98, 437, 188, 473},
                                                         {191, 396, 281, 435},
                                                         {191, 437, 281, 473}}};

// value x 52 / maximum, 0 when either is below 1, at most 52.
int ArenaBarLength(int32_t value, int32_t maximum);
// "Full Strength" ... "Destroyed" for a gate that is not under attack.
const char* GateStateText(int32_t health, int32_t maximum);
void DrawOwnArenaPanel(int update);
void DrawGatePanel(int panel, int update);
void DrawArenaPanels(int update);
void GateAlert(int gate);
void ExpireGateAlerts(int visible);
int TeamColour(int team);
void CycleMessageTarget();
void DrawMessageTarget(int update);
void SetMatchTimer(int seconds);
void DrawMatchTimer(int update);
// "1:02:05"
void FormatMatchClock(int seconds, char* out, size_t size);
void RedrawArenaPanels();
void RedrawArenaStatus();
// The host's gate strength, vitals and gates held.
void ArenaGateStrength(int gate, int32_t health);
void ArenaVitals(int kind, int32_t value);
void ArenaGatesHeld(int kind, int team, int32_t seconds);
void LeaveArena();

class ArenaButtonBar {
public:
    static constexpr int kButtons = 10;
    static constexpr int kImageBytes = 3584;
    struct Place {
        int x, y; // lower-left corner
        int width, height;
    };
    static constexpr std::array<Place, kButtons> kPlaces = {{{409, 390, 47, 52},
                                                             {457, 390, 47, 52},
                                                             {505, 390, 47, 52},
                                                             {409, 449, 47, 52},
                                                             {457, 449, 47, 52},
                                                             {505, 449, 47, 52},
                                                             {565, 386, 56, 64},
                                                             {565, 459, 56, 64},
                                                             {342, 447, 39, 47},
                                                             {293, 447, 39, 47}}};

    ArenaButtonBar();
    void LoadImages();
    void Press(int k);
    void Tick(int visible);
    void Release(int k);
    bool Pressed(int k) const { return k >= 0 && k < kButtons && buttons_[k].pressed != 0; }

private:
    struct Button {
        uint8_t pressed = 0;
        TickTimer timer{};
    };
    std::array<Button, kButtons> buttons_{};
    std::array<std::unique_ptr<uint8_t[]>, kButtons> images_{};
};
extern std::unique_ptr<ArenaButtonBar> g_arenaButtons;
void DeleteArenaButtonBar();
