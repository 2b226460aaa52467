/*
 * Does the recurring work of one frame: caret blinking, chat box repeat, the current screen's own
 * job and then palette cycling. RunFrameWork is the entry and picks the screen's job from
 * g_currentScreen, with TavernWork and CyclePalette done here. Timed jobs share one pattern, in
 * which Elapsed says whether a ClockPair is due and the job then reloads its counter. In the
 * tavern, drinks raise g_drunkenness, and while it isn't 0 the character shouts random lines,
 * which can lower it again.
 */
#include "shell/frame_work.h"

#include <cstdio>

#include "arena/arena.h"
#include "battle/battle.h"
#include "common/screens.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "shell/winmain.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/popups.h"
#include "toolkit/ui/text_window.h"
#include "toolkit/util/util.h"
#include "town/chars/char_select.h"
#include "town/shops/shops.h"
#include "town/tavern/tavern.h"
#include "world/dungeon/dungeon.h"
#include "world/viewer/map_viewer.h"

ClockPair g_chatterTimer{0, 0};
ClockPair g_cycleTimer{1, 0};

// The size is tied to the range 0 to 78 used in TavernWork, so change both together. With fewer
// than 79 strings the last entries would be null pointers, and those would end up in snprintf and
// MVDUTextMsg.
const std::array<const char*, 79> g_tavernChatter{
    "<belch>",
    "<gurgle>",
    "Fools! Run for the hills! Run I tell you!",
    "Fools! Don't you see? It's ok to defecate in your pants!",
    "Who put the floor up here?",
    "What's the matter? Never seen anyone with one of these on their head?",
    "I'm not drunk, the room is just leaning!",
    "let's all drink more!",
    "I 'mebers thar wus thus wun time..",
    "hahahahaha<uglch>..",
    "ahhh!!",
    "wee hee hee hee",
    "Look everyone I'm a dog! Ruff! Ruff!",
    "yous guyses are the best!!!",
    "la la la la I love ale! la la la",
    "24 kegs of ale on the wall.. c'mon evrywun!",
    "oo la la I like lalloodle",
    "Wanna see me scratch and shed?",
    "Barkeep! My mug has a hole in the bottom!",
    "Zoodle! Zoodle! Zoodle! Zoodle! Zoodle!",
    "<Sticks hot poker in eye just for kicks>",
    "<Jumps on bar and wiggles butt>",
    "Wanna see my little guildmaster?",
    "One... Two.. Three.. Not it!",
    "sluber lub lib",
    "can I sit on your lap?",
    "Where is the little knights room? c'mon guys this isn't funny!!",
    "Where is the little princess room? c'mon this isn't funny!!",
    "Another round! Another round!",
    "<runs naked across tavern>",
    "<wants to run naked across tavern>",
    "hey baby wus up?",
    "Yous are the most butiful preson, what do ya so wee go tango.. <wink>",
    "<Really really really wants to run naked across tavern>",
    "I can see three of you! Which one do I talk to?",
    "Ok, OK so I wear underwear from the opposite sex? is that so wrong???",
    "Look everyone! I'm a chicken! Cluck! Cluck!",
    "<accidentally wets pants>",
    "<really wants to wet pants>",
    "<wants to run around tavern naked for a few minutes before running around street naked..>",
    "<slides to floor and drools for a while>",
    "Look everyone! I'm a cat! I'm a cat! <marks territory by spraying>",
    "warleee warlee warlee warlee",
    "hoorleho hoolde",
    "serralerralo",
    "deeree odleedo",
    "zuberuber oberee",
    "Zoobie! Zoobie! Zoobie! Zoobie!",
    "Shwazbucklee boodle!",
    "<looks longingly at sheep outside the window>",
    "Look at my butt! Look at my butt!",
    "<proudly displays trail of drool on chin>",
    "<looks up> <hic> Are we there yet? I need to go to the restroom!",
    "<turns an enthusiatic shade of green>",
    "<jumps on bar and starts dancing> I'm the best! I'm the best!",
    "<stands up and announces> Hello, I'm going to be quite sick...",
    "<slurrs> Will you all marry me??",
    "<belch> This could be the start of a boooooootiful relashionship!",
    "Hey everyone let's get more drunk!",
    "A round for everyone! It's on me!",
    "I think we should all drink more.A toast everyone! A toast!",
    "You should have another drink with me! <wink in a disturbing way>",
    "Help! I'm going to be sick any second now! Will you hold me?",
    "I need a hug.... <gurgle>",
    "Look everyone I'm a cow! Mooo! Mooo! <bakes a cow pie>",
    "Look everyone I'm a cow! Mooo! Mooo! <accidentally gives milk>",
    "Torley Toodle! Weedle Wattle!",
    "Zabba dooie I love youie!",
    "Boy I love to drink, will you help me drink more!",
    "<studies pile of drool on bar very carefully> Hey, this is mine!",
    "Eat me I'm a danish.",
    "Roses are red, violets are blue.... I'm very happy, I smell like poo...",
    "I love everybody! Even the orcs!",
    "<hic> Who stole my boots? Oh, they're on my hands.",
    "Don't mind me.. I always smell like this..",
    "Sing with me! Ninety nine flagons of mead...",
    "It's ok to use that stool, we cleaned if after the last guy...",
    "<looks at pile of strange stuf on bar>... If you're not gonna eat it.. I will...",
    "<hic> I can fly! Watch me fly!",
};

namespace {

int Elapsed(ClockPair& pair) { return ClockTimerElapsed(&pair.counter, &pair.lastClock); }

// Runs two independent timers. The chatter timer is only looked at while g_drunkenness isn't 0,
// and the drink timer only while an order is waiting.
void TavernWork() {
    if (g_drunkenness != 0 && Elapsed(g_chatterTimer)) {
        // Reloaded before the roll, so a failed roll also waits the full interval before the next
        // try.
        g_chatterTimer.counter = 30000;
        // Rolls of 1 to 4 out of 20 pass, so about one due timer in five leads to a shout.
        if (RandomRange(1, 20) < 5) {
            const char* line = g_tavernChatter[static_cast<size_t>(RandomRange(0, 78))];
            char text[256];
            std::snprintf(text, sizeof text, "You shout: %s", line);
            ShowChatLine(text, 251);
            // The link gets the bare line, while the player's own chat shows it with the \"You
            // shout: \" prefix.
            MVDUTextMsg(line);
            // Happens on 4 rolls in 10, and only after a shout, so about 8 in 100 due timers lower
            // the value. The test for more than 0 keeps it from being pushed below zero.
            if (RandomRange(1, 10) < 5 && g_drunkenness > 0) --g_drunkenness;
        }
    }
    if (g_drinkOrdered && Elapsed(g_drinkTimer)) {
        g_drinkTimer.counter = 20000;
        Elapsed(g_drinkTimer);
        // Clearing the order makes the drink arrive once; otherwise another would come each time
        // the timer ran out.
        g_drinkOrdered = 0;
        ShowChatLine("The Barkeep gives you your drink.", 253);
        MVDUTextMsg("<grabs another drink>");
        // About 4 drinks in 10 raise the level. Going from 0 to 1 is what starts the chatter
        // above.
        if (RandomRange(1, 10) < 5) {
            ShowChatLine("You get more drunk!", 253);
            MVDUTextMsg("<gets more drunk!>");
            ++g_drunkenness;
        }
    }
}

// Rotates palette colours 1 to 150 by one place: colour 2 moves to 1, 3 to 2, and so on, while the
// old colour 1 goes to 150. Colour 0 and those from 151 up stay as they are. The colours are read
// back from the palette each time, so no position is kept, and 150 calls bring the starting order
// back.
void CyclePalette() {
    std::array<uint8_t, 150 * 3> entries{};
    fg_getdacs(1, 150, entries.data());
    // Saved now because the loop's first step overwrites it, and it is needed for the last slot.
    std::array<uint8_t, 3> first{entries[0], entries[1], entries[2]};
    // Going upwards reads each entry before it is overwritten. It stops at k = 148, which takes
    // entry 149; one step more would read past the end of the array.
    for (int k = 0; k < 149; ++k)
        for (int c = 0; c < 3; ++c) entries[k * 3 + c] = entries[(k + 1) * 3 + c];
    for (int c = 0; c < 3; ++c) entries[149 * 3 + c] = first[c];
    fg_setdacs(1, 150, entries.data());
}

} // namespace

void RunFrameWork() {
    if (g_textPromptOpen) BlinkTextPromptCaret();
    if (g_commentEditorOpen) BlinkMapCommentCaret();
    // The repeat runs only while the application is active, unlike the two caret calls above,
    // which don't look at g_appActive.
    if (g_textWindow && g_appActive) TextWindowRepeatTick(g_textWindow);

    // At most one screen's job runs per frame. A screen without a case gets just the shared work
    // before and after the switch.
    switch (g_currentScreen) {
    case SCR_BATTLE: BattleFrame(); break;
    case SCR_ARENA_BATTLE: ArenaFrame(g_appActive ? 1 : 0); break;
    case SCR_EQUIPMENT:
        // When the equipment screen was opened from an arena battle, the arena still gets its
        // frame call, but with 0, the value it also gets when the application is inactive.
        if (g_previousScreen == SCR_ARENA_BATTLE) ArenaFrame(0);
        break;
    case SCR_ARENA_LOBBY: ArenaLobbyTick(); break;
    case SCR_WIZARDS_STUDY:
        if (g_spellShopOpen) AnimatePointerMarkers();
        break;
    case SCR_CHARACTER_SELECT: CharSelectFrame(); break;
    case SCR_DUNGEON: AmbientSoundTick(); break;
    case SCR_TAVERN: TavernWork(); break;
    }

    // Elapsed comes last so that the timer isn't touched while cycling is off or the dungeon is
    // showing.
    if (g_paletteCycling && g_currentScreen != SCR_DUNGEON && Elapsed(g_cycleTimer)) {
        g_cycleTimer.counter = kPaletteCycleMs;
        CyclePalette();
    }
}
