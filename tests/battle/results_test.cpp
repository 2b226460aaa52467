// Host results turned into events and sentences; the lookups of combatants; the foe summary.
#include <cstring>

#include "battle_fixture.h"

namespace {

using namespace battletest;

// These are combatant slots, not monster types: kOrc is slot 5 and holds monster type 0.
constexpr int kOrc = 5, kDemon = 6, kMira = 7, kGhost = 8;

// Five combatants cover the kinds the sentences tell apart: the own character in slot 0, two
// monsters, another player, and a monster whose type has no table entry.
class ResultsTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        g_battleParams.ownSlot = 0;
        Present(0, -1, 0);
        Present(kOrc, 0, -1);
        Present(kDemon, kOcularDemon, -1);
        std::strcpy(g_userTable[3].name, "Mira");
        Present(kMira, -1, 3);
        Present(kGhost, 77, -1); // a type outside the table
    }
    // Fills one slot. A monster has a type and player index -1; a player has type -1 and an index
    // into g_userTable. The position is left alone, so a test that looks combatants up by square
    // must set x and y itself.
    static void Present(int slot, int type, int player) {
        ASSERT_TRUE(LoadCanImage(SmallCan(32, 0xFF, 1, 2), slot));
        g_combatants[slot].monsterType = static_cast<int16_t>(type);
        g_combatants[slot].playerIndex = static_cast<int16_t>(player);
    }
    // The kinds that a handler stores while an animation runs.
    static std::vector<int> Stored(const std::function<void()>& handler) {
        // Reset comes before the busy flag is set, because Reset clears that flag. With the flag
        // set by hand and no real animation, whatever the handler queues is stored instead of
        // applied, and its order can be read. The second Reset keeps one case from leaking into
        // the next.
        g_battleEvents.Reset();
        g_animBusy = 1;
        handler();
        std::vector<int> kinds;
        for (int i = 0; i < g_battleEvents.Count(); ++i) kinds.push_back(g_battleEvents.At(i).kind);
        g_battleEvents.Reset();
        return kinds;
    }
};

// Argument order differs from HandleMeleeResult, which takes the amount and the attack type before
// the hit and killed flags.
std::string Melee(int attacker, int target, int hit, int amount, int killed, int type) {
    char text[300];
    FormatMeleeResult(text, sizeof text, attacker, target, hit, amount, killed, type);
    return text;
}

std::string Spell(int caster, int target, int success, int amount, int killed, int spell) {
    char text[300];
    FormatSpellResult(text, sizeof text, caster, target, success, amount, killed, spell);
    return text;
}

TEST_F(ResultsTest, SentencesTellWhatTheHostDecided) {
    struct Case {
        std::string got, want;
    };
    // Slot -1 reads as air and the vacant slot 40 as no one. A hit whose amount is not above zero
    // is told as healing, so -4 gives "healing 4" and 0 gives "healing 0". Attack type 40 and
    // spell 71 have no wording of their own: the first becomes an unknown attack type, the second
    // reads like spell 0. The verb follows the attacker, "You chop" but "Mira pummels", and the
    // article follows the first letter of the monster's name.
    const Case cases[] = {
        {Melee(kOrc, 0, 1, 5, 0, 0), "A Simple Orc hacks at you and hits for 5 damage points."},
        {Melee(kDemon, 0, 1, 5, 0, 0),
         "An Ocular Demon hacks at you and hits for 5 damage points."},
        {Melee(0, kOrc, 0, 0, 0, 7), "You chop at a Simple Orc and miss."},
        {Melee(0, kOrc, 1, 9, 1, 12),
         "You fire an arrow directly at a Simple Orc and hit for 9 damage points, killing a "
         "Simple Orc!"},
        {Melee(kMira, kOrc, 1, -4, 0, 9),
         "Mira pummels a Simple Orc and hits healing 4 health points."},
        {Melee(kOrc, kMira, 1, 0, 1, 13),
         "A Simple Orc punches Mira and hits healing 0 health points, killing Mira!"},
        {Melee(kGhost, -1, 0, 0, 0, 40),
         "Invisible Monster performs an unknown attack type on air and misses."},
        {Melee(40, 0, 0, 0, 0, 0), "No one hacks at you and misses."},
        {Spell(0, 0, 1, 12, 0, 20),
         "You cast Minor Heal Self at yourself restoring 12 health points."},
        {Spell(0, kOrc, 0, 0, 0, 0), "You cast Wet Pants at a Simple Orc but it fizzles."},
        {Spell(kOrc, 0, 0, 0, 0, 71), "A Simple Orc casts Wet Pants at you but it fizzles."},
        {Spell(0, kOrc, 1, 8, 1, 1),
         "You cast Burn at a Simple Orc inflicting 8 damage points, killing a Simple Orc!"},
        {Spell(kMira, 0, 1, 5, 0, 28),
         "Mira casts Transfer ME transfering 5 Magical Essence points to you."},
        {Spell(0, kDemon, 1, 6, 0, 33),
         "You cast ME Leach leaching 6 Magical Essence points from an Ocular Demon."},
        {Spell(kOrc, 0, 1, 3, 0, 32),
         "A Simple Orc casts ME Drain at you draining 3 Magical Essence points."},
        {Spell(0, 0, 1, 0, 0, 25), "You cast Enhance Flee at yourself enhancing fleeing ability."},
        {Spell(kDemon, kOrc, 1, 0, 0, 70), "An Ocular Demon angers a Simple Orc."},
        {Spell(kDemon, kOrc, 1, 0, 0, 49), "An Ocular Demon casts Attract Foe at a Simple Orc."},
        {Spell(0, kOrc, 1, 0, 0, 27), "You cast Banish at a Simple Orc."},
        {Spell(0, 0, 1, 5, 0, 0), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(ResultsTest, TargetLinesAndFriends) {
    // The names for air, for the own character and for a vacant slot are whole sentences, and
    // FormatTargetInfo puts its prefix in front of them unchanged, as the own character's line
    // below shows.
    EXPECT_STREQ(GetCombatantName(-1), "That is air.");
    EXPECT_STREQ(GetCombatantName(0), "That is you!");
    EXPECT_STREQ(GetCombatantName(40), "That is no one.");
    EXPECT_STREQ(GetCombatantName(kGhost), "Invisible Monster");
    EXPECT_STREQ(FormatTargetInfo(kOrc), "ENEMY - Simple Orc");
    EXPECT_STREQ(FormatTargetInfo(kMira), "FRIENDLY - Mira");
    EXPECT_STREQ(FormatTargetInfo(0), "FRIENDLY - That is you!");
    EXPECT_TRUE(StartsWithVowel("ocular"));
    EXPECT_FALSE(StartsWithVowel(""));
    EXPECT_STREQ(HitOrMissWord(0, 1), "hit");
    EXPECT_STREQ(HitOrMissWord(kOrc, 0), "misses");
}

// The lookups see every combatant slot, 145 included.
TEST_F(ResultsTest, LookupsReachTheLastCombatantSlot) {
    Present(kLastCombatantSlot, kOcularDemon, -1);
    g_combatants[kLastCombatantSlot].x = 10;
    g_combatants[kLastCombatantSlot].y = 10;
    // With the demon in slot 6 gone, the one in the last slot is the only match left, so a search
    // that stops one slot early fails here.
    g_combatantPresent[kDemon] = 0;
    EXPECT_EQ(FindOcularDemon(), kLastCombatantSlot);
    g_combatantPresent[kOrc] = g_combatantPresent[0] = g_combatantPresent[kMira] = 0;
    g_combatantPresent[kGhost] = 0;
    // The Ocular Demon covers two by two squares: with its record at (10, 10) it is also found at
    // (11, 10), (10, 11) and (11, 11).
    for (int dx = 0; dx < 2; ++dx)
        for (int dy = 0; dy < 2; ++dy)
            EXPECT_EQ(FindCombatantAt(10 + dx, 10 + dy), kLastCombatantSlot) << dx << dy;
    // The effect slots' records stay at (0, 0).
    Present(SLOT_ARROW, -1, -1);
    // The two lookups differ on effect slots: FindCombatantOnSquare reports the arrow at (0, 0),
    // while FindCombatantAt passes over it.
    EXPECT_EQ(FindCombatantOnSquare(0, 0), SLOT_ARROW);
    EXPECT_EQ(FindCombatantAt(0, 0), -1);
    EXPECT_EQ(FindCombatantOnSquare(12, 0), -1);
}

TEST_F(ResultsTest, ResultsQueueTheirStoryInOrder) {
    g_inParty = 1;
    struct Case {
        const char* what;
        std::function<void()> handler;
        std::vector<int> kinds;
    };
    // The melee, missile and spell handlers share their first six arguments: attacker, target,
    // amount, attack type or spell, success, killed. The own death ends in EV_YOU_WERE_KILLED
    // where others get EV_REMOVE_COMBATANT. A player's spell starts with an essence loss and a
    // monster's does not. The own blow stores no swing, since StartOwnMeleeAttack has already
    // played it.
    const Case cases[] = {
        {"a monster hits the own character",
         [] { HandleMeleeResult(kOrc, 0, 5, 0, 1, 0, 1, 1, 3); },
         {EV_COMBAT_SOUND, EV_ANIMATION, EV_COMBAT_SOUND, EV_COMBAT_SOUND, EV_OWN_DAMAGE,
          EV_MELEE_TEXT}},
        {"the own blow: no second swing",
         [] { HandleMeleeResult(0, kOrc, 5, 0, 1, 1, 1, 1, 3); },
         {EV_COMBAT_SOUND, EV_COMBAT_SOUND, EV_COMBAT_SOUND, EV_MELEE_TEXT, EV_REMOVE_COMBATANT}},
        {"the own death",
         [] { HandleMeleeResult(kOrc, 0, 50, 0, 1, 1, 1, 1, 3); },
         {EV_COMBAT_SOUND, EV_ANIMATION, EV_COMBAT_SOUND, EV_COMBAT_SOUND, EV_OWN_DAMAGE,
          EV_MELEE_TEXT, EV_YOU_WERE_KILLED}},
        {"a party member killed",
         [] { HandleMeleeResult(kOrc, kMira, 9, 0, 1, 1, 1, 1, 3); },
         {EV_COMBAT_SOUND, EV_ANIMATION, EV_COMBAT_SOUND, EV_COMBAT_SOUND, EV_MELEE_TEXT,
          EV_PARTY_MEMBER_DAMAGE, EV_REMOVE_COMBATANT}},
        {"an arrow of an archer",
         [] {
             // Type 30 is an archer, which adds the second animation, the arrow's flight. The type
             // is put back to 0 at the end because the next case makes the same call and expects a
             // melee monster without a missile.
             g_combatants[kOrc].monsterType = 30;
             HandleMissileResult(kOrc, 0, 2, 11, 0, 0, 1, 1, 3, 5, 5);
             g_combatants[kOrc].monsterType = 0;
         },
         {EV_COMBAT_SOUND, EV_ANIMATION, EV_ANIMATION, EV_MELEE_TEXT}},
        {"a melee monster's missile result has no missile",
         [] { HandleMissileResult(kOrc, 0, 2, 11, 0, 0, 1, 1, 3, 5, 5); },
         {EV_COMBAT_SOUND, EV_ANIMATION, EV_MELEE_TEXT}},
        {"a missile of nobody", [] { HandleMissileResult(-1, 0, 2, 11, 1, 0, 1, 1, 3, 5, 5); }, {}},
        {"a fireball of another player",
         [] { HandleSpellResult(kMira, kOrc, 7, 1, 1, 0, 2, 2, 3, 4, 4); },
         {EV_ESSENCE_LOSS, EV_COMBAT_SOUND, EV_ANIMATION, EV_ANIMATION, EV_ANIMATION,
          EV_SPELL_TEXT}},
        {"a heal on the own character by a monster",
         [] { HandleSpellResult(kOrc, 0, 4, 22, 1, 0, 2, 2, 3, 4, 4); },
         {EV_COMBAT_SOUND, EV_ANIMATION, EV_ANIMATION, EV_ANIMATION, EV_OWN_DAMAGE, EV_ANIMATION,
          EV_SPELL_TEXT}},
        {"a fizzle",
         [] { HandleSpellResult(kOrc, 0, 4, 22, 0, 0, 2, 2, 3, 4, 4); },
         {EV_COMBAT_SOUND, EV_ANIMATION, EV_SPELL_TEXT}},
        {"a spell outside the table",
         [] { HandleSpellResult(kOrc, 0, 4, 90, 1, 0, 2, 2, 3, 4, 4); },
         {EV_COMBAT_SOUND}},
    };
    for (const Case& c : cases) EXPECT_EQ(Stored(c.handler), c.kinds) << c.what;
}

TEST_F(ResultsTest, TheOwnMeleeAttackClashesOnlyWithSomeoneInFront) {
    // The own character stands on (5, 6) facing 1, which is north, so the square in front is (5,
    // 5).
    Start(5, 6, 1, 0);
    PumpAll();
    StartOwnMeleeAttack(0);
    EXPECT_EQ(LastSent(), (Bytes{0x4F, 1, 0}));
    EXPECT_TRUE(g_animBusy) << "the swing";
    EXPECT_EQ(g_battleEvents.Count(), 0) << "no clash on an empty square";
    // The first swing must be over before the spawn is sent; the monster then really stands in
    // front when the second attack starts.
    PumpAll();
    Send(SpawnPayload(5, 5, 3, 3, 0));
    PumpAll();
    StartOwnMeleeAttack(2);
    // The swing is running by now, so the clash is stored and can be examined instead of being
    // played at once.
    ASSERT_EQ(g_battleEvents.Count(), 1);
    EXPECT_EQ(g_battleEvents.At(0).kind, EV_COMBAT_SOUND);
    EXPECT_EQ(g_battleEvents.At(0).flag, 1);
}

TEST_F(ResultsTest, TheFoeSummaryCountsEachTypeOnce) {
    Start(5, 6, 1, 0);
    ClearChatHistory();
    Send(SpawnPayload(1, 1, 3, 3, 0));
    Send(SpawnPayload(2, 1, 3, 4, 5));
    // The last argument of 1 completes the opening group and brings the summary. The types sent
    // are 0, 5 and 0, and the two Orcs are counted together although a Spider came between them.
    Send(SpawnPayload(3, 1, 3, 9, 0, 1));
    PumpAll();
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"You face:", "2 Simple Orcs and", "1 Hyper Spider."}));
    ClearChatHistory();
    // A last argument of 2 marks a spawn during the battle: it gets a sentence of its own and no
    // new summary.
    Send(SpawnPayload(4, 1, 3, 10, 7, 2));
    EXPECT_EQ(LastMessage(), "A Dark Spider is spawned and joins the fray!");
    EXPECT_EQ(FindLastFoeType(), 7);
}

TEST_F(ResultsTest, AnOcularDemonSummonsBeforeAnAnnouncedSpawnAppears) {
    Start(5, 6, 1, 0);
    Send(SpawnPayload(1, 1, 3, 3, kOcularDemon));
    PumpAll();
    // The flag is set by hand so that both events stay in the queue to be examined.
    g_animBusy = 1;
    Send(SpawnPayload(6, 1, 3, 4, 0, 2));
    ASSERT_EQ(g_battleEvents.Count(), 2);
    EXPECT_EQ(g_battleEvents.At(0).kind, EV_ANIMATION);
    EXPECT_EQ(g_battleEvents.At(0).code, 7);
    // The animation belongs to the demon in slot 3, not to the newcomer, which is to get slot 4.
    // It has to come before EV_CREATE_MONSTER, or the monster would stand there before it was
    // summoned.
    EXPECT_EQ(g_battleEvents.At(0).slot, 3);
    EXPECT_EQ(g_battleEvents.At(1).kind, EV_CREATE_MONSTER);
}

TEST_F(ResultsTest, AReportedTurnEndsAtTheReportedFacing) {
    Start(5, 6, 1, 0);
    Send(SpawnPayload(2, 2, 3, 3, 0));
    PumpAll();
    g_animBusy = 1;
    // The arguments are the movement type, the facing, x, y and the slot. The monster spawned
    // facing 3, and the facing of 1 in the message is the one it must end with.
    Send(MovePayload(4, 1, 2, 2, 3)); // turned right to face north
    ASSERT_EQ(g_battleEvents.Count(), 2);
    EXPECT_EQ(g_battleEvents.At(0).kind, EV_MOVE_COMBATANT);
    EXPECT_EQ(g_battleEvents.At(0).flag, 4);
    EXPECT_EQ(g_battleEvents.At(1).kind, EV_COMBATANT_STEP);
    EXPECT_EQ(g_battleEvents.At(1).code, 5);
    // With the flag cleared, the two stored events can now be applied by PumpAll.
    g_animBusy = 0;
    PumpAll();
    EXPECT_EQ(g_combatants[3].facing, 1);
    Send(MovePayload(5, 3, 2, 2, 3));
    PumpAll();
    EXPECT_EQ(g_combatants[3].facing, 3);
    // Movement type 0 is a step forward, and the message names the square being left: from (2, 2)
    // facing 3, south, the monster ends on y = 3.
    Send(MovePayload(0, 3, 2, 2, 3));
    PumpAll();
    EXPECT_EQ(g_combatants[3].y, 3);
    ClearChatHistory();
    // An unknown movement type only produces a chat line; the monster is still there for the next
    // message to move.
    Send(MovePayload(9, 3, 2, 3, 3));
    EXPECT_EQ(LastMessage(), "GOT INVALID MOVEMENT TYPE FROM SERVER!");
    Send(MovePayload(6, 3, 2, 3, 3));
    PumpAll();
    EXPECT_FALSE(g_combatantPresent[3]) << "fled";
}

} // namespace
