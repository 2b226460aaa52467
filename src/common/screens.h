#pragma once
// Screen numbers. g_currentScreen and g_previousScreen hold one of these; -1 means no screen is up.

enum : int {
    SCR_NONE = -1,
    SCR_TOWN_MAP = 0,
    SCR_TAVERN = 1,
    SCR_PIGEON_COOP = 2,
    SCR_BLACK_SMITH = 3,
    SCR_WIZARDS_STUDY = 4,
    SCR_GUILD_HALL = 5,
    SCR_CASTLE_ENTRANCE = 6,
    SCR_TRAINING_GROUND = 7,
    SCR_HOUSE_OF_ELDERS = 8,
    SCR_WEST_HALL = 9,
    SCR_INTERSECTION = 10,
    SCR_GREAT_HALL = 11,
    SCR_DUNGEON = 12,
    SCR_CHARACTER_SELECT = 13,
    SCR_STATISTICS = 14,
    SCR_EQUIPMENT = 16,
    SCR_BATTLE = 17,
    SCR_ARENA_DISTRICT = 18,
    SCR_NORTH_WING_ENTRY = 19,
    SCR_NORTH_WING = 20,
    SCR_CARD_TABLE = 21,
    SCR_GAMBLING_HALL = 22,
    SCR_CARD_LOBBY = 23,
    SCR_NPC_TALK = 24,
    SCR_CHALLENGE_ARENA = 25,
    SCR_ARENA_LOBBY = 26,
    SCR_TEAM_CHOICE = 28,
    SCR_MAP_VIEWER = 31,
    SCR_ARENA_BATTLE = 33,
    SCR_ARENA_RESULTS = 34,
};

// Owned by the screen manager; both -1 at start.
extern int g_currentScreen;
extern int g_previousScreen;

// The dungeon, its sub-screens and the battle, or the equipment screen opened from one of them.
int IsInDungeonScreens();
