// The purchase list of the black smith and the wizards' study, and the host's answers to
// purchases and sales.
#include "town/shops/item_shop.h"

#include <string>
#include <vector>

#include "toolkit/ui/message_dialog.h"
#include "town/trade_fixture.h"

namespace {

using namespace tradetest;

// Opens the purchase list against a known character and screen, then checks its rows, pixels,
// clicks and the requests sent, and feeds it the host's answers to purchases and sales. Rows come
// from the category together with the class and class levels in g_ownChar, so those are set before
// the list is shown. Answers go through Dispatch and end in changed gold and slots, a chat
// message, or an exit text in g_exitMessage that ends the game. Each looped case starts from a
// reset character or a closed list, because all of this state is global.
class ItemShop : public TradeTest {
protected:
    // The base setup runs first, so the screen chosen here is not overwritten by it.
    void SetUp() override {
        TradeTest::SetUp();
        g_currentScreen = SCR_BLACK_SMITH;
        ClearExit();
    }
    // Only the first g_purchaseRowCount ids belong to the open list. Entries behind them are not
    // part of it and must not be compared.
    static std::vector<int> Rows() {
        return {g_purchaseRowIds.begin(), g_purchaseRowIds.begin() + g_purchaseRowCount};
    }
    // Builds the answer to a successful purchase, 17 bytes long: type, result 1, kind, id, uses,
    // two zero bytes, gold, price and slot. Numbers go low byte first, so 970 gold becomes CA 03
    // 00 00.
    static Bytes Bought(int slot, int id, int uses, int32_t gold, int32_t price) {
        Bytes p = {0x37,
                   1,
                   static_cast<uint8_t>(g_itemTable[static_cast<size_t>(id)].kind),
                   static_cast<uint8_t>(id & 0xFF),
                   static_cast<uint8_t>(id >> 8),
                   static_cast<uint8_t>(uses),
                   0,
                   0};
        // Gold comes before the price here, while the sale answer below has the price first.
        for (int32_t v : {gold, price})
            for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(v >> (8 * i)));
        p.push_back(static_cast<uint8_t>(slot));
        return p;
    }
    // Builds the answer to a successful sale, 13 bytes long. The gold is the new total and not the
    // amount added: 1000 and a price of 27 give 1027.
    static Bytes Sold(int id, int32_t price, int32_t gold) {
        Bytes p = {0x38, 1, 0, static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>(id >> 8)};
        for (int32_t v : {price, gold})
            for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return p;
    }
};

TEST_F(ItemShop, CategoriesMatchKinds) {
    struct Case {
        int category, kind;
        bool fits;
    };
    // Category 100 takes kinds 7 and 8, and 101 takes 9, 12 and 15 among those tried. Small
    // categories take the kind of the same number. The group numbers are not kinds themselves, so
    // 100 does not fit 100.
    const Case cases[] = {
        {100, 7, true},    {100, 8, true},   {100, 9, false},   {100, 100, false},
        {101, 9, true},    {101, 12, true},  {101, 15, true},   {101, 7, false},
        {101, 101, false}, {0, 0, true},     {22, 22, true},    {2, 0, false},
        {17, 17, true},    {1000, 0, false}, {1000, 18, false}, {1000, 255, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemFitsCategory(c.category, c.kind), c.fits) << c.category << " " << c.kind;
    // Category 1000 must fit no kind that a byte can hold.
    for (int kind = 0; kind < 256; ++kind) EXPECT_FALSE(ItemFitsCategory(1000, kind));
}

TEST_F(ItemShop, RowsFollowCategoryClassAndClassLevel) {
    struct Case {
        int category, charClass, classLevel;
        std::vector<int> rows;
    };
    // Class and level both count. In category 4, class 2 gets row 88 at level 2, while class 0 at
    // level 40 does not get it but gets 91 and 115. A level equal to the required one is enough,
    // as item 61 at level 4 shows.
    const std::vector<Case> cases = {
        {4, 2, 0, {6, 7, 8, 9}},     // a Scout without levels: no Hunting Bow (needs 2)
        {4, 2, 2, {6, 7, 8, 9, 88}}, // ... with two
        {4, 0, 40, {6, 7, 8, 9, 91, 115}},
        {17, 0, 0, {19, 20, 21, 22, 23, 24, 25, 230, 231, 232, 233, 234}},
        {100, 0, 0, {38, 39, 40, 41, 42, 43, 44, 45, 46}},
        {101, 5, 0, {30, 31, 32, 33, 34, 35, 36, 37}},
        {20, 0, 3, {}}, // Pyrophoric Oil wants level 4
        {20, 0, 4, {61}},
        {22, 0, 1, {62}},
        {22, 0, 2, {62, 63, 64}},
    };
    for (const Case& c : cases) {
        g_ownChar.charClass = static_cast<uint8_t>(c.charClass);
        // Levels left from the case before could open rows that this case must not show.
        for (int16_t& l : g_ownChar.classLevels) l = 0;
        g_ownChar.classLevels[c.charClass] = static_cast<int16_t>(c.classLevel);
        ShowPurchaseList(c.category);
        EXPECT_EQ(Rows(), c.rows) << c.category << " class " << c.charClass << " level "
                                  << c.classLevel;
        ClosePurchaseList();
    }
}

TEST_F(ItemShop, OpeningSavesDrawsAndClosingPutsTheScreenBack) {
    // A page of one colour makes every pixel the panel touches stand out, and gives a simple
    // picture to compare with after closing.
    fg_setcolor(77);
    fg_fillpage();
    const Bytes before = WholeBuffer();
    ShowPurchaseList(0);
    EXPECT_EQ(g_purchaseListOpen, 1);
    EXPECT_EQ(g_purchaseHighlight, -1);
    // The palette holds three bytes per entry, so entry 246 starts at byte 738. Opening the list
    // sets it to the cyan used for the highlighted row.
    EXPECT_EQ((std::array<uint8_t, 3>{g_workPalette[246 * 3], g_workPalette[246 * 3 + 1],
                                      g_workPalette[246 * 3 + 2]}),
              (std::array<uint8_t, 3>{0, 255, 255}));
    EXPECT_NE(WholeBuffer(), before);
    EXPECT_EQ(Buffer(99, 200), 77); // the panel keeps to x 100 to 349
    EXPECT_EQ(Buffer(350, 200), 77);
    // Drawing goes to a buffer first. Equal pixels here show that the panel was also copied to the
    // display.
    EXPECT_EQ(Shown(200, 300), Buffer(200, 300)); // and is on the display
    ClosePurchaseList();
    EXPECT_EQ(g_purchaseListOpen, 0);
    EXPECT_EQ(WholeBuffer(), before);
    ClosePurchaseList(); // a second close changes nothing
    EXPECT_EQ(WholeBuffer(), before);
}

TEST_F(ItemShop, EmptyCategoryShowsThreeLinesAndAnyClickInsideCloses) {
    fg_setcolor(77);
    fg_fillpage();
    ShowPurchaseList(kCategoryNothing);
    EXPECT_EQ(g_purchaseRowCount, 0);
    // The three lines stand on y 90, 105 and 120. Each is looked for in the ten pixel rows ending
    // there, and the next check finds no text below them.
    for (int y : {90, 105, 120}) EXPECT_GT(CountBuffer(110, 340, y - 9, y, 255), 20) << y;
    EXPECT_EQ(CountBuffer(110, 340, 125, 400, 255), 0);
    // This point is inside the panel. In a list with rows, a click inside but off the rows leaves
    // it open; only the empty list closes on it.
    PurchaseListClick(225, 200);
    EXPECT_EQ(g_purchaseListOpen, 0);
    EXPECT_EQ(LastSent(), Bytes{});
}

TEST_F(ItemShop, HoverAndClickGeometry) {
    struct Case {
        int x, y;
        int hoverRow; // PurchaseRowAt
        bool buys;    // a click sends ItemBuy of that row
        bool closes;  // a click closes the list
    };
    // Row 0 answers at y 81 to 88 and row 1 twelve pixels lower, at 93 to 100, with dead space
    // between. Hovering works from x 105 to 345 but buying only from 130 to 320, so (129, 85)
    // highlights without buying. Clicks outside the panel close the list.
    const Case cases[] = {
        {200, 85, 0, true, true},     {200, 81, 0, true, true},    {200, 88, 0, true, true},
        {200, 80, -1, false, false},  {200, 89, -1, false, false}, {200, 92, -1, false, false},
        {200, 93, 1, true, true},     {200, 100, 1, true, true},   {200, 101, -1, false, false},
        {200, 104, -1, false, false}, {130, 85, 0, true, true},    {129, 85, 0, false, false},
        {320, 85, 0, true, true},     {321, 85, 0, false, false},  {105, 85, 0, false, false},
        {104, 85, -1, false, false},  {345, 85, 0, false, false},  {346, 85, -1, false, false},
        {200, 400, -1, false, false}, // below the last row
        {99, 85, -1, false, true},    {351, 85, -1, false, true},  {200, 49, -1, false, true},
        {200, 421, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        ShowPurchaseList(0); // Short Sword, Long Sword, ...
        // Some cases point at row 1, so two rows are needed.
        ASSERT_GE(g_purchaseRowCount, 2);
        EXPECT_EQ(PurchaseRowAt(c.x, c.y), c.hoverRow);
        // After this call LastSent gives the single byte 0xFF until something is sent, which is
        // how the other branch recognises that no request went out.
        ForgetSent();
        PurchaseListClick(c.x, c.y);
        if (c.buys) {
            const int id = g_purchaseRowIds[static_cast<size_t>(c.hoverRow)];
            // The request holds the type and the item id, low byte first. The list stays open, so
            // the player can go on buying.
            EXPECT_EQ(LastSent(), (Bytes{0x37, static_cast<uint8_t>(id), 0}));
        } else {
            EXPECT_EQ(LastSent(), Bytes{0xFF});
        }
        EXPECT_EQ(g_purchaseListOpen, c.closes ? 0 : 1);
        // The next case needs a freshly opened list. After a click that already closed it, this
        // call does nothing.
        ClosePurchaseList();
    }
}

TEST_F(ItemShop, HoverHighlightsOneRowInTheCyanOfEntry246) {
    ShowPurchaseList(0);
    PurchaseListMouseMove(200, 93);
    EXPECT_EQ(g_purchaseHighlight, 1);
    // The highlight recolours the row's text, so pixels of colour 246 are counted in the band of
    // each row.
    EXPECT_GT(CountBuffer(115, 335, 93, 102, 246), 10);
    EXPECT_EQ(CountBuffer(115, 335, 81, 90, 246), 0);
    PurchaseListMouseMove(200, 85);
    EXPECT_EQ(g_purchaseHighlight, 0);
    // Moving on must repaint the old row in its normal colour, or two rows would look chosen.
    EXPECT_EQ(CountBuffer(115, 335, 93, 102, 246), 0);
    EXPECT_GT(CountBuffer(115, 335, 81, 90, 246), 10);
    PurchaseListMouseMove(20, 20);
    EXPECT_EQ(g_purchaseHighlight, -1);
    EXPECT_EQ(CountBuffer(115, 335, 81, 102, 246), 0);
}

TEST_F(ItemShop, AMessageThatCameMeanwhileOpensWhenTheListCloses) {
    ShowPurchaseList(0);
    ShowGameMessage("The smith nods.", 255);
    // While the list is open the message waits in the queue, and no dialog is put over the panel.
    EXPECT_EQ(g_messageDialog, nullptr);
    EXPECT_EQ(GetQueuedMessageCount(), 1);
    ClosePurchaseList();
    EXPECT_NE(g_messageDialog, nullptr);
    EXPECT_EQ(GetQueuedMessageCount(), 0);
}

TEST_F(ItemShop, PurchaseAnswers) {
    struct Case {
        const char* what;
        Bytes message;
        const char* exit; // the exit text, or null when the game goes on
        bool stored;      // the bought slot and the gold were taken
        const char* shown = "";
    };
    // One byte short, the answer lacks its slot and is dropped whole: no gold is taken and no exit
    // text is set.
    Bytes shortForm = Bought(17, 0, 0, 970, 30);
    shortForm.pop_back();
    Bytes slot37 = Bought(37, 0, 0, 970, 30);
    // The gold must equal the old gold less the price: 1000 - 30 is 970, so 971 ends the game.
    // Slot 37 is out of range and slot 18 is taken. A refusal has result 0, then the id and a
    // reason byte. Id 0xFE has no item name, so its text says "that item".
    const std::vector<Case> cases = {
        {"bought", Bought(17, 0, 0, 970, 30), nullptr, true},
        {"slot 37", slot37, "Error purchasing item #12, please report this occurance to Quorvex.",
         false},
        {"slot taken", Bought(18, 0, 0, 970, 30),
         "Error purchasing item #4, please report this occurance to Quorvex.", false},
        {"gold one off", Bought(17, 0, 0, 971, 30),
         "Error purchasing item #5, please report this occurance to Quorvex.", false},
        {"short", shortForm, nullptr, false},
        {"poor",
         {0x37, 0, 1, 0, 0},
         nullptr,
         false,
         "You can't buy Long Sword because you don't have enough gold."},
        {"full",
         {0x37, 0, 1, 0, 1},
         nullptr,
         false,
         "You can't buy Long Sword because you don't have any room to carry it."},
        {"forbidden",
         {0x37, 0, 1, 0, 2},
         nullptr,
         false,
         "You can't buy Long Sword because you aren't allowed to have that item."},
        {"other",
         {0x37, 0, 1, 0, 9},
         nullptr,
         false,
         "You can't buy Long Sword because.... well... we're not exactly sure, please report "
         "this occurance."},
        {"unknown item",
         {0x37, 0, 0xFE, 0, 0},
         nullptr,
         false,
         "You can't buy that item because you don't have enough gold."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetCharacter();
        // Slot 18 is filled so that the "slot taken" case finds it occupied, while slot 17 stays
        // free for the good purchase.
        Put(18, 43);
        ClearExit();
        ClearChatHistory();
        Dispatch(c.message);
        // EXPECT_STREQ treats two null pointers as equal, so a null in the table checks that the
        // game goes on.
        EXPECT_STREQ(g_exitMessage, c.exit);
        // An empty slot has item id -1. Id 0 is a real item, so it cannot serve as the mark for
        // empty.
        EXPECT_EQ(ItemSlotPtr(&g_ownChar, 17)->itemId, c.stored ? 0 : -1);
        EXPECT_EQ(g_ownChar.gold, c.stored ? 970 : 1000);
        EXPECT_EQ(LastMessage(), c.shown);
    }
    // #12 keeps an exit text that was set before.
    ResetCharacter();
    g_exitMessage = "earlier";
    Dispatch(slot37);
    EXPECT_STREQ(g_exitMessage, "earlier");
}

TEST_F(ItemShop, SaleAnswers) {
    struct Case {
        Bytes message;
        const char* exit;
        int32_t gold;
        const char* shown = "";
    };
    // Without its last byte the gold total is incomplete, so the whole answer is ignored and the
    // gold stays at 1000.
    Bytes shortSold = Sold(43, 27, 1027);
    shortSold.pop_back();
    // A refusal carries its reason in the sixth byte. Reasons 0 to 4 have a text of their own, and
    // 5 shows the general text without a code.
    const std::vector<Case> cases = {
        {Sold(43, 27, 1027), nullptr, 1027, "You sell: Leather Cap for 27 gold pieces."},
        // The gold is taken before the invalid id ends the game.
        {Sold(300, 27, 1027), "Invalid Sale response from server - Item token invalid.", 1027},
        {shortSold, nullptr, 1000},
        {{0x38, 0, 0, 0, 0, 0},
         "Item Sale refused by server(Inv IN). Please report this error to Quorvex.",
         1000},
        {{0x38, 0, 0, 0, 0, 1},
         "Item Sale refused by server(SL Vac). Please report this error to Quorvex.",
         1000},
        {{0x38, 0, 0, 0, 0, 2},
         "Item Sale refused by server(INC ICls). Please report this error to Quorvex.",
         1000},
        {{0x38, 0, 0, 0, 0, 3},
         "Item Sale refused by server(IV SLT). Please report this error to Quorvex.",
         1000},
        {{0x38, 0, 0, 0, 0, 4},
         "Item Sale refused by server(Incon Imod). Please report this error to Quorvex.",
         1000},
        {{0x38, 0, 0, 0, 0, 5},
         "Item Sale refused by server. Please report this error to Quorvex.",
         1000},
    };
    for (const Case& c : cases) {
        ResetCharacter();
        ClearExit();
        ClearChatHistory();
        Dispatch(c.message);
        EXPECT_STREQ(g_exitMessage, c.exit);
        // The refused sales must leave the starting 1000 gold unchanged.
        EXPECT_EQ(g_ownChar.gold, c.gold);
        EXPECT_EQ(LastMessage(), c.shown);
    }
}

} // namespace
