#pragma once
// The team choice (28) after the lobby's Join, with the three rosters, "Go!" and "Cancel"; and the
// match result (34) with the winner, the holders of the match records and the own statistics.

#include <array>
#include <cstdint>

extern int32_t g_chosenTeam;
// 0 draw, 1 Air, 2 Ice, 3 Fire (not the team codes).
extern int32_t g_matchWinner;
constexpr int kPersonalStatsBytes = 88;
constexpr int kMatchRecordsBytes = 136;
struct MatchRecords {
    std::array<uint8_t, kPersonalStatsBytes> personal{};
    std::array<uint8_t, kMatchRecordsBytes> records{};
};
extern MatchRecords g_matchRecords;

void AddTeamChoicePlayer(int id, int level, const char* name, int charClass, int race, int gender,
                         int team);
void RemoveTeamChoicePlayer(int id);
void ClearTeamChoicePlayers();
void DrawTeamChoiceScreen();
void DrawTeamNames();
void DrawTeamSelection();
void DrawTeamRosters(int update);
void DrawTeamRoster(int team);
void TeamChoiceClick(int x, int y);
void LeaveTeamChoice();

// The match end on the arena screen: the result stored, the screen closed, screen 34.
void EndArenaMatch(int winner, const uint8_t* personal, const uint8_t* records);
void DrawMatchResult();
void DrawMatchRecords();
const char* MatchWinnerText(int winner);
// The holder of a record: the own name for the own id, a row's name, or "" for no player.
const char* GetArenaPlayerName(int id);
// Record k (0..11) of the match records: its holder and its value.
int MatchRecordHolder(int k);
int32_t MatchRecordValue(int k);
