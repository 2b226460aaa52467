#pragma once
// The settings file of the morvandel-host program and the world it builds from them: accounts,
// the characters of the account, a greeting. Lines are "key = value"; '#' starts a comment.
//
//   address = 127.0.0.1                    where to listen (the port is always 5000)
//   account = LOGIN PASSWORD               an account (repeatable); none: every login is taken
//   character = NAME, CLASS, RACE, GENDER, PORTRAIT [, LEVEL [, GOLD]]   (repeatable)
//   greeting = TEXT                        a text line after the first character list
//   player-index = N                       the own player index of the login answer, 0..209
//   wanderer = NAME, CLASS, RACE, GENDER, PORTRAIT [, INDEX]   a user walking a round in the
//                                          entry hall (repeatable; index 0..209, default 7 up)
//   companion = NAME, CLASS, RACE, GENDER, PORTRAIT [, INDEX]  a player the host plays, on the
//                                          start square with its party open, who joins a party
//                                          opened there (repeatable; index default 30 up)
//   carry = NAME, SLOT, ITEM, KIND [, USES]  an item of a character: slot 0..36 (3 the weapon
//                                          hand, 17..36 the pack), item id, item kind, uses
//   knows = NAME, ID [, ID ...]            the spells a character knows (ids 1..70, up to 30)
//   essence = NAME, AMOUNT                 a character's magical essence, full (default 10)
//   battle-command = TEXT                  a chat line that starts a battle on plain floor
//   battle-reinforcement = TYPE, X, Y [, HEALTH]  a monster that joins every battle as the
//                                          monsters' first turn begins (repeatable; type 0..59,
//                                          square 0..11, health 1..1000, default 6)
//   arena-player, arena-game, arena-foe, arena-move-period, arena-match-seconds
//                                          the team arena's lobby and matches: host/arena_world.h
//   item, spell, shop, tavern, patron      the town's trade and taverns: host/town_world.h
//   card-player = ..., card-seed = N       the card game's players and shoe (host/card_world.h)
//   mailbox = ..., letter = ...            the mail (host/mail_world.h)
//
// Class 0 Warrior .. 5 Mystic, race 0 Human .. 6 Half Elf, gender 0 male or 1 female, portrait
// 0..8 for a male and 0..5 for a female character. Names have 1 to 15 characters.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/arena_world.h"
#include "host/basic_world.h"
#include "host/battle_world.h"
#include "host/card_world.h"
#include "host/char_world.h"
#include "host/dungeon_world.h"
#include "host/mail_world.h"
#include "host/party_world.h"
#include "host/scripted_host.h"
#include "host/town_world.h"

namespace host {

struct HostSettings {
    std::string address = "127.0.0.1";
    std::vector<Account> accounts;
    std::vector<CharSheet> characters;
    std::string greeting;
    uint16_t playerIndex = 1;
    std::vector<Wanderer> wanderers;
    std::vector<Companion> companions;
    std::string battleCommand;
    std::vector<BattleFoe> battleReinforcements;
    ArenaSettings arena;
    TownSettings town;
    CardSettings cards;
    MailSettings mail;
};

// Parses the text of a settings file onto `settings`; every line that cannot be read adds an
// error "line N: ..." and is skipped.
std::vector<std::string> ParseHostSettings(std::string_view text, HostSettings& settings);
// Reads and parses a file; a file that cannot be read is one error.
std::vector<std::string> LoadHostSettings(const std::string& path, HostSettings& settings);

// The pieces of a settings line, for the areas that read keys of their own.
std::string_view Trim(std::string_view s);
std::vector<std::string_view> Split(std::string_view s, char separator);
// True when the text is a whole number in low..high; then it is in out.
bool Number(std::string_view text, int64_t low, int64_t high, int64_t& out);

// The program's world: the basic world with the accounts, the characters, the greeting after
// the first character list, the town's trade and taverns when `town` is given (made from the
// settings' town lines), the card game and the mail (returned, for tests to look at); with a
// dungeon world its wanderers, with `battles` the battles asked for and the battle command.
// `chars`, `town`, `dungeon` and `battles` must outlive the host's handlers; characters `chars`
// already holds by name are not added again. The companions are the party world's to install.
std::shared_ptr<MailWorld> InstallSettingsWorld(ScriptedHost& host, CharWorld& chars,
                                                const HostSettings& settings,
                                                TownWorld* town = nullptr,
                                                DungeonWorld* dungeon = nullptr,
                                                BattleWorld* battles = nullptr);

} // namespace host
