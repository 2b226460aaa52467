// Every sender's bytes, decoded from the frame the link built with the host's own codec.
#include "link/senders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/login_state.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "link/dispatch.h"
#include "link_support.h"
#include "platform/headless/headless.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One row of the layout table: name only labels a failure, and payload is the whole expected
// message, starting with its opcode byte.
struct SenderCase {
    const char* name;
    std::function<void()> send;
    Bytes payload;
};

// Head is taken by value, so the caller's bytes stay as they were. The text goes in without a
// terminating NUL; a row that expects one, or zero padding, has to pass it in the text or the
// tail. WithText({0x29}, "Al", {0, 0}) gives 0x29, 'A', 'l', 0, 0.
Bytes WithText(Bytes head, const std::string& text, Bytes tail = {}) {
    head.insert(head.end(), text.begin(), text.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Sets the globals that the position messages are built from. The four values differ, so two
// swapped fields would show up as a wrong payload.
void SetPosition() {
    g_dungeonX = 10;
    g_dungeonY = 20;
    g_dungeonLevel = 3;
    g_facing = 2;
}

// Each row is sent and its payload compared whole, so a missing, extra or misplaced byte fails
// under the row's name. The position rows (PlrMove, PlrEnter, PlrPlace) depend on SetPosition
// having run first.
TEST(Senders, EveryLayout) {
    headless::Install();
    SetPosition();
    // Every byte has its own value, so a shifted or shortened copy can't pass. The PtyTrigger row
    // captures this array by reference, which works because the array outlives the loop that calls
    // the row.
    const uint8_t context[32] = {1,  2,  3,  0x7F, 0xE0, 0xC0, 7,  8,  9,  10, 11,
                                 12, 13, 14, 15,   16,   17,   18, 19, 20, 21, 22,
                                 23, 24, 25, 26,   27,   28,   29, 30, 31, 32};
    // The expected trigger message is the opcode 0x60 followed by the 32 context bytes unchanged,
    // 33 bytes in all.
    Bytes trigger = {0x60};
    trigger.insert(trigger.end(), std::begin(context), std::end(context));
    // Numbers wider than a byte travel low byte first: ItemUse's 300 is 0x012C and goes out as
    // 0x2C, 1. Negative ones are two's complement, so -2 becomes 0xFE, 0xFF, 0xFF, 0xFF. Fixed
    // text fields are cut or zero-filled: in Login the name takes 16 bytes, the id is cut to 10
    // and the password filled to 10. Argument order is not always wire order, as ArenaMissile(9,
    // 10, 11) sends 10, 11, 9. HealthChange and EssenceChange with a flag of 1 leave the amount
    // out altogether.
    const std::vector<SenderCase> cases = {
        {"PlrMove", [] { MVDUPlrMove(); }, {0x00, 10, 20, 3, 2}},
        {"Login", [] { MVDULogin("Hero", "loginidlonger", "pw"); },
         WithText(
             WithText(WithText({0x01}, std::string("Hero") + std::string(12, '\0')), "loginidlon"),
             std::string("pw") + std::string(8, '\0'), {0, 0xD1, 0xD5, 0x28})},
        {"TextMsg", [] { MVDUTextMsg("hi"); }, {0x02, 0, 'h', 'i', 0}},
        {"PlrEnter", [] { MVDUPlrEnter(); }, {0x0F, 10, 20, 3, 2}},
        {"PlrLeave", [] { MVDUPlrLeave(); }, {0x10, 0, 0, 0, 0}},
        {"TavSong", [] { MVDUTavSong(4); }, {0x17, 4, 0, 0, 0}},
        {"TavEntry", [] { MVDUTavEntry(9); }, {0x1A, 0, 0, 0, 0, 9}},
        {"TavSeat", [] { MVDUTavSeat(25); }, {0x1D, 25, 0, 0, 0}},
        {"TavExit", [] { MVDUTavExit(); }, {0x21, 0, 0, 0, 0}},
        {"CharList", [] { MVDUCharList(); }, {0x28}},
        {"CharSelect", [] { MVDUCharSelect("Ann"); }, {0x29, 'A', 'n', 'n', 0, 0}},
        {"CharDelete", [] { MVDUCharDelete("Bo"); }, {0x2A, 'B', 'o', 0, 0}},
        {"CharCreate", [] { MVDUCharCreate("Zizzlewick the Bold", 4, 6, 1, 3); },
         WithText({0x2B, 4, 6, 1, 3, 0, 0, 0, 0}, "Zizzlewick", Bytes(8, 0))},
        {"CharPortrait", [] { MVDUCharPortrait(7); }, {0x2D, 7, 0, 0, 0, 0}},
        {"LevelUp", [] { MVDULevelUp(); }, {0x2F}},
        {"PlrPlace", [] { MVDUPlrPlace(); }, {0x30, 10, 20, 3, 2}},
        {"HealthChange", [] { MVDUHealthChange(-2, 0); }, {0x32, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"HealthChangeFull", [] { MVDUHealthChange(12345, 1); }, {0x32, 1}},
        {"EssenceChange", [] { MVDUEssenceChange(0x01020304, 0); }, {0x33, 0, 4, 3, 2, 1}},
        {"EssenceChangeFull", [] { MVDUEssenceChange(0, 1); }, {0x33, 1}},
        {"ItemMove", [] { MVDUItemMove(3, 20, 0x0102); }, {0x36, 3, 20, 2, 1}},
        {"ItemBuy", [] { MVDUItemBuy(253); }, {0x37, 253, 0}},
        {"ItemSell",
         [] { MVDUItemSell(18, 0x0105, 17, 0xFFFF, 0xAB); },
         {0x38, 18, 5, 1, 17, 0xFF, 0xFF, 0xAB}},
        {"ItemUse", [] { MVDUItemUse(19, 300); }, {0x3B, 19, 0x2C, 1}},
        {"FlagAck", [] { MVDUFlagAck(7199, 1); }, {0x3C, 1, 0x1F, 0x1C}},
        {"FlagAckClear", [] { MVDUFlagAck(8, 0); }, {0x3C, 0, 8, 0}},
        {"ItemGive", [] { MVDUItemGive(0x7F7F); }, {0x3F, 0x7F, 0x7F}},
        {"ItemRevoke", [] { MVDUItemRevoke(3, 12, 4); }, {0x40, 3, 12, 0, 4}},
        {"PtyOpen", [] { MVDUPtyOpen(); }, {0x41}},
        {"PtyClose", [] { MVDUPtyClose(); }, {0x42}},
        {"PtyJoin", [] { MVDUPtyJoin(209); }, {0x46, 209, 0}},
        {"PtyDrop", [] { MVDUPtyDrop(); }, {0x49}},
        {"BatMove", [] { MVDUBatMove(3, 4, 5, 1); }, {0x4F, 0, 3, 4, 5, 1}},
        {"BatMelee", [] { MVDUBatMelee(2); }, {0x4F, 1, 2}},
        {"BatMissile", [] { MVDUBatMissile(6, 7, 8); }, {0x4F, 4, 6, 7, 8}},
        {"BatSpell", [] { MVDUBatSpell(70, 1, 11); }, {0x4F, 5, 70, 0, 1, 11}},
        {"PtyEffect", [] { MVDUPtyEffect(2, 0x0304); }, {0x53, 2, 4, 3}},
        {"PtyPicture", [] { MVDUPtyPicture(5); }, {0x53, 0, 5, 0}},
        {"PtySound", [] { MVDUPtySound(6); }, {0x53, 1, 6, 0}},
        {"PtyMusic", [] { MVDUPtyMusic(7); }, {0x53, 2, 7, 0}},
        {"PtyHeal", [] { MVDUPtyHeal(); }, {0x53, 3, 0, 0}},
        {"PtyRestoreEssence", [] { MVDUPtyRestoreEssence(); }, {0x53, 4, 0, 0}},
        {"PtyDied", [] { MVDUPtyDied(); }, {0x53, 5, 0, 0}},
        {"PtyText", [] { MVDUPtyText(0xA1B2C3D4); }, {0x54, 0xD4, 0xC3, 0xB2, 0xA1}},
        {"AttrChange", [] { MVDUAttrChange(3, -5); }, {0x55, 3, 0xFB, 0xFF}},
        {"SpellLearn", [] { MVDUSpellLearn(42); }, {0x56, 42, 0}},
        {"SpellSell", [] { MVDUSpellSell(42, 29); }, {0x57, 42, 0, 29}},
        {"MailList", [] { MVDUMailList(); }, {0x5A}},
        {"MailRead", [] { MVDUMailRead(0x01020304); }, {0x5B, 4, 3, 2, 1}},
        {"MailDelete", [] { MVDUMailDelete(5); }, {0x5C, 5, 0, 0, 0}},
        {"PointsChange", [] { MVDUPointsChange(-1); }, {0x5E, 0xFF}},
        {"CounterInc", [] { MVDUCounterInc(99); }, {0x5F, 0, 99, 0}},
        {"CounterDec", [] { MVDUCounterDec(0x0100); }, {0x5F, 1, 0, 1}},
        {"CounterSet", [] { MVDUCounterSet(7, 3); }, {0x5F, 2, 7, 0, 3}},
        {"PtyTrigger", [&] { MVDUPtyTrigger(context); }, trigger},
        {"FlagQuery", [] { MVDUFlagQuery(7000); }, {0x61, 0x58, 0x1B, 0, 0}},
        {"MapCellShare", [] { MVDUMapCellShare(2, 24, 25, 5); }, {0x62, 2, 24, 25, 5}},
        {"ScriptCall3", [] { MVDUScriptCall3(0x0203, 9); }, {0x64, 3, 2, 9, 0xFF, 0xFF, 3}},
        {"ScriptCall1", [] { MVDUScriptCall1(1, 4, 5, 6); }, {0x64, 1, 0, 1, 4, 5, 6}},
        {"ScriptSignal", [] { MVDUScriptSignal(); }, {0x65}},
        {"FlagChange", [] { MVDUFlagChange(0x01020304, 1); }, {0x66, 1, 4, 3, 2, 1}},
        {"ItemQuery", [] { MVDUItemQuery(17); }, {0x67, 17, 0, 0, 0}},
        {"CardLobbyEnter", [] { MVDUCardLobbyEnter(); }, {0x68}},
        {"CardLobbyLeave", [] { MVDUCardLobbyLeave(); }, {0x69}},
        {"CardTableJoin", [] { MVDUCardTableJoin(3); }, {0x6A, 3, 0}},
        {"CardTableLeave", [] { MVDUCardTableLeave(); }, {0x6D}},
        {"CardAction", [] { MVDUCardAction(4, 500); }, {0x70, 4, 0xF4, 1, 0, 0}},
        {"ArenaJoin", [] { MVDUArenaJoin(0, 2); }, {0x78, 1, 0, 2}},
        {"ArenaLeave", [] { MVDUArenaLeave(); }, {0x78, 0}},
        {"ArenaMove", [] { MVDUArenaMove(5); }, {0x7A, 5}},
        {"ArenaMelee", [] { MVDUArenaMelee(1); }, {0x7B, 1, 1}},
        {"ArenaMissile", [] { MVDUArenaMissile(9, 10, 11); }, {0x7B, 4, 10, 11, 9}},
        {"ArenaSpell", [] { MVDUArenaSpell(0x0102, 255, 255); }, {0x7B, 5, 2, 1, 255, 255}},
        {"ArenaGameJoin", [] { MVDUArenaGameJoin(77); }, {0x7C, 77, 0}},
        {"ArenaLobbyEnter", [] { MVDUArenaLobbyEnter(); }, {0x7D, 1}},
        {"ArenaLobbyLeave", [] { MVDUArenaLobbyLeave(); }, {0x7D, 0}},
        {"ArenaGameCreate",
         [] { MVDUArenaGameCreate(1, 2, 0x0300, 0x04000000); },
         {0x83, 1, 1, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 4}},
        {"TeamChat", [] { MVDUTeamChat("go", 2); }, {0x7F, 2, 'g', 'o', 0}},
    };
    for (const SenderCase& c : cases) {
        // Leftovers of a long earlier message must not leak into the next one.
        g_sendBuffer.fill(0xAA);
        // The call has to follow the fill: padding that a sender forgets to clear then shows up as
        // 0xAA instead of passing as a lucky zero.
        c.send();
        EXPECT_EQ(linktest::LastPayload(), c.payload) << c.name;
    }
}

// The facing and the block come from the battle, which built them around the party.
TEST(Senders, BattleRequestCarriesTheFacingAndTheBlock) {
    // Counting from 1 makes neighbouring bytes differ and keeps the first one from being zero, so
    // a block that is sent shifted or left blank is caught.
    for (size_t i = 0; i < g_battleBlock.size(); ++i)
        g_battleBlock[i] = static_cast<uint8_t>(i + 1);
    // The arguments take one, four and two bytes, the wider ones low byte first, so 0x0A0B0C0D is
    // sent as 0x0D, 0x0C, 0x0B, 0x0A. The block follows straight after these eight header bytes.
    MVDUBatRequest(2, 0x0A0B0C0D, 0x0102);
    Bytes expected = {0x4B, 2, 0x0D, 0x0C, 0x0B, 0x0A, 2, 1};
    expected.insert(expected.end(), g_battleBlock.begin(), g_battleBlock.end());
    EXPECT_EQ(linktest::LastPayload(), expected);
}

// Text that is too long is cut, not refused, and it still ends in a NUL. The limits differ by
// message, so each one is driven past its own.
TEST(Senders, TextLengthsAreClamped) {
    // The length travels in one byte: 252 characters, the NUL and the two header bytes.
    const std::string longText(400, 'x');
    MVDUTextMsg(longText.c_str());
    Bytes got = linktest::LastPayload();
    // This has to stop the test on failure, because the next lines index up to byte 254. With two
    // header bytes, the 252 kept characters fill bytes 2 to 253 and the NUL is byte 254.
    ASSERT_EQ(got.size(), 255u);
    EXPECT_EQ(got[254], 0);
    EXPECT_EQ(got[253], 'x');
    // Team chat has the same two-byte header and so the same limit; its second argument is carried
    // in byte 1.
    MVDUTeamChat(longText.c_str(), 100);
    got = linktest::LastPayload();
    ASSERT_EQ(got.size(), 255u);
    EXPECT_EQ(got[1], 100);

    // Names: 20 characters for select and delete (kept for the next login), 10 for create.
    const std::string name25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    // The 25 letters are cut to the first 20, A to T, and two zero bytes follow, which makes 23
    // bytes with the opcode.
    MVDUCharSelect(name25.c_str());
    got = linktest::LastPayload();
    EXPECT_EQ(got, WithText({0x29}, name25.substr(0, 20), {0, 0}));
    EXPECT_STREQ(g_loginCharName.data(), name25.substr(0, 20).c_str());
    // Delete stores its name in the same global as select. The shorter name lands on top of 20
    // older letters, so it compares equal only if it was terminated afresh.
    MVDUCharDelete("Al");
    EXPECT_STREQ(g_loginCharName.data(), "Al");
}

// A mail is a fixed 25-byte header, then the subject, then the text, with no NUL between them. The
// header holds the opcode, 20 bytes of recipient and the two lengths, which are what tells a
// reader where the subject ends.
TEST(Senders, MailSendLimits) {
    const std::string subject(150, 's');
    const std::string text = "hello";
    // The recipient's 23 characters are cut to 20 and fill bytes 1 to 20 completely, leaving no
    // room for a NUL. The subject is cut from 150 to 100, so it occupies bytes 25 to 124 and the
    // text starts at byte 125.
    MVDUMailSend("12345678901234567890XYZ", subject.c_str(), text.c_str(), 5);
    Bytes got = linktest::LastPayload();
    ASSERT_EQ(got.size(), 25u + 100 + 5);
    EXPECT_EQ(Bytes(got.begin() + 1, got.begin() + 21), WithText({}, "12345678901234567890"));
    EXPECT_EQ(got[21], 100);
    EXPECT_EQ(got[22], 0);
    EXPECT_EQ(got[23], 5);
    EXPECT_EQ(got[25], 's');
    EXPECT_EQ(got[125], 'h');

    // With the buffer dirtied, the zeros after a short recipient have to be written by this very
    // call.
    g_sendBuffer.fill(0xAA);
    // A negative text length counts as zero, and empty texts add nothing, so only the header is
    // left.
    MVDUMailSend("42", "", "", -3);
    got = linktest::LastPayload();
    Bytes expected = {0x59, '4', '2'};
    // Growing the vector fills bytes 3 to 24 with zeros: the rest of the recipient field and both
    // lengths.
    expected.resize(25, 0);
    EXPECT_EQ(got, expected);
}

// Some senders also change game state that other code reads. Each global here is set to another
// value first, or read after a different key, so the check can only pass if the call wrote it.
TEST(Senders, SideEffects) {
    g_spellShopBusy = 0;
    MVDUSpellSell(1, 0);
    EXPECT_EQ(g_spellShopBusy, 1);
    g_arenaPendingMoves = 0;
    // The counter rises by one for each move sent, so two calls leave 2.
    MVDUArenaMove(1);
    MVDUArenaMove(1);
    EXPECT_EQ(g_arenaPendingMoves, 2);
    // Item and flag queries share one pending key, so the later query replaces the earlier one.
    MVDUItemQuery(123);
    EXPECT_EQ(g_pendingQueryKey, 123u);
    MVDUFlagQuery(456);
    EXPECT_EQ(g_pendingQueryKey, 456u);
    g_loginResult = 0;
    // The result goes to -1 as part of sending, without any answer having arrived.
    MVDULogin("", "id", "pw");
    EXPECT_EQ(g_loginResult, -1);

    // Where the player returns after character select.
    struct Case {
        int current, previousBefore, previousAfter;
    };
    // With no current screen the return point becomes the town map. On character select itself the
    // old value 7 stays, otherwise the player would be sent back to the screen being left. From
    // the guild hall, the current screen becomes the return point.
    for (const Case& c : {Case{SCR_NONE, 5, SCR_TOWN_MAP}, Case{SCR_CHARACTER_SELECT, 7, 7},
                          Case{SCR_GUILD_HALL, 0, SCR_GUILD_HALL}}) {
        g_currentScreen = c.current;
        g_previousScreen = c.previousBefore;
        MVDUCharList();
        EXPECT_EQ(g_previousScreen, c.previousAfter) << c.current;
    }
}

// LastPayload only shows the newest message, so silence is proved with a marker: PtyDrop is sent
// first, and its 0x49 must still be the newest after the three share calls.
TEST(Senders, MapSharesOnlyInAParty) {
    g_inParty = 0;
    MVDUPtyDrop();
    MVDUShareWestWall(1, 2, 3);
    MVDUShareNorthWall(1, 2, 3);
    MVDUShareSquareKind(1, 2, 3);
    EXPECT_EQ(linktest::LastPayload(), Bytes{0x49}) << "nothing was sent";
    g_inParty = 1;
    // The byte after the opcode tells what is shared, 1 for a west wall and 2 for a square kind;
    // the three arguments follow in call order.
    MVDUShareWestWall(1, 2, 3);
    EXPECT_EQ(linktest::LastPayload(), (Bytes{0x62, 1, 1, 2, 3}));
    MVDUShareSquareKind(4, 5, 1);
    EXPECT_EQ(linktest::LastPayload(), (Bytes{0x62, 2, 4, 5, 1}));
}

// Slot 0 leads. When the leader steps, the party slots are walked until the first playerIndex of
// -1, and each player found gets the leader's position in g_userTable.
TEST(Senders, LeaderStepMovesFollowersFirst) {
    SetPosition();
    g_inParty = 1;
    g_ownPartySlot = 0;
    g_party[1].playerIndex = 7;
    g_party[2].playerIndex = 209;
    g_party[3].playerIndex = -1;
    g_party[4].playerIndex = 8; // after the first gap: not moved
    MVDUPlrMove();
    for (int index : {7, 209}) {
        // The rows are found by playerIndex, not by party slot, so slots 1 and 2 lead to rows 7
        // and 209.
        const PlayerRow& row = g_userTable[static_cast<size_t>(index)];
        EXPECT_EQ(row.x, 10);
        EXPECT_EQ(row.y, 20);
        EXPECT_EQ(row.dungeonLevel, 3);
        EXPECT_EQ(row.facing, 2);
    }
    // Slot 4 lies behind the gap in slot 3, so row 8 keeps the x of 0 it is expected to have from
    // the start.
    EXPECT_EQ(g_userTable[8].x, 0);

    // A follower's step moves nobody else.
    g_ownPartySlot = 1;
    // The new x differs from the 10 already in row 7, so a follower moved by mistake would read
    // 11.
    g_dungeonX = 11;
    MVDUPlrMove();
    EXPECT_EQ(g_userTable[7].x, 10);
}

// The level-up message is the marker here: a send of 70000 bytes and one of 0 bytes must both be
// dropped, leaving 0x2F as the newest payload.
TEST(Senders, TooLongForAFrame) {
    MVDULevelUp();
    const std::vector<uint8_t> huge(70000, 1);
    g_link.Send(huge.data(), static_cast<int>(huge.size()));
    g_link.Send(huge.data(), 0);
    EXPECT_EQ(linktest::LastPayload(), Bytes{0x2F}) << "nothing was framed";
}

} // namespace
