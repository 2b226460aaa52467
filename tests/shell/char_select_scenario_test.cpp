// The character-select screen in the running client: the game window's procedure on the
// headless back end, the generated archives, and a scripted host that lists, creates, deletes
// and selects characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/char_record.h"
#include "common/login_state.h"
#include "common/screens.h"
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
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/winmain.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/popups.h"
#include "toolkit/ui/text.h"
#include "town/chars/char_select.h"
#include "world/files/map_store.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The client runs against a scripted host that starts with two characters, and each test drives it
// with synthetic clicks and keys after LogInAndList has opened the list. Results are read from
// three sides: the client's globals, the pixels of the shown frame, and the requests the host's
// world has logged. Effects arrive over later frames or after a reply, so steps wait in Run for a
// condition before the next input is sent. The request log keeps growing through a test, which
// makes its counts and indexes depend on the order of the steps.
class CharSelectScenario : public clienttest::ClientScenario {
protected:
    void SetUp() override {
        // The order of adding fixes the rows the tests rely on: Borin is row 0 and Cyra row 1.
        world.Add({.name = "Borin"});
        world.Add({.name = "Cyra", .charClass = 5, .race = 1, .gender = 1});
        ClientScenario::SetUp();
    }
    void InstallWorld(host::ScriptedHost& host) override {
        world.Install(host);
        host.On(0x01, [](host::ScriptedHost& h, const host::Message&) {
            h.Send({0x01, 0, 0, 0, 7, 0});
        });
    }

    // The count includes the list request made by LogInAndList, so n is a total since the start of
    // the test, not a number of new requests.
    bool WaitRequests(size_t n) {
        return Run([&] { return world.Requests().size() >= n; });
    }

    void LogInAndList() {
        MVDULogin("", "player", "secret");
        ASSERT_TRUE(Run([] { return g_loginResult == 0; }))
            << g_loginResult << " " << (g_exitMessage ? g_exitMessage : "") << " "
            << server->ReceivedCount() << " "
            << (server->Errors().empty() ? "" : server->Errors()[0]);
        // The list is asked for once the login has succeeded; its arrival is what opens the
        // selection screen.
        MVDUCharList();
        ASSERT_TRUE(Run([] { return g_currentScreen == SCR_CHARACTER_SELECT; }));
        ASSERT_EQ(g_charListCount, 2);
    }

    static constexpr uint32_t kModuleId = 77;
    // The array starts zeroed and at most 20 characters are copied, so the last byte remains a
    // terminator even for a name of 20 or more.
    static std::array<char, 21> Name20(const char* name) {
        std::array<char, 21> out{};
        std::strncpy(out.data(), name, 20);
        return out;
    }

    static int WhitePixels(int minx, int maxx, int miny, int maxy) {
        int n = 0;
        for (uint8_t v : ShownArea(minx, maxx, miny, maxy)) n += v == 255;
        return n;
    }

    // Both bounds are inclusive and the rows follow one another from miny, so x 445 to 505 and y
    // 126 to 200 give 61 * 75 = 4575 bytes. Pixel (x, y) is at (y - miny) * 61 + x - minx there.
    static Bytes ShownArea(int minx, int maxx, int miny, int maxy) {
        Bytes out;
        for (int y = miny; y <= maxy; ++y)
            for (int x = minx; x <= maxx; ++x) out.push_back(kit::ShownFrame().pixels[y * 640 + x]);
        return out;
    }

    static kit::Picture Gen2Picture(const char* name) {
        std::vector<uint8_t> data;
        kit::Picture pic;
        EXPECT_EQ(LoadResource(name, &data, g_gen2Archive), RES_OK) << name;
        EXPECT_TRUE(kit::DecodePcxPicture(data, &pic)) << name;
        return pic;
    }

    // The 61 x 75 place of a flame (lower-left at (left, 200)) shows exactly one frame, and what
    // of it is not fire is the screen's background: no box round the flame, nothing left of the
    // frames before it.
    static ::testing::AssertionResult FlamePlaceIsClean(int left, bool mirrored) {
        // The bottom row 200 is included, so the top is 200 - 75 + 1 = 126.
        constexpr int kWidth = 61, kHeight = 75, kTop = 200 - kHeight + 1;
        const kit::Picture bg = Gen2Picture("SELPALMS.PCX");
        const Bytes shown = ShownArea(left, left + kWidth - 1, kTop, 200);
        auto background = [&](int r, int c) { return bg.pixels[(kTop + r) * 640 + left + c]; };
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c) {
                const int v = shown[r * kWidth + c];
                const bool fire = v >= assetgen::scene::kFire && v <= assetgen::scene::kFire + 15;
                // This pass finds stray pixels and can name the place. It cannot notice two frames
                // mixed together, since both consist of fire colours; the comparison with whole
                // frames below does that.
                if (!fire && v != background(r, c))
                    return ::testing::AssertionFailure()
                           << "(" << left + c << ", " << kTop + r << ") shows " << v
                           << " over the background's " << int{background(r, c)};
            }
        for (int f = 0; f < 16; ++f) {
            char name[16];
            std::snprintf(name, sizeof name, "FLCUT%02d.PCX", f);
            const kit::Picture frame = Gen2Picture(name);
            // The size is compared first because the loops index the frame's pixels by kWidth and
            // kHeight; a frame of another size skips them.
            bool same = frame.width == kWidth && frame.height == kHeight;
            for (int r = 0; same && r < kHeight; ++r)
                for (int c = 0; same && c < kWidth; ++c) {
                    // A mirrored flame reads its row backwards: column 0 on the screen is column
                    // 60 of the frame.
                    const uint8_t v = frame.pixels[r * kWidth + (mirrored ? kWidth - 1 - c : c)];
                    // Colour 0 in a frame is transparent, so the background is expected there.
                    same = shown[r * kWidth + c] == (v ? v : background(r, c));
                }
            if (same) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the flame at " << left << " is no single frame";
    }

    host::CharWorld world;
};

// One long session in which each part builds on the one before: the character created here moves
// up a row when Cyra is deleted, and is then the one selected.
TEST_F(CharSelectScenario, CreateDeleteSelectReachesTheTown) {
    LogInAndList();
    EXPECT_EQ(g_previousScreen, SCR_TOWN_MAP);
    // The screen fades in over its per-frame ticks.
    ASSERT_TRUE(Run([] { return g_charSelectFadeStep == 31; }));
    // At the last fade step the shown palette must have reached the working palette exactly.
    EXPECT_EQ(kit::ShownFrame().palette, g_workPalette);

    // Hovering lights a button; the flames move on their own.
    const Bytes createBefore = ShownArea(110, 210, 357, 385);
    headless::MouseMove(150, 370);
    ASSERT_TRUE(Run([&] { return ShownArea(110, 210, 357, 385) != createBefore; }));
    const Bytes flames = ShownArea(445, 505, 126, 200);
    ASSERT_TRUE(Run([&] { return ShownArea(445, 505, 126, 200) != flames; }));
    EXPECT_TRUE(FlamePlaceIsClean(445, false));
    EXPECT_TRUE(FlamePlaceIsClean(134, true));

    // Create: the name typed into the prompt, then race, class and gender.
    headless::Click(150, 370);
    // Each prompt is waited for before it gets input; a key or click sent earlier would go to
    // whatever was open before it.
    ASSERT_TRUE(Run([] { return g_textPromptOpen != 0; }));
    headless::TypeText("Dain");
    headless::KeyPress(VK_RETURN, 13);
    ASSERT_TRUE(Run([] { return g_raceListOpen != 0; }));
    headless::Click(300, 240); // Dwarf
    ASSERT_TRUE(Run([] { return g_classListOpen != 0; }));
    headless::Click(300, 266); // War Mage
    ASSERT_TRUE(Run([] { return g_genderListOpen != 0; }));
    headless::Click(300, 256); // Female
    // Three in all: the list at login, the creation, and the fresh list the client asks for
    // afterwards.
    ASSERT_TRUE(WaitRequests(3));
    ASSERT_TRUE(Run([] { return g_charListCount == 3; }));
    EXPECT_EQ(world.Requests(), (std::vector<std::string>{"list", "create Dain 4 3 1 0", "list"}));
    // The creation's notice waits for a key; the new list is drawn once it is gone.
    ASSERT_TRUE(Run([] { return g_noticeBoxOpen != 0; }));
    headless::TypeChar(' ');
    ASSERT_TRUE(Run([] { return g_noticeBoxOpen == 0 && g_charListRedrawPending == 0; }));
    // The payload begins with its type byte, followed by class 4, race 3 and gender 1, with the
    // name from offset 9. Comparing all 27 bytes also proves that the unused ones are zero.
    Bytes expected(27, 0);
    expected[0] = 0x2B;
    expected[1] = 4;
    expected[2] = 3;
    expected[3] = 1;
    std::memcpy(expected.data() + 9, "Dain", 4);
    const auto received = server->Received();
    // Without this flag the loop would pass when no creation message had arrived at all.
    bool sawCreate = false;
    for (const auto& m : received)
        if (m.type() == 0x2B) {
            EXPECT_EQ(m.payload, expected);
            sawCreate = true;
        }
    EXPECT_TRUE(sawCreate);

    // Delete Cyra: highlight her row, Delete, then Enter on the confirmation. Her explored
    // maps go with her; Borin's stay.
    for (const char* who : {"Borin", "Cyra"}) {
        ASSERT_EQ(SelectMapFileCharacter(Name20(who).data()), 1);
        std::array<uint8_t, 2704> map{};
        // Loading map 3 is enough to put it on record for the selected character, as the next
        // check shows. Both characters get one, so the deletion can be seen to remove one and
        // spare the other.
        LoadCharacterMap(3, kModuleId, map.data());
        ASSERT_EQ(MFGetFirstMapNo(kModuleId), 3) << who;
    }
    EXPECT_GT(WhitePixels(222, 417, 131, 160), 50); // the names are written
    EXPECT_GT(WhitePixels(222, 417, 191, 220), 50);
    headless::Click(226, 175); // beside her name: nothing
    headless::Click(320, 175);
    ASSERT_TRUE(Run([] { return g_charHighlight == 1; }));
    // The button merely opens the confirmation; the request goes out after Enter.
    headless::Click(150, 440);
    ASSERT_TRUE(Run([] { return g_deleteConfirmPending != 0; }));
    headless::KeyPress(VK_RETURN, 13);
    // The three earlier requests plus the deletion and another list, found at indexes 3 and 4.
    ASSERT_TRUE(WaitRequests(5));
    ASSERT_TRUE(Run([] { return g_charListCount == 2; }));
    EXPECT_EQ(world.Requests()[3], "delete Cyra");
    EXPECT_EQ(world.Requests()[4], "list");
    EXPECT_EQ(CharListName(0), "Borin");
    EXPECT_EQ(CharListName(1), "Dain");
    SelectMapFileCharacter(Name20("Borin").data());
    EXPECT_EQ(MFGetFirstMapNo(kModuleId), 3);
    SelectMapFileCharacter(Name20("Cyra").data());
    // -1 means that no map is on record for the module under this name.
    EXPECT_EQ(MFGetFirstMapNo(kModuleId), -1);

    // Select the new character: the town map opens with its record.
    headless::KeyPress(VK_DOWN);
    // One press of Down reaching row 1 shows that the highlight was back on row 0 after the
    // deletion; row 1 is now Dain.
    ASSERT_TRUE(Run([] { return g_charHighlight == 1; }));
    headless::Click(500, 440);
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_TOWN_MAP; }));
    EXPECT_EQ(world.Requests().back(), "select Dain");
    EXPECT_STREQ(g_ownChar.name, "Dain");
    EXPECT_EQ(g_ownChar.charClass, 4);
    const uint32_t current = g_charMapId; // the store follows: Dain's slot is the current one
    SelectMapFileCharacter(Name20("Borin").data());
    // The ids must differ here, or the equality after choosing Dain again would prove nothing.
    EXPECT_NE(g_charMapId, current);
    SelectMapFileCharacter(Name20("Dain").data());
    EXPECT_EQ(g_charMapId, current);
    EXPECT_EQ(g_exitMessage, nullptr);

    // Change characters from the training ground: the choice goes back there.
    SwitchScreen(SCR_TRAINING_GROUND);
    headless::Click(37, 196);
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_CHARACTER_SELECT; }));
    // No row is picked first, so the request for Borin shows that the reopened screen starts on
    // row 0.
    headless::Click(500, 440);
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_TRAINING_GROUND; }));
    EXPECT_EQ(world.Requests().back(), "select Borin");
    EXPECT_STREQ(g_ownChar.name, "Borin");
}

// The working palette holds the portrait's entries 51 to 240, pure white turned to 254.
::testing::AssertionResult PortraitPaletteOf(const char* picture) {
    std::array<uint8_t, 768> p{};
    GetPcxPalette(picture, p.data(), g_portraitArchive);
    int whites = 0;
    // The index steps through bytes, three to an entry: from 153 up to but not including 723,
    // which is entries 51 to 240.
    for (int i = 51 * 3; i < 241 * 3; i += 3) {
        // All three parts must be 255; a colour such as 255, 255, 0 is expected unchanged.
        const bool white = p[i] == 255 && p[i + 1] == 255 && p[i + 2] == 255;
        whites += white;
        for (int c = 0; c < 3; ++c) {
            const int got = g_workPalette[i + c];
            if (got != (white ? 254 : p[i + c]))
                return ::testing::AssertionFailure() << picture << " entry " << i / 3;
        }
    }
    // A picture without white would pass the comparison without ever testing the change to 254.
    if (whites == 0) return ::testing::AssertionFailure() << picture << " has no white to clamp";
    return ::testing::AssertionSuccess();
}

// Cyra starts with portrait 0 and the picker runs from 0 to 5, so the test steps through the
// bodies and wraps round at both ends.
TEST_F(CharSelectScenario, StatisticsCardAndBodyPicker) {
    LogInAndList();
    headless::KeyPress(VK_DOWN);
    ASSERT_TRUE(Run([] { return g_charHighlight == 1; }));
    headless::Click(500, 440); // Cyra: female, portrait 0
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_TOWN_MAP; }));
    SwitchScreen(SCR_STATISTICS);
    ASSERT_EQ(g_currentScreen, SCR_STATISTICS);
    EXPECT_TRUE(PortraitPaletteOf("FWAR4.PCX"));
    EXPECT_GT(WhitePixels(54, 151, 5, 18), 10); // "Cyra" in the name tab
    const Bytes portrait = ShownArea(341, 633, 7, 279);
    // An all-zero area would mean nothing was drawn. The same copy is compared again after the
    // next body is chosen.
    EXPECT_NE(portrait, Bytes(portrait.size(), 0));
    // The right arrow is the left one mirrored (its colour 0 lets the background through).
    const Bytes left = ShownArea(355, 398, 291, 324);
    const Bytes right = ShownArea(579, 622, 291, 324);
    // Counting the compared pixels keeps an empty left arrow, all colour 0, from passing as a
    // perfect mirror image.
    int drawn = 0;
    for (int row = 0; row < 34; ++row)
        for (int col = 0; col < 44; ++col) {
            const uint8_t v = left[row * 44 + col];
            if (v == 0) continue;
            ++drawn;
            // Column 0 of the left arrow pairs with column 43 of the right one, x 355 with x 622.
            EXPECT_EQ(right[row * 44 + 43 - col], v) << row << "," << col;
        }
    EXPECT_GT(drawn, 100);

    headless::Click(600, 300); // next body
    ASSERT_TRUE(Run([] { return g_ownChar.portrait == 1; }));
    EXPECT_TRUE(PortraitPaletteOf("FWAR3.PCX"));
    EXPECT_NE(ShownArea(341, 633, 7, 279), portrait);
    for (int i = 0; i < 5; ++i) headless::Click(600, 300); // 2, 3, 4, 5, then back to 0
    ASSERT_TRUE(Run([] { return g_ownChar.portrait == 0; }));
    headless::Click(370, 300); // back to 5
    ASSERT_TRUE(Run([] { return g_ownChar.portrait == 5; }));
    EXPECT_TRUE(PortraitPaletteOf("FORC1.PCX"));

    headless::Click(165, 225); // Exit sends the new portrait
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_TOWN_MAP; }));
    // The client may show the town before the host has received the message, so this waits on the
    // host's side.
    ASSERT_TRUE(server->WaitUntil(
        [&] {
            for (const auto& m : server->Received())
                if (m.type() == 0x2D) return true;
            return false;
        },
        2000));
    for (const auto& m : server->Received()) {
        if (m.type() == 0x2D) {
            // Byte 0 is the type, so the portrait is the byte right after it.
            EXPECT_EQ(m.payload[1], 5);
        }
    }
}

TEST_F(CharSelectScenario, ShortSelectionAnswerEndsTheProgram) {
    // Set before the login so that the host's answer to the later selection has this length, which
    // the client must reject.
    world.SetOptions({.selectLength = 1444});
    LogInAndList();
    headless::Click(500, 440);
    ASSERT_TRUE(Run([] { return g_exitMessage != nullptr; }));
    EXPECT_STREQ(g_exitMessage, "Abnormal Termination: Character structure out of sync with host.");
    // The exit message is set before the window is gone, so its destruction needs a wait of its
    // own.
    EXPECT_TRUE(Run([&] { return !IsWindow(window); }));
    // The rejected record must not have taken the player on to the town.
    EXPECT_EQ(g_currentScreen, SCR_CHARACTER_SELECT);
}

} // namespace
