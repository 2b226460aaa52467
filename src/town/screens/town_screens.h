#pragma once
// Hot spots of the town's location screens: per screen a hit test (x, y) -> spot index or -1,
// and a label function (index) -> the spot's name. The hover labels and the click dispatch
// both use them.

#include <span>

// The two rules of the tables, over records with x1, y1, x2, y2 (all bounds inclusive): the town
// map, the arena district and the card lobby keep the last record that holds the point, every
// other screen stops at the first. -1 when none holds it.
template <class Spot>
int LastSpotHolding(std::span<const Spot> spots, int x, int y) {
    int found = -1;
    for (size_t i = 0; i < spots.size(); ++i) {
        const Spot& s = spots[i];
        if (x >= s.x1 && x <= s.x2 && y >= s.y1 && y <= s.y2) found = static_cast<int>(i);
    }
    return found;
}
template <class Spot>
int FirstSpotHolding(std::span<const Spot> spots, int x, int y) {
    for (size_t i = 0; i < spots.size(); ++i) {
        const Spot& s = spots[i];
        if (x >= s.x1 && x <= s.x2 && y >= s.y1 && y <= s.y2) return static_cast<int>(i);
    }
    return -1;
}

int TownHotSpotAt(int x, int y);
const char* TownHotSpotLabel(int index);
int DistrictHotSpotAt(int x, int y);
const char* DistrictHotSpotLabel(int index);
int CardLobbyHotSpotAt(int x, int y);

int StudyHotSpotAt(int x, int y);
const char* StudyHotSpotLabel(int index);
int GamblingHallHotSpotAt(int x, int y);
const char* GamblingHallHotSpotLabel(int index);
int SmithHotSpotAt(int x, int y);
const char* SmithHotSpotLabel(int index);
int CoopHotSpotAt(int x, int y);
const char* CoopHotSpotLabel(int index);
int GuildHotSpotAt(int x, int y);
const char* GuildHotSpotLabel(int index);
int WestHallHotSpotAt(int x, int y);
const char* WestHallHotSpotLabel(int index);
int IntersectionHotSpotAt(int x, int y);
const char* IntersectionHotSpotLabel(int index);
int NorthWingEntryHotSpotAt(int x, int y);
const char* NorthWingEntryHotSpotLabel(int index);
int NorthWingHotSpotAt(int x, int y);
const char* NorthWingHotSpotLabel(int index);
int EldersHotSpotAt(int x, int y);
const char* EldersHotSpotLabel(int index);
int TrainingGroundHotSpotAt(int x, int y);
const char* TrainingGroundHotSpotLabel(int index);
int CastleEntranceHotSpotAt(int x, int y);
const char* CastleEntranceHotSpotLabel(int index);
int ChallengeArenaHotSpotAt(int x, int y);
const char* ChallengeArenaHotSpotLabel(int index);
