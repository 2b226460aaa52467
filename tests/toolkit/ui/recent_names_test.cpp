// The recipient lists: which lines name a recipient and in which list they land, the order by
// use, eviction, and the F-key cycling into the chat entry.
#include "toolkit/ui/recent_names.h"

#include <gtest/gtest.h>

#include <string>

#include "chat_support.h"
#include "link/dispatch.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"

namespace {

// The chat's host message, claimed once in the process before any case runs.
class ChatClaims : public ::testing::Environment {
public:
    void SetUp() override { RegisterChatHostMessages(); }
};
[[maybe_unused]] ::testing::Environment* const kChatClaims =
    ::testing::AddGlobalTestEnvironment(new ChatClaims);

std::string Names(const RecentNames& list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i) out += std::string(list.At(i).name) + ",";
    return out;
}

std::string Input() { return std::string(g_chatInput.data()); }

TEST(RecipientLists, LinesNameRecipientsByTheirForm) {
    struct Case {
        const char* line;
        bool names;
        const char* colon;
        const char* doubleArrow;
        const char* arrow;
    };
    const Case cases[] = {
        {"ziz: hello", true, "ZIZ,", "", ""},
        {">>ziz: hello", true, "", ">>ZIZ,", ""},
        {">ziz hello", true, "", "", ">ZIZ,"},
        {">ann4 hi", true, "", "", ">ANN,"},
        {"  Bob  : hi", true, "BOB,", "", ""},
        // A colon at the start names nobody, but the line still counts as addressed.
        {": hi", true, "", "", ""},
        {"hello there", false, "", "", ""},
        // The first colon beyond the 13th character.
        {"a long sentence: x", false, "", "", ""},
        {"thirteen char: x", false, "", "", ""},
        {"twelve chars: x", true, "TWELVE CHARS,", "", ""},
        {"ab", false, "", "", ""},
    };
    for (const Case& c : cases) {
        g_colonNames.Clear();
        g_doubleArrowNames.Clear();
        g_arrowNames.Clear();
        EXPECT_EQ(NoteRecipient(c.line), c.names) << c.line;
        EXPECT_EQ(Names(g_colonNames), c.colon) << c.line;
        EXPECT_EQ(Names(g_doubleArrowNames), c.doubleArrow) << c.line;
        EXPECT_EQ(Names(g_arrowNames), c.arrow) << c.line;
    }
}

TEST(RecipientLists, OrderByUseMatchOnFourteenCharactersAndEvictTheLeastUsed) {
    chattest::ResetChatState();
    g_colonNames.Add("ann");
    g_colonNames.Add("ziz");
    g_colonNames.Add("Ziz");
    EXPECT_EQ(Names(g_colonNames), "ZIZ,ANN,");
    EXPECT_EQ(g_colonNames.At(0).uses, 2);

    // Only the first 14 characters are kept and compared.
    g_colonNames.Add("abcdefghijklmnOP");
    g_colonNames.Add("ABCDEFGHIJKLMNxy");
    EXPECT_EQ(g_colonNames.Count(), 3);
    EXPECT_EQ(g_colonNames.Find("abcdefghijklmn"), 1);

    for (const char* n : {"c1", "c2", "c3", "c4", "c5", "c6", "c7"}) g_colonNames.Add(n);
    ASSERT_EQ(g_colonNames.Count(), 10);
    const std::string last = g_colonNames.At(9).name;
    g_colonNames.Add("newcomer");
    EXPECT_EQ(g_colonNames.Count(), 10);
    EXPECT_EQ(g_colonNames.Find(last.c_str()), -1);
    EXPECT_GE(g_colonNames.Find("NEWCOMER"), 0);
    EXPECT_EQ(g_colonNames.Find("ZIZ"), 0);

    // A removal keeps the used entries packed at the front.
    g_colonNames.Remove("ANN");
    EXPECT_EQ(g_colonNames.Count(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(g_colonNames.At(i).inUse, 1) << i;
    EXPECT_EQ(g_colonNames.At(9).inUse, 0);
    g_colonNames.Remove("nobody");
    EXPECT_EQ(g_colonNames.Count(), 9);
}

TEST(RecipientLists, GoneRecipientLeavesOnlyItsOwnList) {
    chattest::ResetChatState();
    NoteRecipient("ziz: a");
    NoteRecipient(">>ziz: b");
    NoteRecipient(">ziz c");
    ForgetRecipient("ziz");
    EXPECT_EQ(Names(g_colonNames), "");
    EXPECT_EQ(Names(g_doubleArrowNames), ">>ZIZ,");
    EXPECT_EQ(Names(g_arrowNames), ">ZIZ,");
    ForgetRecipient(">Ziz");
    EXPECT_EQ(Names(g_arrowNames), "");
    ForgetRecipient(">>ZIZ");
    EXPECT_EQ(Names(g_doubleArrowNames), "");
}

TEST(RecipientLists, HostMessageRecipientGoneDropsTheName) {
    chattest::ResetChatState();
    NoteRecipient("ziz: a");
    NoteRecipient(">ann b");
    const uint8_t plain[] = {0x39, 'z', 'i', 'z', 0, 'x'};
    DispatchHostMessage(plain, sizeof plain);
    EXPECT_EQ(Names(g_colonNames), "");
    // A name that runs to the end of the message without its NUL.
    const uint8_t unterminated[] = {0x39, '>', 'A', 'N', 'N'};
    DispatchHostMessage(unterminated, sizeof unterminated);
    EXPECT_EQ(Names(g_arrowNames), "");
    const uint8_t empty[] = {0x39, 0};
    DispatchHostMessage(empty, sizeof empty);
}

struct RecipientKeys : ::testing::Test {
    void SetUp() override { chattest::ResetToolkit(SCR_TOWN_MAP); }
};

TEST_F(RecipientKeys, FunctionKeyWalksFromMostToLeastUsedAndStartsAgain) {
    NoteRecipient("ziz: one");
    NoteRecipient("ann: two");
    NoteRecipient("ziz: three");
    // F1 with the entry closed opens it with the most used name.
    RecipientList(0).CycleToInput();
    EXPECT_TRUE(g_chatEntryOpen);
    EXPECT_EQ(Input(), "ZIZ: ");
    EXPECT_EQ(g_chatInputLength, 5);
    RecipientList(0).CycleToInput();
    EXPECT_EQ(Input(), "ANN: ");
    RecipientList(0).CycleToInput();
    EXPECT_EQ(Input(), "ZIZ: ");
    // Typing goes on behind the name.
    ChatEntryKey('h');
    EXPECT_EQ(Input(), "ZIZ: h");

    // Opening the entry by typing restarts the cycle at the first name.
    ChatEntryKey(27);
    OpenChatEntry('x', 0);
    RecipientList(0).CycleToInput();
    EXPECT_EQ(Input(), "ZIZ: ");
}

TEST_F(RecipientKeys, ArrowFormGetsASpaceAndClearedListDoesNothing) {
    NoteRecipient(">ziz hi");
    RecipientList(2).CycleToInput();
    EXPECT_EQ(Input(), ">ZIZ ");
    ChatEntryKey(27);

    NoteRecipient("ann: hi");
    RecipientList(0).Clear(); // Ctrl+F1
    RecipientList(0).CycleToInput();
    EXPECT_FALSE(g_chatEntryOpen);
    EXPECT_EQ(g_colonNames.Count(), 0);
}

} // namespace
