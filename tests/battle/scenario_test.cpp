// Battles in the running client: the game window on the headless back end, the generated
// archives, and the scripted host's battle world over loopback. Until the dungeon screen exists
// the test asks for each battle as the dungeon's encounter does, and the battles end on the town
// map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/combat.h"
#include "common/char_record.h"
#include "common/login_state.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "host/battle_world.h"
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
#include "shell/frame_work.h"
#include "shell/host_message_owners.h"
#include "shell/hover_pairs.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/winmain.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/text.h"
#include "world/dungeon/dungeon.h"
#include "world/files/game_module.h"
#include "world/files/map_store.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the real client against a scripted host in one process. Each test gets its own directory,
// host address and character, and drives the game through keys, clicks and messages as a player
// would.
class BattleScenario : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // The directory is named after the test and emptied first, so no files from an earlier run
        // or another test can be picked up.
        dir = std::string(MV_BINARY_DIR) + "/scratch/battle/" + name;
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(assetgen::GenerateAll(dir));
        oldCwd = std::filesystem::current_path();
        // OpenResourceArchives is given no path, so the working directory has to be the one with
        // the generated archives before it is called. TearDown puts the old one back.
        std::filesystem::current_path(dir);
        headless::Install();
        kit::ResetKit();
        // What WinMain puts in at start: the shell's calls and every owner's claims.
        InstallProgramCalls();
        RegisterHostMessageOwners();
        ASSERT_EQ(OpenResourceArchives(), nullptr);
        bool started = false;
        // If the host cannot start on an address, another is derived from a changed name: first
        // the plain name, then with "#1" up to "#7".
        for (int attempt = 0; attempt < 8 && !started; ++attempt) {
            addressName = name + (attempt ? "#" + std::to_string(attempt) : "");
            server = std::make_unique<host::ScriptedHost>(host::TestAddress(addressName));
            started = server->Start();
        }
        ASSERT_TRUE(started);
        host::CharSheet borin{.name = "Borin"};
        borin.essence = borin.maxEssence = 10;
        // The first number of each item is its slot. The second battle swaps slots 3 and 17 to put
        // the bow in hand.
        borin.items = {{3, 1, 0, 0}, {17, 6, 4, 0}}; // a Long Sword in hand, a Short Bow packed
        borin.spells = {1};                          // Burn
        chars.Add(borin);
        chars.Install(*server);
        battles.Install(*server);
        server->On(0x01, [](host::ScriptedHost& h, const host::Message&) {
            h.Send({0x01, 0, 0, 0, 7, 0});
        });
        // The window comes before the connection, because Connect hands it to the socket and to
        // g_link as the receiver of the notices.
        OpenGameWindow();
        Connect();
        OpenMapFile();
    }

    void TearDown() override {
        ShutMapFile();
        // The window may already be gone, for instance when the program closed it, so it is
        // destroyed only if it still exists.
        if (g_mainWindow && IsWindow(g_mainWindow)) DestroyWindow(g_mainWindow);
        server->Stop();
        WSACleanup();
        CloseResourceArchives();
        std::filesystem::current_path(oldCwd);
    }

    void OpenGameWindow() {
        WNDCLASS wc{};
        wc.lpfnWndProc = MainWndProc;
        wc.lpszClassName = "Morvandel";
        RegisterClass(&wc);
        window = CreateWindowEx(WS_EX_TOPMOST, "Morvandel", "Morvandel Full Screen", WS_POPUP, 0, 0,
                                640, 480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        g_mainWindow = window;
        ShowWindow(window, SW_SHOW);
        // The virtual buffer system must be initialized before a buffer is allocated, and the
        // buffer opened before anything draws into it. The clip limits are inclusive, hence 639
        // and 479.
        fg_vbinit();
        g_screenBuffer = fg_vballoc(640, 480);
        fg_vbopen(g_screenBuffer);
        fg_setclip(0, 639, 0, 479);
        InitFontsAndTooltips();
        InstallHoverLabelPairs();
        SetDefaultDialogDesc();
        // These flags tell the client that it is ready, so they are set only after the buffer,
        // fonts, labels and dialog defaults exist.
        g_initDone = 1;
        g_appActive = 1;
        g_screenShown = 1;
    }

    // Connects in two stages: a small helper window waits for the result of the connection, then
    // the socket's notices are moved to the game window.
    void Connect() {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
        g_worldSocket = WsSocket();
        ASSERT_NE(g_worldSocket, INVALID_SOCKET);
        WNDCLASS wc{};
        // The helper keeps the result as 1 plus the error code, so that 0 can mean "no answer
        // yet": 1 is a connection made, and a larger number is a failure.
        wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_WORLD_SOCKET && WSAGETSELECTEVENT(lp) == FD_CONNECT)
                SetWindowLongPtr(w, GWLP_USERDATA, 1 + WSAGETSELECTERROR(lp));
            return DefWindowProc(w, m, wp, lp);
        };
        wc.lpszClassName = "Connecting";
        RegisterClass(&wc);
        HWND steps = CreateWindowEx(0, "Connecting", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
        // Asking for notices makes the socket non-blocking, so the connect call returns at once
        // and FD_CONNECT reports the outcome later. The request has to come before the connect.
        WSAAsyncSelect(g_worldSocket, steps, WM_WORLD_SOCKET, FD_CONNECT);
        WsConnect(g_worldSocket, host::TestAddressIpv4(addressName), host::kWorldPort);
        ASSERT_TRUE(Run([&] { return GetWindowLongPtr(steps, GWLP_USERDATA) != 0; }));
        ASSERT_EQ(GetWindowLongPtr(steps, GWLP_USERDATA), 1);
        DestroyWindow(steps);
        ASSERT_TRUE(server->WaitForClient(5000));
        // A second request on the same socket replaces the first, so from here on the notices go
        // to the game window only.
        WSAAsyncSelect(g_worldSocket, window, WM_WORLD_SOCKET, kLinkSocketEvents);
        g_link.SetSocket(g_worldSocket);
        g_link.SetWindow(window);
    }

    // The message loop with its per-frame work, in virtual time; bounded.
    bool Run(const std::function<bool()>& done) {
        // The condition is tested before each round, so one that already holds returns without
        // running anything. A condition that never comes true ends after 4000 rounds of at most 20
        // time units each, and the caller's ASSERT then fails instead of hanging.
        for (int i = 0; i < 4000 && !done(); ++i) {
            headless::RunUntil(done, 20);
            if (g_frameWorkOn) RunFrameWork();
        }
        return done();
    }

    // The battle's story played out: no animation, nothing waiting.
    bool Settle() {
        // Both parts are needed: when an animation ends there may still be stored events, and an
        // applied event may start the next animation.
        return Run([] { return !g_animBusy && !HasPending(); });
    }

    // Each request waits for the screen or result it leads to before the next is sent. A failed
    // ASSERT leaves only this helper; the test itself goes on.
    void LogInAndSelect() {
        MVDULogin("", "player", "secret");
        ASSERT_TRUE(Run([] { return g_loginResult == 0; }));
        MVDUCharList();
        ASSERT_TRUE(Run([] { return g_currentScreen == SCR_CHARACTER_SELECT; }));
        MVDUCharSelect("Borin");
        ASSERT_TRUE(Run([] { return g_currentScreen == SCR_TOWN_MAP; }));
        ASSERT_STREQ(g_ownChar.name, "Borin");
    }

    // What the dungeon's encounter does: the request with the block of the squares around.
    void AskForBattle() {
        // The flag marks a request on its way; it must be 0 again once the battle has started.
        g_battleRequested = 1;
        MVDUBatRequest(0, 2);
        ASSERT_TRUE(Run([] { return g_currentScreen == SCR_BATTLE && g_yourTurn; }));
        ASSERT_EQ(g_battleRequested, 0);
        ASSERT_TRUE(Settle());
    }

    void CloseDialogs() {
        // Closing one dialog may bring up another, so Enter is sent again while one is open. The
        // limit of ten keeps a dialog that stays open from hanging the test.
        for (int i = 0; i < 10 && g_messageDialog != nullptr; ++i) {
            headless::TypeChar(13);
            Run([] { return g_messageDialog == nullptr; });
        }
    }

    // Returns all payloads of one type since the connection was made, in order and with the type
    // byte first. Later battles therefore find the commands of earlier ones in front of their own.
    std::vector<Bytes> Sent(uint8_t type) const {
        std::vector<Bytes> out;
        for (const host::Message& m : server->Received())
            if (m.type() == type) out.push_back(m.payload);
        return out;
    }

    // Gives the palette index of a pixel in the frame on screen, not a color.
    static uint8_t Shown(int x, int y) { return kit::ShownFrame().pixels[y * 640 + x]; }
    // Compares whole lines and searches the whole history, so a line from an earlier battle in the
    // same test also counts.
    static bool SaidSomething(const std::string& text) {
        for (int i = 0; i < g_chatHistory.count; ++i)
            if (text == g_chatHistory.entries[static_cast<size_t>(i)].text.get()) return true;
        return false;
    }
    // SquareLeft serves both axes, because the grid starts at the same offset across and down.
    // Adding 12 lands well inside a square of 32 pixels.
    static void Point(int x, int y) { headless::MouseMove(SquareLeft(x) + 12, SquareLeft(y) + 12); }
    static void ClickSquare(int x, int y) {
        headless::Click(SquareLeft(x) + 12, SquareLeft(y) + 12);
    }

    std::string dir, addressName;
    std::filesystem::path oldCwd;
    std::unique_ptr<host::ScriptedHost> server;
    host::CharWorld chars;
    host::BattleWorld battles;
    HWND window = nullptr;
};

// The three battles share one login, so health, gold, essence, the chat history and the list of
// sent commands carry over from one to the next.
TEST_F(BattleScenario, ABattleWonAnotherFledAndOneLost) {
    LogInAndSelect();
    // This is where a killed character is sent back to. It is used only at the end of the third
    // battle, in the 0x30 message and g_dungeonX.
    g_restoreX = 1, g_restoreY = 2, g_restoreLevel = 0;

    // ---- The first battle: a step, a sword's kill, a spell from the list, the reward. -------
    // The dungeon: floor everywhere but lava ahead on the left of the party, which last stepped
    // north onto (10, 10).
    g_levelMap.fill(0);
    // The map is stored column by column: 26 squares of 4 bytes make 104 bytes a column, and byte
    // 2 of a square is its floor. Square (9, 9) is thus at 9 * 104 + 9 * 4 + 2 = 974.
    for (int x = 0; x < 26; ++x)
        for (int y = 0; y < 26; ++y) g_levelMap[static_cast<size_t>(x * 104 + y * 4 + 2)] = 1;
    g_levelMap[9 * 104 + 9 * 4 + 2] = 3;
    g_dungeonX = 10, g_dungeonY = 10, g_dungeonLevel = 2;
    g_lastStepDirection = 1;
    g_facing = 1;
    g_battlePending = 1;
    host::BattleWorldOptions first;
    first.foes = {{0, 5, 7, 3, 5, 0, false}, {30, 6, 6, 3, 4, 0, true}};
    // The damage starts at 5, which is enough for the foes' 5 and 4; the log below expects each of
    // them to fall to a single attack.
    first.ownDamageMin = 5, first.ownDamageMax = 8;
    battles.SetOptions(first);
    AskForBattle();
    // The request has 8 bytes of header, then the 3 by 3 squares around the party, column by
    // column and 4 bytes each: 8 + 36 = 44 bytes.
    Bytes request = {0x4B, 1, 0, 0, 0, 0, 2, 0};
    for (int rx = 0; rx < 3; ++rx)
        for (int ry = 0; ry < 3; ++ry) request.insert(request.end(), {0, 0, 1, 0});
    // The block starts at (10 - 1, 10 - 1) = (9, 9), the lava square, so its floor byte is the
    // third after the header.
    request[8 + 2] = 3; // the top-left room shows (9, 9)
    ASSERT_EQ(battles.Requests().size(), 1u);
    EXPECT_EQ(battles.Requests()[0], request);
    EXPECT_EQ(std::vector<uint8_t>(g_battleBlock.begin(), g_battleBlock.end()),
              Bytes(request.begin() + 8, request.end()));
    EXPECT_TRUE(SaidSomething("You face:"));
    EXPECT_TRUE(SaidSomething("1 Simple Orc and"));
    EXPECT_TRUE(SaidSomething("1 Orcish Archer."));

    // What the player sees: the lava room, the own figure on its square, the health bar.
    std::vector<uint8_t> lavaPcx;
    kit::Picture lava;
    ASSERT_EQ(LoadResource("LAVA.PCX", &lavaPcx, g_battleArchive), RES_OK);
    ASSERT_TRUE(kit::DecodePcxPicture(lavaPcx, &lava));
    // A room is 128 pixels wide, or 4 squares of 32, and the first one is drawn from (5, 5). Every
    // pixel of it must equal the picture, so nothing may be drawn over this room.
    int lavaSame = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) lavaSame += Shown(5 + x, 5 + y) == lava.pixels[y * 128 + x];
    EXPECT_EQ(lavaSame, 128 * 128);
    // Counts the pixels of the own square whose palette index lies in 1 to 121. Over 100 of its
    // 1024 pixels is enough, so the test does not depend on the exact picture.
    int figure = 0;
    for (int y = SquareLeft(9); y < SquareLeft(9) + 32; ++y)
        for (int x = SquareLeft(5); x < SquareLeft(5) + 32; ++x) {
            const int v = Shown(x, y + 1);
            figure += v >= 1 && v <= 121;
        }
    EXPECT_GT(figure, 100) << "the own figure stands on (5, 9)";
    // The row is 19 pixels below the panel's miny. The bar is sampled at its start and 52 pixels
    // further on, a point it reaches at full health but no longer does after the arrow.
    const int bar = kPartyPanels[0].miny - 3 + 22;
    EXPECT_EQ(Shown(kPartyPanels[0].minx + 4, bar), 244);
    EXPECT_EQ(Shown(kPartyPanels[0].minx + 4 + 52, bar), 244) << "full health, the whole bar";

    // One step north from (5, 9) to (5, 8) puts the Orc on (5, 7) directly in front, within reach
    // of the sword.
    headless::KeyPress(VK_UP);
    ASSERT_TRUE(Run([] { return g_combatants[0].y == 8; }));
    ASSERT_TRUE(Settle());
    headless::KeyPress(VK_INSERT);
    // Foes take slots from 10 on in the order of the options, so the Orc is 10 and the archer 11.
    ASSERT_TRUE(Run([] { return !g_combatantPresent[10]; }));
    EXPECT_EQ(g_battleOccupied[5][7], 0) << "the kill's square is free";
    // The archer's arrow on the monsters' turn, then the next turn.
    ASSERT_TRUE(Run([] { return g_ownChar.health < 20 && g_yourTurn; }));
    ASSERT_TRUE(Settle());
    EXPECT_NE(Shown(kPartyPanels[0].minx + 4 + 52, bar), 244) << "the bar is shorter";

    headless::Click(590, 420); // the spell button
    ASSERT_TRUE(Run([] { return g_battleSpellList != nullptr; }));
    headless::Click(300, 255); // Burn
    headless::Click(300, 325); // Cast
    ASSERT_TRUE(Run([] { return g_castMode == 1; }));
    EXPECT_TRUE(SaidSomething("Cast Burn where?"));
    Point(6, 6);
    // The hover box shows that the client has taken in the pointer's new square; only then is the
    // square clicked.
    ASSERT_TRUE(Run([] { return g_hoverBox.shown == 1; }));
    ClickSquare(6, 6);
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_TOWN_MAP; }));
    // Nothing was gained before this battle, so the experience is the reward alone. The 275 gold
    // pieces include its 25, and the essence has gone from 10 to 2.
    EXPECT_EQ(g_ownChar.experience, 40);
    EXPECT_EQ(g_ownChar.gold, 275);
    EXPECT_EQ(g_ownChar.essence, 2);
    EXPECT_TRUE(SaidSomething("You earn 40 experience points and find 25 gold pieces."));
    EXPECT_EQ(g_battlePending, 0);
    EXPECT_EQ(battles.Log(),
              (std::vector<std::string>{"request", "start", "move 0 5 8 1", "melee 0", "kill 10",
                                        "spell 1 6 6", "kill 11", "reward", "over"}));
    // Three actions give three commands: 0 is a move with its new square and facing, 1 a melee
    // attack, 5 a spell with its target square. Opening the spell list and pointing send none.
    EXPECT_EQ(Sent(0x4F),
              (std::vector<Bytes>{{0x4F, 0, 0, 5, 8, 1}, {0x4F, 1, 0}, {0x4F, 5, 1, 0, 6, 6}}));
    // The screen changes before the battle is fully wound up, so the next one must wait for this
    // flag.
    ASSERT_TRUE(Run([] { return g_inBattle == 0; }));
    CloseDialogs();

    // ---- The second battle: a bow's shot, then flight back to the previous square. ---------
    std::swap(*ItemSlotPtr(&g_ownChar, 3), *ItemSlotPtr(&g_ownChar, 17));
    // Flight returns the party to this square, (7, 8) on level 2, which differs from the current
    // (10, 10) so that the move can be seen.
    g_prevPosition = {7, 8, 2};
    host::BattleWorldOptions second;
    // Row 11 is the last of the field, so a single step back leaves it.
    second.ownX = 5, second.ownY = 11;
    second.foes = {{0, 5, 9, 3, 30, 0, false}};
    // No shot can hit, so the foe survives and the battle can end only by the flight.
    second.hitPercent = 0;
    battles.SetOptions(second);
    AskForBattle();
    EXPECT_EQ(g_attackType, 11) << "the bow's Loft";
    Point(5, 9);
    ASSERT_TRUE(Run([] { return g_hoverBox.shown == 1; }));
    ClickSquare(5, 9);
    ASSERT_TRUE(Run([] { return g_actionsUsed == 1; }));
    ASSERT_TRUE(Settle());
    headless::KeyPress(VK_DOWN); // back: south off the last row
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_TOWN_MAP; }));
    EXPECT_EQ(g_dungeonX, 7);
    EXPECT_EQ(g_dungeonY, 8);
    EXPECT_TRUE(SaidSomething("You flee the battle."));
    ASSERT_TRUE(Run([] { return g_inBattle == 0; }));
    const auto commands = Sent(0x4F);
    ASSERT_GE(commands.size(), 5u);
    // Commands 0 to 2 are from the first battle. The shot names attack type 11 and the target
    // square. The flight is a move whose second number is 3; it carries the square being left, (5,
    // 11), and the unchanged facing, 1.
    EXPECT_EQ(commands[3], (Bytes{0x4F, 4, 11, 5, 9}));
    EXPECT_EQ(commands[4], (Bytes{0x4F, 0, 3, 5, 11, 1}));
    CloseDialogs();

    // ---- The third battle: the monster's blow kills; the town, full health. ----------------
    host::BattleWorldOptions third;
    third.ownX = 5, third.ownY = 9;
    third.foes = {{0, 5, 8, 3, 30, 0, false}};
    // With a single action per turn, turning on the spot uses up the turn, and the foe next to the
    // character strikes.
    third.actionsPerTurn = 1;
    third.lethal = true;
    battles.SetOptions(third);
    AskForBattle();
    headless::KeyPress(VK_HOME); // a turn: the monsters' turn follows
    ASSERT_TRUE(Run([&] { return !Sent(0x33).empty(); }));
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_TOWN_MAP; }));
    EXPECT_TRUE(SaidSomething("You were killed by the Simple Orc!"));
    // The death must not leave the character at zero: health and essence are both full again on
    // the town map.
    EXPECT_EQ(g_ownChar.health, g_ownChar.maxHealth);
    EXPECT_EQ(g_ownChar.essence, g_ownChar.maxEssence);
    EXPECT_EQ(Sent(0x32), (std::vector<Bytes>{{0x32, 1}}));
    EXPECT_EQ(Sent(0x33), (std::vector<Bytes>{{0x33, 1}}));
    // The message carries the restore position set at the start: x 1, y 2, level 0. Since Sent
    // covers the whole test, this also shows that neither earlier battle sent one.
    EXPECT_EQ(Sent(0x30), (std::vector<Bytes>{{0x30, 1, 2, 0, 1}}));
    EXPECT_EQ(g_dungeonX, 1);
    // After three battles, the scratch buffer and the exit message must both have been given up.
    EXPECT_EQ(g_scratchBuffer, nullptr);
    EXPECT_EQ(g_exitMessage, nullptr);
    EXPECT_TRUE(server->Errors().empty());
}

// The run command's way into a battle before the dungeon exists: a chat line.
TEST_F(BattleScenario, TheChatCommandStartsABattleAndTheFlightEndsIt) {
    host::BattleWorldOptions options;
    options.chatCommand = "fight";
    options.ownY = 11;
    options.ownFacing = 3;
    // SetUp installed the battle world with its default options, which lack the chat command, so
    // it is installed again once the options are set.
    battles.SetOptions(options);
    battles.Install(*server);
    LogInAndSelect();
    headless::TypeText("fight");
    headless::KeyPress(VK_RETURN, 13);
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_BATTLE && g_yourTurn; }));
    // The host starts this battle by itself: its log begins with "start", not "request", and no
    // 0x4B message was sent.
    EXPECT_EQ(battles.Log().front(), "start");
    EXPECT_TRUE(battles.Requests().empty());
    ASSERT_TRUE(Settle());
    // The flight works forward as well as backward: what counts is that the step leaves the field,
    // here from row 11 toward the south.
    headless::KeyPress(VK_UP); // forward, facing south on the last row
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_TOWN_MAP && g_inBattle == 0; }));
    EXPECT_EQ(battles.Log().back(), "over");
    EXPECT_FALSE(battles.InBattle());
}

} // namespace
