/*
 * Reads a settings text of "key = value" lines into HostSettings and sets up the worlds on a
 * scripted host from it. ParseHostSettings handles one line at a time, gathers an error for each
 * bad line and goes on, so a user sees many mistakes in one run. Lines that refer to a character
 * look it up among those already read, which makes line order matter. InstallSettingsWorld then
 * hands the settings to each world and, if a greeting is set, adds login and list handlers that
 * deliver it.
 */
#include "host/host_settings.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <fstream>
#include <memory>
#include <sstream>

namespace host {

// Stripping \r lets files with Windows line ends parse the same. The result is a view into the
// caller's text, so that text must stay alive; blank input gives an empty view.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Returns at least one part, and keeps empty ones: "a,,b" gives three and "" gives one. Callers
// rely on this to read f[0] without a check and to count blank lines.
std::vector<std::string_view> Split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = s.find(separator);
        parts.push_back(Trim(s.substr(0, at)));
        if (at == std::string_view::npos) return parts;
        s = s.substr(at + 1);
    }
}

bool Number(std::string_view text, int64_t low, int64_t high, int64_t& out) {
    int64_t v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The number must fill the whole text, so "12x", an empty field and a leading plus sign all
    // fail. On failure out keeps its old value, which lets callers preload defaults.
    if (error != std::errc() || end != text.data() + text.size() || v < low || v > high)
        return false;
    out = v;
    return true;
}

namespace {

// "" when the wanderer line is good, else what is wrong with it.
std::string ParseWanderer(std::string_view value, uint16_t defaultIndex, Wanderer& w) {
    const std::vector<std::string_view> f = Split(value, ',');
    if (f.size() < 5 || f.size() > 6)
        return "a wanderer is NAME, CLASS, RACE, GENDER, PORTRAIT [, INDEX]";
    if (f[0].empty() || f[0].size() > 16) return "a wanderer's name has 1 to 16 characters";
    // Field i of the line lands in n[i - 1], since field 0 is the name. An index left out keeps
    // defaultIndex.
    int64_t n[5] = {0, 0, 0, 0, defaultIndex};
    const int64_t high[5] = {5, 6, 1, 8, 209};
    for (size_t i = 1; i < f.size(); ++i)
        if (!Number(f[i], 0, high[i - 1], n[i - 1]))
            return "bad wanderer field: " + std::string(f[i]);
    // Written only after all fields have passed, so w is untouched on an error. The path and level
    // come from the default wanderer, as a settings line has no fields for them.
    w = DefaultWanderer();
    w.name = std::string(f[0]);
    w.charClass = static_cast<uint8_t>(n[0]);
    w.race = static_cast<uint8_t>(n[1]);
    w.gender = static_cast<uint8_t>(n[2]);
    w.portrait = static_cast<uint8_t>(n[3]);
    w.index = static_cast<uint16_t>(n[4]);
    return "";
}

// "" when the character line is good, else what is wrong with it.
std::string ParseCharacter(std::string_view value, CharSheet& sheet) {
    const std::vector<std::string_view> f = Split(value, ',');
    if (f.size() < 5 || f.size() > 7)
        return "a character is NAME, CLASS, RACE, GENDER, PORTRAIT [, LEVEL [, GOLD]]";
    if (f[0].empty() || f[0].size() > 15) return "a character name has 1 to 15 characters";
    // The preset values are the level and gold for lines that stop early: five fields give level 1
    // and 250 gold.
    int64_t n[6] = {0, 0, 0, 0, 1, 250};
    const int64_t high[6] = {5, 6, 1, 8, 1000, 2000000000};
    const char* what[6] = {"class (0..5)", "race (0..6)", "gender (0 or 1)",
                           "portrait",     "level",       "gold"};
    // Field 5 is the level, the one number whose lower bound is 1 rather than 0.
    for (size_t i = 1; i < f.size(); ++i)
        if (!Number(f[i], i == 5 ? 1 : 0, high[i - 1], n[i - 1]))
            return std::string("bad ") + what[i - 1] + ": " + std::string(f[i]);
    // This limit depends on two fields, so it has to wait until both are parsed; the table above
    // lets portraits up to 8 through for either gender.
    if (n[2] == 1 && n[3] > 5) return "a female character's portrait is 0..5";
    sheet = CharSheet{};
    sheet.name = std::string(f[0]);
    sheet.charClass = static_cast<uint8_t>(n[0]);
    sheet.race = static_cast<uint8_t>(n[1]);
    sheet.gender = static_cast<uint8_t>(n[2]);
    sheet.portrait = static_cast<uint8_t>(n[3]);
    sheet.level = static_cast<int32_t>(n[4]);
    sheet.gold = static_cast<int32_t>(n[5]);
    return {};
}

// A companion with the sheet of a settings line.
Companion CompanionOf(const Wanderer& w) {
    Companion c = DefaultCompanion();
    c.player.name = w.name;
    c.player.charClass = w.charClass;
    c.player.race = w.race;
    c.player.gender = w.gender;
    c.player.portrait = w.portrait;
    c.player.index = w.index;
    return c;
}

} // namespace

// Adds to settings without clearing it: lists grow and single values are overwritten by the last
// line that sets them. An empty result means that no line was refused, but good lines take effect
// even when others fail.
std::vector<std::string> ParseHostSettings(std::string_view text, HostSettings& settings) {
    std::vector<std::string> errors;
    int number = 0;
    for (std::string_view line : Split(text, '\n')) {
        ++number;
        const std::string where = "line " + std::to_string(number) + ": ";
        // A '#' anywhere starts a comment, so no value can contain one. The line is trimmed again
        // because the cut may leave blanks before the '#'.
        if (const auto hash = line.find('#'); hash != std::string_view::npos)
            line = Trim(line.substr(0, hash));
        if (line.empty()) continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) {
            errors.push_back(where + "expected key = value");
            continue;
        }
        // Splits at the first '=' only, so a value may hold further ones: "greeting = a=b" gives
        // "a=b".
        const std::string_view key = Trim(line.substr(0, eq));
        const std::string_view value = Trim(line.substr(eq + 1));
        if (key == "address") {
            settings.address = std::string(value);
        } else if (key == "account") {
            const auto space = value.find_first_of(" \t");
            const std::string_view id = value.substr(0, space);
            const std::string_view password =
                space == std::string_view::npos ? std::string_view() : Trim(value.substr(space));
            // The password is the rest of the line after the login, so a third word shows up as a
            // blank inside it and the line is refused.
            if (id.empty() || password.empty() || password.find_first_of(" \t") != password.npos)
                errors.push_back(where + "an account is LOGIN PASSWORD");
            else
                settings.accounts.push_back({std::string(id), std::string(password)});
        } else if (key == "character") {
            CharSheet sheet;
            const std::string problem = ParseCharacter(value, sheet);
            if (problem.empty())
                settings.characters.push_back(std::move(sheet));
            else
                errors.push_back(where + problem);
        } else if (key == "carry" || key == "knows" || key == "essence") {
            const std::vector<std::string_view> f = Split(value, ',');
            CharSheet* sheet = nullptr;
            // The scan does not stop at a match, so with two characters of one name the later gets
            // the line. The pointer stays valid because nothing is added to characters in this
            // branch.
            for (CharSheet& c : settings.characters)
                if (c.name == f[0]) sheet = &c;
            if (sheet == nullptr) {
                errors.push_back(where + "no character " + std::string(f[0]) + " before this line");
                continue;
            }
            int64_t n[4] = {0, 0, 0, 0};
            if (key == "carry") {
                // The upper bounds keep the values within the item's narrower fields: 255 for the
                // kind's byte, 32767 for the 16-bit uses. Uses stay 0 when the fifth field is
                // missing.
                const int64_t low[4] = {0, 0, 0, 0}, high[4] = {36, 253, 255, 32767};
                bool good = f.size() == 4 || f.size() == 5;
                for (size_t i = 1; good && i < f.size(); ++i)
                    good = Number(f[i], low[i - 1], high[i - 1], n[i - 1]);
                if (!good) {
                    errors.push_back(where + "a carried item is NAME, SLOT, ITEM, KIND [, USES]");
                    continue;
                }
                // Each carry line adds one item to those already held, whereas a knows line
                // replaces the whole spell list.
                sheet->items.push_back({static_cast<uint8_t>(n[0]), static_cast<int16_t>(n[1]),
                                        static_cast<uint8_t>(n[2]), static_cast<int16_t>(n[3])});
            } else if (key == "essence") {
                if (f.size() != 2 || !Number(f[1], 0, 30000, n[0])) {
                    errors.push_back(where + "essence is NAME, AMOUNT (0..30000)");
                    continue;
                }
                // Current and maximum are set together, so the character starts full.
                sheet->essence = sheet->maxEssence = static_cast<int32_t>(n[0]);
            } else {
                // One name and 1 to 30 ids. They are collected apart and moved in only when all
                // are good, so a bad id leaves the earlier spells as they were.
                bool good = f.size() >= 2 && f.size() <= 31;
                std::vector<int16_t> ids;
                for (size_t i = 1; good && i < f.size(); ++i) {
                    good = Number(f[i], 1, 70, n[0]);
                    ids.push_back(static_cast<int16_t>(n[0]));
                }
                if (!good) {
                    errors.push_back(where + "known spells are NAME, ID [, ID ...] with ids 1..70");
                    continue;
                }
                sheet->spells = std::move(ids);
            }
        } else if (key == "battle-command") {
            settings.battleCommand = std::string(value);
        } else if (key == "battle-reinforcement") {
            const std::vector<std::string_view> f = Split(value, ',');
            // Health is preset to 6 for lines of three fields. There is no name in front here, so
            // field i maps straight to n[i].
            int64_t n[4] = {0, 0, 0, 6};
            const int64_t low[4] = {0, 0, 0, 1}, high[4] = {59, 11, 11, 1000};
            bool good = f.size() == 3 || f.size() == 4;
            for (size_t i = 0; good && i < f.size(); ++i)
                good = Number(f[i], low[i], high[i], n[i]);
            if (!good) {
                errors.push_back(where + "a reinforcement is TYPE, X, Y [, HEALTH] (type 0..59, "
                                         "square 0..11, health 1..1000)");
                continue;
            }
            BattleFoe foe;
            foe.type = static_cast<uint16_t>(n[0]);
            foe.x = static_cast<uint8_t>(n[1]);
            foe.y = static_cast<uint8_t>(n[2]);
            foe.health = static_cast<uint32_t>(n[3]);
            settings.battleReinforcements.push_back(foe);
        } else if (key == "greeting") {
            settings.greeting = std::string(value);
        } else if (key == "wanderer") {
            Wanderer w;
            // The default index counts the wanderers accepted so far: the first is 7, the third 9.
            // A refused line uses up no number, and companions count the same way from 30.
            const auto index = static_cast<uint16_t>(7 + settings.wanderers.size());
            const std::string problem = ParseWanderer(value, index, w);
            if (problem.empty())
                settings.wanderers.push_back(std::move(w));
            else
                errors.push_back(where + problem);
        } else if (key == "companion") {
            Wanderer w;
            const auto index = static_cast<uint16_t>(30 + settings.companions.size());
            const std::string problem = ParseWanderer(value, index, w);
            if (problem.empty())
                settings.companions.push_back(CompanionOf(w));
            else
                errors.push_back(where + problem);
        } else if (key == "player-index") {
            int64_t index;
            if (Number(value, 0, 209, index))
                settings.playerIndex = static_cast<uint16_t>(index);
            else
                errors.push_back(where + "the player index is 0..209");
        } else if (std::string problem; ParseTownSetting(key, value, settings.town, problem) ||
                                        ParseCardSetting(key, value, settings.cards, problem) ||
                                        ParseMailSetting(key, value, settings.mail, problem) ||
                                        ParseArenaSetting(key, value, settings.arena, problem)) {
            if (!problem.empty()) errors.push_back(where + problem);
        } else {
            errors.push_back(where + "unknown key " + std::string(key));
        }
    }
    return errors;
}

// An unreadable file gives one error and leaves settings as they were, so callers can tell it only
// by the text from a bad line.
std::vector<std::string> LoadHostSettings(const std::string& path, HostSettings& settings) {
    std::ifstream in(path);
    if (!in) return {"cannot read " + path};
    std::ostringstream text;
    text << in.rdbuf();
    return ParseHostSettings(text.str(), settings);
}

// The town, dungeon and battles may be null and are then left out. The host's handlers keep a
// reference to chars, so it must outlive them. The mail world is returned with or without a
// greeting.
std::shared_ptr<MailWorld> InstallSettingsWorld(ScriptedHost& host, CharWorld& chars,
                                                const HostSettings& settings, TownWorld* town,
                                                DungeonWorld* dungeon, BattleWorld* battles) {
    if (dungeon) {
        for (const Wanderer& w : settings.wanderers) dungeon->AddWanderer(w);
        dungeon->Install(host);
    }
    BasicWorldOptions options;
    // The same index goes to the card world below, so both know the player by one number.
    options.playerIndex = settings.playerIndex;
    InstallBasicWorld(host, options, settings.accounts);
    if (battles != nullptr) {
        BattleWorldOptions battle;
        battle.chatCommand = settings.battleCommand;
        battle.reinforcements = settings.battleReinforcements;
        battles->SetOptions(battle);
        battles->Install(host);
    }
    // Installing again (on another host, after an address clash) does not add them twice.
    const std::vector<std::string> present = chars.Names();
    for (const CharSheet& sheet : settings.characters)
        if (std::find(present.begin(), present.end(), sheet.name) == present.end())
            chars.Add(sheet);
    chars.Install(host);
    // The town answers the selection with the character's gear; the mail's number follows it.
    if (town) town->Install(host, chars);
    CardWorld::InstallOwned(host, std::make_shared<CardWorld>(settings.cards, settings.playerIndex),
                            &chars);
    std::shared_ptr<MailWorld> mail = InstallMailWorld(host, settings.mail);
    if (settings.greeting.empty()) return mail;
    // The greeting follows the first character list after each login, when the game window
    // that shows it exists.
    auto greet = std::make_shared<std::atomic<bool>>(false);
    host.On(0x01,
            [options, greet, accounts = settings.accounts](ScriptedHost& h, const Message& m) {
                const std::vector<uint8_t> answer = LoginAnswer(m, options, accounts);
                // Byte 1 of the answer is 0 when the login is accepted. A refused login stores
                // false, which also drops a greeting still waiting from an earlier one.
                greet->store(answer[1] == 0);
                h.Send(answer);
            });
    host.On(0x28, [&chars, greet, text = settings.greeting](ScriptedHost& h, const Message&) {
        h.Send(chars.ListPayload());
        // The exchange reads and clears the flag in one step, so further lists in the same login
        // bring no second greeting. The list goes out first.
        if (greet->exchange(false)) h.Send(TextMsgPayload(255, text));
    });
    return mail;
}

} // namespace host
