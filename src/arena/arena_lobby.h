#pragma once
// The arena lobby (26): the games in progress and the players waiting, mirrored from the host's
// lists, the games' clocks counted down once a second, and the Join, New and Exit buttons.

#include <cstddef>
#include <cstdint>
#include <vector>

struct LobbyPlayer {
    char name[20];
    int32_t level;
    uint8_t charClass, race, gender, team;
    int32_t id;
};
static_assert(sizeof(LobbyPlayer) == 32);
extern std::vector<LobbyPlayer> g_lobbyPlayers;

constexpr int kArenaGameRecordBytes = 68;
constexpr int kArenaGameNameBytes = 20;
#pragma pack(push, 1)
struct ArenaGame {
    int32_t id;
    int32_t ice, air, fire;
    char grid[20];
    int32_t lowLevel, highLevel;
    char starter[20];
    int32_t secondsLeft;
    int32_t clock; // the calendar time it was last counted at; not from the host
};
#pragma pack(pop)
static_assert(sizeof(ArenaGame) == 72);
extern std::vector<ArenaGame> g_arenaGames;
extern int32_t g_selectedArenaGame;
constexpr int kLobbyGameRows = 11;
constexpr int kLobbyPlayerRows = 31;
extern int32_t g_lobbyRowIds[kLobbyGameRows];
extern int32_t g_lobbyClock;

// A name field of a record, at most `size` bytes, to its NUL if there is one.
void CopyNameField(char* out, size_t outSize, const char* field, size_t size);

void AddLobbyPlayer(int id, int level, const char* name, int charClass, int race, int gender);
void RemoveLobbyPlayer(int id);
// The 68 bytes of a game as the host sends them.
void AddArenaGame(const uint8_t* record);
void RemoveArenaGame(int id);
void UpdateArenaGame(int id, int ice, int air, int fire);

void ResetArenaLobby();
void DrawArenaLobbyScreen();
void DrawArenaGames(int update = 0);
void DrawArenaGameRow(int row, const ArenaGame& game);
void DrawLobbyPlayers(int update = 0);
void DrawLobbyPlayerRow(int row, const LobbyPlayer& player);
void ArenaLobbyClick(int x, int y);
void ArenaLobbyTick();
void TickArenaGameClocks();
const char* GetClassAbbrev(int charClass);
const char* GetRaceAbbrev(int race);
