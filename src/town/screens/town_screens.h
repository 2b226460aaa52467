#pragma once
// Hot spots of the town's location screens: per screen a hit test (x, y) -> spot index or -1,
// and a label function (index) -> the spot's name. The hover labels and the click dispatch
// both use them.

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
