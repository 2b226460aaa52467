// The host messages as their owners claim them at start: the handlers the dispatcher calls, no
// read past any payload, the dropped short and unknown messages, and the shell's text line.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "common/char_record.h"
#include "common/login_state.h"
#include "common/program.h"
#include "common/screens.h"
#include "link/dispatch.h"
#include "platform/headless/headless.h"
#include "shell/host_message_owners.h"
#include "shell/host_text.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/popups.h"
#include "toolkit/ui/recent_names.h"
#include "town/cards/cards.h"
#include "town/chars/char_select.h"
#include "town/chars/equipment.h"
#include "town/mail/mail.h"
#include "town/shops/item_shop.h"
#include "town/shops/spell_shop.h"
#include "town/tavern/tavern.h"
#include "world/dungeon/party.h"
#include "world/dungeon/sight.h"
#include "world/dungeon/users.h"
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
// types themselves, and the claims of the groups built since (mail, the card game, the dungeon
// and its scripts, the battle, the trade): every other type is recognised and dropped.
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
    const Row kWorld[] = {
        {0x00, HandlePlrMove},      {0x0F, HandlePlrEnter},     {0x10, HandlePlrLeave},
        {0x60, HandlePtyTrigger},   {0x61, HandleResFlagQuery}, {0x62, HandleMapCellShare},
        {0x67, HandleResItemQuery},
    };
    const Row kParties[] = {
        {0x41, HandlePtyOpen},   {0x42, HandlePtyClose},     {0x43, HandlePtyMemberAdd},
        {0x44, HandlePtyLink},   {0x45, HandlePtyWaitEnd},   {0x46, HandleResPtyJoin},
        {0x47, HandlePtyMove},   {0x48, HandlePtyGroupShow}, {0x49, HandlePtyDrop},
        {0x53, HandlePtyEffect}, {0x54, HandlePtyText},
    };
    const Row kBattle[] = {
        {0x34, HandleBatReward},    {0x4C, HandleBatStart},  {0x4D, HandleBatSpawn},
        {0x4E, HandleBatAddPlayer}, {0x4F, HandleBatTurn},   {0x50, HandleBatAction},
        {0x51, HandleBatOver},      {0x52, HandlePtyVitals},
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
                                 std::span<const Row>(kWorld), std::span<const Row>(kParties),
                                 std::span<const Row>(kBattle), std::span<const Row>(kTrade)})
            for (const Row& row : rows)
                if (row.code == code) expected = row.handler;
        EXPECT_EQ(ClaimedHostMessageHandler(static_cast<uint8_t>(code)), expected) << code;
    }
}

// What a host message can change, as a text to compare: every field a claimed handler writes.
struct Seen {
    std::string text;
    bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Seen& s) { return out << s.text; }

uint32_t Fnv(const void* bytes, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const uint8_t*>(bytes)[i]) * 16777619u;
    return h;
}

struct State {
    int32_t loginResult, connectResult, ownIndex, connectPending;
    std::string hostText, newestLine;
    int32_t historyCount, pingPending, pingSequence, charListCount;
    uint32_t charList, record;
    std::string exit;
    int quits;
    int32_t notice, screen, frameWork, colonNames;

    Seen Text() const {
        std::ostringstream out;
        out << "login " << loginResult << "/" << connectResult << " index " << ownIndex
            << " pending " << connectPending << " | host text '" << hostText << "' history "
            << historyCount << " '" << newestLine << "' | ping " << pingPending << "/"
            << pingSequence << " | list " << charListCount << " " << charList << " | record "
            << record << " | exit '" << exit << "' quits " << quits << " | notice " << notice
            << " screen " << screen << " frame work " << frameWork << " | names " << colonNames;
        return {out.str()};
    }
};

State Look() {
    State s;
    s.loginResult = g_loginResult;
    s.connectResult = g_connectResult;
    s.ownIndex = g_ownPlayerIndex;
    s.connectPending = g_connectPending;
    s.hostText = g_hostText;
    s.historyCount = g_chatHistory.count;
    s.newestLine = g_chatHistory.count > 0 ? g_chatHistory.entries[0].text.get() : "";
    s.pingPending = g_pingPending;
    s.pingSequence = g_pingSequence;
    s.charListCount = g_charListCount;
    s.charList = Fnv(g_charList.data(), g_charList.size());
    s.record = Fnv(&g_ownChar, sizeof g_ownChar);
    s.exit = g_exitMessage ? g_exitMessage : "";
    s.quits = g_quitGameCount;
    s.notice = g_noticeBoxOpen;
    s.screen = g_currentScreen;
    s.frameWork = g_frameWorkOn;
    s.colonNames = g_colonNames.Count();
    return s;
}

// The state each message meets: values no message of the test writes by chance.
constexpr uint8_t kPrimedPing = 5;
const char* const kPrimedName = "\x01\x01\x01";
void Prime() {
    g_loginResult = g_connectResult = 77;
    g_ownPlayerIndex = 123;
    g_connectPending = 1;
    std::strcpy(g_hostText, "primed");
    ClearChatHistory();
    g_pingPending = 1;
    g_pingSequence = kPrimedPing;
    FreeCharList();
    g_ownChar = CharRecord{};
    SetCharFlag(g_ownChar, 0, true);
    g_exitMessage = nullptr;
    CloseNoticeBox();
    g_currentScreen = -1;
    g_frameWorkOn = 0;
    g_colonNames.Clear();
    g_colonNames.Add(kPrimedName);
}

// What the owner of the code does with a message of that length, every byte after the type
// byte being fill, seen from the primed state: nothing below the type's smallest length or
// without an owner; null for an owner whose work lies beyond these fields (the shops', the
// tavern's and the card table's answers, which their own tests follow).
std::optional<State> Expected(State e, uint8_t code, uint8_t fill, int length) {
    const HostMessageType* type = FindHostMessageType(code);
    if (type == nullptr || type->direction == HostDirection::ToHost || length < type->minLength)
        return e;
    switch (code) {
    case 0x01: // ResLogin: a refusal, or the index at 4..5 when accepted
        e.loginResult = e.connectResult = fill;
        if (fill == 0) {
            if (length >= 6)
                e.ownIndex = 0;
            else
                e.loginResult = e.connectResult = kLoginResultBadAnswer;
        }
        e.connectPending = 0;
        break;
    case 0x02: // TextMsg: the text after the class byte, to the end or its NUL
        e.hostText = fill == 0 ? "" : std::string(size_t(std::min(length - 2, 999)), char(fill));
        e.historyCount = 1;
        e.newestLine = e.hostText;
        break;
    case 0x27: // ResPing of another sequence
        e.pingPending = 0;
        e.pingSequence = 0;
        e.historyCount = 1;
        e.newestLine = "ERROR: Overlapping Ping Response Received.";
        break;
    case 0x28: { // ResCharList: as many names as the count says and the message holds
        const int count = std::min<int>(fill, (length - 2) / 21);
        const std::vector<uint8_t> names(size_t(count) * 21, fill);
        e.charListCount = count;
        e.charList = Fnv(names.data(), names.size());
        e.screen = SCR_CHARACTER_SELECT;
        e.frameWork = 1;
        break;
    }
    case 0x29: // ResCharSelect of any length but the record's: the program ends
        e.exit = fill == 0 && length >= 2
                     ? "Abnormal Termination: Character requested does not exist."
                     : "Abnormal Termination: Character structure out of sync with host.";
        e.quits += 1;
        break;
    case 0x2B: e.notice = 1; break; // ResCharCreate
    case 0x39:                      // RecipientGone: the name ends with the message
        if (fill == 1 && length - 1 == int(std::strlen(kPrimedName))) e.colonNames = 0;
        break;
    case 0x3E: { // CharRefresh: the record after two bytes
        std::vector<uint8_t> record(sizeof(CharRecord), fill);
        e.record = Fnv(record.data(), record.size());
        break;
    }
    case 0x5D: // MailNotify: the sender's name of 20 bytes
        e.historyCount = 1;
        e.newestLine = "** " + (fill == 0 ? std::string() : std::string(20, char(fill))) +
                       " just sent you mail!";
        break;
    case 0x6A: // ResCardTableJoin: refused, or a seat the table does not have
        if (fill != 1) {
            e.historyCount = 1;
            e.newestLine = "Sorry, that table has become full. Please try another table.";
        }
        break;
    case 0x66: // FlagChange: only flag numbers of the record
        if (fill == 0) {
            CharRecord r{};
            e.record = Fnv(&r, sizeof r);
        }
        break;
    default:
        if (ClaimedHostMessageHandler(code)) return std::nullopt;
        break;
    }
    return e;
}

// Every code at every length up to past its minimum, and what each message did. Each goes once
// in a heap block of exactly its size, so that the address sanitizer sees any read past the
// payload, and once followed by a byte that no message holds, so that a handler reading past
// its message does something else than expected in any build.
TEST_F(HostMessageOwners, NoReadPastAnyPayload) {
    for (int code = 0; code < 256; ++code) {
        const HostMessageType* type = FindHostMessageType(static_cast<uint8_t>(code));
        const int top = type != nullptr ? type->minLength + 8 : 12;
        for (int length = 0; length <= top; ++length) {
            for (uint8_t fill : {0x00, 0x01, 0xFF}) {
                for (bool trailer : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "code " << code << " length " << length << " fill " << int(fill)
                                 << " trailer " << trailer);
                    const size_t block = size_t(std::max(length, 1)) + (trailer ? 1 : 0);
                    auto message = std::make_unique<uint8_t[]>(block);
                    std::memset(message.get(), 'Z', block);
                    std::memset(message.get(), fill, static_cast<size_t>(length));
                    message[0] = static_cast<uint8_t>(code);
                    Prime();
                    const State primed = Look();
                    DispatchHostMessage(nullptr, length);
                    EXPECT_EQ(Look().Text(), primed.Text());
                    DispatchHostMessage(message.get(), length);
                    const std::optional<State> expected =
                        length > 0 ? Expected(primed, uint8_t(code), fill, length) : primed;
                    if (expected) {
                        EXPECT_EQ(Look().Text(), expected->Text());
                    }
                }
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
