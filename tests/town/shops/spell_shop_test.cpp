// The spell book of the wizards' study: its lists and status, the choice rules, the clicks, the
// host's answers, and the pointing hands on a fake clock.
#include "town/shops/spell_shop.h"

#include <string>
#include <vector>

#include "battle/battle.h"
#include "common/spells.h"
#include "common/world_state.h"
#include "toolkit/graphics/screen.h"
#include "town/shops/pointer_markers.h"
#include "town/trade_fixture.h"

namespace {

using namespace tradetest;

class SpellShop : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        g_spellShopBusy = 0;
        g_currentScreen = SCR_WIZARDS_STUDY;
        DrawScreen(SCR_WIZARDS_STUDY);
        ClearExit();
    }
    void TearDown() override {
        CloseSpellShop();
        TradeTest::TearDown();
    }
    // Level 2 with no class levels: Burn (400) and, with wisdom 9, room for 3 spells.
    static void Novice() {
        g_ownChar.level = 4;
        for (int16_t& l : g_ownChar.classLevels) l = 0;
    }
    // Levels and wisdom that open nearly the whole book.
    static void Master() {
        g_ownChar.level = 60;
        g_ownChar.wisdom = 200;
        g_ownChar.gold = 2000000000;
        for (int16_t& l : g_ownChar.classLevels) l = 60;
    }
    static const PointerMarker& Marker(int n) { return g_pointerMarkers[static_cast<size_t>(n)]; }
    static void ClickMarker(int n) {
        SpellShopClick(Marker(n).x + Marker(n).width / 2, Marker(n).y + Marker(n).height / 2);
    }
    static void Tick(int ms) {
        headless::AdvanceClock(static_cast<uint64_t>(ms));
        AnimatePointerMarkers();
    }
    static Bytes Answer(uint8_t type, uint8_t result, int place, int id, int32_t gold) {
        Bytes p = {type, result, static_cast<uint8_t>(place), static_cast<uint8_t>(id & 0xFF),
                   static_cast<uint8_t>(id >> 8)};
        for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(gold >> (8 * i)));
        return p;
    }
};

TEST_F(SpellShop, MaxKnownSpellsByWisdomAndLevel) {
    struct Case {
        int wisdom, level, most;
    };
    for (Case c : {Case{14, 25, 6}, Case{100, 50, 30}, Case{0, 0, 0}, Case{2, 9, 0}, Case{3, 10, 2},
                   Case{90, 0, 30}, Case{89, 9, 29}}) {
        g_ownChar.wisdom = static_cast<int16_t>(c.wisdom);
        g_ownChar.level = c.level;
        EXPECT_EQ(ComputeMaxKnownSpells(), c.most) << c.wisdom << "/" << c.level;
        EXPECT_EQ(g_maxKnownSpells, c.most);
    }
}

TEST_F(SpellShop, OpeningDrawsTheBookListsAndStatus) {
    Novice();
    OpenSpellShop();
    ASSERT_EQ(g_spellShopOpen, 1);
    EXPECT_EQ(g_frameWorkOn, 1);
    // Burn and Sleet, cheapest first; nothing known yet.
    ASSERT_EQ(g_learnCount, 2);
    EXPECT_EQ(g_learnList[0], 1);
    EXPECT_EQ(g_learnList[1], 10);
    EXPECT_EQ(g_sellCount, 0);
    EXPECT_EQ(g_maxKnownSpells, 3);
    EXPECT_GT(CountBuffer(148, 272, 142, 153, 251), 20); // the first row
    EXPECT_GT(CountBuffer(357, 501, 60, 88, 251), 50);   // the status
    for (int n = 0; n < kPointerMarkers; ++n) EXPECT_FALSE(Marker(n).active) << n;
    for (int f = 0; f < kPointerFrames; ++f)
        EXPECT_FALSE(g_pointerFrames[static_cast<size_t>(f)].empty());
}

TEST_F(SpellShop, ChoiceRules) {
    // A full book: the learn rows show but cannot be chosen; selling still can.
    Novice();
    g_ownChar.wisdom = 3; // room for one spell
    g_ownChar.knownSpells[4] = 1;
    OpenSpellShop();
    ASSERT_EQ(g_sellCount, 1);
    ASSERT_EQ(g_maxKnownSpells, 1);
    ASSERT_GE(g_learnCount, 1);
    SpellShopClick(160, 150);
    EXPECT_FALSE(Marker(MARKER_LEARN).active);
    SpellShopClick(380, 150);
    EXPECT_TRUE(Marker(MARKER_SELL).active);
    EXPECT_EQ(g_selectedSellSpell, 1);
    CloseSpellShop();

    // A spell dearer than the gold is drawn in colour 246 and cannot be chosen, to learn or,
    // by the same price test, to sell.
    ResetCharacter();
    Novice();
    g_ownChar.gold = 420; // Burn 400 yes, Sleet 450 no
    g_ownChar.knownSpells[0] = 10;
    OpenSpellShop();
    ASSERT_EQ(g_learnList[0], 1);
    EXPECT_EQ(CountBuffer(148, 272, 142, 153, 246), 0);
    EXPECT_GT(CountBuffer(148, 272, 142, 153, 251), 20);
    SpellShopClick(160, 150);
    EXPECT_TRUE(Marker(MARKER_LEARN).active);
    EXPECT_EQ(g_selectedLearnSpell, 1);
    // Its leader line joins the row to the hand.
    EXPECT_EQ(Buffer(280, Marker(MARKER_LEARN).y + 25), 251);
    SpellShopClick(380, 150); // Sleet to sell: 450 is more than the gold
    EXPECT_FALSE(Marker(MARKER_SELL).active);
    EXPECT_TRUE(Marker(MARKER_LEARN).active);
    g_ownChar.gold = 300;
    RedrawLearnList();
    EXPECT_GT(CountBuffer(148, 272, 142, 153, 246), 20);
}

TEST_F(SpellShop, ArrowsAppearAtFifteenSpells) {
    Master();
    OpenSpellShop();
    ASSERT_GE(g_learnCount, 15);
    const int rows = g_learnCount;
    EXPECT_TRUE(Marker(MARKER_LEARN_DOWN).active);
    EXPECT_FALSE(Marker(MARKER_LEARN_UP).active);
    int scrolls = 0;
    while (Marker(MARKER_LEARN_DOWN).active && scrolls < 100) {
        ClickMarker(MARKER_LEARN_DOWN);
        ++scrolls;
    }
    // The down hand goes when fewer than 15 rows are left from the first one shown.
    EXPECT_EQ(scrolls, rows - 14);
    EXPECT_EQ(g_learnOffset, rows - 14);
    EXPECT_TRUE(Marker(MARKER_LEARN_UP).active);
    ClickMarker(MARKER_LEARN_UP);
    EXPECT_EQ(g_learnOffset, rows - 15);
    EXPECT_TRUE(Marker(MARKER_LEARN_DOWN).active);
    // A row chosen from the scrolled list is the one shown there.
    SpellShopClick(160, 150);
    EXPECT_EQ(g_selectedLearnSpell, g_learnList[static_cast<size_t>(g_learnOffset)]);
    // Scrolling drops the choice.
    ClickMarker(MARKER_LEARN_UP);
    EXPECT_FALSE(Marker(MARKER_LEARN).active);
}

TEST_F(SpellShop, ClicksWhileARequestIsOutDoNothing) {
    Novice();
    OpenSpellShop();
    SpellShopClick(160, 150);
    ASSERT_TRUE(Marker(MARKER_LEARN).active);
    ForgetSent();
    ClickMarker(MARKER_LEARN);
    EXPECT_EQ(LastSent(), (Bytes{0x56, 1, 0}));
    EXPECT_EQ(g_spellShopBusy, 1);
    EXPECT_FALSE(Marker(MARKER_LEARN).active);
    const Bytes before = WholeBuffer();
    ForgetSent();
    EXPECT_EQ(SpellShopClick(10, 10), 0); // outside the book
    EXPECT_EQ(SpellShopClick(160, 150), 0);
    EXPECT_EQ(LastSent(), Bytes{0xFF});
    EXPECT_EQ(WholeBuffer(), before);
    EXPECT_EQ(g_spellShopOpen, 1);
    // Once the answer came, outside closes.
    Dispatch(Answer(0x56, 0, 0, 1, 600));
    EXPECT_EQ(g_spellShopBusy, 0);
    EXPECT_EQ(SpellShopClick(10, 10), 1);
}

TEST_F(SpellShop, SellingSendsThePlaceOfTheSpell) {
    Novice();
    g_ownChar.knownSpells[7] = 1;
    OpenSpellShop();
    SpellShopClick(380, 150);
    ASSERT_TRUE(Marker(MARKER_SELL).active);
    ClickMarker(MARKER_SELL);
    EXPECT_EQ(LastSent(), (Bytes{0x57, 1, 0, 7}));
    EXPECT_EQ(g_spellShopBusy, 1);
    Dispatch(Answer(0x57, 0, 7, 1, 1200));
    EXPECT_EQ(g_ownChar.knownSpells[7], -1);
    EXPECT_EQ(g_ownChar.gold, 1200);
    EXPECT_EQ(g_sellCount, 0);
    EXPECT_EQ(g_spellShopOpen, 1);
}

TEST_F(SpellShop, AnswerTexts) {
    struct Case {
        Bytes message;
        const char* shown;
        bool open; // the shop stays open (the answer was taken)
        int place0;
        int32_t gold;
    };
    Bytes shortLearned = Answer(0x56, 0, 0, 1, 600);
    shortLearned.pop_back();
    const std::vector<Case> cases = {
        {Answer(0x56, 0, 0, 1, 600), "", true, 1, 600},
        {Answer(0x56, 0, 30, 1, 600),
         "ERROR: LEARN SPELL>Invalid Destination Spell Slot received from server.", false, -1,
         1000},
        {Answer(0x56, 0, 0xFF, 1, 600),
         "ERROR: LEARN SPELL>Invalid Destination Spell Slot received from server.", false, -1,
         1000},
        {Answer(0x56, 0, 0, 0, 600),
         "ERROR: LEARN SPELL>Invalid Destination Spell Slot received from server.", false, -1,
         1000},
        {Answer(0x56, 0, 0, 71, 600),
         "ERROR: LEARN SPELL>Invalid Destination Spell Slot received from server.", false, -1,
         1000},
        {Answer(0x56, 0, 1, 1, 600),
         "ERROR: LEARN SPELL>Destination Spell Slot received from server already occupied.", false,
         -1, 1000},
        {shortLearned, "", true, -1, 1000},
        {{0x56, 1}, "You do not have enough gold to learn that spell.", false, -1, 1000},
        {{0x56, 2}, "You must become stronger before you may learn that spell.", false, -1, 1000},
        {{0x56, 3}, "Your mind can not hold any more spells.", false, -1, 1000},
        {{0x56, 4}, "", true, -1, 1000},
        {Answer(0x57, 0, 1, 10, 1300), "", true, -1, 1300},
        {Answer(0x57, 0, 30, 10, 1300),
         "ERROR: SELL SPELL>Invalid Destination Spell Slot received from server.", false, -1, 1000},
        {Answer(0x57, 0, 2, 10, 1300),
         "ERROR: SELL SPELL>Destination Spell Slot no longer in sync.", false, -1, 1000},
        {{0x57, 1}, "ERROR: SELL SPELL >Server Reports Spell Not Present.", false, -1, 1000},
        {{0x57, 2}, "", true, -1, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ResetCharacter();
        Novice();
        g_ownChar.knownSpells[1] = 10;
        OpenSpellShop();
        g_spellShopBusy = 1;
        ClearChatHistory();
        Dispatch(c.message);
        EXPECT_EQ(g_spellShopBusy, 0);
        EXPECT_EQ(g_spellShopOpen, c.open ? 1 : 0);
        EXPECT_EQ(LastMessage(), c.shown);
        EXPECT_EQ(g_ownChar.knownSpells[0], c.place0);
        EXPECT_EQ(g_ownChar.gold, c.gold);
        // After the close, the text stands in a message dialog.
        if (!c.open && *c.shown) {
            EXPECT_NE(g_messageDialog, nullptr);
        }
        CloseSpellShop();
        if (g_messageDialog) MessageDialogButton(0);
    }
}

TEST_F(SpellShop, CellsTurnAQuarterClockwise) {
    // 1 2 3 / 4 5 6 / 7 8 9, rows bottom first: the byte at row r, column c goes to row c,
    // column n - 1 - r.
    std::array<uint8_t, 9> cell{1, 2, 3, 4, 5, 6, 7, 8, 9};
    RotateCellClockwise(cell, 3);
    EXPECT_EQ(cell, (std::array<uint8_t, 9>{7, 4, 1, 8, 5, 2, 9, 6, 3}));
    for (int i = 0; i < 3; ++i) RotateCellClockwise(cell, 3);
    EXPECT_EQ(cell, (std::array<uint8_t, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    RotateCellClockwise(std::span<uint8_t>(cell).first(8), 3); // shorter than 3 x 3: left alone
    EXPECT_EQ(cell, (std::array<uint8_t, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(SpellShop, MarkersAnimateOnTheClockAndLeaveNoTrace) {
    Master();
    g_ownChar.knownSpells[0] = 1;
    OpenSpellShop();
    const Bytes book = WholeBuffer();
    // The four arrows and the learn button, each from its own first frame; the sell button
    // stands in for the learn button, never beside it.
    for (int n = 0; n < 4; ++n) StartPointerMarker(n);
    SpellShopClick(380, 150);
    EXPECT_TRUE(Marker(MARKER_SELL).active);
    EXPECT_EQ(Marker(MARKER_SELL).frame, 29);
    SpellShopClick(160, 150);
    EXPECT_FALSE(Marker(MARKER_SELL).active);
    const int first[5] = {0, 9, 3, 15, 22};
    for (int n = 0; n < 5; ++n) {
        ASSERT_TRUE(Marker(n).active) << n;
        EXPECT_EQ(Marker(n).frame, first[n]) << n;
    }
    // Nothing before 45 ms; then one frame each.
    Tick(44);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(Marker(n).frame, first[n]);
    Tick(1);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(Marker(n).frame, (first[n] + 1) % 33);
    // What stands on the screen is the frame turned by the marker's quarter turns, colour 0 not
    // drawn: checked against frames turned here, cell by cell.
    for (int n = 0; n < 5; ++n) {
        const PointerMarker& m = Marker(n);
        std::vector<uint8_t> cell(2500, 0);
        DecodePcx(g_pointerFrames[static_cast<size_t>(first[n])], cell);
        fg_invert(cell.data(), 50, 50);
        for (int t = 0; t < m.quarterTurns; ++t) RotateCellClockwise(cell, 50);
        int drawn = 0;
        for (int r = 0; r < 50; ++r)
            for (int c = 0; c < 50; ++c) {
                const uint8_t v = cell[static_cast<size_t>(r) * 50 + c];
                if (v == 0) continue;
                ++drawn;
                ASSERT_EQ(Shown(m.x + c, m.y + 50 - r), v) << n << " at " << r << "," << c;
            }
        EXPECT_GT(drawn, 200) << n;
    }
    // The quarter turns differ from one another: the hand is not symmetric.
    EXPECT_NE(TurnedPointerFrame(MARKER_LEARN_UP, 0), TurnedPointerFrame(MARKER_LEARN_DOWN, 0));
    EXPECT_NE(TurnedPointerFrame(MARKER_LEARN, 0), TurnedPointerFrame(MARKER_SELL, 0));
    // Missed periods are dropped: a late look draws one frame and the next period starts
    // afresh. The frame wraps at 33.
    Tick(1000);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(Marker(n).frame, (first[n] + 2) % 33);
    for (int step = 0; step < 40; ++step) Tick(45);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(Marker(n).frame, (first[n] + 41) % 33);
    // A redraw under the markers keeps them where they are.
    RedrawLearnList();
    RedrawSellList();
    for (int n = 0; n < kPointerMarkers; ++n) StopPointerMarker(n);
    const Bytes after = WholeBuffer();
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], book[i]) << "at " << i % 640 << "," << i / 640;
}

TEST_F(SpellShop, ClosingPutsTheStudyBack) {
    const Bytes study = WholeBuffer();
    Master();
    OpenSpellShop();
    ClickMarker(MARKER_LEARN_DOWN);
    SpellShopClick(160, 150);
    for (int i = 0; i < 5; ++i) Tick(45);
    CloseSpellShop();
    EXPECT_EQ(g_spellShopOpen, 0);
    EXPECT_EQ(WholeBuffer(), study);
    for (int n = 0; n < kPointerMarkers; ++n) EXPECT_FALSE(Marker(n).active);
    EXPECT_TRUE(g_pointerFrames[0].empty());
    EXPECT_TRUE(g_spellShopPicture.empty());
}

} // namespace
