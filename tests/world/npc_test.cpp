// The conversation screen: the panel's word wrap and scrolling, the answer buttons and their
// clicks, the redraw when the window comes back, a second speaker, and the one way out.
#include <string>
#include <vector>

#include "common/program.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/text.h"
#include "world/dungeon/dungeon.h"
#include "world/script/npc_talk.h"
#include "world/script/script.h"
#include "world_unit.h"

namespace {

using namespace worldtest;
using assetgen::ScriptAsm;
namespace sc = assetgen::sc;

// Each character 10 pixels wide: 28 fit in the 287 of a line.
std::vector<std::string> Wrap(const std::string& text) {
    std::vector<std::string> out;
    for (const NpcLine& l : WrapNpcText(text.c_str(), 287, [](char) { return 10; }))
        out.push_back(text.substr(size_t(l.start), size_t(l.count)) + (l.hyphen ? "-" : ""));
    return out;
}

TEST(NpcWrap, LinesBreakAfterWordsAndLongWordsAreHyphenated) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    const std::string a60(60, 'a');
    const Case cases[] = {
        {"empty", "", {}},
        {"short", "Hello there.", {"Hello there."}},
        {"one long word", a60, {std::string(27, 'a') + "-", std::string(27, 'a') + "-", "aaaaaa"}},
        {"a break before the word that does not fit",
         "aaaaaaaaaa bbbbbbbbbb cccccccccc",
         {"aaaaaaaaaa bbbbbbbbbb ", "cccccccccc"}},
        {"the word ends where the line does",
         std::string(28, 'a') + " bb",
         {std::string(28, 'a'), " bb"}},
        {"the last that fits is no word character",
         std::string(27, 'a') + "  bb",
         {std::string(27, 'a') + " ", " bb"}},
        {"exactly full", std::string(28, 'x'), {std::string(28, 'x')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Wrap(c.text), c.lines);
    }
}

class NpcScreen : public WorldUnit {
protected:
    void SetUp() override {
        WorldUnit::SetUp();
        g_screenBuffer = 0;
        assetgen::ModuleDesc d = OpenModule({1});
        d.strings = {{1, "Durgan"}, {2, "Ulla"},    {3, "What now?"}, {4, "Yes"},
                     {5, "No"},     {6, "Perhaps"}, {7, "Hello."},    {8, "Bye."}};
        LoadModule(d);
        g_currentScreen = SCR_DUNGEON;
        g_previousScreen = SCR_NONE;
    }
    // Opens the screen from the dungeon as opcode 234 does.
    static void Open(int portrait = 1) {
        g_currentScreen = SCR_DUNGEON;
        OpenNpcConversation(portrait, 1);
        ASSERT_EQ(g_currentScreen, SCR_NPC_TALK);
    }
};

TEST_F(NpcScreen, TextScrollsByWholeLinesBelowThePanel) {
    Open();
    for (int i = 0; i < kNpcVisibleLines + 2; ++i)
        ShowNpcText(("Line " + std::to_string(i)).c_str());
    EXPECT_EQ(g_npcLine, kNpcVisibleLines + 2);
    ASSERT_EQ(int(NpcPanelLines().size()), kNpcVisibleLines);
    EXPECT_EQ(NpcPanelLines().front(), "Line 2");
    EXPECT_EQ(NpcPanelLines().back(), "Line " + std::to_string(kNpcVisibleLines + 1));
    // Nothing is written below the panel's bottom edge.
    for (int x = 312; x < 640; x += 3)
        for (int y = 295; y < 297; ++y) EXPECT_NE(fg_getpixel(x, y), 251) << x << "," << y;
    ClearNpcTextPanel();
    EXPECT_EQ(g_npcLine, 0);
    EXPECT_TRUE(NpcPanelLines().empty());
}

TEST_F(NpcScreen, ChoicesTheirButtonsAndClicks) {
    Open();
    // Three answers at y 150, 180 and 210; a click between them misses.
    BeginNpcChoice(3);
    SetNpcChoiceText("What now?", -1);
    SetNpcChoiceText("Yes", 0);
    SetNpcChoiceText("No", 1);
    SetNpcChoiceText("Perhaps", 2);
    SetNpcChoiceText("ignored", 3);
    ShowNpcChoice();
    EXPECT_EQ(g_npcMode, 1);
    const int w = std::max({GetTextWidth(g_fontMedium, "What now?", -1),
                            GetTextWidth(g_fontMedium, "Perhaps", -1)}) +
                  10;
    EXPECT_EQ(g_npcButtonWidth, w + 11);
    EXPECT_EQ(NpcPanelLines(), (std::vector<std::string>{"What now?"}));
    // Nobody waits on this choice: a pick only records itself and closes.
    struct Click {
        int x, y, choice;
    };
    for (const Click& c : {Click{330, 176, -1}, Click{330 + w + 20, 160, -1}, Click{321, 160, -1},
                           Click{330, 149, 0}, Click{330, 190, 1}, Click{330, 233, 2}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        g_npcMode = 1;
        g_currentScreen = SCR_NPC_TALK;
        g_previousScreen = SCR_DUNGEON;
        NpcScreenClick(c.x, c.y);
        EXPECT_EQ(g_dialogueChoice, c.choice);
    }

    // Two answers start at y 180.
    Open();
    BeginNpcChoice(2);
    SetNpcChoiceText("What now?", -1);
    SetNpcChoiceText("Yes", 0);
    SetNpcChoiceText("No", 1);
    ShowNpcChoice();
    NpcScreenClick(330, 160);
    EXPECT_EQ(g_dialogueChoice, -1);
    EXPECT_EQ(g_npcMode, 1);
    NpcScreenClick(330, 215);
    EXPECT_EQ(g_dialogueChoice, 1);

    // Texts too wide for the medium font make small buttons as wide as the widest.
    Open();
    BeginNpcChoice(2);
    const std::string wide(40, 'W');
    SetNpcChoiceText("Short?", -1);
    SetNpcChoiceText(wide.c_str(), 0);
    SetNpcChoiceText("No", 1);
    ShowNpcChoice();
    EXPECT_EQ(g_npcButtonWidth, GetTextWidth(g_fontSmall, wide.c_str(), -1) + 20 + 11);
}

// The window comes back to the front: the screen is drawn anew, and what the script waits on
// is still there to click.
TEST_F(NpcScreen, RedrawKeepsTheWait) {
    LoadModule([] {
        assetgen::ModuleDesc d = OpenModule({1});
        d.strings = {{1, "Durgan"}, {3, "What now?"}, {4, "Yes"}, {5, "No"}, {7, "Hello."}};
        d.triggers.push_back(Trigger(12, 11, 0, 1,
                                     ScriptAsm()
                                         .Speaker(1, 1)
                                         .Text(7)
                                         .Choice2(3, 4, 5)
                                         .If(sc::Chose(1), "yes")
                                         .AckSetFlag(60)
                                         .Label("yes")
                                         .End(0)));
        return d;
    }());
    g_currentScreen = SCR_DUNGEON;
    EXPECT_EQ(RunScriptTrigger(12, 11, 0, 1, 1), kTriggerSuspended);
    ASSERT_EQ(g_currentScreen, SCR_NPC_TALK);
    ASSERT_EQ(g_npcMode, 1);
    DrawNpcScreen(); // what the screen manager draws for screen 24
    EXPECT_EQ(g_npcMode, 1);
    EXPECT_EQ(NpcPanelLines(), (std::vector<std::string>{"What now?"}));
    // The buttons are drawn again.
    int light = 0;
    for (int x = 323; x < 340; ++x) light += fg_getpixel(x, 180) == 253;
    EXPECT_GT(light, 0);
    NpcScreenClick(330, 215); // "No": the script acknowledges flag 60
    EXPECT_EQ(g_currentScreen, SCR_DUNGEON);
    EXPECT_TRUE(GetCharFlag(g_ownChar, 60));
    EXPECT_EQ(g_pendingContinuation, kContinueNone);
}

// A second speaker in one conversation keeps where it returns to; a script that ends without
// a wait does not leave the player on the screen.
TEST_F(NpcScreen, ASecondSpeakerAndTheWayBack) {
    LoadModule([] {
        assetgen::ModuleDesc d = OpenModule({1});
        d.strings = {{1, "Durgan"}, {2, "Ulla"}, {7, "Hello."}, {8, "Bye."}};
        d.triggers.push_back(Trigger(
            12, 11, 0, 1,
            ScriptAsm().Speaker(1, 1).Text(7).Continue().Speaker(3, 2).Text(8).Continue().End(0)));
        d.triggers.push_back(Trigger(12, 13, 0, 1, ScriptAsm().Speaker(2, 2).Text(8).End(0)));
        return d;
    }());
    g_currentScreen = SCR_DUNGEON;
    EXPECT_EQ(RunScriptTrigger(12, 11, 0, 1, 1), kTriggerSuspended);
    EXPECT_EQ(g_previousScreen, SCR_DUNGEON);
    EXPECT_EQ(NpcPanelLines(), (std::vector<std::string>{"Hello."}));
    NpcScreenClick(480, 270);
    ASSERT_EQ(g_currentScreen, SCR_NPC_TALK);
    EXPECT_EQ(g_previousScreen, SCR_DUNGEON);
    EXPECT_EQ(g_npcPortrait, 3);
    EXPECT_STREQ(g_npcName.data(), "Ulla");
    EXPECT_EQ(NpcPanelLines(), (std::vector<std::string>{"Bye."}));
    EXPECT_STREQ(GetNpcPortraitFile(), "BOOKNPC.PCX");
    NpcScreenClick(480, 270);
    EXPECT_EQ(g_currentScreen, SCR_DUNGEON);

    EXPECT_EQ(RunScriptTrigger(12, 13, 0, 1, 1), kTriggerEnded);
    EXPECT_EQ(g_currentScreen, SCR_DUNGEON);
    // Opened from the town, it goes back there.
    g_currentScreen = SCR_HOUSE_OF_ELDERS;
    EXPECT_EQ(RunScriptTrigger(12, 13, 0, 1, 1), kTriggerEnded);
    EXPECT_EQ(g_currentScreen, SCR_HOUSE_OF_ELDERS);
}

// A conversation whose script asks the host ends when the host's answer ends it.
TEST_F(NpcScreen, TheHostsAnswerClosesTheConversation) {
    LoadModule([] {
        assetgen::ModuleDesc d = OpenModule({1});
        d.strings = {{1, "Durgan"}, {7, "Hello."}};
        d.triggers.push_back(Trigger(12, 11, 0, 1,
                                     ScriptAsm()
                                         .Speaker(1, 1)
                                         .Text(7)
                                         .Continue()
                                         .If(sc::FlagAsked(5), "no")
                                         .End(1)
                                         .Label("no")
                                         .End(0)));
        return d;
    }());
    g_inParty = 1;
    g_party[0].playerIndex = 1;
    g_party[1].playerIndex = 4;
    SetCharFlag(g_ownChar, 5, true);
    g_currentScreen = SCR_DUNGEON;
    g_dungeonX = 12;
    g_dungeonY = 12;
    g_facing = 1;
    EXPECT_EQ(MoveForward(), 0);
    EXPECT_EQ(g_pendingContinuation, kContinueNorthEntry);
    NpcScreenClick(480, 270); // CONTINUE: now the host is asked
    EXPECT_EQ(g_currentScreen, SCR_NPC_TALK);
    EXPECT_EQ(g_npcMode, 0);
    ASSERT_TRUE(ScriptSuspended());
    EXPECT_EQ(OnRemoteScriptReply(5, 1), 0);
    EXPECT_EQ(g_currentScreen, SCR_DUNGEON);
    EXPECT_EQ(g_pendingContinuation, kContinueNone);
    EXPECT_EQ(g_dungeonY, 11); // the entry went on: END 1 lets the player step
}

} // namespace
