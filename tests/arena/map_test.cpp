// The arena map, its players and movement: tile classes and pictures, blocks, the players' rows,
// the view at the map's edges, the start squares and walks of every move, and the throttle of
// the polled keys.
#include "arena_fixture.h"

namespace {

using namespace arenatest;

class MapTest : public ArenaTest {
protected:
    // The pixels of the view's tile (x, y) as drawn now (32 x 32, top row first).
    static std::vector<uint8_t> TilePixels(int x, int y) {
        std::vector<uint8_t> out;
        const int left = x * 32 - g_arenaScroll.x + 5, bottom = (y + 1) * 32 - g_arenaScroll.y + 5;
        for (int row = bottom - 31; row <= bottom; ++row)
            for (int col = left; col < left + 32; ++col) out.push_back(Buffer(col, row));
        return out;
    }
    // A bitmap (bottom row first) in the same order as TilePixels.
    static std::vector<uint8_t> BitmapPixels(const std::array<uint8_t, 1024>& bitmap) {
        std::vector<uint8_t> out;
        for (int r = 31; r >= 0; --r)
            for (int c = 0; c < 32; ++c) out.push_back(bitmap[static_cast<size_t>(r * 32 + c)]);
        return out;
    }
    static void DrawTileClipped(int x, int y) {
        fg_setclip(5, 389, 5, 389);
        DrawArenaTile(x, y);
        fg_setclip(0, 639, 0, 479);
    }
    static void SetCode(int x, int y, int code) {
        g_arenaMap[static_cast<size_t>(x * 240 + y)] = static_cast<int8_t>(code);
    }
};

TEST_F(MapTest, TileClassAndPictureByCode) {
    Join(5, 5, 1, 3);
    struct Case {
        int code;
        int tileClass;
        int picture; // the bitmap drawn, -1 for black
        bool passable;
    };
    const Case cases[] = {
        {0, 1, -1, true},   {1, 2, 1, true},    {16, 2, 16, true}, {17, 4, 17, false},
        {18, 4, 18, false}, {22, 4, 22, false}, {23, 0, 23, true}, {24, 0, 24, true},
        {25, 3, 25, true},  {40, 3, 40, true},  {41, 0, 41, true}, {42, 0, 42, true},
        {43, 0, 43, true},  {54, 0, 54, true},  {55, 0, 0, true},  {-1, 0, 0, true},
        {127, 0, 0, true},  {-128, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SetCode(4, 4, c.code);
        EXPECT_EQ(ArenaTileClass(4, 4), c.tileClass);
        EXPECT_EQ(IsArenaTilePassable(4, 4), c.passable);
        fg_setcolor(99);
        fg_rect(5, 389, 5, 389);
        DrawTileClipped(4, 4);
        const std::vector<uint8_t> drawn = TilePixels(4, 4);
        if (c.picture < 0) {
            EXPECT_EQ(drawn, std::vector<uint8_t>(1024, 0));
        } else {
            EXPECT_EQ(drawn, BitmapPixels(g_arenaTileBitmaps[static_cast<size_t>(c.picture)]));
        }
    }
    // Off the map: black, and a wall to walk into.
    EXPECT_FALSE(IsArenaTilePassable(-1, 3));
    EXPECT_FALSE(IsArenaTilePassable(3, 240));
    EXPECT_FALSE(IsArenaTileOpen(240, 0));
    EXPECT_TRUE(IsArenaTilePassable(239, 239));
    // The pictures are the archive's: the north door as the kit reads it back.
    EXPECT_NE(g_arenaTileBitmaps[23], g_arenaTileBitmaps[24]);
    EXPECT_NE(g_arenaTileBitmaps[0], g_arenaTileBitmaps[41]);
}

TEST_F(MapTest, ATileAtTheViewsEdgeIsDrawnClipped) {
    Join(5, 5, 1, 3);
    SetCode(0, 0, 17);
    g_arenaScroll = {16, 16};
    fg_setcolor(99);
    fg_rect(0, 639, 0, 479);
    DrawTileClipped(0, 0);
    // Screen x -11..20: columns 5..20 of the view show the wall's right part, nothing left of 5.
    const std::array<uint8_t, 1024>& wall = g_arenaTileBitmaps[17];
    for (int sy = 5; sy <= 21; ++sy)
        for (int sx = 0; sx <= 20; ++sx) {
            const int c = sx + 11, r = 21 - sy; // bitmap column, row from the bottom
            if (sx < 5)
                EXPECT_EQ(Buffer(sx, sy), 99) << sx << "," << sy;
            else
                EXPECT_EQ(Buffer(sx, sy), wall[static_cast<size_t>(r * 32 + c)]) << sx << "," << sy;
        }
    EXPECT_EQ(Buffer(21, 10), 99);
}

TEST_F(MapTest, BlocksLandOnTheirColumnsAndRows) {
    Join(5, 5, 1, 3, PlainBlock(0, 0, 55));
    ASSERT_EQ(g_arenaBlockCount, 1);
    EXPECT_EQ(ArenaTileCode(11, 11), 55);
    EXPECT_EQ(ArenaTileCode(12, 0), 0);
    const Bytes b = BlockBytes(2, 3, [](int x, int y) { return x == 25 && y == 38 ? 17 : 1; });
    g_arenaRedrawView = 0;
    Send(MapBlockPayload(b));
    EXPECT_EQ(g_arenaBlockCount, 2);
    EXPECT_EQ(g_arenaRedrawView, 1);
    EXPECT_EQ(ArenaTileCode(25, 38), 17);
    EXPECT_EQ(ArenaTileCode(24, 36), 1);
    EXPECT_EQ(ArenaTileCode(35, 47), 1);
    EXPECT_EQ(ArenaTileCode(36, 47), 0);
    EXPECT_EQ(ArenaTileCode(35, 48), 0);
    // A block off the map, or past the 400th, has no room: it is dropped.
    const auto map = g_arenaMap;
    for (auto [bx, by] : {std::pair{20, 0}, {0, 20}, {-1, 3}, {3, -1}, {127, 127}}) {
        Send(MapBlockPayload(PlainBlock(bx, by, 9)));
        EXPECT_EQ(g_arenaBlockCount, 2) << bx << "," << by;
    }
    EXPECT_EQ(g_arenaMap, map);
    for (int k = 2; k < 400; ++k) Send(MapBlockPayload(PlainBlock(k % 20, k / 20, 30)));
    EXPECT_EQ(g_arenaBlockCount, 400);
    Send(MapBlockPayload(PlainBlock(0, 0, 9)));
    EXPECT_EQ(g_arenaBlockCount, 400);
    EXPECT_EQ(ArenaTileCode(0, 0), 55);
    EXPECT_EQ(ArenaTileCode(239, 239), 30);
}

TEST_F(MapTest, PlayersRowsSlotsAndShortNames) {
    struct SlotCase {
        int charClass, slot;
    };
    for (const SlotCase c : {SlotCase{0, 13},
                             {1, 10},
                             {2, 14},
                             {3, 15},
                             {4, 12},
                             {5, 11},
                             {7, 13},
                             {-1, 13},
                             {255, 13}})
        EXPECT_EQ(ArenaClassSlot(c.charClass), c.slot) << c.charClass;
    for (auto [team, name, colour] :
         {std::tuple{0, "Ice", 218}, {1, "Air", 255}, {2, "Fire", 160}, {3, "???", 218}}) {
        EXPECT_STREQ(GetTeamName(team), name);
        EXPECT_EQ(GetTeamColour(team), colour);
    }
    ClearArenaPlayers();
    EXPECT_EQ(g_arenaPlayers[499].figureSlot, -1);
    SetArenaPlayer(7, 8, 2, 42, "Ada", 3, 2, 17, 1);
    const ArenaPlayer& p = g_arenaPlayers[42];
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 8);
    EXPECT_EQ(p.facing, 2);
    EXPECT_STREQ(p.shortName, "Ada") << "a name that fits keeps no full stop";
    EXPECT_STREQ(p.levelText, "L:17");
    EXPECT_EQ(p.figureSlot, 15);
    EXPECT_EQ(p.team, 1);
    // A long name is cut to what fits in 53 pixels of the large font, with a full stop.
    SetArenaPlayer(1, 1, 1, 43, "Wilhelmina Strongarm", 0, 0, 1, 0);
    const ArenaPlayer& q = g_arenaPlayers[43];
    EXPECT_STREQ(q.name, "Wilhelmina Stron") << "16 characters at most";
    const int fit = ArenaFitChars(q.name, 53);
    ASSERT_GT(fit, 0);
    ASSERT_LT(fit, 16);
    EXPECT_EQ(std::string(q.shortName), std::string(q.name, static_cast<size_t>(fit)) + ".");
    EXPECT_LE(GetTextWidth(g_fontLarge, q.name, fit), 53);
    EXPECT_GT(GetTextWidth(g_fontLarge, q.name, fit + 1), 53);
    // Only the 500 rows exist.
    SetArenaPlayer(1, 1, 1, 500, "Nobody", 0, 0, 1, 0);
    SetArenaPlayer(1, 1, 1, -1, "Nobody", 0, 0, 1, 0);
}

// Every kind of move and facing: where the figure starts, where it goes, which way it looks,
// and a wall in the client's map that keeps it on the start square.
TEST_F(MapTest, StartSquareAndMotionForEveryKindAndFacing) {
    struct Case {
        int kind, facing;
        int startX, startY;
        int direction; // of the motion
        int figureFacing;
        int cycle; // 1 forward frames, 0 backward
    };
    const Case cases[] = {
        {0, 1, 10, 11, 1, 1, 1}, {0, 2, 9, 10, 2, 2, 1},  {0, 3, 10, 9, 3, 3, 1},
        {0, 4, 11, 10, 4, 4, 1}, {1, 1, 11, 10, 4, 4, 1}, {1, 2, 10, 11, 1, 1, 1},
        {1, 3, 9, 10, 2, 2, 1},  {1, 4, 10, 9, 3, 3, 1},  {2, 1, 9, 10, 2, 2, 1},
        {2, 2, 10, 9, 3, 3, 1},  {2, 3, 11, 10, 4, 4, 1}, {2, 4, 10, 11, 1, 1, 1},
        {3, 1, 10, 9, 3, 1, 0},  {3, 2, 11, 10, 4, 2, 0}, {3, 3, 10, 11, 1, 3, 0},
        {3, 4, 9, 10, 2, 4, 0},
    };
    for (const Case& c : cases) {
        for (bool wall : {false, true}) {
            SCOPED_TRACE("kind " + std::to_string(c.kind) + " facing " + std::to_string(c.facing) +
                         (wall ? " into a wall" : ""));
            Join(c.startX, c.startY, 1, 3, PlainBlock(0, 0, 55));
            if (wall) SetCode(10, 10, 17);
            OwnArenaMove(c.kind, 10, 10, c.facing);
            const ArenaPlayer& own = OwnArenaPlayer();
            const int r = g_arenaScene.FindBySeat(3);
            ASSERT_GE(r, 0);
            const ArenaObject& o = g_arenaScene.Object(r);
            EXPECT_EQ(own.facing, c.facing);
            if (wall) {
                EXPECT_EQ(own.x, c.startX);
                EXPECT_EQ(own.y, c.startY);
                EXPECT_EQ(o.state, ARENA_STILL);
                EXPECT_EQ(g_arenaScrollSteps.steps, 0);
                continue;
            }
            EXPECT_EQ(own.x, 10);
            EXPECT_EQ(own.y, 10);
            EXPECT_EQ(o.state, ARENA_WALK);
            EXPECT_EQ(o.x, c.startX * 32);
            EXPECT_EQ(o.y, c.startY * 32 + 32);
            EXPECT_EQ(static_cast<int>(o.facing), c.figureFacing);
            EXPECT_EQ(o.cycle, c.cycle);
            EXPECT_EQ(o.stepsLeft, 16);
            EXPECT_EQ(o.frameStep, 2);
            const ArenaPoint d = FacingStep(c.direction);
            EXPECT_EQ(o.stepX, 2 * d.x);
            EXPECT_EQ(o.stepY, 2 * d.y);
            EXPECT_EQ(g_arenaScrollSteps.steps, 16);
            EXPECT_EQ(g_arenaScrollSteps.dx, 2 * d.x);
            EXPECT_EQ(g_arenaScrollSteps.dy, 2 * d.y);
            // The view was centred on the start square: 16 steps of 2 pixels reach the end.
            EXPECT_EQ(g_arenaScroll.x + 32 * d.x, (10 - 6) * 32 + 16);
            EXPECT_EQ(g_arenaScroll.y + 32 * d.y, (10 - 6) * 32 + 16);
        }
    }
}

TEST_F(MapTest, OthersWalkSlowerWithoutATestAndTurnsRecentreAtOnce) {
    Join(5, 5, 1, 3, PlainBlock(0, 0, 55));
    Send(TeamJoinPayload(9, 0, 0, 3, 2, 20, 20, 1, "Tor"));
    // Another player walks through a wall of the client's map all the same.
    SetCode(20, 19, 17);
    OtherArenaMove(9, 0, 20, 19, 1);
    const ArenaObject& o = g_arenaScene.Object(g_arenaScene.FindBySeat(9));
    EXPECT_EQ(o.state, ARENA_WALK);
    EXPECT_EQ(o.x, 20 * 32);
    EXPECT_EQ(o.y, 20 * 32 + 32);
    EXPECT_EQ(o.stepsLeft, 32);
    EXPECT_EQ(o.stepY, -1);
    EXPECT_EQ(o.frameStep, 1);
    EXPECT_EQ(g_arenaPlayers[9].y, 19);
    const ArenaPoint before = g_arenaScroll;
    EXPECT_EQ(before.x, (5 - 6) * 32 + 16);
    // A turn answer puts the own row on the given square and recentres without scrolling.
    OwnArenaMove(4, 8, 9, 2);
    EXPECT_EQ(OwnArenaPlayer().x, 8);
    EXPECT_EQ(OwnArenaPlayer().facing, 2);
    EXPECT_EQ(g_arenaScroll.x, (8 - 6) * 32 + 16);
    EXPECT_EQ(g_arenaScroll.y, (9 - 6) * 32 + 16);
    EXPECT_EQ(g_arenaScrollSteps.steps, 0);
    const ArenaObject& own = g_arenaScene.Object(g_arenaScene.FindBySeat(3));
    EXPECT_EQ(own.state, ARENA_STILL);
    EXPECT_EQ(own.facing, 2u);
}

// The view centred on the own tile at the map's corners and inside: every pixel of the view is
// drawn, the tiles beyond the map are black, and only the map's tiles are flagged.
TEST_F(MapTest, TheViewAtTheEdgesDrawsEveryPixel) {
    for (int at : {0, 5, 239}) {
        SCOPED_TRACE(at);
        Join(5, 5, 1, 3, PlainBlock(0, 0, 55));
        for (int k = 1; k < 400; ++k) Send(MapBlockPayload(PlainBlock(k % 20, k / 20, 55)));
        ArenaPlayerRelocate(OwnArenaId(), at, at, 1);
        fg_setcolor(99);
        fg_rect(5, 389, 5, 389);
        fg_setclip(5, 389, 5, 389);
        DrawArenaView();
        fg_setclip(0, 639, 0, 479);
        int stale = 0, black = 0;
        for (int y = 5; y <= 389; ++y)
            for (int x = 5; x <= 389; ++x) {
                stale += Buffer(x, y) == 99;
                black += Buffer(x, y) == 0;
            }
        EXPECT_EQ(stale, 0);
        // The own tile in the middle; at a corner, the six columns and rows beyond it black.
        EXPECT_EQ(TilePixels(at, at), BitmapPixels(g_arenaTileBitmaps[0]));
        // At 5 the view reaches 16 pixels past the map's left edge and 17 rows past its top
        // (tiles are drawn a row lower than their map pixels).
        if (at == 5) {
            EXPECT_EQ(black, 16 * 385 + 17 * 385 - 16 * 17);
        } else {
            EXPECT_GT(black, 385 * 176);
        }
        // A full repaint flags the view's tiles of the map; the next frame clears the flags of
        // the tiles nothing stands on.
        const int free = at == 239 ? 236 : at + 4;
        g_arenaRedrawView = 1;
        g_arenaScene.Draw(1, 1);
        EXPECT_TRUE(g_arenaScene.TileDrawn(free, free));
        EXPECT_TRUE(g_arenaScene.TileDrawn(at, at));
        g_arenaScene.Draw(1, 1);
        EXPECT_FALSE(g_arenaScene.TileDrawn(free, free));
        EXPECT_TRUE(g_arenaScene.TileDrawn(at, at)) << "the own figure's tile, repainted";
    }
}

class Throttle : public MapTest {
protected:
    // The keys polled on every pass for ms milliseconds; the host answers each move after
    // `answerAfter` ms (-1 never).
    std::vector<uint64_t> HoldUp(int ms, int answerAfter) {
        SendWatch watch;
        headless::KeyDown(VK_UP);
        std::vector<uint64_t> due;
        for (int i = 0; i < ms; ++i) {
            headless::AdvanceClock(1);
            PollArenaKeys();
            const size_t before = watch.Sent().size();
            watch.Look();
            if (watch.Sent().size() > before && answerAfter >= 0)
                due.push_back(headless::NowMs() + static_cast<uint64_t>(answerAfter));
            while (!due.empty() && due.front() <= headless::NowMs()) {
                Send({0x7A, 0});
                due.erase(due.begin());
            }
        }
        headless::KeyUp(VK_UP);
        for (const Bytes& b : watch.Sent()) EXPECT_EQ(b, (Bytes{0x7A, 0}));
        return watch.At();
    }
};

TEST_F(Throttle, HeldUpAsksOncePerPeriodAndNeverAThirdTime) {
    Join(5, 5, 1, 3);
    ResetArenaMovement(); // the entry's fade took time of its own
    const uint64_t start = headless::NowMs();
    auto at = HoldUp(2000, 10);
    ASSERT_EQ(at.size(), 7u);
    EXPECT_EQ(at[0] - start, 275u);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 275u);
    // The host's period: every 100 ms.
    Send({0x8B, 100, 0});
    EXPECT_EQ(g_arenaMovePeriod, 100);
    at = HoldUp(1000, 10);
    ASSERT_GE(at.size(), 9u);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 100u);
    while (g_arenaPendingMoves > 0) Send({0x7A, 0});
    // No answers: two requests, then nothing however long the key is held.
    at = HoldUp(3000, -1);
    EXPECT_EQ(at.size(), 2u);
    EXPECT_EQ(g_arenaPendingMoves, 2);
    Send({0x7A, 0});
    EXPECT_EQ(g_arenaPendingMoves, 1);
    at = HoldUp(150, -1);
    EXPECT_EQ(at.size(), 1u) << "one answer makes room for one more";
}

TEST_F(Throttle, TheMeleeKeyTestsTheMoveTimerOnACopy) {
    Join(5, 5, 1, 3);
    ResetArenaMovement();
    Weapon(1); // a Long Sword
    ResetAttackType();
    SendWatch watch;
    headless::AdvanceClock(300); // the move period has passed, the attack period not yet
    ArenaKeyDown(VK_INSERT);
    watch.Look();
    EXPECT_TRUE(watch.Sent().empty());
    ArenaKeyDown(VK_UP);
    watch.Look();
    ASSERT_EQ(watch.Sent().size(), 1u) << "the melee test left the move period alone";
    Send({0x7A, 0});
    headless::AdvanceClock(300);
    ArenaKeyDown(VK_INSERT);
    watch.Look();
    ASSERT_EQ(watch.Sent().size(), 2u);
    EXPECT_EQ(watch.Sent()[1], (Bytes{0x7B, 1, static_cast<uint8_t>(g_attackType)}));
    // The blow restarts both timers: no step and no blow at once.
    ArenaKeyDown(VK_UP);
    ArenaKeyDown(VK_INSERT);
    watch.Look();
    EXPECT_EQ(watch.Sent().size(), 2u);
    headless::AdvanceClock(280);
    ArenaKeyDown(VK_INSERT);
    watch.Look();
    EXPECT_EQ(watch.Sent().size(), 2u) << "the attack period is 530 ms";
    ArenaKeyDown(VK_UP);
    watch.Look();
    EXPECT_EQ(watch.Sent().size(), 3u);
    // A bow never strikes; nor does anybody while a spell waits for its target.
    Send({0x7A, 0});
    headless::AdvanceClock(600);
    Weapon(6);
    ArenaKeyDown(VK_INSERT);
    Weapon(1);
    g_castMode = 1;
    ArenaKeyDown(VK_NUMPAD0);
    watch.Look();
    EXPECT_EQ(watch.Sent().size(), 3u);
    g_castMode = 0;
    ArenaKeyDown(VK_NUMPAD0);
    watch.Look();
    EXPECT_EQ(watch.Sent().size(), 4u);
}

TEST_F(Throttle, KeysOfTheTable) {
    Join(5, 5, 1, 3);
    SendWatch watch;
    struct Case {
        int key;
        Bytes sent;
    };
    const Case moves[] = {{VK_UP, {0x7A, 0}},   {VK_LEFT, {0x7A, 1}},   {VK_RIGHT, {0x7A, 2}},
                          {VK_DOWN, {0x7A, 3}}, {VK_PRIOR, {0x7A, 4}},  {VK_NUMPAD9, {0x7A, 4}},
                          {VK_HOME, {0x7A, 5}}, {VK_NUMPAD7, {0x7A, 5}}};
    for (const Case& c : moves) {
        headless::AdvanceClock(300);
        ArenaKeyDown(c.key);
        watch.Look();
        ASSERT_FALSE(watch.Sent().empty());
        EXPECT_EQ(watch.Sent().back(), c.sent) << c.key;
        Send({0x7A, 0});
    }
    // Tab steps the labels 1, 2, 0; keys outside 9..110 do nothing.
    g_arenaLabelMode = 0;
    for (int want : {1, 2, 0, 1}) {
        ArenaKeyDown(VK_TAB);
        EXPECT_EQ(g_arenaLabelMode, want);
    }
    g_arenaLabelMode = 7;
    ArenaKeyDown(VK_TAB);
    EXPECT_EQ(g_arenaLabelMode, 1);
    const size_t n = watch.Sent().size();
    headless::AdvanceClock(300);
    ArenaKeyDown(VK_UP + 256);
    ArenaKeyDown(VK_F11);
    watch.Look();
    EXPECT_EQ(watch.Sent().size(), n);
    // While a request waits for its spell's target, a step first says the spell is aborted.
    Know({1});
    g_castMode = 1;
    g_castSpell = 1;
    ArenaKeyDown(VK_UP);
    EXPECT_EQ(g_castMode, 0);
    EXPECT_EQ(LastMessage(), "Aborting spell.");
}

} // namespace
