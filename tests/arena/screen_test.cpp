// The arena screen as the join answer builds it: the background, the tiles, the own figure, the
// panels and the clock; its rebuild after the equipment screen.
#include "arena_fixture.h"

namespace {

using namespace arenatest;

class ScreenTest : public ArenaTest {};

TEST_F(ScreenTest, TheJoinBuildsTheArenaScreen) {
    const Bytes block = BlockBytes(0, 0, [](int x, int y) {
        if (y == 0) return 17;
        if (x == 0) return 22;
        if (x >= 7 && x <= 10 && y >= 7 && y <= 10) return 1 + 4 * (y - 7) + (x - 7);
        if (x >= 2 && x <= 3 && y >= 8 && y <= 9) return 43 + 2 * (y - 8) + (x - 2);
        return 0;
    });
    Join(5, 5, 3, 3, block);
    ASSERT_EQ(g_currentScreen, SCR_ARENA_BATTLE);
    Frames(200);
    Shot("join");
}

} // namespace
