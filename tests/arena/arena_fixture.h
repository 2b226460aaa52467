#pragma once
// What the arena tests share: a scratch start directory with the generated archives open, the
// headless back end on a virtual clock, an arena joined the way the host grants one, map blocks
// and messages built byte by byte, and a watch on what the client sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "arena/arena.h"
#include "arena/arena_combat.h"
#include "arena/arena_lobby.h"
#include "arena/arena_map.h"
#include "arena/arena_panels.h"
#include "arena/arena_scene.h"
#include "arena/team_choice.h"
#include "battle/battle_shared.h"
#include "common/char_record.h"
#include "common/items.h"
#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "host/frame_codec.h"
#include "lib/assets.h"
#include "link/dispatch.h"
#include "link/vqlink.h"
#include "platform/headless/headless.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "shell/quit.h"
#include "shell/winmain.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"

namespace arenatest {

using Bytes = std::vector<uint8_t>;

inline Bytes DecodeFrame(std::span<const uint8_t> frame) {
    host::FrameDecoder decoder;
    const auto frames = decoder.Feed(frame);
    if (frames.size() != 1 || !frames[0].crcOk) return {};
    return frames[0].payload;
}

// The payload of the frame the link built last.
inline Bytes LastSent() { return DecodeFrame(g_link.LastFrame()); }

// Every frame the link builds from now on, seen by looking after each step.
class SendWatch {
public:
    SendWatch() : last_(g_link.LastFrame().begin(), g_link.LastFrame().end()) {}
    // A new frame since the last look goes to the list.
    void Look() {
        const auto frame = g_link.LastFrame();
        if (Bytes(frame.begin(), frame.end()) == last_) return;
        last_.assign(frame.begin(), frame.end());
        sent_.push_back(DecodeFrame(frame));
        at_.push_back(headless::NowMs());
    }
    const std::vector<Bytes>& Sent() const { return sent_; }
    const std::vector<uint64_t>& At() const { return at_; }

private:
    Bytes last_;
    std::vector<Bytes> sent_;
    std::vector<uint64_t> at_;
};

inline void Put16(Bytes& p, size_t at, int v) {
    p[at] = static_cast<uint8_t>(v & 0xFF);
    p[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
inline void Put32(Bytes& p, size_t at, int32_t v) {
    for (size_t i = 0; i < 4; ++i) p[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

// A block of 12 x 12 codes at block (bx, by): every cell `fill`, or what `code` says of (x, y).
template <typename Code>
Bytes BlockBytes(int bx, int by, Code code) {
    Bytes b(187, 0);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            b[static_cast<size_t>(i * 12 + j)] =
                static_cast<uint8_t>(code(bx * 12 + i, by * 12 + j));
    b[184] = static_cast<uint8_t>(bx);
    b[185] = static_cast<uint8_t>(by);
    return b;
}
inline Bytes PlainBlock(int bx, int by, int fill = 0) {
    return BlockBytes(bx, by, [fill](int, int) { return fill; });
}

inline Bytes JoinPayload(int x, int y, int facing, int id, const Bytes& block) {
    Bytes p = {
        0x78, 1, 0, static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(facing),
        0,    0};
    Put16(p, 6, id);
    p.resize(8 + block.size());
    std::copy(block.begin(), block.end(), p.begin() + 8);
    return p;
}

inline Bytes MapBlockPayload(const Bytes& block) {
    Bytes p(block.size() + 1, 0x76);
    std::copy(block.begin(), block.end(), p.begin() + 1);
    return p;
}

inline Bytes TeamJoinPayload(int id, int charClass, int race, int level, int team, int x, int y,
                             int facing, const std::string& name) {
    Bytes p(14, 0);
    p[0] = 0x77;
    p[1] = 1;
    Put16(p, 2, id);
    p[4] = static_cast<uint8_t>(charClass);
    p[5] = static_cast<uint8_t>(race);
    Put32(p, 6, level);
    p[10] = static_cast<uint8_t>(team);
    p[11] = static_cast<uint8_t>(x);
    p[12] = static_cast<uint8_t>(y);
    p[13] = static_cast<uint8_t>(facing);
    for (char c : name) p.push_back(static_cast<uint8_t>(c));
    p.push_back(0);
    return p;
}

inline void Send(const Bytes& payload) {
    DispatchHostMessage(payload.data(), static_cast<int>(payload.size()));
}

// The newest line of the chat history, and all of them, oldest first.
inline std::string LastMessage() {
    return g_chatHistory.count > 0 && g_chatHistory.entries[0].text
               ? g_chatHistory.entries[0].text.get()
               : "";
}
inline std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (int i = g_chatHistory.count - 1; i >= 0; --i)
        out.emplace_back(g_chatHistory.entries[static_cast<size_t>(i)].text.get());
    return out;
}
inline bool Said(const std::string& text) {
    for (const std::string& m : Messages())
        if (m == text) return true;
    return false;
}

inline uint8_t Shown(int x, int y) { return kit::ShownFrame().pixels[y * 640 + x]; }
inline uint8_t Buffer(int x, int y) {
    return kit::BufferPixels()[static_cast<size_t>(y * 640 + x)];
}

// The shown image as a PPM file through the palette, when MV_ARENA_SHOTS names a folder.
inline void Shot(const std::string& name) {
    const char* folder = std::getenv("MV_ARENA_SHOTS");
    if (folder == nullptr) return;
    FILE* f = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
    if (f == nullptr) return;
    std::fprintf(f, "P6 640 480 255\n");
    const auto& frame = kit::ShownFrame();
    for (uint8_t v : frame.pixels) std::fwrite(&frame.palette[v * 3u], 1, 3, f);
    std::fclose(f);
}

class ArenaTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::string(MV_BINARY_DIR) + "/scratch/arena/" + info->test_suite_name() + "." +
              info->name();
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(assetgen::GenerateAll(dir));
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        headless::Install();
        kit::ResetKit();
        // The shell's screen switch behind SwitchScreen, and the arena's claims (each case runs
        // in its own process, so they are made once in it).
        InstallProgramCalls();
        RegisterArenaHostMessages();
        ASSERT_EQ(OpenResourceArchives(), nullptr);
        CreateInterfaceFonts();
        g_appActive = 1;
        g_initDone = 1;
        g_screenShown = 1;
        g_ownChar = CharRecord{};
        std::strcpy(g_ownChar.name, "Borin");
        g_ownChar.level = 4;
        g_ownChar.health = g_ownChar.maxHealth = 40;
        g_ownChar.essence = g_ownChar.maxEssence = 30;
        for (int slot = 0; slot < kItemSlotCount; ++slot)
            ClearItemSlot(ItemSlotPtr(&g_ownChar, slot));
        for (int16_t& spell : g_ownChar.knownSpells) spell = -1;
        g_chosenTeam = 1;
    }
    void TearDown() override {
        if (g_textWindow != nullptr) DeleteTextWindow(g_textWindow);
        g_arenaSpellList.reset();
        g_arenaButtons.reset();
        g_arenaScene.Reset();
        CloseResourceArchives();
        std::filesystem::current_path(oldCwd);
    }

    // The arena joined with the own player on (x, y), and block 0 of plain floor unless given.
    static void Join(int x = 5, int y = 5, int facing = 1, int id = 3,
                     const Bytes& block = PlainBlock(0, 0)) {
        Send(JoinPayload(x, y, facing, id, block));
    }

    // The scene's per-frame work for ms milliseconds of the virtual clock, one call each ms.
    static void Frames(int ms, int visible = 1) {
        for (int i = 0; i < ms; ++i) {
            headless::AdvanceClock(1);
            g_arenaScene.Frame(visible);
        }
    }

    static void Weapon(int itemId) {
        ItemSlot* w = ItemSlotPtr(&g_ownChar, 3);
        const ItemType* item = FindItem(itemId);
        w->itemKind = item ? item->kind : 0;
        w->itemId = static_cast<int16_t>(itemId);
        w->uses = item ? item->uses : 0;
    }
    static void Know(std::initializer_list<int> spells) {
        int i = 0;
        for (int id : spells) g_ownChar.knownSpells[i++] = static_cast<int16_t>(id);
    }

    std::string dir;
    std::filesystem::path oldCwd;
};

} // namespace arenatest
