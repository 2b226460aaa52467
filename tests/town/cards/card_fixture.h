#pragma once
// What the card game's tests share: the shell's scratch start directory with the generated
// assets, the archives open, the interface fonts, the host's messages built by the scripted
// host's own builders and handed to the dispatcher, and the payload of the last frame sent.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "common/char_record.h"
#include "common/login_state.h"
#include "common/program.h"
#include "common/screens.h"
#include "host/card_world.h"
#include "host/frame_codec.h"
#include "lib/assets.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "link/vqlink.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "platform/win/files.h"
#include "shell/shell_fixture.h"
#include "shell/winmain.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/text.h"
#include "town/cards/cards.h"

namespace cardtest {

using Bytes = std::vector<uint8_t>;

inline void Dispatch(const Bytes& payload) {
    DispatchHostMessage(payload.data(), static_cast<int>(payload.size()));
}

// The payload of the frame the link built last, through the host's own decoder.
inline Bytes LastSent() {
    host::FrameDecoder decoder;
    const auto frames = decoder.Feed(g_link.LastFrame());
    if (frames.size() != 1 || !frames[0].crcOk) return {};
    return frames[0].payload;
}

// A message of the client's that no card code sends: what LastSent shows when nothing else went.
inline const Bytes kMark = {0x65};
inline void MarkLink() { MVDUScriptSignal(); }

inline host::DealtCard C(int rank, int suit = 0) {
    return {static_cast<uint8_t>(suit), static_cast<uint8_t>(rank)};
}

// Pixels of the shown image over a rectangle (edges included).
inline Bytes Shown(int minx, int maxx, int miny, int maxy) {
    Bytes out;
    for (int y = miny; y <= maxy; ++y)
        for (int x = minx; x <= maxx; ++x) out.push_back(kit::ShownFrame().pixels[y * 640 + x]);
    return out;
}
inline int CountShown(int minx, int maxx, int miny, int maxy, uint8_t colour) {
    int n = 0;
    for (uint8_t v : Shown(minx, maxx, miny, maxy)) n += v == colour;
    return n;
}

class CardTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        GenerateAssets();
        ASSERT_EQ(OpenResourceArchives(), nullptr);
        GetCurrentDirectory(260, g_startDirectory.data());
        fg_setclip(0, 639, 0, 479);
        CreateInterfaceFonts();
        g_appActive = 1;
        g_screenShown = 1;
        std::memcpy(g_ownChar.name, "Aldric", 7);
        g_ownChar.gold = 250;
        g_ownChar.portrait = 2;
        g_ownPlayerIndex = 1;
        g_exitMessage = nullptr;
        // Each case runs in its own process (CTest), so the claims are made once in it.
        RegisterCardsHostMessages();
    }
    void TearDown() override {
        CloseResourceArchives();
        ShellTest::TearDown();
    }

    // The table as the lobby's granted seat opens it.
    void OpenTable(int seat = 2) {
        g_currentScreen = SCR_CARD_LOBBY;
        Dispatch(host::CardTableJoinAnswer(1, static_cast<uint8_t>(seat)));
        ASSERT_EQ(g_currentScreen, SCR_CARD_TABLE);
    }
    void OpenLobby() {
        SwitchScreen(SCR_CARD_LOBBY);
        ASSERT_EQ(g_currentScreen, SCR_CARD_LOBBY);
    }
    static void Deal(int seat, int index, int hand, int rank, int suit = 0, bool faceUp = true,
                     bool split = false) {
        Dispatch(host::CardDealPayload(static_cast<uint8_t>(seat), static_cast<uint8_t>(index),
                                       static_cast<uint8_t>(hand), split ? 1 : 0, faceUp ? 1 : 0,
                                       static_cast<uint8_t>(index + 1), C(rank, suit)));
    }
    static void Choices(std::initializer_list<int> enabled, uint8_t note = 0) {
        std::array<uint8_t, 10> b{};
        for (int i : enabled) b[i] = 1;
        b[9] = note;
        Dispatch(host::CardChoicesPayload(b));
    }
};

} // namespace cardtest
