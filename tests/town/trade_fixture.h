#pragma once
// What the shop, equipment and tavern tests share: the generated archives in a scratch start
// directory, a game window on the headless back end, a character record of the test's own, what
// the client last sent (decoded by the host's codec) and what it showed. The shell is not here:
// the window answers the tavern's handshake and the screen switch and drawing are stand-ins that
// do what the town needs of them; a test of the shell puts in the real ones.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/char_record.h"
#include "common/items.h"
#include "common/program.h"
#include "common/screens.h"
#include "host/frame_codec.h"
#include "lib/assets.h"
#include "link/client_link.h"
#include "link/dispatch.h"
#include "link/vqlink.h"
#include "platform/headless/headless.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "platform/win/files.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_support.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "town/chars/char_select.h"
#include "town/shops/shops.h"
#include "town/tavern/tavern.h"

namespace tradetest {

using Bytes = std::vector<uint8_t>;

// The shell's switch as far as the town needs it: the tavern is built by its entry, any other
// screen only becomes current.
inline void StandInSwitchScreen(int screen) {
    if (screen == SCR_TAVERN) {
        g_previousScreen = g_currentScreen;
        g_inputBlocked = 0;
        g_currentScreen = SCR_TAVERN;
        EnterTavern();
        return;
    }
    g_currentScreen = screen;
}

// The pictures under the tavern's labels and the spell book.
inline void StandInDrawScreen(int screen) {
    const char* picture = screen == SCR_TAVERN          ? g_tavernPicture
                          : screen == SCR_WIZARDS_STUDY ? "WIZSTD.PCX"
                                                        : nullptr;
    if (!picture) return;
    GetPcxPalette(picture, g_workPalette.data(), g_genArchive);
    InstallUiColors();
    ShowPcxResource(picture, 9, g_genArchive);
    DrawChatBox();
    if (screen == SCR_TAVERN && g_currentScreen == SCR_TAVERN) RedrawPatrons();
}

// The game window's answer to the tavern's handshake: a grant performs the pending switch, a
// refusal drops it.
inline LRESULT StandInWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TAVERN_GRANTED:
        if (g_pendingScreenSwitch) {
            g_pendingScreenSwitch = 0;
            SwitchScreen(g_pendingScreen);
        }
        return 0;
    case WM_TAVERN_REFUSED:
        g_pendingScreenSwitch = 0;
        g_inputBlocked = 0;
        return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}

class TradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = clienttest::EnterGeneratedStartDirectory("trade_units", oldCwd);
        headless::Install();
        kit::ResetKit();
        InstallCalls();
        ASSERT_EQ(OpenResourceArchives(), nullptr);

        WNDCLASS wc{};
        wc.lpfnWndProc = Procedure();
        wc.lpszClassName = "Morvandel";
        RegisterClass(&wc);
        window = CreateWindowEx(0, "Morvandel", "Morvandel Full Screen", WS_POPUP, 0, 0, 640, 480,
                                nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        g_mainWindow = window;
        g_link.SetWindow(window);
        fg_vbinit();
        fg_vbopen(fg_vballoc(640, 480));
        fg_setclip(0, 639, 0, 479);
        InitFontsAndTooltips();
        SetDefaultDialogDesc();
        g_initDone = 1;
        g_appActive = 1;
        g_screenShown = 1;
        ResetCharacter();
    }

    void TearDown() override {
        if (g_mainWindow && IsWindow(g_mainWindow)) DestroyWindow(g_mainWindow);
        CloseResourceArchives();
        std::filesystem::current_path(oldCwd);
    }

    // What stands in for the shell; a test of the shell puts in its own calls and window.
    virtual void InstallCalls() {
        ProgramCalls calls;
        calls.switchScreen = StandInSwitchScreen;
        calls.drawScreen = StandInDrawScreen;
        SetProgramCalls(calls);
        // The town's claims, once in the process (a test environment may have made some).
        if (!ClaimedHostMessageHandler(0x28)) RegisterCharsHostMessages();
        if (!ClaimedHostMessageHandler(0x37)) RegisterShopsHostMessages();
        if (!ClaimedHostMessageHandler(0x1B)) RegisterTavernHostMessages();
    }
    virtual WNDPROC Procedure() { return StandInWindowProc; }

    // A Warrior at class level 1 with nothing in any slot and no spells.
    static void ResetCharacter() {
        g_ownChar = CharRecord{};
        for (int slot = 0; slot < kItemSlotCount; ++slot)
            ClearItemSlot(ItemSlotPtr(&g_ownChar, slot));
        for (int16_t& s : g_ownChar.knownSpells) s = -1;
        std::strcpy(g_ownChar.name, "Aldric");
        g_ownChar.gold = 1000;
        g_ownChar.level = 3;
        g_ownChar.classLevels[0] = 1;
        g_ownChar.health = 30;
        g_ownChar.maxHealth = 60;
        g_ownChar.essence = 10;
        g_ownChar.maxEssence = 20;
        g_ownChar.wisdom = 9;
    }

    static void Put(int slot, int itemId, int uses = 0, int kind = -1) {
        ItemSlot* s = ItemSlotPtr(&g_ownChar, slot);
        ClearItemSlot(s);
        s->itemId = static_cast<int16_t>(itemId);
        s->itemKind = static_cast<uint8_t>(kind >= 0 ? kind : KindOf(itemId));
        s->uses = static_cast<int16_t>(uses);
    }
    static int KindOf(int id);

    // The payload of the frame the link built last.
    static Bytes LastSent() {
        host::FrameDecoder decoder;
        const auto frames = decoder.Feed(g_link.LastFrame());
        if (frames.size() != 1 || !frames[0].crcOk) return {};
        return frames[0].payload;
    }
    // Forgets what was sent, so that the next check sees only what comes after.
    static void ForgetSent() {
        const uint8_t nothing = 0xFF; // a type the host never reads: stands for "nothing since"
        g_link.Send(&nothing, 1);
    }

    // The newest text of the chat history (every game message lands there).
    static std::string LastMessage() {
        return g_chatHistory.count > 0 ? std::string(g_chatHistory.entries[0].text.get()) : "";
    }
    static void Dispatch(const Bytes& payload) {
        DispatchHostMessage(payload.data(), static_cast<int>(payload.size()));
    }
    static void ClearExit() { g_exitMessage = nullptr; }

    static uint8_t Buffer(int x, int y) {
        return kit::BufferPixels()[static_cast<size_t>(y) * 640 + x];
    }
    static uint8_t Shown(int x, int y) { return kit::ShownFrame().pixels[y * 640 + x]; }
    // The saved screen's pixel (kit image order: its first row is screen row 479).
    static uint8_t Saved(int x, int y) {
        return g_savedScreen[static_cast<size_t>(479 - y) * 640 + x];
    }
    static Bytes BufferArea(int minx, int maxx, int miny, int maxy) {
        return chattest::Grab(minx, maxx, miny, maxy);
    }
    static int CountBuffer(int minx, int maxx, int miny, int maxy, uint8_t colour) {
        return chattest::CountColour(minx, maxx, miny, maxy, colour);
    }
    static Bytes WholeBuffer() { return BufferArea(0, 639, 0, 479); }

    std::string dir;
    std::filesystem::path oldCwd;
    HWND window = nullptr;
};

inline int TradeTest::KindOf(int id) {
    const ItemType* row = FindItem(id);
    return row ? row->kind : 0;
}

} // namespace tradetest
