#pragma once
// What the party tests share: the dungeon's claims, users seated on a square, and a look at the
// chat box while the dungeon is still up.

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "common/screens.h"
#include "common/world_state.h"
#include "link/dispatch.h"
#include "platform/headless/headless.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/users.h"

namespace partytest {

// The dungeon's host messages with the parties', claimed once in the process as the start does
// (a second claim would end it).
inline void ClaimTheDungeonsMessages() {
    if (!ClaimedHostMessageHandler(0x00)) RegisterDungeonHostMessages();
}

// A user in use, a Scout facing north on a square of a level, solo; open when it waits for
// others to join its party.
inline void SeatUser(int index, const std::string& name, bool open, int x, int y, int level) {
    ClearUserEntry(index);
    PlayerRow& row = g_userTable[size_t(index)];
    row.index = int16_t(index);
    std::memcpy(row.name, name.data(), std::min<size_t>(name.size(), 16));
    row.x = int8_t(x);
    row.y = int8_t(y);
    row.dungeonLevel = int8_t(level);
    row.facing = 1;
    row.charClass = 2;
    row.openForJoin = open ? 1 : 0;
}

// Asks `seen` every 20 ms of the clock while the dungeon is up: the chat box that says
// "You have died!" goes with the dungeon a moment later.
class Watch {
public:
    void Start(std::function<bool()> seen) {
        m_test = std::move(seen);
        m_seen = false;
        Schedule();
    }
    bool Seen() const { return m_seen; }

private:
    void Schedule() {
        headless::At(headless::NowMs() + 20, [this] {
            if (m_test()) m_seen = true;
            if (!m_seen && g_currentScreen != SCR_TOWN_MAP) Schedule();
        });
    }
    std::function<bool()> m_test;
    bool m_seen = false;
};

} // namespace partytest
