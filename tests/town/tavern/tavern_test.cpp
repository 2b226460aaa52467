// The tavern: entry by the host's answer, the patrons' labels through the host's seat messages,
// the barkeep on the drink timer, the bard's song menu, songs from others, the Wayward Tavern.
#include "town/tavern/tavern.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/scripted_host.h"
#include "link/connection.h"
#include "platform/midi/midi.h"
#include "platform/net/winsock.h"
#include "platform/sound/audio_out.h"
#include "toolkit/audio/music.h"
#include "toolkit/audio/sound.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/ui/text.h"
#include "toolkit/util/util.h"
#include "town/chat_lines.h"
#include "town/tavern/tavern_fixture.h"
#include "world/dungeon/dungeon.h"

namespace {

using namespace tradetest;
class Tavern : public TavernFixture {};

// The checks follow the dispatch with no message loop in between, so the switch, the frame work
// and the text window must all be done inside the handler of the admission.
TEST_F(Tavern, AdmissionSwitchesBeforeTheDispatcherReturns) {
    EnterWithPatrons();
    EXPECT_EQ(g_pendingScreenSwitch, 0);
    EXPECT_EQ(g_inputBlocked, 0);
    EXPECT_EQ(g_ownTavSeat, 0);
    EXPECT_EQ(g_previousScreen, SCR_TOWN_MAP);
    EXPECT_EQ(g_frameWorkOn, 1);
    EXPECT_NE(g_textWindow, nullptr);
    EXPECT_EQ(Labels(), (std::map<int, std::string>{
                            {0, "Aldric"}, {3, "Brannoc"}, {4, "Elowen"}, {5, "Pip"}}));
    // Labels are placed by their seat's rule: 1 from the anchor, 0 ending 11 left of it, 2
    // centred on it.
    EXPECT_EQ(g_patronLabels[3].x, g_tavernSeats[3].labelX);
    // The width is measured with the small font, as the label's must be. For a name 30 pixels wide
    // and an anchor at 200 the label starts at 200 - 30 - 11 = 159, while a centred one would
    // start at 185.
    EXPECT_EQ(g_patronLabels[4].x, g_tavernSeats[4].labelX - TextWidth("Elowen") - 11);
    EXPECT_EQ(g_patronLabels[5].x, g_tavernSeats[5].labelX - TextWidth("Pip") / 2);
    // The frame by the seat's flag, the name in its class's colour.
    const PatronLabel& b = g_patronLabels[3];
    // Brannoc was sent with frame flag 1 and Elowen with 0, which gives the colours 201 and 200 at
    // the left edge.
    EXPECT_EQ(Buffer(b.x, b.y + 5), 201);
    EXPECT_EQ(Buffer(g_patronLabels[4].x, g_patronLabels[4].y + 5), 200);
    // Pixels are counted over the name's area instead of probing one point, so the check does not
    // hang on the shape of a letter.
    EXPECT_GT(CountBuffer(b.x + 6, b.x + b.width + 6, b.y + 2, b.y + b.height + 5, 245), 5);
    // This reads the shown image and not the buffer, so the label must have been presented as well
    // as drawn.
    EXPECT_EQ(Shown(b.x - 1, b.y - 1), 253);
}

// A refusal must end the wait as well as give its text: the pending switch and the input block
// that AskForEntry set are both cleared, and the town map stays. Reason 0 gets the same text as 7.
TEST_F(Tavern, Refusals) {
    struct Case {
        uint8_t reason;
        const char* text;
    };
    for (Case c : {Case{5, "You must be a Charter Member to enter that tavern."},
                   Case{6, "You do not have access to that tavern."}, Case{7, "That room is full"},
                   Case{0, "That room is full"}}) {
        AskForEntry();
        // Without this a message left by the case before could satisfy the check, as the last two
        // cases expect the same text.
        ClearChatHistory();
        Dispatch({0x1B, 0, c.reason});
        EXPECT_EQ(LastMessage(), c.text);
        EXPECT_EQ(g_pendingScreenSwitch, 0);
        EXPECT_EQ(g_inputBlocked, 0);
        EXPECT_EQ(g_currentScreen, SCR_TOWN_MAP);
    }
    // An admission too short to carry the block is no admission.
    AskForEntry();
    // A whole admission is 3 + 775 = 778 bytes, and this one has 777. It is neither taken nor read
    // as a refusal, so the switch is still pending afterwards.
    Bytes shortEntry = Entry(0, Block(26, {}));
    shortEntry.pop_back();
    Dispatch(shortEntry);
    EXPECT_EQ(g_currentScreen, SCR_TOWN_MAP);
    EXPECT_EQ(g_pendingScreenSwitch, 1);
}

TEST_F(Tavern, PatronLabelsFollowTheHostsSeatMessages) {
    EnterWithPatrons();
    // A copy, since the table entry changes when Pip leaves and his old box is still needed for
    // the pixel check at the end.
    const PatronLabel pip = g_patronLabels[5];
    struct Step {
        const char* what;
        Bytes message;
        std::map<int, std::string> labels;
    };
    // The steps run in order on one tavern, and each map is the whole state after its step, so a
    // step put in or moved changes the maps behind it. A move is 0x20 with index, old seat and new
    // seat; a leave is 0x21 with index and seat. Both count only if that player sits on the named
    // seat: index 21 is Elowen on seat 4, so her leaving seat 5 does nothing.
    const std::vector<Step> steps = {
        {"a patron sits down",
         Sit(30, 1, 9, "Grimble"),
         {{0, "Aldric"}, {3, "Brannoc"}, {4, "Elowen"}, {5, "Pip"}, {9, "Grimble"}}},
        {"a move onto a taken seat",
         {0x20, 30, 9, 3},
         {{0, "Aldric"}, {3, "Brannoc"}, {4, "Elowen"}, {5, "Pip"}, {9, "Grimble"}}},
        {"a move by the wrong player",
         {0x20, 31, 9, 10},
         {{0, "Aldric"}, {3, "Brannoc"}, {4, "Elowen"}, {5, "Pip"}, {9, "Grimble"}}},
        {"a move",
         {0x20, 30, 9, 10},
         {{0, "Aldric"}, {3, "Brannoc"}, {4, "Elowen"}, {5, "Pip"}, {10, "Grimble"}}},
        {"the wrong player leaves",
         {0x21, 21, 5},
         {{0, "Aldric"}, {3, "Brannoc"}, {4, "Elowen"}, {5, "Pip"}, {10, "Grimble"}}},
        {"Pip leaves",
         {0x21, 22, 5},
         {{0, "Aldric"}, {3, "Brannoc"}, {4, "Elowen"}, {10, "Grimble"}}},
        {"seats past the 26",
         {0x21, 30, 26},
         {{0, "Aldric"}, {3, "Brannoc"}, {4, "Elowen"}, {10, "Grimble"}}},
        {"a seat past the 26",
         Sit(40, 1, 26, "Nobody"),
         {{0, "Aldric"}, {3, "Brannoc"}, {4, "Elowen"}, {10, "Grimble"}}},
        {"a move past the 26",
         {0x20, 30, 10, 200},
         {{0, "Aldric"}, {3, "Brannoc"}, {4, "Elowen"}, {10, "Grimble"}}},
        // A one-byte index of 128 and more matches as the number it is.
        {"an index of 200 sits",
         Sit(200, 3, 12, "Vell"),
         {{0, "Aldric"}, {3, "Brannoc"}, {4, "Elowen"}, {10, "Grimble"}, {12, "Vell"}}},
        {"and moves",
         {0x20, 200, 12, 13},
         {{0, "Aldric"}, {3, "Brannoc"}, {4, "Elowen"}, {10, "Grimble"}, {13, "Vell"}}},
        {"and leaves",
         {0x21, 200, 13},
         {{0, "Aldric"}, {3, "Brannoc"}, {4, "Elowen"}, {10, "Grimble"}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Dispatch(s.message);
        EXPECT_EQ(Labels(), s.labels);
    }
    // Pip's label is gone from the screen: its box shows what was behind it.
    EXPECT_TRUE(Erased(pip.x, pip.y, pip.width, pip.height));
    // The shown image follows.
    const auto& shown = kit::ShownFrame().pixels;
    // The whole image is compared with the buffer, so a label erased or drawn without being
    // presented would show up wherever it lies.
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), kit::BufferPixels().begin()));
}

TEST_F(Tavern, ANewBlockInsideTakesEveryOldLabelAway) {
    EnterWithPatrons();
    // Copies of the old boxes, because the new block overwrites the table entries they come from.
    const PatronLabel brannoc = g_patronLabels[3], elowen = g_patronLabels[4],
                      pip = g_patronLabels[5];
    // Fewer seats in use, and a shorter name on seat 3.
    Dispatch(Config(Block(4, {{0, 1, 0, 0, "Aldric"}, {3, 40, 1, 0, "Bo"}})));
    EXPECT_EQ(Labels(), (std::map<int, std::string>{{0, "Aldric"}, {3, "Bo"}}));
    // The 0x1C message carries no own seat, unlike the admission, so the one given on entry must
    // survive the new block.
    EXPECT_EQ(g_ownTavSeat, 0);
    EXPECT_TRUE(Erased(pip.x, pip.y, pip.width, pip.height));
    EXPECT_TRUE(Erased(elowen.x, elowen.y, elowen.width, elowen.height));
    // What the longer name covered beyond the shorter label is background again.
    const PatronLabel& bo = g_patronLabels[3];
    // Both labels start at the same anchor, so a narrower one is needed for the loop below to have
    // columns to check. With widths 12 and 40 at x 100 it runs from 125, just past the new label's
    // margin, to 152.
    ASSERT_LT(bo.width, brannoc.width);
    for (int x = bo.x + bo.width + 13; x <= brannoc.x + brannoc.width + 12; ++x)
        for (int y = brannoc.y - 1; y <= brannoc.y + brannoc.height + 12; ++y)
            ASSERT_EQ(Buffer(x, y), Saved(x, y)) << x << "," << y;
}

TEST_F(Tavern, SeatCountsAndOwnSeatAnswersStayInsideTheSeats) {
    struct Case {
        uint8_t count;
        int shown;
    };
    // The count acts as a signed byte held within 0 to 26: 0x80 is -128 and 0xFF is -1, so both
    // show no seats, while 27 comes down to 26. With 12 the patron on seat 25 lies beyond the
    // count and gets no label.
    for (Case c : {Case{27, 26}, Case{0x80, 0}, Case{0xFF, 0}, Case{12, 12}}) {
        AskForEntry();
        // Set by hand so that each round enters from the town map, whatever screen the round
        // before ended on.
        g_currentScreen = SCR_TOWN_MAP;
        Bytes block = Block(26, {{25, 9, 0, 0, "Last"}});
        block[0] = c.count;
        Dispatch(Entry(1, block));
        EXPECT_EQ(g_tavernShown.seatCount, c.shown) << int{c.count};
        EXPECT_EQ(g_patronLabels[25].drawn, c.shown == 26 ? 1 : 0) << int{c.count};
        TavernClick(550, 60); // leave
    }

    EnterWithPatrons();
    // 26 is the first number past the seats, so it must leave the own seat alone just as the
    // refusal does. Only the 7 is taken, and then the label moves along with the seat.
    Dispatch({0x1E, 26});
    EXPECT_EQ(g_ownTavSeat, 0);
    Dispatch({0x1E, 0xFF}); // refused
    EXPECT_EQ(g_ownTavSeat, 0);
    Dispatch({0x1E, 7});
    EXPECT_EQ(g_ownTavSeat, 7);
    EXPECT_EQ(Labels().count(0), 0u);
    EXPECT_EQ(Labels().at(7), "Aldric");
    // An own seat the host never gave: the answer only takes the new seat.
    g_ownTavSeat = 40;
    Dispatch({0x1E, 8});
    EXPECT_EQ(g_ownTavSeat, 8);
    EXPECT_EQ(Labels().count(8), 0u);
    EXPECT_EQ(Labels().at(7), "Aldric");
}

TEST_F(Tavern, ClicksOnTheOwnSeatSendNothingAndOthersAskForTheSeat) {
    EnterWithPatrons();
    ForgetSent();
    TavernClick(260, 90); // seat 0, the own
    // After ForgetSent a lone 0xFF stands for nothing sent, so the click on the own seat left no
    // message.
    EXPECT_EQ(LastSent(), Bytes{0xFF});
    TavernClick(100, 180); // seat 2
    // The seat goes out as a four-byte number, low byte first. The click only asks, and the own
    // seat changes when the 0x1E answer arrives.
    EXPECT_EQ(LastSent(), (Bytes{0x1D, 2, 0, 0, 0}));
    EXPECT_EQ(g_ownTavSeat, 0); // until the host answers
    EXPECT_EQ(TavernClick(550, 60), 1);
    EXPECT_EQ(LastSent(), (Bytes{0x21, 0, 0, 0, 0}));
    EXPECT_EQ(g_frameWorkOn, 0);
    EXPECT_EQ(g_textWindow, nullptr);
}

TEST_F(Tavern, TheBarkeepOnTheDrinkTimer) {
    EnterWithPatrons();
    // Busy: the drink is ordered (the per-frame work brings it, tests/shell/tavern_test.cpp).
    g_drinkTimer.counter = 20000;
    // The timer gets its counter and last clock by pointer. The call comes before the first click
    // so that the count of 20000 runs from the present clock and finds the barkeep busy.
    ClockTimerElapsed(&g_drinkTimer.counter, &g_drinkTimer.lastClock);
    TavernClick(60, 100);
    EXPECT_TRUE(ChatSays("Barkeep: I'll be with ya in a minute, I'm kinda busy..."));
    EXPECT_EQ(g_drinkOrdered, 1);
    TavernClick(60, 100);
    EXPECT_TRUE(ChatSays("Barkeep: I told ya I'd be with ya in a minute..."));
    // The busy part left an order standing. It is cleared so that the clicks below start with none
    // and the later check for 0 means something.
    g_drinkOrdered = 0;

    // Free: at once, and with a draw from 1 to 9 below 5 one step more drunk.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        // The draw is looked at in advance and the seed set again, so the click gets the same
        // number: a 4 means drunker, a 5 does not. This holds only while the click's first draw is
        // this one, so another draw put before it in the tavern would break the test.
        SeedRandomRange(seed);
        const bool drunker = RandomRange(1, 9) < 5;
        SeedRandomRange(seed);
        // One more than the timer's 20000, so that each round finds the barkeep free again after
        // the drink before.
        headless::AdvanceClock(20001);
        const int before = g_drunkenness;
        TavernClick(60, 100);
        EXPECT_EQ(g_drinkOrdered, 0);
        EXPECT_EQ(g_drunkenness, before + (drunker ? 1 : 0)) << seed;
        const Bytes sent = LastSent();
        // Two bytes of head and the closing byte are cut off, which leaves the chat text. The
        // message must have at least three bytes for the two ends not to cross.
        const std::string last(sent.begin() + 2, sent.end() - 1);
        EXPECT_EQ(last, drunker ? "<gets more drunk!>" : "<grabs another drink>") << seed;
    }
}

TEST_F(Tavern, TheSignAndTheBard) {
    EnterWithPatrons();
    TavernClick(470, 60);
    EXPECT_TRUE(ChatSays(g_tavernText));
    ClickBard(); // not yet five seconds in
    EXPECT_TRUE(ChatSays("You don't want to bother the bard right now.. try again in a minute."));
    EXPECT_EQ(g_songMenuOpen, 0);
    headless::AdvanceClock(5000);
    ClickBard();
    EXPECT_EQ(g_songMenuOpen, 1);
    // A clip rectangle leaves out its right and bottom edges, so the cursor is held to the single
    // column 10 and to y 95 to 149, which is five rows of 11 pixels.
    RECT clip{};
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, 10);
    EXPECT_EQ(clip.top, 95);
    EXPECT_EQ(clip.right, 11);
    EXPECT_EQ(clip.bottom, 150);
    // Rows by (y - 95) / 11, kept within 0 to 4.
    struct Case {
        int y, row;
    };
    // The pairs sit on the row borders: 105 gives 10 / 11 = 0 and 106 gives 1, 138 gives 43 / 11 =
    // 3 and 139 gives 4. 60 and 300 lie outside the clip and test the limits at both ends.
    for (Case c : {Case{95, 0}, Case{105, 0}, Case{106, 1}, Case{117, 2}, Case{138, 3},
                   Case{139, 4}, Case{149, 4}, Case{60, 0}, Case{300, 4}}) {
        SongMenuMouseMove(10, c.y);
        EXPECT_EQ(g_songChoice, c.row) << c.y;
        EXPECT_EQ(Buffer(73, 83 + 11 * c.row), g_frameLightColour) << c.y;
    }
    // A cancel lets the bard be, and for five seconds he is not asked again.
    CloseSongMenu(1);
    EXPECT_EQ(g_songMenuOpen, 0);
    EXPECT_TRUE(ChatSays("Bard: Ok, some other time then..."));
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, 1);
    EXPECT_EQ(clip.bottom, 479);
    ClickBard();
    EXPECT_EQ(g_songMenuOpen, 0);
    // 4990 and then 10 land exactly on the five seconds. The refused clicks in between must not
    // start the wait anew, or the last click would be refused too.
    headless::AdvanceClock(4990);
    ClickBard();
    EXPECT_EQ(g_songMenuOpen, 0);
    headless::AdvanceClock(10);
    ClickBard();
    EXPECT_EQ(g_songMenuOpen, 1);
    // A release plays the chosen song.
    SongMenuMouseMove(10, 140);
    CloseSongMenu(0);
    EXPECT_EQ(LastSent(), (Bytes{0x17, 4, 0, 0, 0}));
    EXPECT_TRUE(ChatSays("The bard agrees to play Eternal Toil..."));
}

TEST_F(Tavern, TheSongPlaysItsFile) {
    // The song cannot be rendered without a sound font, so a machine that has none skips the test
    // rather than failing it.
    if (platform::midi::FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font";
    platform::audio::UseOfflineAudio();
    g_enableSound = 1;
    // The fixture turns music off for the other tests, so it has to be on again before the sound
    // is set up and a song is chosen.
    g_enableMusic = 1;
    InitSound();
    EnterWithPatrons();
    headless::AdvanceClock(5000);
    ClickBard();
    SongMenuMouseMove(10, 120); // Glory Quest
    CloseSongMenu(0);
    ASSERT_NE(g_musicPlayer, nullptr);
    const MdsHandle* playing = MdsLookup(g_musicPlayer->handle);
    ASSERT_NE(playing, nullptr);
    std::vector<uint8_t> image;
    ASSERT_EQ(LoadResource("MVD7FMA.MDS", &image, g_soundArchive), RES_OK);
    // The same resource is opened a second time from memory and the data behind the two handles
    // compared, since the handles themselves do not tell which song is playing. Row 2, from (120 -
    // 95) / 11, must lead to this file.
    HMDS expected = 0;
    ASSERT_EQ(MdsOpen(&expected, image.data(), static_cast<uint32_t>(image.size()), MDS_F_MEMORY),
              MDS_SUCCESS);
    EXPECT_EQ(playing->data, MdsLookup(expected)->data);
    MdsClose(expected);
    ShutdownSound();
}

TEST_F(Tavern, SongsOfOthers) {
    struct Case {
        Bytes message;
        bool shown;
        const char* text;
    };
    // The songs run from 0 to 4, so 5 and 0xFF add no line at all. An empty name is still shown,
    // as long as its NUL makes the message long enough to pass the dispatcher.
    const std::vector<Case> cases = {
        {{0x17, 3, 'Z', 'o', 'e', 0}, true, "The bard agrees to play Tigbreel at Zoe's request..."},
        {{0x17, 1, 'Z', 'o', 'e'},
         true, // no NUL: the name ends with the message
         "The bard agrees to play Ballad of Brilkahey at Zoe's request..."},
        {{0x17, 0, 0}, true, "The bard agrees to play The Sinkholes at 's request..."},
        {{0x17, 0}, false, ""}, // not even the name's NUL: dropped by the dispatcher
        {{0x17, 5, 'Z', 0}, false, ""},
        {{0x17, 0xFF, 'Z', 0}, false, ""},
    };
    EnterWithPatrons();
    for (const Case& c : cases) {
        // The line count is taken before each message, so a line from an earlier case cannot pass
        // for a new one.
        const int lines = g_textLines.count;
        Dispatch(c.message);
        EXPECT_EQ(g_textLines.count > lines, c.shown);
        if (c.shown) {
            EXPECT_TRUE(ChatSays(c.text)) << c.text;
        }
    }
    // Only in the tavern.
    TavernClick(550, 60);
    SwitchScreen(SCR_TOWN_MAP);
    // The history is emptied after leaving, so an empty last message proves that the song request
    // added nothing on the town map.
    ClearChatHistory();
    Dispatch({0x17, 3, 'Z', 'o', 'e', 0});
    EXPECT_EQ(LastMessage(), "");
}

TEST_F(Tavern, TheWaywardTavernLeavesTheLevelThenAsksForTheEntry) {
    std::unique_ptr<host::ScriptedHost> server;
    std::string address;
    // Start can fail on an address, so up to eight are tried, each with its own name:
    // Tavern.Wayward first, then Tavern.Wayward#1 and so on. The one that worked stays in address
    // for the connect below.
    for (int attempt = 0; attempt < 8 && !server; ++attempt) {
        address = "Tavern.Wayward" + (attempt ? "#" + std::to_string(attempt) : std::string());
        server = std::make_unique<host::ScriptedHost>(host::TestAddress(address));
        if (!server->Start()) server.reset();
    }
    ASSERT_TRUE(server);
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    const SOCKET s = WsSocket();
    // This also makes the socket non-blocking, so the connect finishes through events sent to the
    // window. The short run below lets them be handled before the link takes the socket over.
    WSAAsyncSelect(s, window, WM_WORLD_SOCKET, kLinkSocketEvents);
    WsConnect(s, host::TestAddressIpv4(address), host::kWorldPort);
    ASSERT_TRUE(server->WaitForClient(5000));
    headless::RunFor(50);
    g_link.SetSocket(s);
    g_worldSocket = s;

    // Cleared first, so that the block found further down must come from EnterWaywardTavern.
    g_inputBlocked = 0;
    EnterWaywardTavern(7);
    EXPECT_STREQ(g_tavernPicture, "TAV4.PCX");
    EXPECT_STREQ(g_tavernText, "The Wayward Tavern: This tavern is property of the Morvandel "
                               "Crown. Established in the year 1998.");
    EXPECT_EQ(g_pendingScreenSwitch, 1);
    EXPECT_EQ(g_pendingScreen, SCR_TAVERN);
    EXPECT_EQ(g_inputBlocked, 1);
    ASSERT_TRUE(server->WaitForMessages(2, 5000));
    const auto received = server->Received();
    // The order counts: the message that leaves the level must reach the host before the entry
    // request, whose last byte is the tavern's number given above.
    EXPECT_EQ(received[0].payload, (Bytes{0x10, 0, 0, 0, 0}));
    EXPECT_EQ(received[1].payload, (Bytes{0x1A, 0, 0, 0, 0, 7}));
    // The dungeon waits for the entry (its script sent the player here); a refusal ends the wait,
    // another tavern's refusal has nothing to end.
    g_pendingContinuation = kContinueTavern;
    Dispatch({0x1B, 0, 7});
    EXPECT_EQ(LastMessage(), "That room is full");
    EXPECT_EQ(g_pendingContinuation, kContinueNone);
    g_pendingContinuation = kContinueNorthWall;
    Dispatch({0x1B, 0, 5});
    EXPECT_EQ(g_pendingContinuation, kContinueNorthWall);
    // The window that receives the socket's events goes before the host stops, and WSACleanup
    // balances the WSAStartup at the top.
    DestroyWindow(window);
    server->Stop();
    WSACleanup();
}

} // namespace
