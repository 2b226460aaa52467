// The scripted host's town settings: what each line gives and what a wrong one says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_settings.h"
#include "host/town_world.h"

namespace {

TEST(TownSettings, LinesAndTheirMistakes) {
    host::HostSettings s;
    const auto errors = host::ParseHostSettings(R"(
item = 20, 17, 90, 8, 40
item = 0, 0, 30
spell = 1, 400
shop = Aldric, 5200, 11, 20x8, 43
tavern = 0, Golden Skull, open
tavern = 2, Castle Creep, charter, 12
patron = 0, Brannoc, 0, 3
patron = 0, Grimble, 3
item = 254, 0, 1
spell = 71, 10
shop = Aldric, many, 1
tavern = 4, Common Room, crowded
patron = 0, Tor, 9
patron = 0, Sela, 1, 26
)",
                                                s);
    ASSERT_EQ(s.town.items.size(), 2u);
    EXPECT_EQ(s.town.items[0].uses, 8);
    EXPECT_EQ(s.town.items[0].heal, 40);
    EXPECT_EQ(s.town.items[1].price, 30);
    ASSERT_EQ(s.town.spells.size(), 1u);
    ASSERT_EQ(s.town.gear.size(), 1u);
    EXPECT_EQ(s.town.gear[0].experience, 5200);
    EXPECT_EQ(s.town.gear[0].health, 11);
    // "20x8" is item 20 with 8 uses, while the plain 43 names an item alone.
    ASSERT_EQ(s.town.gear[0].items.size(), 2u);
    EXPECT_EQ(s.town.gear[0].items[0].uses, 8);
    ASSERT_EQ(s.town.taverns.size(), 2u);
    EXPECT_EQ(s.town.taverns[1].access, host::TavernRoom::Access::Charter);
    EXPECT_EQ(s.town.taverns[1].seats, 12);
    ASSERT_EQ(s.town.patrons.size(), 2u);
    // Grimble's line stops after the class, and a seat that is left out reads as -1.
    EXPECT_EQ(s.town.patrons[1].seat, -1);
    const std::vector<std::string> expected = {
        "line 10: bad item field: 254",  "line 11: a spell is ID (1..70), PRICE",
        "line 12: bad experience: many", "line 13: a tavern is open, charter, closed or full",
        "line 14: bad class (0..5): 9",  "line 15: a seat is 0..25",
    };
    EXPECT_EQ(errors, expected);
}

TEST(TownSettings, TheRunWorldIsReadWhole) {
    host::HostSettings s;
    // The returned list holds the error messages, so one rejected line in the file is enough to
    // fail this.
    EXPECT_TRUE(
        host::LoadHostSettings(std::string(MV_SOURCE_DIR) + "/tests/host/run_world.settings", s)
            .empty());
    EXPECT_FALSE(s.town.items.empty());
    EXPECT_FALSE(s.town.spells.empty());
    EXPECT_FALSE(s.town.patrons.empty());
}

} // namespace
