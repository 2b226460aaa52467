// The scripted host's character world: its records read back through the client's record
// type, and its answers to list, create, delete and select.
#include "common/char_record.h"
#include "host/char_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds the host's bytes from a sheet and copies them over the client's own struct. A field that
// one side places or sizes differently would come back with the wrong value.
TEST(CharWorld, RecordBytesMatchTheClientRecord) {
    host::CharSheet s;
    s.name = "Arandel";
    s.charClass = 5;
    s.race = 1;
    s.gender = 1;
    s.portrait = 2;
    s.gold = 123456;
    s.level = 7;
    s.strength = 14;
    s.wisdom = -3;
    s.dungeonX = 4;
    s.dungeonFacing = 2;
    s.modulePoints = 12;
    const std::vector<uint8_t> bytes = host::BuildRecordBytes(s);
    // The sizes must agree before the copy, which reads sizeof r bytes from the vector.
    ASSERT_EQ(bytes.size(), sizeof(CharRecord));
    CharRecord r;
    std::memcpy(&r, bytes.data(), sizeof r);
    EXPECT_EQ(std::string(r.name), "Arandel");
    // The unary plus passes a promoted copy instead of a reference to the field, and makes
    // byte-sized fields print as numbers when a check fails.
    EXPECT_EQ(+r.charClass, 5);
    EXPECT_EQ(+r.race, 1);
    EXPECT_EQ(+r.gender, 1);
    EXPECT_EQ(+r.portrait, 2);
    EXPECT_EQ(+r.gold, 123456);
    EXPECT_EQ(+r.level, 7);
    EXPECT_EQ(+r.strength, 14);
    EXPECT_EQ(+r.strengthBonus, 0);
    EXPECT_EQ(+r.wisdom, -3);
    // The level of 7 goes to the level field alone; the entry of the sheet's own class, 5, gets 1
    // and its neighbour stays 0.
    EXPECT_EQ(+r.classLevels[5], 1);
    EXPECT_EQ(+r.classLevels[4], 0);
    EXPECT_EQ(+r.dungeonX, 4);
    EXPECT_EQ(+r.dungeonFacing, 2);
    EXPECT_EQ(+r.modulePoints, 12);
    // Not set on the sheet above, so this is the value the host fills in by itself.
    EXPECT_EQ(+r.birthYear, 1998);
    // An empty item slot holds -1, because 0 is a valid item number. Unused spell places are
    // marked the same way.
    for (int slot = 0; slot < kItemSlotCount; ++slot)
        EXPECT_EQ(+ItemSlotPtr(&r, slot)->itemId, -1) << slot;
    for (size_t i = 0; i < sizeof r.knownSpells / sizeof(int16_t); ++i)
        EXPECT_EQ(+r.knownSpells[i], -1);
}

// Create answers 0 when the character was added, 1 when the name is taken and 2 when the world is
// full. With a limit of two, Borin and Cyra fill it, so Dain is refused although the name is free.
TEST(CharWorld, ListsCreatesDeletesAndSelects) {
    host::CharWorld world({.maxCharacters = 2});
    world.Add({.name = "Borin"});
    EXPECT_EQ(world.Create({.name = "borin"}), 1); // names are compared without case
    EXPECT_EQ(world.Create({.name = "Cyra"}), 0);
    EXPECT_EQ(world.Create({.name = "Dain"}), 2);
    const std::vector<uint8_t> list = world.ListPayload();
    // Two header bytes and two 21-byte fields make 44 bytes; the second name therefore starts at
    // offset 23.
    ASSERT_EQ(list.size(), 2u + 2 * 21);
    EXPECT_EQ(list[1], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.data() + 2 + 21)), "Cyra");

    EXPECT_EQ(world.SelectPayload("Cyra").size(), 1445u);
    // Byte 1 of the answer is 1 for a character that exists and 0 for one that does not.
    EXPECT_EQ(world.SelectPayload("Cyra")[1], 1);
    EXPECT_EQ(world.SelectPayload("Nobody")[1], 0);
    // The length can be set to something wrong on purpose, so that a client can be given a damaged
    // answer. The characters survive the change of options, as the names read at the end show.
    world.SetOptions({.maxCharacters = 2, .selectLength = 1444});
    EXPECT_EQ(world.SelectPayload("Cyra").size(), 1444u);

    // Deletion ignores case just as creation does.
    world.Delete("BORIN");
    EXPECT_EQ(world.Names(), (std::vector<std::string>{"Cyra"}));
}

} // namespace
