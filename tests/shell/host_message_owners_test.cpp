// The host messages as their owners claim them at start: the handlers the dispatcher calls, no
// read past any payload, the dropped short and unknown messages, and the shell's text line.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "common/char_record.h"
#include "common/program.h"
#include "link/dispatch.h"
#include "platform/headless/headless.h"
#include "shell/host_message_owners.h"
#include "shell/host_text.h"
#include "toolkit/ui/recent_names.h"
#include "town/cards/cards.h"
#include "town/chars/char_select.h"
#include "town/chars/equipment.h"
#include "town/mail/mail.h"
#include "town/shops/item_shop.h"
#include "town/shops/spell_shop.h"
#include "town/tavern/tavern.h"
#include "world/script/script.h"

namespace {

using Bytes = std::vector<uint8_t>;

class HostMessageOwners : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Install();
        RegisterHostMessageOwners();
    }
};

// The handler column of the dispatcher's table as it stood before the owners claimed their
// types themselves, and the mail's, the card game's and the trade's since they landed: every
// other type is recognised and dropped.
TEST_F(HostMessageOwners, ClaimExactlyTheHandlersTheTableHad) {
    struct Row {
        uint8_t code;
        HostMessageHandler handler;
    };
    const Row kBefore[] = {
        {0x01, HandleResLogin},      {0x02, HandleTextMsg},       {0x27, HandleResPing},
        {0x28, HandleResCharList},   {0x29, HandleResCharSelect}, {0x2B, HandleResCharCreate},
        {0x39, HandleRecipientGone}, {0x3E, HandleCharRefresh},   {0x66, HandleFlagChange},
        {0x58, HandleMailboxNo},     {0x59, HandleResMailSend},   {0x5A, HandleResMailList},
        {0x5B, HandleResMailRead},   {0x5C, HandleResMailDelete}, {0x5D, HandleMailNotify},
    };
    const Row kCards[] = {
        {0x68, HandleCardLobbyEnter},     {0x69, HandleCardLobbyLeave},
        {0x6A, HandleResCardTableJoin},   {0x6B, HandleCardLobbySeatTaken},
        {0x6C, HandleCardLobbySeatFreed}, {0x6E, HandleCardTableSit},
        {0x6F, HandleCardTableExit},      {0x70, HandleCardChoices},
        {0x71, HandleCardGold},           {0x72, HandleCardBet},
        {0x73, HandleCardDeal},           {0x74, HandleCardRound},
    };
    // The shops, the equipment screen's item and level answers, the tavern.
    const Row kTrade[] = {
        {0x37, HandleResItemBuy},   {0x38, HandleResItemSell}, {0x56, HandleResSpellLearn},
        {0x57, HandleResSpellSell}, {0x2F, HandleResLevelUp},  {0x36, HandleResItemMove},
        {0x3B, HandleResItemUse},   {0x3F, HandleResItemGive}, {0x40, HandleResItemRevoke},
        {0x17, HandleTavSong},      {0x1B, HandleResTavEntry}, {0x1C, HandleTavCfgBlk},
        {0x1E, HandleResTavSeat},   {0x1F, HandleTavSit},      {0x20, HandleTavMove},
        {0x21, HandleTavExit},
    };
    for (int code = 0; code < 256; ++code) {
        HostMessageHandler expected = nullptr;
        for (const auto& rows : {std::span<const Row>(kBefore), std::span<const Row>(kCards),
                                 std::span<const Row>(kTrade)})
            for (const Row& row : rows)
                if (row.code == code) expected = row.handler;
        EXPECT_EQ(ClaimedHostMessageHandler(static_cast<uint8_t>(code)), expected) << code;
    }
}

// Every code at every length up to past its minimum, each message in a heap block of exactly
// its size so that the address sanitizer sees any read past the payload.
TEST_F(HostMessageOwners, NoReadPastAnyPayload) {
    for (int code = 0; code < 256; ++code) {
        const HostMessageType* type = FindHostMessageType(static_cast<uint8_t>(code));
        const int top = type != nullptr ? type->minLength + 8 : 12;
        for (int length = 0; length <= top; ++length) {
            for (uint8_t fill : {0x00, 0x01, 0xFF}) {
                auto message = std::make_unique<uint8_t[]>(static_cast<size_t>(length) + 1);
                std::memset(message.get(), fill, static_cast<size_t>(length));
                message[0] = static_cast<uint8_t>(code);
                DispatchHostMessage(length > 0 ? message.get() : nullptr, length);
                DispatchHostMessage(message.get(), length);
            }
        }
    }
}

TEST_F(HostMessageOwners, ShortMessagesAreDroppedUnknownIgnored) {
    // A 1,444-byte refresh is not taken.
    g_ownChar = CharRecord{};
    Bytes refresh(1444, 0x33);
    refresh[0] = 0x3E;
    DispatchHostMessage(refresh.data(), static_cast<int>(refresh.size()));
    EXPECT_EQ(g_ownChar.gold, 0);
    refresh.push_back(0x33);
    DispatchHostMessage(refresh.data(), static_cast<int>(refresh.size()));
    EXPECT_EQ(g_ownChar.gold, 0x33333333);

    g_exitMessage = nullptr;
    g_hostText[0] = 'k';
    const int quits = g_quitGameCount;
    for (const Bytes& m : {Bytes{0x03, 1, 2, 3}, Bytes{0xC8, 0, 0}, Bytes{0x26, 5}, Bytes{0x02, 0},
                           Bytes{0x27}, Bytes{0x66, 1, 0, 0, 0}}) {
        DispatchHostMessage(m.data(), static_cast<int>(m.size()));
    }
    EXPECT_EQ(g_hostText[0], 'k');
    EXPECT_EQ(g_exitMessage, nullptr);
    EXPECT_EQ(g_quitGameCount, quits);
}

TEST_F(HostMessageOwners, TextLineIsBounded) {
    Bytes m(2 + 1500, 'x');
    m[0] = 0x02;
    m[1] = 3;
    DispatchHostMessage(m.data(), static_cast<int>(m.size())); // no NUL at all
    EXPECT_EQ(std::strlen(g_hostText), 999u);
    const Bytes shortText = {0x02, 100, 'h', 'i', 0, 'z', 'z'};
    DispatchHostMessage(shortText.data(), static_cast<int>(shortText.size()));
    EXPECT_STREQ(g_hostText, "hi");
    const Bytes unterminated = {0x02, 0, 'a', 'b', 'c'};
    DispatchHostMessage(unterminated.data(), static_cast<int>(unterminated.size()));
    EXPECT_STREQ(g_hostText, "abc");
}

} // namespace
