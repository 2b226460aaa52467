#pragma once
// What the party tests share: a look at the chat box while the dungeon is still up.

#include <functional>
#include <utility>

#include "common/screens.h"
#include "platform/headless/headless.h"

namespace partytest {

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
