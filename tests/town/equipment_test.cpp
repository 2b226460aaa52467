// The equipment screen: drawing, the drag and drop between slots and onto the sale box, potions
// and flasks, leaving, and the host's answers about items and statistics.
#include "town/chars/equipment.h"

#include <string>
#include <vector>

#include "battle/battle.h"
#include "common/items.h"
#include "trade_fixture.h"

namespace {

using namespace tradetest;

// Puts the equipment screen on top of the trade fixture. The cases press and release at screen
// positions, then look at three things: the character record, the last bytes sent to the host, and
// the pixels drawn.
class Equipment : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        g_currentScreen = SCR_EQUIPMENT;
        // The screen that leaving goes back to, unless a case sets another.
        g_previousScreen = SCR_TRAINING_GROUND;
        ClearExit();
    }
    // Draws the screen in the buffer, then pastes all 640 by 480 pixels to the display. The pixel
    // helpers read the buffer.
    void Open() {
        DrawEquipmentScreen();
        fg_vbpaste(0, 639, 0, 479, 0, 479);
    }
    static std::pair<int, int> Centre(int n) {
        const EquipRect& r = g_equipSlots[static_cast<size_t>(n)];
        return {(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
    }
    // Runs a whole drag: press at the middle of the source slot, move, release at the given point.
    // A failed ASSERT returns from this helper only; the calling case goes on.
    static void Drop(int source, int x, int y) {
        const auto [cx, cy] = Centre(source);
        EquipMouseDown(cx, cy);
        ASSERT_EQ(g_dragging, 1);
        EquipMouseMove(x, y);
        EquipMouseUp(x, y);
        ASSERT_EQ(g_dragging, 0);
    }
    // Pixels in the item pictures' colours inside a slot.
    static int ItemPixels(int n) {
        const EquipRect& r = g_equipSlots[static_cast<size_t>(n)];
        int count = 0;
        // Adds one for each pixel with a colour from 100 to 199; the comparison's true counts as
        // 1. The callers ask for a minimum where a picture is expected and for 0 where none is.
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x) count += Buffer(x, y) >= 100 && Buffer(x, y) < 200;
        return count;
    }
    static int ItemAt(int slot) { return ItemSlotPtr(&g_ownChar, slot)->itemId; }
    // The statistics block as the host sends it: its last two bytes are those of pack slot 17,
    // after the answer's own change to that slot.
    static Bytes Stats(int32_t health, bool slot17UsedUp = false) {
        // Works on a copy, so building an answer does not change the client's own record before
        // the answer is dispatched.
        CharRecord r = g_ownChar;
        r.health = health;
        if (slot17UsedUp) ClearItemSlot(ItemSlotPtr(&r, 17));
        const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
        return Bytes(bytes + kCharStatsOffset, bytes + kCharStatsOffset + kCharStatsSize);
    }
    // Takes the head by value and appends the tail to that copy, so a message can be written as a
    // short literal followed by a block of record bytes.
    static Bytes Join(Bytes head, const Bytes& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    }
};

TEST_F(Equipment, DrawsTheSlotsThePackAndTheBars) {
    Put(3, 0);      // Short Sword in the weapon hand
    Put(17, 20, 8); // a Healing Elixir in the first pack place
    Put(22, 43);    // a Leather Cap off the visible lines
    // Set to a scrolled position so that the 0 below proves that opening the screen goes back to
    // the top of the pack.
    g_packOffset = 5;
    Open();
    EXPECT_EQ(g_packOffset, 0);
    EXPECT_GT(ItemPixels(3), 40);
    EXPECT_GT(ItemPixels(17), 40);
    EXPECT_EQ(ItemPixels(18), 0);
    // The item pictures' colours come from the lantern's palette, 198 nearly white.
    EXPECT_EQ(g_workPalette[198 * 3], 254);
    // Health 30 of 60 fills 43 pixels of its bar from x 331.
    EXPECT_EQ(CountBuffer(329, 421, 38, 38, 244), 43);
    EXPECT_EQ(Buffer(331 + 42, 38), 244);
    EXPECT_EQ(Buffer(331 + 43, 38), 252);
}

// The length is value * 87 / maximum, cut down to a whole number. It is 0 when the value or the
// maximum is not positive, and stops at 91 for values above the maximum: 100 of 60 would give 145.
TEST_F(Equipment, BarLengths) {
    struct Case {
        int64_t value, maximum;
        int length;
    };
    const Case cases[] = {
        {30, 60, 43},
        {60, 60, 87},
        {0, 60, 0},
        {-5, 60, 0},
        {5, 0, 0},
        {5, -1, 0},
        {100, 60, 91},
        {1, 1000, 0},
        {2000000000, 2100000000, 82}, // 32 bits would overflow the product
        {2147483647, 2147483647, 87},
        {2147483647, 1, 91},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EquipBarLength(c.value, c.maximum), c.length) << c.value << "/" << c.maximum;
    // The same large pair goes through the drawing as well, so that the wide product is checked
    // there and not only in the helper: 2000000000 * 87 / 2100000000 is 82.
    g_ownChar.health = 2000000000;
    g_ownChar.maxHealth = 2100000000;
    DrawEquipStats(0);
    EXPECT_EQ(CountBuffer(329, 421, 38, 38, 244), 82);
}

// Each row makes one drag and says where the item must end up. A refused drop leaves the record
// alone, sends nothing and redraws the item at its source; an accepted one changes the record at
// once and tells the host. Class and level matter for wearing an item, not for moving it within
// the pack.
TEST_F(Equipment, DropsByKindTargetAndClassLevel) {
    struct Case {
        const char* what;
        int item, charClass, classLevel;
        int source, x, y;    // the release
        int target;          // the item slot it lands in, or -1 when it goes back
        const char* message; // the last text, "" for the pick-up line alone
    };
    const int armourX = 380, armourY = 120; // drop point (390, 118) in the armour slot
    // For these items the drop point is 10 right of and 2 above the release, so (30, 120) becomes
    // (40, 118), on the second pack line, slot 18.
    const std::vector<Case> cases = {
        {"helm on armour", 43, 0, 0, 17, armourX, armourY, -1, "That item does not go there."},
        {"helm on a pack line at level 0", 43, 0, 0, 17, 30, 120, 18, ""},
        {"helm on the helm slot", 43, 0, 0, 17, 460, 60, 0, ""},
        {"Extreme Plate for a Scout", 176, 2, 30, 17, armourX, armourY, -1,
         "You are not yet powerful enough to use that item."},
        {"Extreme Plate for a Scout, to the pack", 176, 2, 30, 17, 30, 120, 18, ""},
        {"Extreme Plate for a Warrior of 25", 176, 0, 25, 17, armourX, armourY, 1, ""},
        {"outside every slot", 43, 0, 0, 17, 620, 10, -1, "That item does not go there."},
        {"the exit is no target", 43, 0, 0, 17, 360, 450, -1, "That item does not go there."},
        // A ring's drop point is (x + 12, y + 6): (422, 406) is ring slot 9, (420, 398) none.
        {"a ring by its own drop point", 26, 0, 0, 17, 410, 400, 9, ""},
        {"a sword by the ring's place", 0, 0, 0, 17, 410, 400, -1, "That item does not go there."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetCharacter();
        g_ownChar.charClass = static_cast<uint8_t>(c.charClass);
        // Zeroes the levels of all classes first, so that only the row's own class can satisfy an
        // item's demand.
        for (int16_t& l : g_ownChar.classLevels) l = 0;
        g_ownChar.classLevels[c.charClass] = static_cast<int16_t>(c.classLevel);
        Put(c.source, c.item);
        Open();
        // Clearing comes after Open and before the drag, so what is read below was caused by the
        // drag alone.
        ClearChatHistory();
        ForgetSent();
        Drop(c.source, c.x, c.y);
        if (c.target < 0) {
            EXPECT_EQ(ItemAt(c.source), c.item);
            // The single byte 0xFF stands for nothing sent since ForgetSent.
            EXPECT_EQ(LastSent(), Bytes{0xFF});
            EXPECT_GT(ItemPixels(c.source), 20); // drawn back at its place
        } else {
            EXPECT_EQ(ItemAt(c.source), -1);
            EXPECT_EQ(ItemAt(c.target), c.item);
            // The move request names the source slot, the target slot and the item number, low
            // byte first. Extreme Plate, 176, goes out as 0xB0, 0.
            EXPECT_EQ(
                LastSent(),
                (Bytes{0x36, static_cast<uint8_t>(c.source), static_cast<uint8_t>(c.target),
                       static_cast<uint8_t>(c.item & 0xFF), static_cast<uint8_t>(c.item >> 8)}));
            EXPECT_EQ(ItemPixels(c.source), 0);
        }
        const std::string pickUp = std::string("You pick up the ") + ItemName(c.item) + ".";
        // An empty message in the table means that the drop itself added no line, so the line from
        // the pick-up is still the last.
        EXPECT_EQ(LastMessage(), *c.message ? c.message : pickUp);
        EXPECT_EQ(g_exitMessage, nullptr);
    }
}

// (460, 60) is the helm slot, where the Leather Cap would fit if item 44 were not already there.
// Unlike a wrong slot, an occupied one gives no explanation: the pick-up line stays the last.
TEST_F(Equipment, OccupiedTargetsSendTheItemBackWithoutAWord) {
    Put(17, 43);
    Put(0, 44);
    Open();
    ForgetSent();
    Drop(17, 460, 60);
    EXPECT_EQ(ItemAt(17), 43);
    EXPECT_EQ(ItemAt(0), 44);
    EXPECT_EQ(LastSent(), Bytes{0xFF});
    EXPECT_EQ(LastMessage(), "You pick up the Leather Cap.");
}

TEST_F(Equipment, TheSaleBoxSellsWhatIsHeld) {
    Put(19, 20, 5);
    // An unusual value, so that its appearance in the request shows that the byte is copied from
    // the record.
    ItemSlotPtr(&g_ownChar, 19)->spare = 9;
    Open();
    Drop(19, 570, 450);
    // The request holds slot 19, item 20 as two bytes, and then the rest of the slot's contents,
    // with the 5 uses and the spare byte 9 at the end.
    EXPECT_EQ(LastSent(), (Bytes{0x38, 19, 20, 0, 17, 5, 0, 9}));
    EXPECT_EQ(ItemAt(19), -1);
    EXPECT_EQ(ItemPixels(19), 0);
}

// The host can change a slot while its item hangs on the mouse. On release the client has to
// compare what it holds with what the record holds now, otherwise it would move or sell an item
// that is no longer there.
TEST_F(Equipment, WhatTheHostChangedDuringTheDragIsNotMovedOrSold) {
    // A refresh puts another item where the held one was: the drop moves nothing.
    Put(17, 43);
    Open();
    const auto [cx, cy] = Centre(17);
    EquipMouseDown(cx, cy);
    // A full copy of the character with only slot 17 changed from 43 to 44, sent back as a refresh
    // after the two bytes 0x3E, 0.
    CharRecord refreshed = g_ownChar;
    ItemSlotPtr(&refreshed, 17)->itemId = 44;
    Bytes refresh = {0x3E, 0};
    const auto* bytes = reinterpret_cast<const uint8_t*>(&refreshed);
    refresh.insert(refresh.end(), bytes, bytes + kCharRecordSize);
    Dispatch(refresh);
    ForgetSent();
    // This release would put the cap in slot 18 in an ordinary drag. Slot 17 now holds 44, so
    // nothing moves and nothing is sent.
    EquipMouseUp(30, 120);
    EXPECT_EQ(LastSent(), Bytes{0xFF});
    EXPECT_EQ(ItemAt(17), 44);
    EXPECT_EQ(ItemAt(18), -1);
    EXPECT_GT(ItemPixels(17), 20); // the source shows what its record holds

    // A potion used up while held: the sale box sells nothing.
    ResetCharacter();
    Put(17, 20, 1);
    Open();
    EquipMouseDown(cx, cy);
    // The answer says that slot 17 is used up and carries an emptied slot. The statistics are
    // built with slot 17 cleared too, because their last two bytes belong to it and would
    // otherwise bring back old contents.
    Dispatch(Join({0x3B, 1, 1, 17, 0, 0xFF, 0xFF, 0, 0, 0}, Stats(40, true)));
    EXPECT_EQ(ItemAt(17), -1);
    ForgetSent();
    EquipMouseUp(570, 450);
    EXPECT_EQ(LastSent(), Bytes{0xFF});
    EXPECT_EQ(ItemPixels(17), 0);
}

// The image position follows the mouse with y moved down by 28, and is held at 590 across and 478
// down at most. This applies to the press itself, before any movement.
TEST_F(Equipment, ThePressKeepsTheImageOnTheScreen) {
    struct Case {
        int slot, x, y;
        int dragX, dragY;
    };
    // A press at y 465 would give 493 and is held at 478; x 621 is held at 590, while its y goes
    // from 200 to 228. The last row meets no limit: 32 becomes 60.
    const Case cases[] = {
        {16, 520, 465, 520, 478}, // the lowest ring: the image stays above row 479
        {7, 621, 200, 590, 228},
        {0, 460, 32, 460, 60},
    };
    for (const Case& c : cases) {
        ResetCharacter();
        Put(c.slot, c.slot == 16 ? 26 : (c.slot == 7 ? 30 : 43));
        Open();
        EquipMouseDown(c.x, c.y);
        ASSERT_EQ(g_dragging, 1) << c.slot;
        EXPECT_EQ(g_dragX, c.dragX);
        EXPECT_EQ(g_dragY, c.dragY);
        // Far outside the screen both limits apply at once, the same ones as for the press.
        EquipMouseMove(700, 600);
        EXPECT_EQ(g_dragX, 590);
        EXPECT_EQ(g_dragY, 478);
        EquipMouseUp(700, 600);
    }
}

// A right click uses a potion in whatever slot it lies: the client takes one use off at once and
// tells the host the slot and the item. A flask only reports its remaining uses, and only from the
// weapon hand. Other items do nothing.
TEST_F(Equipment, RightClicks) {
    struct Case {
        const char* what;
        int slot, item, uses;
        Bytes sent; // {0xFF} for nothing
        int usesAfter;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a potion", 17, 20, 8, {0x3B, 17, 20, 0}, 7, ""},
        {"a potion worn as a ring", 9, 20, 3, {0x3B, 9, 20, 0}, 2, ""},
        {"a flask in the weapon hand", 3, 61, 12, {0xFF}, 12, "Pyrophoric Oil (12 uses left)"},
        {"a flask in the pack", 17, 61, 12, {0xFF}, 12, ""},
        {"a sword", 3, 0, 0, {0xFF}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetCharacter();
        Put(c.slot, c.item, c.uses);
        Open();
        ClearChatHistory();
        ForgetSent();
        const auto [cx, cy] = Centre(c.slot);
        EquipRightClick(cx, cy);
        EXPECT_EQ(LastSent(), c.sent);
        EXPECT_EQ(ItemSlotPtr(&g_ownChar, c.slot)->uses, c.usesAfter);
        EXPECT_EQ(LastMessage(), c.message);
    }
    // Nothing held is used.
    ResetCharacter();
    Put(17, 20, 8);
    Put(18, 20, 8);
    Open();
    // While slot 17 is being dragged, a right click on the potion in slot 18 must be ignored too,
    // not just one on the held item.
    EquipMouseDown(Centre(17).first, Centre(17).second);
    ForgetSent();
    EquipRightClick(Centre(18).first, Centre(18).second);
    EXPECT_EQ(LastSent(), Bytes{0xFF});
    // Releasing over the source ends the drag, so no held item is carried out of this case.
    EquipMouseUp(Centre(17).first, Centre(17).second);
}

TEST_F(Equipment, ThePackScrollsFrom0To17) {
    Put(36, 43);
    Open();
    EquipMouseDown(296, 20); // up at 0: nothing
    EXPECT_EQ(g_packOffset, 0);
    // Twenty presses are three more than the offset can take; the extra ones must leave it at 17.
    for (int i = 0; i < 20; ++i) EquipMouseDown(296, 220);
    EXPECT_EQ(g_packOffset, 17);
    EXPECT_GT(ItemPixels(19), 20); // place 20 shows on the last line
    EXPECT_EQ(PackSlotIndex(19), 36);
    // The bar's marker sits at its bottom.
    EXPECT_EQ(Buffer(292, 197), 255);
    EquipMouseDown(296, 20);
    EXPECT_EQ(g_packOffset, 16);
}

TEST_F(Equipment, LeavingGoesBackToWhereTheScreenWasOpened) {
    struct Case {
        int previous, after;
        bool ownLog; // the screen puts up its own message log
    };
    const Case cases[] = {{SCR_BATTLE, SCR_BATTLE, true},
                          {SCR_DUNGEON, SCR_DUNGEON, true},
                          {SCR_ARENA_BATTLE, SCR_ARENA_BATTLE, false},
                          {SCR_TRAINING_GROUND, SCR_TRAINING_GROUND, false}};
    for (const Case& c : cases) {
        g_currentScreen = SCR_EQUIPMENT;
        g_previousScreen = c.previous;
        // Leaving takes the chat box away, so every pass makes its own, in the same place.
        DeleteChatBox();
        CreateChatBox(6, 307, 247, 472);
        // The left text edge identifies the equipment screen's box. A log put up by the next
        // screen is recognised by having a different one.
        const int chatLeft = g_textWindow->TextLeft();
        Put(3, 11); // an axe: the attack type follows it
        // Reset on every pass; otherwise the 7 from the pass before would satisfy the check even
        // if leaving no longer worked it out.
        g_attackType = 0;
        g_lastWeaponKind = -1;
        Open();
        LeaveEquipScreen();
        EXPECT_EQ(g_currentScreen, c.after) << c.previous;
        // The equipment screen's chat box is gone.
        if (c.ownLog) {
            ASSERT_NE(g_textWindow, nullptr);
            EXPECT_NE(g_textWindow->TextLeft(), chatLeft);
        } else {
            EXPECT_EQ(g_textWindow, nullptr);
        }
        EXPECT_EQ(g_attackType, 7); // Chop
        // The record is not reset between passes, so a bonus that still reads 1 in the last one
        // shows that worn items are counted afresh and not added again.
        EXPECT_EQ(g_ownChar.strengthBonus, 1);
    }
    // Not while an item is held.
    g_currentScreen = SCR_EQUIPMENT;
    g_previousScreen = SCR_TRAINING_GROUND;
    Put(17, 43);
    Open();
    EquipMouseDown(Centre(17).first, Centre(17).second);
    // Both ways out are tried with the cap in hand, the press on the exit and the direct call, and
    // neither may change the screen.
    EquipMouseDown(Centre(EQUIP_SLOT_EXIT).first, Centre(EQUIP_SLOT_EXIT).second);
    LeaveEquipScreen();
    EXPECT_EQ(g_currentScreen, SCR_EQUIPMENT);
}

// The client has already moved the item when this answer comes, so success needs no text. A
// refusal has its reason in byte 6: 0 to 3 give a chat line, while 4 ends the program with a
// message. An answer that stops before byte 6 is ignored.
TEST_F(Equipment, MoveAnswers) {
    struct Case {
        Bytes message;
        const char* shown;
        const char* exit;
    };
    const std::vector<Case> cases = {
        {{0x36, 1}, "", nullptr},
        {{0x36, 0, 0, 0, 0, 0, 0}, "**ERROR** HOST>Invalid Desitnation Slot for Item.", nullptr},
        {{0x36, 0, 0, 0, 0, 0, 1}, "**ERROR** HOST>Improper Item Destination Slot.", nullptr},
        {{0x36, 0, 0, 0, 0, 0, 2},
         "**ERROR** HOST>Desitnation Item Slot allready occupied.",
         nullptr},
        {{0x36, 0, 0, 0, 0, 0, 3},
         "**ERROR** HOST>Source Item slot does not contain specified item.",
         nullptr},
        {{0x36, 0, 0, 0, 0, 0, 4}, "", "Unspecified Item Movement Error From Host."},
        {{0x36, 0, 0, 0, 0, 0}, "", nullptr}, // too short to hold the reason
    };
    for (const Case& c : cases) {
        ClearExit();
        ClearChatHistory();
        Dispatch(c.message);
        EXPECT_EQ(LastMessage(), c.shown);
        // EXPECT_STREQ accepts two null pointers as equal, so a null exit in the table demands
        // that no exit message was set. Texts are compared letter for letter.
        EXPECT_STREQ(g_exitMessage, c.exit);
    }
}

TEST_F(Equipment, UseAnswers) {
    // Used up on a visible pack line: drawn empty, the record emptied, the statistics taken.
    Put(18, 20, 1);
    Open();
    ASSERT_GT(ItemPixels(18), 20);
    // The answer's bytes are the code, whether the item was used, whether it is used up, the slot,
    // six bytes for the slot's new contents, and then the statistics.
    Dispatch(Join({0x3B, 1, 1, 18, 0, 0xFF, 0xFF, 0, 0, 0}, Stats(55)));
    EXPECT_EQ(ItemAt(18), -1);
    EXPECT_EQ(ItemPixels(18), 0);
    EXPECT_EQ(g_ownChar.health, 55);
    // 55 * 87 / 60 is 79.75, so 79 pixels; the bar is redrawn by the answer without opening the
    // screen again.
    EXPECT_EQ(CountBuffer(329, 421, 38, 38, 244), 55 * 87 / 60);

    // Not used up: the host's slot is taken.
    Put(17, 20, 8);
    // The client still counts 8 uses here and the host says 6: the host's number wins.
    Dispatch(Join({0x3B, 1, 0, 17, 17, 20, 0, 6, 0, 0}, Stats(57)));
    EXPECT_EQ(ItemSlotPtr(&g_ownChar, 17)->uses, 6);
    EXPECT_EQ(g_ownChar.health, 57);

    // Nothing to do, too short, or a slot that does not exist.
    Dispatch({0x3B, 0});
    EXPECT_EQ(g_ownChar.health, 57);
    Bytes shortUse = Join({0x3B, 1, 0, 17, 17, 20, 0, 5, 0, 0}, Stats(1));
    // One missing byte is enough to drop the whole answer. Neither the 5 uses nor the health of 1
    // may be taken, because a half-applied answer would leave the slot and the statistics out of
    // step.
    shortUse.pop_back();
    Dispatch(shortUse);
    EXPECT_EQ(g_ownChar.health, 57);
    EXPECT_EQ(ItemSlotPtr(&g_ownChar, 17)->uses, 6);
    EXPECT_EQ(g_exitMessage, nullptr);
    // The pack ends at slot 36, so slot 40 stops the program, and it does so before the statistics
    // are copied.
    Dispatch(Join({0x3B, 1, 0, 40, 17, 20, 0, 5, 0, 0}, Stats(1)));
    EXPECT_STREQ(g_exitMessage, "Item Usage Error #4 - Please report this occurance to Quorvex.");
    EXPECT_EQ(g_ownChar.health, 57);
}

// Covers three kinds of answer: 0x3F gives an item, 0x40 takes one away and 0x2F answers a request
// for the next level. In each, byte 1 tells success from refusal, and the length is checked before
// later bytes are relied on.
TEST_F(Equipment, GiveRevokeAndLevelAnswers) {
    struct Case {
        Bytes message;
        const char* shown;
        const char* exit;
    };
    // The item number is in bytes 3 and 4, and the last byte is the slot it goes to, here 20, a
    // free pack place.
    const Bytes given = {0x3F, 1, 8, 43, 0, 0, 0, 0, 20};
    Bytes shortGiven = given;
    shortGiven.pop_back();
    // The experience still needed comes low byte first: 0xA0, 0x0F is 0x0FA0, or 4000. In the
    // refusal at the end of the table 0xE8, 0x03 is 1000.
    Bytes granted = Join({0x2F, 1, 0xA0, 0x0F, 0, 0}, Stats(50));
    Bytes shortGranted = granted;
    shortGranted.pop_back();
    // A gift to slot 37 is one past the last slot; a gift to 17 meets the item put there before
    // each row. Refused gifts have their reason in byte 4, refused revokes in byte 5, so a
    // five-byte revoke refusal has none and is ignored.
    const std::vector<Case> cases = {
        {given, "You find: Leather Cap!", nullptr},
        {shortGiven, "", nullptr},
        {{0x3F, 1, 8, 43, 0, 0, 0, 0, 37},
         "",
         "Error giving item #22, please report this occurance to Quorvex."},
        {{0x3F, 1, 8, 43, 0, 0, 0, 0, 17},
         "",
         "Error giving item #24, please report this occurance to Quorvex."},
        {{0x3F, 0, 43, 0, 0},
         "There is a Leather Cap here but you don't have any room to carry it.",
         nullptr},
        {{0x3F, 0, 43, 0, 1},
         "",
         "Error giving item #65, please report this occurance to Quorvex."},
        {{0x3F, 0, 43, 0, 2},
         "You can't have a(n) Leather Cap because.... well... we're not exactly sure, please "
         "report this occurance.",
         nullptr},
        {{0x40, 1, 0, 43, 0}, "Your Leather Cap disappears!", nullptr},
        {{0x40, 1, 0, 0xFE, 0}, "", "Invalid Revoke response from server - Item token invalid."},
        {{0x40, 0, 0, 0, 0, 0},
         "",
         "Item Revoke Error Reported by server(Inv IN). Please report this occurance to Quorvex."},
        {{0x40, 0, 0, 0, 0, 1},
         "",
         "Item Revoke Error Reported by server(SL Vac). Please report this occurance to Quorvex."},
        {{0x40, 0, 0, 0, 0, 2},
         "",
         "Item Revoke Error Reported by server(INC ICls). Please report this occurance to "
         "Quorvex."},
        {{0x40, 0, 0, 0, 0, 3},
         "",
         "Item Revoke Error Reported by server(IV SLT). Please report this occurance to Quorvex."},
        {{0x40, 0, 0, 0, 0, 4},
         "",
         "Item Revoke Error from server. Please report this occurance to Quorvex."},
        {{0x40, 0, 0, 0, 0}, "", nullptr}, // too short to hold the reason
        {granted,
         "Congratulations! You reached the next level of proficiency!  You require 4000 "
         "experience points to achieve the next level.",
         nullptr},
        {shortGranted, "", nullptr},
        {{0x2F, 0, 0xE8, 0x03, 0, 0},
         "You are not yet ready to claim the next level of proficiency.  You require 1000 more "
         "experience points to achieve the next level.",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ResetCharacter();
        // Occupies slot 17, which the row with error #24 needs in order to fail.
        Put(17, 44);
        ClearExit();
        ClearChatHistory();
        Dispatch(c.message);
        EXPECT_EQ(LastMessage(), c.shown);
        EXPECT_STREQ(g_exitMessage, c.exit);
    }
    // The gift lands in its slot and counts once worn; a granted level takes the statistics.
    ResetCharacter();
    // The last byte is 0, the helm slot, so the cap is worn on arrival and its bonus must show
    // without any further step.
    Dispatch({0x3F, 1, 8, 43, 0, 0, 0, 0, 0});
    EXPECT_EQ(ItemAt(0), 43);
    EXPECT_EQ(g_ownChar.strengthBonus, 1);
    Dispatch(granted);
    EXPECT_EQ(g_ownChar.health, 50);
}

} // namespace
