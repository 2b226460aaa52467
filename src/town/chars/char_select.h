#pragma once
// The character-select screen: the account's characters as the host lists them, select, log
// off, delete with a confirmation, and the creation wizard (name, race, class, gender).

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

constexpr int kCharListNameBytes = 21;

// The names of the last list answer, kCharListNameBytes each, NUL-padded as the host sent them.
extern std::vector<char> g_charList;
extern int32_t g_charListCount;
extern int32_t g_charHighlight;
extern int32_t g_charAxeOn;
extern int32_t g_deleteConfirmPending;
extern int32_t g_selectPending;
extern int32_t g_charListRedrawPending;

// The creation wizard.
extern int32_t g_createStep;
extern std::array<char, 21> g_newCharName;
extern int32_t g_newCharRace;
extern int32_t g_newCharClass;
extern int32_t g_newCharGender;
extern int32_t g_newCharPortrait; // never set by the wizard: always 0
extern int32_t g_raceListOpen;
extern int32_t g_classListOpen;
extern int32_t g_genderListOpen;

// The fade-in of the screen: step 1 to 30 while fading, 31 when done.
extern int32_t g_charSelectFadeStep;

// Name of a list row (at most 20 characters, even when the host's field holds no NUL); empty
// outside the list.
std::string_view CharListName(int row);

void CharSelectScreenInit();
void FreeCharSelectScreen();
void FreeCharList();

void DrawCharacterList();
// The row under (x, y) when the point lies on its name, else -1.
int CharacterRowAt(int x, int y);
bool IsOnCharacterName(int x, int row);
enum : int {
    CHARSEL_CREATE = 0,
    CHARSEL_DELETE = 1,
    CHARSEL_LOG_OFF = 2,
    CHARSEL_SELECT = 3,
};
// The button under (x, y) or -1; none while the name prompt or a choice list is open.
int CharSelectButtonAt(int x, int y);
void DrawCharSelectButton(int button, int highlighted);

void CharSelectClick(int x, int y);
void CharSelectMouseMove(int x, int y);
void CharSelectKey(int key);
void CharCreateNextStep();
// The wizard's picture step: goes straight on to the next step.
void NotifyPromptDone(int picture);
void CharSelectFrame();

// The wizard's choice lists.
void ShowRaceList(int32_t* choice);
void ShowClassList(int32_t* choice);
void ShowGenderList(int32_t* choice);
int RaceRowAt(int x, int y);
int ClassRowAt(int x, int y);
int GenderRowAt(int x, int y);
void RaceListMouseMove(int x, int y);
void ClassListMouseMove(int x, int y);
void GenderListMouseMove(int x, int y);
// 1 when a row was chosen and the list closed.
int RaceListClick(int x, int y);
int ClassListClick(int x, int y);
int GenderListClick(int x, int y);

// One palette fade step: each byte becomes c x step / 30.
uint8_t FadeComponent(uint8_t c, int step);

// Host answers.
void HandleResCharList(const uint8_t* payload, int length);
void HandleResCharCreate(const uint8_t* payload, int length);
// After the record of a selection answer was taken: back to the screen the list was asked from.
void CharSelectConfirmed();
// The selection answer (its record's exact length checked).
void HandleResCharSelect(const uint8_t* payload, int length);
// ResCharList, ResCharSelect, ResCharCreate, and the records the equipment screen's answers
// change (town/chars/equipment.h): CharRefresh, item moves, uses, gifts, revokes and levels.
void RegisterCharsHostMessages();

// Names of the race, class and gender codes; "" for a code outside the table.
const char* RaceName(int race);
const char* ClassName(int charClass);
const char* GenderName(int gender);
