#pragma once
// What the battle tests share: a scratch start directory with the generated archives open, the
// headless back end on a virtual clock, a battle started the way the host starts one, and small
// CAN files built for a case.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/anim_engine.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "common/char_record.h"
#include "common/items.h"
#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "host/frame_codec.h"
#include "lib/assets.h"
#include "lib/can_writer.h"
#include "link/client_link.h"
#include "link/dispatch.h"
#include "link/vqlink.h"
#include "platform/headless/headless.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "town/chars/char_select.h"
#include "world/screen_switch.h"

namespace battletest {

using Bytes = std::vector<uint8_t>;

// The battle's host messages, claimed once in the process before any case runs.
class BattleClaims : public ::testing::Environment {
public:
    void SetUp() override {
        RegisterBattleHostMessages();
        RegisterCharsHostMessages(); // the character refresh
    }
};
[[maybe_unused]] inline ::testing::Environment* const kBattleClaims =
    ::testing::AddGlobalTestEnvironment(new BattleClaims);

// The payload of the frame the link built last.
inline Bytes LastSent() {
    host::FrameDecoder decoder;
    const auto frames = decoder.Feed(g_link.LastFrame());
    if (frames.size() != 1 || !frames[0].crcOk) return {};
    return frames[0].payload;
}

// The newest line of the chat history.
inline std::string LastMessage() {
    return g_chatHistory.count > 0 && g_chatHistory.entries[0].text
               ? g_chatHistory.entries[0].text.get()
               : "";
}

// Every line of the chat history, oldest first.
inline std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (int i = g_chatHistory.count - 1; i >= 0; --i)
        out.emplace_back(g_chatHistory.entries[static_cast<size_t>(i)].text.get());
    return out;
}

// A CAN file of n-pixel cells: `actions` (bit a-1 for action a) each with `frames` frames; cell
// c is filled with colour index c + 1 of a palette of `colours` records.
inline std::vector<uint8_t> SmallCan(int n = 32, unsigned actions = 0xFF, int frames = 2,
                                     int colours = 4) {
    assetgen::CanAnimation a;
    a.cellSize = n;
    for (int i = 0; i < colours; ++i)
        a.colours.push_back({static_cast<uint8_t>(i + 1), static_cast<uint8_t>(10 + i), 20, 30});
    for (int action = 0; action < 8; ++action) {
        if (!(actions & (1u << action))) continue;
        for (int f = 0; f < frames; ++f) {
            a.frames[action].push_back(static_cast<int16_t>(a.cells.size()));
            a.cells.emplace_back(static_cast<size_t>(n) * n,
                                 static_cast<uint8_t>(a.cells.size() % colours + 1));
        }
    }
    return assetgen::WriteCan(a);
}

// A battle start: own square, facing and slot, with a block of plain floor rooms.
inline Bytes BatStartPayload(int x, int y, int facing, int slot, int music = 0,
                             const std::array<uint8_t, 36>* block = nullptr) {
    Bytes p = {0x4C,
               static_cast<uint8_t>(music),
               static_cast<uint8_t>(x),
               static_cast<uint8_t>(y),
               static_cast<uint8_t>(facing),
               static_cast<uint8_t>(slot & 0xFF),
               static_cast<uint8_t>((slot >> 8) & 0xFF)};
    std::array<uint8_t, 36> rooms{};
    for (int r = 0; r < 9; ++r) rooms[static_cast<size_t>(r * 4 + 2)] = 1;
    const auto& b = block ? *block : rooms;
    p.insert(p.end(), b.begin(), b.end());
    return p;
}

inline Bytes SpawnPayload(int x, int y, int facing, int slot, int type, int announce = 0,
                          int actions = 1, uint32_t health = 10) {
    return {0x4D,
            static_cast<uint8_t>(x),
            static_cast<uint8_t>(y),
            static_cast<uint8_t>(facing),
            static_cast<uint8_t>(slot & 0xFF),
            static_cast<uint8_t>(slot >> 8),
            static_cast<uint8_t>(type & 0xFF),
            static_cast<uint8_t>(type >> 8),
            0,
            0,
            static_cast<uint8_t>(actions),
            static_cast<uint8_t>(health & 0xFF),
            static_cast<uint8_t>((health >> 8) & 0xFF),
            static_cast<uint8_t>((health >> 16) & 0xFF),
            static_cast<uint8_t>(health >> 24),
            static_cast<uint8_t>(announce)};
}

inline void Put16(Bytes& p, size_t at, int v) {
    p[at] = static_cast<uint8_t>(v & 0xFF);
    p[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
inline void Put32(Bytes& p, size_t at, int32_t v) {
    for (size_t i = 0; i < 4; ++i) p[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

// A melee (sub-kind 1) or missile (4) result.
inline Bytes ResultPayload(int subKind, int attacker, int target, int32_t amount, int type, int hit,
                           int killed, int ax, int ay, int afacing, int tx, int ty,
                           int tfacing = 3) {
    Bytes p(subKind == 1 ? 19 : 18, 0);
    p[0] = 0x50;
    p[1] = static_cast<uint8_t>(subKind);
    Put16(p, 2, attacker);
    Put16(p, 4, target);
    Put32(p, 6, amount);
    p[10] = static_cast<uint8_t>(type);
    p[11] = static_cast<uint8_t>(hit);
    p[12] = static_cast<uint8_t>(killed);
    p[13] = static_cast<uint8_t>(ax);
    p[14] = static_cast<uint8_t>(ay);
    p[15] = static_cast<uint8_t>(afacing);
    p[16] = static_cast<uint8_t>(tx);
    p[17] = static_cast<uint8_t>(ty);
    if (subKind == 1) p[18] = static_cast<uint8_t>(tfacing);
    return p;
}

inline Bytes SpellPayload(int caster, int target, int32_t amount, int spell, int success,
                          int killed, int cx, int cy, int cfacing, int tx, int ty) {
    Bytes p(20, 0);
    p[0] = 0x50;
    p[1] = 5;
    Put16(p, 2, caster);
    Put16(p, 4, target);
    Put32(p, 6, amount);
    p[11] = static_cast<uint8_t>(success);
    p[12] = static_cast<uint8_t>(killed);
    p[13] = static_cast<uint8_t>(cx);
    p[14] = static_cast<uint8_t>(cy);
    p[15] = static_cast<uint8_t>(cfacing);
    p[16] = static_cast<uint8_t>(tx);
    p[17] = static_cast<uint8_t>(ty);
    Put16(p, 18, spell);
    return p;
}

inline Bytes MovePayload(int kind, int facing, int x, int y, int slot) {
    Bytes p(10, 0);
    p[0] = 0x50;
    p[2] = static_cast<uint8_t>(kind);
    p[5] = static_cast<uint8_t>(facing);
    p[6] = static_cast<uint8_t>(x);
    p[7] = static_cast<uint8_t>(y);
    Put16(p, 8, slot);
    return p;
}

class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = clienttest::EnterGeneratedStartDirectory("battle", oldCwd);
        headless::Install();
        kit::ResetKit();
        SetProgramCalls({.switchScreen = SwitchScreenAsTheShell});
        ASSERT_EQ(OpenResourceArchives(), nullptr);
        CreateInterfaceFonts();
        g_appActive = 1;
        g_initDone = 1;
        g_screenShown = 1;
        g_ownChar = CharRecord{};
        std::strcpy(g_ownChar.name, "Borin");
        g_ownChar.health = g_ownChar.maxHealth = 40;
        g_ownChar.essence = g_ownChar.maxEssence = 30;
        for (int slot = 0; slot < kItemSlotCount; ++slot)
            ClearItemSlot(ItemSlotPtr(&g_ownChar, slot));
        for (int16_t& spell : g_ownChar.knownSpells) spell = -1;
    }
    void TearDown() override {
        CloseResourceArchives();
        std::filesystem::current_path(oldCwd);
    }

    static void Send(const Bytes& payload) {
        DispatchHostMessage(payload.data(), static_cast<int>(payload.size()));
    }

    // The own character on (x, y) facing `facing` in slot `slot`, on plain floor.
    static void Start(int x = 5, int y = 6, int facing = 1, int slot = 0) {
        Send(BatStartPayload(x, y, facing, slot));
    }

    // The per-frame work of the battle screen until nothing runs or waits (virtual time).
    static void PumpAll(int maxMs = 60000) {
        for (int ms = 0; ms < maxMs && (g_animBusy || HasPending()); ++ms) {
            PumpBattleEvents();
            headless::AdvanceClock(1);
        }
    }

    static void Weapon(int itemId) {
        ItemSlot* w = ItemSlotPtr(&g_ownChar, 3);
        const ItemType* item = FindItem(itemId);
        w->itemKind = item ? item->kind : 0;
        w->itemId = static_cast<int16_t>(itemId);
        w->uses = item ? item->uses : 0;
    }

    static void OwnTurn(int actions) {
        Send({0x4F, static_cast<uint8_t>(actions), 0});
        PumpAll();
    }

    std::string dir;
    std::filesystem::path oldCwd;
};

} // namespace battletest
