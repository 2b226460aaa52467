#pragma once
// The town's trade and taverns on the scripted host: a price list of its own, purchases, sales,
// moves and uses of items, level claims by experience, spells learned and sold, and taverns that
// are open, for charter members only, closed or full, with patrons who sit down, change seats,
// leave and ask the bard for songs. It keeps the selected character's record as bytes of its own
// (not the client's record type).
//
// Settings lines (host/host_settings.h reads them with the rest):
//   item = ID, KIND, PRICE [, USES [, HEAL]]      an item the host sells (repeatable)
//   spell = ID, PRICE                             a spell the host teaches (repeatable)
//   shop = CHARACTER, EXPERIENCE, HEALTH [, ITEM[xUSES] ...]
//                                                 what a character starts with: experience,
//                                                 current health and the items in its pack
//   tavern = ID, NAME, open|charter|closed|full [, SEATS]
//   patron = TAVERN, NAME, CLASS [, SEAT]          a patron of a tavern, seated when SEAT is given
//
// A level costs 1,000 experience points per level the character has: level 3 is claimed with
// 3,000.

#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/char_world.h"
#include "host/scripted_host.h"

namespace host {

struct ShopItem {
    int id = 0;
    uint8_t kind = 0;
    int32_t price = 0;
    int16_t uses = 0;
    int16_t heal = 0;
};

struct ShopSpell {
    int id = 0;
    int32_t price = 0;
};

struct StartGear {
    std::string character;
    int32_t experience = 0;
    int32_t health = 0;
    struct Item {
        int id;
        int16_t uses;
    };
    std::vector<Item> items;
};

struct TavernRoom {
    enum class Access { Open, Charter, Closed, Full };
    int id = 0;
    std::string name;
    Access access = Access::Open;
    int seats = 26;
};

struct PatronSetting {
    int tavern = 0;
    std::string name;
    uint8_t charClass = 0;
    int seat = -1; // -1 comes in later
};

struct TownSettings {
    std::vector<ShopItem> items;
    std::vector<ShopSpell> spells;
    std::vector<StartGear> gear;
    std::vector<TavernRoom> taverns;
    std::vector<PatronSetting> patrons;
};

// One settings line: false when the key is none of the town's; a line that cannot be read puts
// what is wrong into `problem`.
bool ParseTownSetting(std::string_view key, std::string_view value, TownSettings& settings,
                      std::string& problem);

inline constexpr int kLevelExperience = 1000;
inline constexpr int kTavernBlockBytes = 775;

class TownWorld {
public:
    TownWorld(TownSettings settings, uint16_t ownPlayerIndex);

    // The handlers of the item, level, spell and tavern messages, and a character selection that
    // hands out the gear of the settings (through `chars`, which must outlive the host).
    void Install(ScriptedHost& host, CharWorld& chars);

    // Patrons of the tavern the client is in, by hand (tests) or one random change (the program's
    // timer). Each sends its message and returns false when it does not fit (no client in that
    // tavern, no such patron, the seat taken).
    bool PatronSits(ScriptedHost& host, std::string_view name, int seat);
    bool PatronMoves(ScriptedHost& host, std::string_view name, int seat);
    bool PatronLeaves(ScriptedHost& host, std::string_view name);
    bool PatronAsksForSong(ScriptedHost& host, std::string_view name, int song);
    void Tick(ScriptedHost& host);

    // What the host holds now, for tests.
    int32_t Gold() const;
    int32_t Level() const;
    int32_t Health() const;
    // The selected character's 1,443-byte record as the host holds it now (empty before a
    // selection): what another world tells of the character.
    std::vector<uint8_t> SelectedRecord() const;
    // Item id and uses of slot 0 to 36 of the selected character.
    int SlotItem(int slot) const;
    int SlotUses(int slot) const;
    int KnownSpell(int place) const;
    int CurrentTavern() const;
    int OwnSeat() const;
    // The seat of a patron in the current tavern, -1 when not seated.
    int PatronSeat(std::string_view name) const;
    // The 775-byte block of a tavern as the host would send it now.
    std::vector<uint8_t> TavernBlock(int tavern) const;

    // Byte offset of an item slot in the record, -1 outside 0 to 36.
    static int SlotOffset(int slot);

private:
    struct Seated {
        int patron; // index into the settings' patrons, or -1 for the client
        int seat;
    };

    std::vector<uint8_t> SelectAnswer(CharWorld& chars, std::string_view name);
    std::vector<uint8_t> BuyAnswer(const Message& m);
    std::vector<uint8_t> SellAnswer(const Message& m);
    std::vector<uint8_t> MoveAnswer(const Message& m);
    std::vector<uint8_t> UseAnswer(const Message& m);
    std::vector<uint8_t> LevelAnswer();
    std::vector<uint8_t> LearnAnswer(const Message& m);
    std::vector<uint8_t> ForgetAnswer(const Message& m);
    std::vector<uint8_t> EntryAnswer(const Message& m);
    std::vector<uint8_t> SeatAnswer(const Message& m);

    const ShopItem* FindItemLocked(int id) const;
    const TavernRoom* FindTavernLocked(int id) const;
    int PatronIndexLocked(std::string_view name) const;
    int SeatOfLocked(int patron) const;
    bool SeatFreeLocked(int seat) const;
    int FreeSeatLocked() const;
    int32_t Get32(size_t at) const;
    void Put32(size_t at, int64_t value);
    int Get16(size_t at) const;
    void Put16(size_t at, int value);
    std::vector<uint8_t> StatsBlock() const;
    void PutSeat(std::vector<uint8_t>& block, int seat, int playerIndex, uint8_t charClass,
                 std::string_view name) const;
    uint8_t PatronIndex(int patron) const { return static_cast<uint8_t>(100 + patron); }

    mutable std::mutex m_mutex;
    TownSettings m_settings;
    uint16_t m_ownIndex;
    std::vector<uint8_t> m_record; // the selected character's 1,443 bytes
    std::string m_selected;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_saved; // records by name
    int m_tavern = -1;
    std::vector<Seated> m_seated;
    std::mt19937 m_random{20240};
};

} // namespace host
