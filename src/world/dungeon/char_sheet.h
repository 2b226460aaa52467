#pragma once
// The character sheet laid over the dungeon's first-person view.

#include <vector>

#include "common/char_record.h"
#include "town/chars/char_card.h"

// The sheet's fields in drawing order (captions first, then values), over the dungeon's view.
std::vector<CaptionField> CharacterSheetFields(const CharRecord& record);
// The same sheet as the battle lays it over its battlefield: 222 pixels left and 15 up, without
// the module points and the tab the strength's covers.
std::vector<CaptionField> BattleSheetFields(const CharRecord& record);
// Draws the sheet into the off-screen buffer over whatever the view shows; with copy not 0 the
// view area x 233..527, y 6..280 then goes to the display.
void ShowCharacterSheet(const CharRecord& record, int copy);
