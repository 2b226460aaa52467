// The arena in the running client: the game window on the headless back end, the generated
// archives, and the scripted host's arena world over loopback. From the town through the Arena
// District and the Challenge Arena to the lobby; a game created and one joined; a team picked; a
// walk, a wall, a blow, a spell; the opponent's walk and blow; a gate alert; the result; the
// lobby again; a second match left by Esc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "arena/arena_combat.h"
#include "arena/arena_lobby.h"
#include "arena/arena_map.h"
#include "arena/arena_panels.h"
#include "arena/arena_scene.h"
#include "arena/team_choice.h"
#include "arena_fixture.h"
#include "common/char_record.h"
#include "common/login_state.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "host/arena_world.h"
#include "host/char_world.h"
#include "host/scripted_host.h"
#include "lib/assets.h"
#include "link/connection.h"
#include "link/senders.h"
#include "link/vqlink.h"
#include "platform/headless/headless.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "platform/net/winsock.h"
#include "shell/client_fixture.h"
#include "shell/frame_work.h"
#include "shell/host_message_owners.h"
#include "shell/hover_pairs.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/winmain.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/text.h"
#include "world/files/map_store.h"

namespace {

using Bytes = std::vector<uint8_t>;

class ArenaScenario : public clienttest::ClientScenario {
protected:
    // The start's hover pairs too: the arena's panel tips are among them.
    void SetUp() override {
        ClientScenario::SetUp();
        if (!HasFatalFailure()) InstallHoverLabelPairs();
    }

    void InstallWorld(host::ScriptedHost& host) override {
        borin.name = "Borin";
        borin.level = 4;
        borin.health = borin.maxHealth = 30;
        borin.essence = borin.maxEssence = 40;
        borin.items = {{3, 1, 0, 0}}; // a Long Sword in hand
        borin.spells = {1};           // Burn
        if (chars.Names().empty()) chars.Add(borin);
        chars.Install(host);
        host::ArenaWorldOptions options;
        options.world.lobby = {{"Sela", 5, 6, 1, 7}, {"Dorn", 2, 5, 0, 3}};
        options.world.games = {{"Crossroads", "Grimwald", 1, 50, 3725}};
        options.world.foes = {{"Grimwald", 0, 5, 0, 6}};
        options.world.movePeriod = 200;
        arena.SetOptions(options);
        arena.Install(host, {borin});
        host.On(0x01, [](host::ScriptedHost& h, const host::Message&) {
            h.Send({0x01, 0, 0, 0, 7, 0});
        });
    }

    // The message loop with its per-frame work, in virtual time; bounded.
    bool Run(const std::function<bool()>& done, int passes = 4000) {
        for (int i = 0; i < passes && !done(); ++i) {
            headless::RunUntil(done, 10);
            if (g_frameWorkOn) RunFrameWork();
        }
        return done();
    }
    // The loop for a stretch of virtual time.
    void RunMs(uint64_t ms) {
        const uint64_t end = headless::NowMs() + ms;
        Run([&] { return headless::NowMs() >= end; }, 100000);
    }

    void LogInAndSelect() {
        MVDULogin("", "player", "secret");
        ASSERT_TRUE(Run([] { return g_loginResult == 0; }));
        MVDUCharList();
        ASSERT_TRUE(Run([] { return g_currentScreen == SCR_CHARACTER_SELECT; }));
        MVDUCharSelect("Borin");
        ASSERT_TRUE(Run([] { return g_currentScreen == SCR_TOWN_MAP; }));
    }

    void HoldKey(UINT vk, uint64_t ms) {
        headless::KeyDown(vk);
        RunMs(ms);
        headless::KeyUp(vk);
    }

    // Clicks a point and runs until the screen is `screen`.
    void ClickTo(int x, int y, int screen) {
        headless::Click(x, y);
        ASSERT_TRUE(Run([screen] { return g_currentScreen == screen; })) << "screen " << screen;
    }

    std::vector<Bytes> Sent(uint8_t type) const {
        std::vector<Bytes> out;
        for (const host::Message& m : server->Received())
            if (m.type() == type) out.push_back(m.payload);
        return out;
    }
    size_t LogCount(const std::string& line) const {
        const auto log = arena.Log();
        return static_cast<size_t>(std::count(log.begin(), log.end(), line));
    }
    bool LogHas(const std::string& prefix) const {
        for (const std::string& l : arena.Log())
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    static uint8_t Shown(int x, int y) { return kit::ShownFrame().pixels[y * 640 + x]; }
    static int CountShown(int x1, int x2, int y1, int y2, uint8_t colour) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += Shown(x, y) == colour;
        return n;
    }
    static bool SaidSomething(const std::string& text) {
        for (int i = 0; i < g_chatHistory.count; ++i)
            if (text == g_chatHistory.entries[static_cast<size_t>(i)].text.get()) return true;
        return false;
    }
    // The screen point in the middle of a map tile.
    static void TilePoint(int x, int y, int* sx, int* sy) {
        *sx = x * 32 - g_arenaScroll.x + 5 + 16;
        *sy = y * 32 - g_arenaScroll.y + 5 + 16;
    }

    // The lobby's first game row, Join, a team and Go!: the arena screen.
    void JoinFirstGame(int teamX) {
        headless::Click(200, 70);
        ASSERT_TRUE(Run([] { return g_selectedArenaGame == 1; }));
        ClickTo(450, 465, SCR_TEAM_CHOICE);
        ASSERT_TRUE(Run([] { return g_lobbyPlayers.size() == 2; })) << "the rosters";
        headless::Click(teamX, 75);
        ASSERT_TRUE(Run([] { return g_chosenTeam != -1; }));
        arenatest::Shot("team");
        ClickTo(30, 15, SCR_ARENA_BATTLE);
        ASSERT_TRUE(Run([] { return g_arenaBlockCount == 4; })) << "the other blocks";
    }

    host::CharSheet borin;
    host::CharWorld chars;
    host::ArenaWorld arena;
};

TEST_F(ArenaScenario, FromTheTownToAMatchAndItsResultAndASecondMatchLeftByEsc) {
    LogInAndSelect();
    // ---- The town, the Arena District, the Challenge Arena, the Combatant Area. ------------
    ClickTo(200, 465, SCR_ARENA_DISTRICT);
    ClickTo(90, 40, SCR_CHALLENGE_ARENA);
    ClickTo(370, 200, SCR_ARENA_LOBBY);
    EXPECT_EQ(Sent(0x7D), (std::vector<Bytes>{{0x7D, 1}}));
    ASSERT_TRUE(Run([] { return g_arenaGames.size() == 1 && g_lobbyPlayers.size() == 3; }));
    RunMs(100);
    // The lists on the screen: the game's grid in white, the players' names in their colours.
    EXPECT_GT(CountShown(109, 200, 64, 78, 255), 20) << "the game's row";
    EXPECT_GT(CountShown(425, 510, 42, 54, static_cast<uint8_t>(244)), 10) << "Sela, a Mystic";
    EXPECT_EQ(g_arenaGames[0].secondsLeft, 3725);
    arenatest::Shot("lobby");

    // ---- New, then Join the first game. -----------------------------------------------------
    headless::Click(520, 465);
    ASSERT_TRUE(Run([] { return g_arenaGames.size() == 2; }));
    EXPECT_EQ(Sent(0x83),
              (std::vector<Bytes>{{0x83, 1, 2, 0, 0, 0, 0, 0, 0, 0, 200, 0, 0, 0, 0x85, 3, 0, 0}}));
    JoinFirstGame(300); // Air
    EXPECT_EQ(Sent(0x7C), (std::vector<Bytes>{{0x7C, 1, 0}}));
    EXPECT_EQ(Sent(0x78), (std::vector<Bytes>{{0x78, 1, 0, 1}}));

    // ---- The arena screen: tiles, the own figure, the panels, the clock. ---------------------
    RunMs(300);
    EXPECT_EQ(g_arenaMovePeriod, 200);
    const ArenaPlayer& own = OwnArenaPlayer();
    EXPECT_EQ(own.x, 18);
    EXPECT_EQ(own.y, 6);
    EXPECT_STREQ(own.name, "Borin");
    int sx = 0, sy = 0;
    TilePoint(18, 6, &sx, &sy);
    int figure = 0;
    for (int y = sy - 15; y <= sy + 15; ++y)
        for (int x = sx - 15; x <= sx + 15; ++x) figure += Shown(x, y) >= 1 && Shown(x, y) <= 130;
    EXPECT_GT(figure, 50) << "the own figure in the middle of the view";
    // The lava pool left of the start: its tile (16, 6) is the picture of code 1 + 4 * 2 + 3.
    TilePoint(16, 6, &sx, &sy);
    int lava = 0;
    for (int y = sy - 15; y <= sy + 15; ++y)
        for (int x = sx - 15; x <= sx + 15; ++x) lava += Shown(x, y) >= 161 && Shown(x, y) <= 175;
    EXPECT_GT(lava, 900);
    EXPECT_EQ(Shown(60, 397), 237) << "the own panel";
    EXPECT_GT(CountShown(5, 95, 437, 473, 251), 30) << "the clock";
    EXPECT_TRUE(SaidSomething("Grimwald joins the Fire team."));
    EXPECT_EQ(g_gateHealth[1], 5000);

    // ---- Up held: the moves go at the host's period, the wall refuses the sixth. ------------
    // The virtual time of each move the link sends while the key is held.
    std::vector<uint64_t> sentAt;
    std::vector<uint8_t> lastFrame(g_link.LastFrame().begin(), g_link.LastFrame().end());
    const auto watchMoves = [&] {
        const auto frame = g_link.LastFrame();
        if (std::vector<uint8_t>(frame.begin(), frame.end()) == lastFrame) return;
        lastFrame.assign(frame.begin(), frame.end());
        if (arenatest::DecodeFrame(frame) == Bytes{0x7A, 0}) sentAt.push_back(headless::NowMs());
    };
    headless::KeyDown(VK_UP);
    ASSERT_TRUE(Run([&] {
        watchMoves();
        return LogCount("refused move 0") >= 1;
    }));
    RunMs(150);
    headless::KeyUp(VK_UP);
    RunMs(500);
    ASSERT_GE(sentAt.size(), 6u);
    for (size_t i = 1; i < sentAt.size(); ++i) {
        EXPECT_GE(sentAt[i] - sentAt[i - 1], 200u) << "the host's period";
        EXPECT_LE(sentAt[i] - sentAt[i - 1], 240u);
    }
    const auto moves = Sent(0x7A);
    ASSERT_GE(moves.size(), 6u);
    for (const Bytes& m : moves) EXPECT_EQ(m, (Bytes{0x7A, 0}));
    EXPECT_EQ(LogCount("move 0 18 1 1"), 1u);
    EXPECT_EQ(own.y, 1) << "the row on the last square the host took";
    EXPECT_EQ(g_arenaPendingMoves, 0);

    // ---- The opponent walks up and strikes; the own panel shows the blow. --------------------
    const int healthBefore = g_ownChar.health;
    for (int i = 0; i < 60 && LogCount("foe strike") == 0; ++i) {
        arena.Tick(*server, 500);
        RunMs(700);
    }
    ASSERT_GE(LogCount("foe strike"), 1u);
    RunMs(500);
    EXPECT_TRUE(LogHas("foe walk"));
    EXPECT_TRUE(SaidSomething("You are attacked by Grimwald."));
    EXPECT_LT(g_ownChar.health, healthBefore);
    const int bar = ArenaBarLength(g_ownChar.health, g_ownChar.maxHealth);
    EXPECT_EQ(Shown(7 + 2 + bar, 393 + 22), 244);
    EXPECT_NE(Shown(7 + 2 + 52, 393 + 22), 244) << "a shorter health bar";
    arenatest::Shot("fight");
    const ArenaPlayer& foe = g_arenaPlayers[7];
    const auto hostFoe = arena.Foe();
    EXPECT_EQ(foe.x, hostFoe.x);
    EXPECT_EQ(foe.y, hostFoe.y);

    // ---- A blow back: the player turns to the opponent and strikes. --------------------------
    const int want = hostFoe.x > own.x ? 2 : hostFoe.x < own.x ? 4 : hostFoe.y > own.y ? 3 : 1;
    for (int i = 0; i < 4 && own.facing != want; ++i) {
        const size_t before = Sent(0x7A).size();
        HoldKey(VK_PRIOR, 60); // the arena polls its keys: a press must last a frame or two
        ASSERT_TRUE(Run([&] { return Sent(0x7A).size() > before && g_arenaPendingMoves == 0; }));
        RunMs(300);
    }
    ASSERT_EQ(own.facing, want);
    RunMs(600);
    headless::KeyDown(VK_INSERT);
    ASSERT_TRUE(Run([&] { return !Sent(0x7B).empty(); }));
    headless::KeyUp(VK_INSERT);
    EXPECT_EQ(Sent(0x7B)[0], (Bytes{0x7B, 1, static_cast<uint8_t>(g_attackType)}));
    ASSERT_TRUE(Run([] { return SaidSomething("You attack Grimwald."); }));

    // ---- Burn from the spell list, aimed at the opponent. -----------------------------------
    RunMs(600);
    headless::Click(590, 420);
    ASSERT_TRUE(Run([] { return g_arenaSpellList != nullptr; }));
    headless::Click(450, 352); // Burn
    headless::Click(480, 424); // Cast
    ASSERT_TRUE(Run([] { return g_castMode == 1; }));
    EXPECT_TRUE(SaidSomething("Cast Burn where?"));
    TilePoint(hostFoe.x, hostFoe.y, &sx, &sy);
    headless::MouseMove(sx, sy);
    ASSERT_TRUE(Run([] { return g_arenaTargetValid == 1; }));
    headless::Click(sx, sy);
    ASSERT_TRUE(Run([&] { return Sent(0x7B).size() == 2; }));
    EXPECT_EQ(Sent(0x7B)[1], (Bytes{0x7B, 5, 1, 0, static_cast<uint8_t>(hostFoe.x),
                                    static_cast<uint8_t>(hostFoe.y)}));
    ASSERT_TRUE(Run([] { return SaidSomething("You cast Burn at Grimwald."); }));
    EXPECT_EQ(g_ownChar.essence, 40 - 8);

    // ---- The Air Gate under attack: the alert on its panel. ----------------------------------
    arena.AttackGate(*server, 1, 700);
    ASSERT_TRUE(Run([] { return g_gateUnderAttack[1] == 1; }));
    RunMs(100);
    EXPECT_EQ(g_gateHealth[1], arena.GateHealth()[1]);
    EXPECT_GT(CountShown(193, 279, 423, 431, 160), 200) << "\"* Under Attack! *\" in red";
    RunMs(4500);
    EXPECT_EQ(g_gateUnderAttack[1], 0);
    arenatest::Shot("arena");

    // ---- The result, and a click to the lobby. ----------------------------------------------
    arena.EndMatch(*server, 1);
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_ARENA_RESULTS; }));
    EXPECT_EQ(g_matchWinner, 1);
    EXPECT_EQ(g_arenaButtons, nullptr);
    EXPECT_EQ(g_scratchBuffer, nullptr);
    EXPECT_GT(CountShown(150, 490, 10, 32, 251), 100) << "\"The Air Team wins this match.\"";
    // The records name their holders: the player's or the opponent's share of the same blows.
    const auto personal = [](int offset) {
        int32_t v;
        std::memcpy(&v, &g_matchRecords.personal[static_cast<size_t>(offset)], sizeof v);
        return v;
    };
    const int32_t did = personal(8), took = personal(16);
    ASSERT_GT(took, 0);
    for (int k : {0, 1}) {
        const bool ownHolds = std::string(GetArenaPlayerName(MatchRecordHolder(k))) == "Borin";
        EXPECT_TRUE(ownHolds ||
                    std::string(GetArenaPlayerName(MatchRecordHolder(k))) == "Grimwald");
        // Done is what the holder did: the player's blows or what the player took.
        const int32_t expected = (k == 0) == ownHolds ? did : took;
        EXPECT_EQ(MatchRecordValue(k), expected) << k;
        EXPECT_GE(MatchRecordValue(k), std::max(did, took)) << k;
    }
    arenatest::Shot("results");
    ClickTo(320, 240, SCR_ARENA_LOBBY);
    ASSERT_TRUE(Run([&] { return Sent(0x7D).size() == 2; }));
    ASSERT_TRUE(Run([] { return !g_arenaGames.empty(); }));

    // ---- A second match, left by Esc. --------------------------------------------------------
    JoinFirstGame(80); // Ice
    EXPECT_EQ(Sent(0x78).back(), (Bytes{0x78, 1, 0, 0}));
    RunMs(300);
    EXPECT_EQ(g_ownChar.health, 30) << "the new match starts whole";
    EXPECT_EQ(g_ownChar.essence, 40);
    headless::KeyPress(VK_ESCAPE);
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_ARENA_LOBBY; }));
    ASSERT_TRUE(Run([&] { return Sent(0x78).back() == Bytes{0x78, 0}; }));
    ASSERT_TRUE(Run([&] { return Sent(0x7D).size() == 3; }));
    ASSERT_TRUE(Run([&] { return !arena.InMatch(); }));
    EXPECT_EQ(g_exitMessage, nullptr);
    EXPECT_TRUE(server->Errors().empty());
}

} // namespace
