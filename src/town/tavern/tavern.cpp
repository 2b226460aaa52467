#include "town/tavern/tavern.h"

#include "common/program.h"
#include "common/screens.h"
#include "link/senders.h"

const char* g_tavernPicture = "TAV1.PCX";
const char* g_tavernText = "The Golden Skull Tavern: This tavern is property of the Morvandel "
                           "Crown. Established in the year 1996.";
int32_t g_drunkenness = 0;
int32_t g_drinkOrdered = 0;
ClockPair g_drinkTimer{1, 0};
int32_t g_paletteCycling = 0;

namespace {

struct Tavern {
    int id;
    const char* picture;
    const char* text;
};

constexpr Tavern kTaverns[] = {
    {TAVERN_GOLDEN_SKULL, "TAV1.PCX",
     "The Golden Skull Tavern: This tavern is property of the Morvandel Crown. Established in "
     "the year 1996."},
    {TAVERN_ROUGHHOUSE, "TAV4.PCX",
     "The Roughhouse Tavern: This tavern is property of the Morvandel Crown. Established in the "
     "year 1997."},
    {TAVERN_CASTLE_CREEP, "TAV3.PCX",
     "The Castle Creep Tavern: This tavern is property of the Morvandel Crown. Established in "
     "the year 1996."},
    {TAVERN_STRANGE, "FRAC2.PCX",
     "The Strange Tavern: No one claims responsibility for this place. Established in the year "
     "1996."},
    {TAVERN_COMMON_ROOM, "TAV2.PCX",
     "The Common Room of the Morvandel Inn: This tavern is property of the Morvandel Crown. "
     "Established in the year 1996."},
    {TAVERN_NOBLES_PARLOR, "TAV5.PCX",
     "The Nobles' Parlor: This tavern is property of the Morvandel Crown. Established in the "
     "year 1997."},
};

} // namespace

void RequestTavernEntry(int tavern) {
    for (const auto& t : kTaverns) {
        if (t.id != tavern) continue;
        g_tavernText = t.text;
        g_tavernPicture = t.picture;
        MVDUTavEntry(static_cast<uint8_t>(t.id));
        g_pendingScreenSwitch = 1;
        g_pendingScreen = SCR_TAVERN;
        g_inputBlocked = 1;
        if (tavern == TAVERN_STRANGE) g_paletteCycling = 1;
        return;
    }
}
