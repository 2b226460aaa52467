// The host's card game messages in any order and with any bytes, with the card lobby or the card
// table current (and the player's clicks between them), through the dispatcher: every table,
// seat, hand, card and name stays inside the lobby's and the table's arrays.
#include "common/login_state.h"
#include "common/screens.h"
#include "lib/assets.h"
#include "link/dispatch.h"
#include "platform/headless/headless.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/ui/text.h"
#include "town/cards/cards.h"

#include <cstdlib>
#include <vector>

#include "scratch_dir.h"

namespace {

void CheckState() {
    if (g_cardLobbyCount < 0 || g_cardLobbyCount > kCardLobbyPlayers) std::abort();
    for (const CardHand& h : g_cardHands)
        if (h.count0 < 0 || h.count0 > kCardsPerHand || h.count1 < 0 || h.count1 > kCardsPerHand)
            std::abort();
    for (const CardSeat& s : g_cardSeats)
        if (s.name[sizeof s.name - 1] != 0) std::abort();
    for (const CardLobbyPlayer& p : g_cardLobbyPlayers)
        if (p.name[sizeof p.name - 1] != 0) std::abort();
    if (g_cardSelectedTable < -1 || g_cardSelectedTable >= kCardTablesListed) std::abort();
}

// Each screen is built once; later inputs start from its emptied records, as a new opening
// would leave them, without drawing the whole screen again.
void Open(int screen) {
    static bool built[2] = {false, false};
    const bool table = screen == SCR_CARD_TABLE;
    g_currentScreen = screen;
    if (!built[table]) {
        built[table] = true;
        table ? CardTableScreenInit() : CardLobbyScreenInit();
        return;
    }
    if (table) {
        g_cardButtons.fill(0);
        for (int s = 0; s < kCardSeats; ++s) CardClearSeat(s);
        if (!CardPicturesLoaded()) LoadCardPictures();
        CardClearHands();
        g_cardSeats[0].occupied = 1;
        CardSetSeatPlayer(g_cardMySeat, "Fuzzer", 1, 0, 0);
    } else {
        CardClearLobbyPlayers();
        CardClearTables();
        DrawCardLobbyPlayers(0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::ScratchDir scratch("card_answers");
    static bool ready = [] {
        headless::Install();
        kit::ResetKit();
        if (!assetgen::GenerateAll(".") || OpenResourceArchives() != nullptr) std::abort();
        CreateInterfaceFonts();
        RegisterCardsHostMessages();
        g_ownPlayerIndex = 3;
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    g_cardMySeat = 1 + data[0] % 5;
    Open(data[0] & 0x80 ? SCR_CARD_TABLE : SCR_CARD_LOBBY);
    size_t at = 1;
    while (at < size) {
        const uint8_t op = data[at++];
        if (op >= 0xF0) {
            // The player's clicks and the way between the two screens.
            const int x = at < size ? data[at++] * 640 / 256 : 0;
            const int y = at < size ? data[at++] * 480 / 256 : 0;
            if (op == 0xF0 && g_currentScreen == SCR_CARD_TABLE) CardTableClick(x, y);
            if (op == 0xF1 && g_currentScreen == SCR_CARD_LOBBY) CardSelectTableRow(x, y);
            if (op == 0xF2)
                Open(g_currentScreen == SCR_CARD_TABLE ? SCR_CARD_LOBBY : SCR_CARD_TABLE);
        } else {
            const size_t length = at < size ? data[at++] : 0;
            std::vector<uint8_t> payload = {static_cast<uint8_t>(0x68 + op % 13)};
            for (size_t i = 0; i < length && at < size; ++i) payload.push_back(data[at++]);
            DispatchHostMessage(payload.data(), static_cast<int>(payload.size()));
        }
        CheckState();
    }
    return 0;
}
