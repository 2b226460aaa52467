// The host's answers about items, levels, spells and taverns, in sequences, through the
// dispatcher, with the equipment screen (an item held), the open spell book or the tavern
// current, and the screen's own input between them. Input: one byte for the screen, then messages
// as a length byte, a type byte (an index into the types below) and the rest of the message.
#include <cstring>
#include <filesystem>
#include <vector>

#include "common/char_record.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "lib/assets.h"
#include "link/dispatch.h"
#include "platform/headless/headless.h"
#include "platform/kit/fg.h"
#include "scratch_dir.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/text.h"
#include "town/chars/char_select.h"
#include "town/chars/equipment.h"
#include "town/shops/item_shop.h"
#include "town/shops/spell_shop.h"
#include "town/tavern/tavern.h"

namespace {

constexpr uint8_t kTypes[] = {0x37, 0x38, 0x36, 0x3B, 0x3F, 0x40, 0x2F, 0x3E, 0x56,
                              0x57, 0x17, 0x1B, 0x1C, 0x1E, 0x1F, 0x20, 0x21};

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    const fuzz::ScratchDir scratch("town_answers");
    assetgen::GenerateAll(std::filesystem::current_path().string());
    headless::Install();
    OpenResourceArchives();
    RegisterCharsHostMessages();
    RegisterShopsHostMessages();
    RegisterTavernHostMessages();
    // A window of no screen manager's: the tavern's grant is told and goes no further.
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Morvandel";
    RegisterClass(&wc);
    g_mainWindow = CreateWindowEx(0, "Morvandel", "Morvandel Full Screen", WS_POPUP, 0, 0, 640, 480,
                                  nullptr, nullptr, nullptr, nullptr);
    fg_vbinit();
    fg_vbopen(fg_vballoc(640, 480));
    InitFontsAndTooltips();
    SetDefaultDialogDesc();
    g_initDone = 1;
    g_appActive = 1;
}

void Character() {
    g_ownChar = CharRecord{};
    for (int slot = 0; slot < kItemSlotCount; ++slot) ClearItemSlot(ItemSlotPtr(&g_ownChar, slot));
    for (int16_t& s : g_ownChar.knownSpells) s = -1;
    g_ownChar.knownSpells[3] = 1;
    g_ownChar.gold = 5000;
    g_ownChar.level = 30;
    g_ownChar.wisdom = 60;
    for (int16_t& l : g_ownChar.classLevels) l = 20;
    g_ownChar.maxHealth = 100;
    g_ownChar.health = 50;
    const int items[][3] = {{17, 20, 3}, {18, 43, 0}, {19, 26, 0}, {3, 0, 0}, {20, 61, 5}};
    for (const auto& i : items) {
        ItemSlot* s = ItemSlotPtr(&g_ownChar, i[0]);
        s->itemId = static_cast<int16_t>(i[1]);
        s->itemKind = FindItem(i[1])->kind;
        s->uses = static_cast<int16_t>(i[2]);
    }
}

// Each screen as its entry leaves it, drawn without the fades of a screen change.
void Enter(int screen) {
    g_exitMessage = nullptr;
    g_spellShopBusy = 0;
    g_pendingScreenSwitch = 0;
    g_screenShown = 0; // no fade when an answer ends the game
    g_previousScreen = SCR_TRAINING_GROUND;
    switch (screen) {
    case 0:
        // The screen's picture is left out: what the answers draw goes over whatever is there.
        g_currentScreen = SCR_EQUIPMENT;
        g_packOffset = 0;
        EquipMouseDown(40, 50); // the potion of the first pack place is held
        break;
    case 1:
        // The book stays open from one input to the next until an answer closes it: opening it
        // decodes its picture and 33 frames.
        g_currentScreen = SCR_WIZARDS_STUDY;
        OpenSpellShop();
        SpellShopClick(160, 150);
        break;
    default: {
        g_currentScreen = SCR_TAVERN;
        std::vector<uint8_t> block(776, 0);
        block[0] = 0x1C;
        block[1] = 26;
        for (int s = 0; s < 26; ++s) block[1 + 21 + 29 * s] = block[1 + 22 + 29 * s] = 0xFF;
        DispatchHostMessage(block.data(), static_cast<int>(block.size()));
        break;
    }
    }
}

void Leave() {
    EquipMouseUp(300, 300);
    CloseSongMenu(1);
    ClosePurchaseList();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    SetUpOnce();
    const fuzz::ScratchDir scratch("town_answers");
    Character();
    Enter(data[0] % 3);
    size_t at = 1;
    std::vector<uint8_t> message;
    while (at + 2 <= size) {
        const size_t length = data[at];
        const uint8_t type = kTypes[data[at + 1] % std::size(kTypes)];
        at += 2;
        const size_t body = std::min(length, size - at);
        message.assign(1, type);
        message.insert(message.end(), data + at, data + at + body);
        at += body;
        DispatchHostMessage(message.data(), static_cast<int>(message.size()));
        // The screen goes on: the held item moves, the book is clicked, a seat is asked for.
        const int x = body > 0 ? data[at - 1] * 5 / 2 : 100, y = body > 1 ? data[at - 2] * 2 : 100;
        if (g_currentScreen == SCR_EQUIPMENT) EquipMouseMove(x, y);
        if (g_spellShopOpen) SpellShopClick(x, y);
        if (g_currentScreen == SCR_TAVERN && !g_songMenuOpen) SongMenuMouseMove(x, y);
    }
    Leave();
    return 0;
}
