// The character-select screen's logic: the fade, the hit tests, the list answer, the keys, and
// the requests the buttons, the confirmation and the wizard send to a scripted host.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/char_record.h"
#include "common/program.h"
#include "common/screens.h"
#include "host/char_world.h"
#include "link/dispatch.h"
#include "link/link_support.h"
#include "platform/kit/fg.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/popups.h"
#include "toolkit/ui/text.h"
#include "town/chars/char_select.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The character screens' host messages, claimed once in the process before any case runs.
class CharsClaims : public ::testing::Environment {
public:
    void SetUp() override { RegisterCharsHostMessages(); }
};
// GoogleTest takes ownership of the environment and runs its SetUp before the first case. The
// variable is there because a namespace-scope initializer is what gets the registration done
// before main starts the tests.
[[maybe_unused]] ::testing::Environment* const kCharsClaims =
    ::testing::AddGlobalTestEnvironment(new CharsClaims);

// Builds the host's list answer: the code 0x28, the announced count, then 21 bytes for each name.
// The count is passed apart from the names so that a case can announce more rows than the payload
// holds.
Bytes ListMessage(int announced, const std::vector<std::string>& names) {
    Bytes p = {0x28, static_cast<uint8_t>(announced)};
    for (const std::string& n : names) {
        Bytes field(21, 0);
        // A name of 21 or more characters fills its field with no NUL behind it; a shorter one
        // keeps the zeros the field was made with.
        std::memcpy(field.data(), n.data(), std::min<size_t>(n.size(), 21));
        p.insert(p.end(), field.begin(), field.end());
    }
    return p;
}

// Runs all 256 component values through steps 1 to 30. Step 30 must give back the component
// itself, the values may not fall from one step to the next, and each stays within 1 of c * k /
// 30, which leaves room for rounding.
TEST(CharSelect, FadeStepsWithoutOverflow) {
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(FadeComponent(static_cast<uint8_t>(c), 30), c);
        int last = 0;
        for (int k = 1; k <= 30; ++k) {
            const int v = FadeComponent(static_cast<uint8_t>(c), k);
            EXPECT_GE(v, last);
            EXPECT_LE(v, c * k / 30 + 1);
            EXPECT_GE(v, c * k / 30 - 1);
            last = v;
        }
    }
    // 255 * 15 / 30 is 127.5 and 255 / 30 is 8.5; both are cut down, not rounded up.
    EXPECT_EQ(FadeComponent(255, 15), 127);
    EXPECT_EQ(FadeComponent(255, 1), 8);
}

TEST(CharSelect, ButtonsAndChoiceRows) {
    struct Case {
        int x, y, button;
    };
    // The points sit on the edges, which belong to the buttons: y 352 to 384 for the upper pair
    // and 423 to 460 for the lower. The left column still answers at x 299 and the right one
    // starts at 341, so 300 and 340 hit nothing.
    const Case cases[] = {
        {100, 352, CHARSEL_CREATE},
        {299, 384, CHARSEL_CREATE},
        {100, 385, -1},
        {100, 423, CHARSEL_DELETE},
        {0, 460, CHARSEL_DELETE},
        {100, 461, -1},
        {300, 360, -1},
        {340, 360, -1},
        {341, 352, CHARSEL_LOG_OFF},
        {639, 384, CHARSEL_LOG_OFF},
        {341, 423, CHARSEL_SELECT},
        {500, 460, CHARSEL_SELECT},
        {500, 400, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharSelectButtonAt(c.x, c.y), c.button) << c.x << "," << c.y;
    // This point is on Create, as the table shows for the same area, but an open race list hides
    // the buttons from the hit test. The flag is a global and is put back so that the checks and
    // cases after it start with no list open.
    g_raceListOpen = 1;
    EXPECT_EQ(CharSelectButtonAt(100, 360), -1);
    g_raceListOpen = 0;

    // Rows are open intervals 15 pixels apart; x 210 to 428.
    EXPECT_EQ(RaceRowAt(300, 189), -1);
    // Row k answers from y 190 + 15k to 203 + 15k, with one dead pixel before the next row. Row 0
    // therefore ends at 203, row 1 starts at 205, and row 6 covers 280 to 293. At 295 an eighth
    // row would start, and there is none.
    EXPECT_EQ(RaceRowAt(300, 190), 0);
    EXPECT_EQ(RaceRowAt(300, 204), -1);
    EXPECT_EQ(RaceRowAt(300, 205), 1);
    EXPECT_EQ(RaceRowAt(300, 293), 6);
    EXPECT_EQ(RaceRowAt(300, 295), -1);
    EXPECT_EQ(RaceRowAt(209, 200), -1);
    EXPECT_EQ(RaceRowAt(428, 200), 0);
    // The class rows have the same spacing but start at y 200, so row 5 covers 275 to 288 and 289
    // is the gap below it.
    EXPECT_EQ(ClassRowAt(300, 200), 0);
    EXPECT_EQ(ClassRowAt(300, 288), 5);
    EXPECT_EQ(ClassRowAt(300, 289), -1);
    // 249 is the gap between the two gender rows; 265 would be the first pixel of a third.
    EXPECT_EQ(GenderRowAt(300, 248), 0);
    EXPECT_EQ(GenderRowAt(300, 250), 1);
    EXPECT_EQ(GenderRowAt(300, 265), -1);
}

TEST(CharSelect, ListAnswerIsBoundedByThePayload) {
    headless::Install();
    g_currentScreen = SCR_CHARACTER_SELECT;
    // Announces five, carries two; the second fills its 21 bytes with no NUL.
    const Bytes list = ListMessage(5, {"Borin", std::string(21, 'X')});
    DispatchHostMessage(list.data(), static_cast<int>(list.size()));
    // The payload is 2 + 2 * 21 = 44 bytes, so two names fit whatever the announced count says.
    // The assertion stops the case here if the count is wrong, before the names are read.
    ASSERT_EQ(g_charListCount, 2);
    EXPECT_EQ(CharListName(0), "Borin");
    // The client keeps at most 20 characters, which leaves room for the terminator even when the
    // host sends none.
    EXPECT_EQ(CharListName(1), std::string(20, 'X'));
    // An index past the last row gives an empty string, not leftover data.
    EXPECT_EQ(CharListName(2), "");
    EXPECT_EQ(g_charAxeOn, 1);

    // Keys: Up at the top and Down at the bottom stay; Enter without a confirmation is nothing.
    CharSelectKey(38);
    EXPECT_EQ(g_charHighlight, 0);
    CharSelectKey(40);
    // The first Down moves from row 0 to row 1, the last of two; the second has nowhere to go.
    CharSelectKey(40);
    EXPECT_EQ(g_charHighlight, 1);
    CharSelectKey(13);
    EXPECT_EQ(g_charListCount, 2);

    // A new list replaces the old and puts the highlight back on the first row.
    const Bytes none = ListMessage(0, {});
    // The highlight was left on row 1 by the keys above, so the 0 checked below shows that it was
    // moved back. With no rows there is no axe to show either.
    DispatchHostMessage(none.data(), static_cast<int>(none.size()));
    EXPECT_EQ(g_charListCount, 0);
    EXPECT_EQ(g_charHighlight, 0);
    EXPECT_EQ(g_charAxeOn, 0);
    // Three names are announced but only two bytes follow, less than one 21-byte field, so no row
    // is made from the fragment.
    const Bytes truncated = {0x28, 3, 'A', 'b'};
    DispatchHostMessage(truncated.data(), static_cast<int>(truncated.size()));
    EXPECT_EQ(g_charListCount, 0);
}

// A list that arrives under a pop-up waits for it: nothing is drawn over the open box.
TEST(CharSelect, ListUnderAPopupIsDrawnOnceItCloses) {
    headless::Install();
    kit::ResetKit();
    g_currentScreen = SCR_CHARACTER_SELECT;
    // The address passed here is where the picked row is stored, which the check after
    // RaceListClick relies on.
    ShowRaceList(&g_newCharRace);
    // A pixel inside the open box, read before the list arrives, serves as the reference for
    // whether anything was painted over it.
    const int boxPixel = fg_getpixel(300, 250);
    const Bytes list = ListMessage(1, {"Borin"});
    DispatchHostMessage(list.data(), static_cast<int>(list.size()));
    // The names are taken in at once; only the drawing is put off, and the pending flag remembers
    // that it is owed.
    EXPECT_EQ(g_charListCount, 1);
    EXPECT_EQ(g_charListRedrawPending, 1);
    EXPECT_EQ(g_charAxeOn, 0);
    // A frame that runs while the box is still open must leave the flag set, or the list would
    // never be drawn after the box closes.
    CharSelectFrame();
    EXPECT_EQ(g_charListRedrawPending, 1);
    EXPECT_EQ(fg_getpixel(300, 250), boxPixel);
    // y 195 lies in row 0, which covers 190 to 203. The click stores 0 and closes the box, so the
    // next frame may draw the list and the axe.
    ASSERT_EQ(RaceListClick(300, 195), 1);
    EXPECT_EQ(g_newCharRace, 0);
    CharSelectFrame();
    EXPECT_EQ(g_charListRedrawPending, 0);
    EXPECT_EQ(g_charAxeOn, 1);
}

// Joins the client to a scripted host with two characters, Borin on row 0 and Cyra on row 1. Each
// case starts on the selection screen with the list already shown and the highlight on Borin.
class CharSelectHost : public linktest::LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        // The shell's screen switch is not here: the screen number alone changes.
        ProgramCalls calls;
        calls.switchScreen = [](int screen) { g_currentScreen = screen; };
        SetProgramCalls(calls);
        CreateInterfaceFonts();
        SetDefaultDialogDesc();
        world.Add({.name = "Borin"});
        world.Add({.name = "Cyra"});
        world.Install(*server);
        Connect();
        g_currentScreen = SCR_CHARACTER_SELECT;
        // The list is handed straight to the dispatcher instead of being asked for, so the host's
        // request log is still empty when a case begins and can be compared as a whole.
        const Bytes list = world.ListPayload();
        DispatchHostMessage(list.data(), static_cast<int>(list.size()));
    }
    // Waits for at least n requests, not exactly n. Callers that must rule out extra ones compare
    // the full log afterwards.
    bool WaitRequests(size_t n) {
        return Run([&] { return world.Requests().size() >= n; });
    }
    host::CharWorld world;
};

// Goes through the deletion twice, first cancelled with Esc and then confirmed with Enter. The
// highlight stays on Cyra in between, so the second round needs no Down key.
TEST_F(CharSelectHost, DeleteNeedsTheConfirmation) {
    CharSelectKey(40); // Cyra
    CharSelectClick(100, 440);
    EXPECT_EQ(g_deleteConfirmPending, 1);
    EXPECT_EQ(g_noticeBoxOpen, 1);
    EXPECT_EQ(g_charAxeOn, 0);
    EXPECT_EQ(g_frameFaceColour, 90);
    CharSelectClick(500, 440); // Select is ignored while the confirmation is up
    CharSelectKey(27);         // Esc: nothing sent
    EXPECT_EQ(g_deleteConfirmPending, 0);
    EXPECT_EQ(g_noticeBoxOpen, 0);
    EXPECT_EQ(g_charAxeOn, 1);
    // With the confirmation closed, Enter must do nothing; a request sent here would show up in
    // the log compared below.
    CharSelectKey(13);
    CharSelectClick(100, 440);
    CharSelectKey(13);
    ASSERT_TRUE(WaitRequests(2));
    // The exact comparison also proves that the ignored Select click, the Esc and the lone Enter
    // sent nothing. The client asks for a fresh list itself after the deletion.
    EXPECT_EQ(world.Requests(), (std::vector<std::string>{"delete Cyra", "list"}));
    // The row disappears only when the host's new list arrives, so the count is waited for and not
    // read at once.
    ASSERT_TRUE(Run([] { return g_charListCount == 1; }));
    EXPECT_EQ(CharListName(0), "Borin");
}

// Walks through the wizard in its order: name, race, class, gender. CharCreateNextStep opens the
// following list, and a click on a row stores the choice and closes that list.
TEST_F(CharSelectHost, WizardSendsTheCreationThenAsksForTheList) {
    CharSelectClick(100, 360);
    EXPECT_EQ(g_createStep, 0);
    CharCreateNextStep(); // an empty name goes nowhere
    EXPECT_EQ(g_createStep, 0);
    // Only the four letters are copied, so the terminator has to be in the buffer already.
    std::memcpy(g_newCharName.data(), "Dain", 4);
    CharCreateNextStep();
    ASSERT_EQ(g_raceListOpen, 1);
    EXPECT_EQ(RaceListClick(300, 100), 0); // not on a row: the list stays
    EXPECT_EQ(g_raceListOpen, 1);
    // Row 3 covers y 235 to 248. In the same way 266 below falls in class row 4 (260 to 273) and
    // 256 in gender row 1 (250 to 263).
    ASSERT_EQ(RaceListClick(300, 240), 1); // row 3 Dwarf
    EXPECT_EQ(g_raceListOpen, 0);
    CharCreateNextStep();
    ASSERT_EQ(ClassListClick(300, 266), 1); // row 4 War Mage
    CharCreateNextStep();
    ASSERT_EQ(GenderListClick(300, 256), 1); // row 1 Female
    CharCreateNextStep();
    ASSERT_TRUE(WaitRequests(2));
    // The host logs class 4 before race 3, although the wizard asks for the race first.
    EXPECT_EQ(world.Requests(), (std::vector<std::string>{"create Dain 4 3 1 0", "list"}));

    const auto received = server->Received();
    // Guards the index below, which counts back two from the end.
    ASSERT_GE(received.size(), 2u);
    // The creation request is 27 bytes: the code 0x2B, class, race, gender, zeros up to offset 9,
    // then the name padded with zeros to the end.
    Bytes expected(27, 0);
    expected[0] = 0x2B;
    expected[1] = 4;
    expected[2] = 3;
    expected[3] = 1;
    std::memcpy(expected.data() + 9, "Dain", 4);
    // The creation is the last message but one and the list request the last; asked in the other
    // order, the list could not include Dain.
    EXPECT_EQ(received[received.size() - 2].payload, expected);
    EXPECT_EQ(received.back().payload[0], 0x28);
    ASSERT_TRUE(Run([] { return g_charListCount == 3; }));
}

// Follows a selection from the click to the arrival on the previous screen, then checks Log Off.
// Borin is chosen because the highlight starts on row 0.
TEST_F(CharSelectHost, SelectBlocksFurtherClicksAndLogOffQuits) {
    // The answer to a selection leads back to this screen, so it has to be set before the click.
    g_previousScreen = SCR_TOWN_MAP;
    PushQueuedMessage("Welcome back.");
    PushQueuedMessage("Second.");
    CharSelectClick(500, 440);
    // The flag is set by the click itself, before the host has answered. That is what makes the
    // Delete click that follows do nothing.
    EXPECT_EQ(g_selectPending, 1);
    CharSelectClick(100, 440);
    EXPECT_EQ(g_deleteConfirmPending, 0);
    ASSERT_TRUE(WaitRequests(1));
    EXPECT_EQ(world.Requests()[0], "select Borin");
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_TOWN_MAP; }));
    EXPECT_STREQ(g_ownChar.name, "Borin");
    // The oldest waiting message opens in the dialog; the next waits for it to close.
    EXPECT_NE(g_messageDialog, nullptr);
    ASSERT_GE(g_dialogLines.count, 1);
    EXPECT_STREQ(g_dialogLines.lines[0].get(), "Welcome back.");
    EXPECT_EQ(GetQueuedMessageCount(), 1);
    g_currentScreen = SCR_CHARACTER_SELECT;
    // Cleared by hand so that the Log Off click is tested on its own and does not depend on what
    // the selection left behind.
    g_selectPending = 0;
    // The counter is compared with its value before the click, since it may have been raised
    // earlier in the process.
    const int quits = g_quitGameCount;
    CharSelectClick(500, 370);
    EXPECT_EQ(g_quitGameCount, quits + 1);
}

TEST(CharSelect, SelectionAnswerOfTheWrongLengthEndsTheProgram) {
    g_exitMessage = nullptr;
    // One byte more than the 1445 of the scripted host's regular selection answer. The ones also
    // fill byte 1, where that host puts 1 for a successful selection.
    Bytes m(1446, 1);
    m[0] = 0x29;
    DispatchHostMessage(m.data(), static_cast<int>(m.size()));
    EXPECT_STREQ(g_exitMessage, "Abnormal Termination: Character structure out of sync with host.");
    // Cleared again so that the second check cannot pass on the text left by the first.
    g_exitMessage = nullptr;
    // The code alone, without even the byte that tells success from refusal, must end the same
    // way.
    const Bytes tiny = {0x29};
    DispatchHostMessage(tiny.data(), 1);
    EXPECT_STREQ(g_exitMessage, "Abnormal Termination: Character structure out of sync with host.");
}

} // namespace
