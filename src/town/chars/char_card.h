#pragma once
// The character card of the statistics screen, the portrait with its membership line, the body
// picker, and the two helpers the whole client shares: the captioned tab every field is drawn
// in and the colour of a name by class.

#include <cstdint>
#include <string>
#include <vector>

#include "common/char_record.h"

// Colour of the text of the next caption tabs: 251 captions, 255 values.
extern int16_t g_captionColour;

void DrawCaptionTab(int16_t x, int16_t y, int16_t width, const char* text);
int GetNameColor(int charClass);

// One caption tab of a card or sheet: (x, y) the lower-left of its text.
struct CaptionField {
    int16_t x, y, width;
    int16_t colour; // 251 caption, 255 value
    std::string text;
};

// The texts the card and the sheet show.
std::string FormatAttribute(int base, int bonus); // "12 (+2)", "12 (-3)"
std::string FormatBirthday(const CharRecord& record);
// "Male Elf Mystic"; an unknown race or class leaves its name empty.
std::string FormatIdentity(const CharRecord& record);
// Name, slogan and guild: at most 16 bytes, NUL or not.
std::string RecordText(const char (&field)[16]);

// The statistics card's fields in drawing order (captions first, then values).
std::vector<CaptionField> CharacterCardFields(const CharRecord& record);
void DrawCaptionFields(const std::vector<CaptionField>& fields);
void DrawCharacterCard(const CharRecord& record);

// Portrait picture in "FMKR.RES" by number and gender.
const char* PortraitPicture(int portrait, bool female);
// The membership line of a member kind, or null for none.
const char* MembershipLine(int memberKind);
void DrawCharacterPortrait(int portrait, int female, int memberKind);
void RedrawCharacterPortrait();
void DrawBodyPicker();

// Screen 14 as the screen manager draws it (the chat box is the manager's).
void DrawStatisticsScreen();
