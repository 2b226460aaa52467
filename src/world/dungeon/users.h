#pragma once
// The other users on the level (g_userTable, declared in common/world_state.h): the host's
// PlrEnter, PlrMove and PlrLeave fill it, the automap draws them, a click on the automap looks
// at a square, and the party code links the rows.

#include <cstdint>

void ClearUserEntry(int index);
void RemoveUserAndFollowers(int leader);
void SetPartyPosition(int x, int y, int facing, int level, int leader);
void ReassignPartyLeader(int oldLeader, int newLeader);
int IsPartyMember(int index);
void ResetUsersNotInParty();
void ClearDrawnUserPositions();
bool UserRowInUse(int index);
// Fills a row as the host describes a user: `place` is x, y, level and facing; `sheet` is class,
// race, gender, portrait, three bytes kept unread, member kind, the 16-bit character level and
// the 16 characters of the name.
void FillUserRow(int index, const uint8_t* place, const uint8_t* sheet, int groupLink);

const char* GetGenderName(int code);
const char* GetRaceName(int code);
const char* GetClassName(int code);

void LookAtSquare(int x, int y);
void DrawPortrait(int portrait, int gender, int memberKind);
void DrawShadowText(int x, int y, const char* text);
void DumpUserPartyTable();

// Host messages (the dispatcher checked their minimum lengths).
void HandlePlrMove(const uint8_t* payload, int length);
void HandlePlrEnter(const uint8_t* payload, int length);
void HandlePlrLeave(const uint8_t* payload, int length);
