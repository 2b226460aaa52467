/*
 * Builds the host's tavern messages byte by byte and gives the tests a fixture that enters the
 * tavern by dispatching an admission. Block lays out a room, Entry and Config put it behind
 * different message heads, and Sit makes the message for one newcomer. AskForEntry comes before an
 * admission, since it sets the pending switch that the answer completes. The remaining helpers
 * read the tavern's label table and compare the drawn buffer with the saved screen.
 */
#pragma once
// What the tavern's tests share: the host's blocks and seat messages as bytes, and a tavern with
// the own character and three patrons, entered through the host's admission.

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "toolkit/ui/text.h"
#include "town/tavern/tavern.h"
#include "town/trade_fixture.h"

namespace tradetest {

struct Patron {
    int seat, index, charClass, frameFlag;
    std::string name;
};

inline Bytes Block(int count, const std::vector<Patron>& patrons,
                   const char* name = "Golden Skull") {
    // The head takes 21 bytes, the count and a name of up to 20, and 26 seat records of 29 bytes
    // follow: 21 + 26 * 29 = 775.
    Bytes b(775, 0);
    b[0] = static_cast<uint8_t>(count);
    std::memcpy(b.data() + 1, name, std::min<size_t>(std::strlen(name), 20));
    // An index of 0xFFFF marks an empty seat. Left at zero, a seat without a patron would carry
    // the index 0 instead.
    for (int s = 0; s < 26; ++s) b[21 + 29 * s] = b[22 + 29 * s] = 0xFF;
    for (const Patron& p : patrons) {
        const size_t at = 21 + 29 * static_cast<size_t>(p.seat);
        b[at] = static_cast<uint8_t>(p.index & 0xFF);
        b[at + 1] = static_cast<uint8_t>(p.index >> 8);
        b[at + 2] = static_cast<uint8_t>(p.charClass);
        b[at + 4] = static_cast<uint8_t>(p.frameFlag);
        // At most 16 bytes from offset 12 end at offset 27, so the record's last byte stays zero
        // even behind the longest name.
        std::memcpy(b.data() + at + 12, p.name.data(), std::min<size_t>(p.name.size(), 16));
    }
    return b;
}

inline Bytes Entry(int ownSeat, const Bytes& block) {
    Bytes p = {0x1B, 1, static_cast<uint8_t>(ownSeat)};
    p.insert(p.end(), block.begin(), block.end());
    return p;
}

inline Bytes Sit(int index, int charClass, int seat, const std::string& name) {
    Bytes p(30, 0);
    p[0] = 0x1F;
    p[1] = static_cast<uint8_t>(index & 0xFF);
    p[2] = static_cast<uint8_t>(index >> 8);
    p[3] = static_cast<uint8_t>(charClass);
    p[13] = static_cast<uint8_t>(seat);
    std::memcpy(p.data() + 14, name.data(), std::min<size_t>(name.size(), 16));
    return p;
}

class TavernFixture : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        g_currentScreen = SCR_TOWN_MAP;
        g_previousScreen = SCR_NONE;
        g_tavernPicture = "TAV1.PCX";
        g_enableMusic = 0;
        g_drunkenness = 0;
        g_drinkOrdered = 0;
        g_songMenuOpen = 0;
        ClearExit();
    }
    void TearDown() override {
        // The open menu keeps the cursor clipped to its rows, so a test that ends with it open
        // must cancel it here.
        if (g_songMenuOpen) CloseSongMenu(1);
        TradeTest::TearDown();
    }
    static void AskForEntry() {
        g_pendingScreenSwitch = 1;
        g_pendingScreen = SCR_TAVERN;
        g_inputBlocked = 1;
    }
    // Inside with the own character at seat 0 and two patrons.
    void EnterWithPatrons() {
        AskForEntry();
        Dispatch(Entry(0, Block(26, {{0, 1, 0, 0, "Aldric"},
                                     {3, 20, 4, 1, "Brannoc"},
                                     {4, 21, 2, 0, "Elowen"},
                                     {5, 22, 5, 0, "Pip"}})));
        ASSERT_EQ(g_currentScreen, SCR_TAVERN);
    }
    // The seats whose labels stand, with their names.
    static std::map<int, std::string> Labels() {
        std::map<int, std::string> out;
        for (int s = 0; s < kTavernSeats; ++s)
            if (g_patronLabels[static_cast<size_t>(s)].drawn)
                out[s] = g_patronLabels[static_cast<size_t>(s)].name;
        return out;
    }
    static int TextWidth(const std::string& text) {
        SIZE size{};
        GetTextExtent(g_fontSmall, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    // Whether the label box a seat had (x, width, height) shows the saved screen again.
    static ::testing::AssertionResult Erased(int x, int y, int w, int h) {
        // The box is checked with a margin of 1 before and 12 after it, and the first differing
        // pixel is reported. Columns off the 640 wide screen are skipped.
        for (int yy = y - 1; yy <= y + h + 12; ++yy)
            for (int xx = x - 1; xx <= x + w + 12; ++xx)
                if (xx >= 0 && xx < 640 && Buffer(xx, yy) != Saved(xx, yy))
                    return ::testing::AssertionFailure() << "(" << xx << ", " << yy << ")";
        return ::testing::AssertionSuccess();
    }
    static void ClickBard() { TavernClick(20, 220); }
    static Bytes Config(const Bytes& block) {
        Bytes p = {0x1C};
        p.insert(p.end(), block.begin(), block.end());
        return p;
    }
};

} // namespace tradetest
