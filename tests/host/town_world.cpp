/*
 * Reads the town lines of the settings and plays a town's shop, spell teacher and taverns for one
 * client. ParseTownSetting fills TownSettings; Install then ties each message type to a method
 * that checks the request, changes the state and builds the reply. The chosen character lives as
 * raw bytes in m_record, which SelectAnswer must fill first: while it is empty, purchases,
 * levelling and tavern entry are refused. EntryAnswer sets m_tavern and m_seated, on which the
 * seat and patron methods rest. m_mutex guards this state, and helpers named Locked expect the
 * caller to hold it.
 */
#include "host/town_world.h"

#include <algorithm>
#include <cstring>

#include "host/host_settings.h"

namespace host {
namespace {

// The record's worn slots lie in the order armour, shield, helm, bracer, gauntlets, weapon,
// rings, amulet, leggings, boots.
constexpr int kWornOffsets[17] = {269, 257, 275, 287, 353, 347, 263, 281, 341,
                                  293, 299, 305, 311, 317, 323, 329, 335};
// Byte offsets into the character record. The class is a single byte, the class levels are six
// 16-bit numbers (121 to 132) and the spells thirty 16-bit ids (383 to 442); gold, level, health,
// essence and experience take four bytes each, lowest first.
constexpr size_t kGold = 12, kClass = 65, kName = 16, kLevel = 77, kHealth = 101, kMaxHealth = 105,
                 kEssence = 111, kMaxEssence = 115, kClassLevels = 121, kExperience = 133,
                 kSpells = 383;
// The item kind UseAnswer accepts; items of other kinds cannot be used up.
constexpr int kPotion = 17;

// Like the other line parsers here, returns an empty string on success and otherwise the problem.
// The settings are appended to only after every field has passed, so a bad line adds nothing.
std::string ParseItem(const std::vector<std::string_view>& f, TownSettings& s) {
    if (f.size() < 3 || f.size() > 5) return "an item is ID, KIND, PRICE [, USES [, HEAL]]";
    // USES and HEAL stay 0 when the line leaves them out.
    int64_t n[5] = {0, 0, 0, 0, 0};
    const int64_t high[5] = {253, 255, 2000000000, 30000, 30000};
    for (size_t i = 0; i < f.size(); ++i)
        if (!Number(f[i], 0, high[i], n[i])) return "bad item field: " + std::string(f[i]);
    s.items.push_back({static_cast<int>(n[0]), static_cast<uint8_t>(n[1]),
                       static_cast<int32_t>(n[2]), static_cast<int16_t>(n[3]),
                       static_cast<int16_t>(n[4])});
    return {};
}

std::string ParseSpell(const std::vector<std::string_view>& f, TownSettings& s) {
    int64_t id = 0, price = 0;
    if (f.size() != 2 || !Number(f[0], 1, 70, id) || !Number(f[1], 0, 2000000000, price))
        return "a spell is ID (1..70), PRICE";
    s.spells.push_back({static_cast<int>(id), static_cast<int32_t>(price)});
    return {};
}

std::string ParseGear(const std::vector<std::string_view>& f, TownSettings& s) {
    if (f.size() < 3 || f[0].empty())
        return "a shop line is CHARACTER, EXPERIENCE, HEALTH [, ITEM[xUSES] ...]";
    StartGear g;
    g.character = std::string(f[0]);
    int64_t v = 0;
    if (!Number(f[1], 0, 2000000000, v)) return "bad experience: " + std::string(f[1]);
    g.experience = static_cast<int32_t>(v);
    if (!Number(f[2], 0, 2000000000, v)) return "bad health: " + std::string(f[2]);
    g.health = static_cast<int32_t>(v);
    for (size_t i = 3; i < f.size(); ++i) {
        // "12x3" is item 12 with 3 uses. Without an x, find gives npos, substr takes the whole
        // field as the id, and uses stays 0.
        const auto x = f[i].find('x');
        int64_t id = 0, uses = 0;
        if (!Number(f[i].substr(0, x), 0, 253, id) ||
            (x != std::string_view::npos && !Number(f[i].substr(x + 1), 0, 30000, uses)))
            return "an item of a shop line is ID or IDxUSES: " + std::string(f[i]);
        g.items.push_back({static_cast<int>(id), static_cast<int16_t>(uses)});
    }
    // The pack is slots 17 to 36. SelectAnswer lays the items out from 17 without checking the
    // end, so it relies on this limit.
    if (g.items.size() > 20) return "a pack holds 20 items";
    s.gear.push_back(std::move(g));
    return {};
}

std::string ParseTavern(const std::vector<std::string_view>& f, TownSettings& s) {
    if (f.size() < 3 || f.size() > 4)
        return "a tavern is ID, NAME, open|charter|closed|full [, SEATS]";
    TavernRoom t;
    int64_t v = 0;
    if (!Number(f[0], 0, 255, v)) return "bad tavern id: " + std::string(f[0]);
    t.id = static_cast<int>(v);
    // Cut to the 20 bytes that TavernBlock has for the name, between the seat count and the first
    // seat.
    t.name = std::string(f[1].substr(0, 20));
    if (f[2] == "open") {
        t.access = TavernRoom::Access::Open;
    } else if (f[2] == "charter") {
        t.access = TavernRoom::Access::Charter;
    } else if (f[2] == "closed") {
        t.access = TavernRoom::Access::Closed;
    } else if (f[2] == "full") {
        t.access = TavernRoom::Access::Full;
    } else {
        return "a tavern is open, charter, closed or full";
    }
    if (f.size() == 4) {
        // 26 is also the number of seat entries in the tavern block, so a larger room could not be
        // described to the client.
        if (!Number(f[3], 1, 26, v)) return "a tavern has 1 to 26 seats";
        t.seats = static_cast<int>(v);
    }
    s.taverns.push_back(std::move(t));
    return {};
}

std::string ParsePatron(const std::vector<std::string_view>& f, TownSettings& s) {
    if (f.size() < 3 || f.size() > 4) return "a patron is TAVERN, NAME, CLASS [, SEAT]";
    PatronSetting p;
    int64_t v = 0;
    if (!Number(f[0], 0, 255, v)) return "bad tavern id: " + std::string(f[0]);
    p.tavern = static_cast<int>(v);
    // 16 bytes is the width of the name field in both the tavern block and the message that a
    // patron sits down.
    if (f[1].empty() || f[1].size() > 16) return "a patron's name has 1 to 16 characters";
    p.name = std::string(f[1]);
    if (!Number(f[2], 0, 5, v)) return "bad class (0..5): " + std::string(f[2]);
    p.charClass = static_cast<uint8_t>(v);
    // A patron without a SEAT keeps the default of PatronSetting; EntryAnswer seats only those
    // whose seat is 0 or more.
    if (f.size() == 4) {
        if (!Number(f[3], 0, 25, v)) return "a seat is 0..25";
        p.seat = static_cast<int>(v);
    }
    s.patrons.push_back(std::move(p));
    return {};
}

// Lowest byte first, whatever the machine's own order: 300 becomes 2C 01 00 00. Only the low 32
// bits of v are kept.
void Append32(std::vector<uint8_t>& b, int64_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

} // namespace

// The result tells whether the key belongs to the town, not whether the value was good: a known
// key with a bad value gives true and a filled problem. For a foreign key, problem is left as it
// was, so the caller can offer the line to another reader.
bool ParseTownSetting(std::string_view key, std::string_view value, TownSettings& settings,
                      std::string& problem) {
    const std::vector<std::string_view> f = Split(value, ',');
    if (key == "item") {
        problem = ParseItem(f, settings);
    } else if (key == "spell") {
        problem = ParseSpell(f, settings);
    } else if (key == "shop") {
        problem = ParseGear(f, settings);
    } else if (key == "tavern") {
        problem = ParseTavern(f, settings);
    } else if (key == "patron") {
        problem = ParsePatron(f, settings);
    } else {
        return false;
    }
    return true;
}

TownWorld::TownWorld(TownSettings settings, uint16_t ownPlayerIndex)
    : m_settings(std::move(settings)), m_ownIndex(ownPlayerIndex) {}

// Where a slot's six bytes start: kind, 16-bit id, 16-bit uses and a last byte written as 0. Slots
// 0 to 16 are worn and come from the table; 17 to 36 are the pack, so slot 17 is at 137 and slot
// 36 at 251. Any other slot gives -1, to be checked before the cast to size_t.
int TownWorld::SlotOffset(int slot) {
    if (slot < 0 || slot > 36) return -1;
    return slot < 17 ? kWornOffsets[slot] : 137 + 6 * (slot - 17);
}

// The top byte is widened to unsigned before the shift, as shifting it into the sign bit of an int
// could overflow. at() throws when the record is empty or too short, so callers test m_record
// first.
int32_t TownWorld::Get32(size_t at) const {
    return static_cast<int32_t>(m_record.at(at) | m_record.at(at + 1) << 8 |
                                m_record.at(at + 2) << 16 |
                                static_cast<uint32_t>(m_record.at(at + 3)) << 24);
}
void TownWorld::Put32(size_t at, int64_t v) {
    for (size_t i = 0; i < 4; ++i)
        m_record.at(at + i) = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}
// The cast to int16_t extends the sign, so the bytes FF FF read as -1, the id that marks an empty
// slot.
int TownWorld::Get16(size_t at) const {
    return static_cast<int16_t>(m_record.at(at) | m_record.at(at + 1) << 8);
}
void TownWorld::Put16(size_t at, int v) {
    m_record.at(at) = static_cast<uint8_t>(v & 0xFF);
    m_record.at(at + 1) = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// The 62 record bytes 77 to 138, which take in level, health, essence, class levels and
// experience. The range is not checked, so the record must be filled.
std::vector<uint8_t> TownWorld::StatsBlock() const {
    return std::vector<uint8_t>(m_record.begin() + 77, m_record.begin() + 139);
}

// The first item with the id wins. The pointer leads into m_settings.items and holds only while
// that vector is unchanged.
const ShopItem* TownWorld::FindItemLocked(int id) const {
    for (const ShopItem& i : m_settings.items)
        if (i.id == id) return &i;
    return nullptr;
}

const TavernRoom* TownWorld::FindTavernLocked(int id) const {
    for (const TavernRoom& t : m_settings.taverns)
        if (t.id == id) return &t;
    return nullptr;
}

// ---- Characters -------------------------------------------------------------------------------

std::vector<uint8_t> TownWorld::SelectAnswer(CharWorld& chars, std::string_view name) {
    std::vector<uint8_t> answer = chars.SelectPayload(name);
    std::lock_guard lock(m_mutex);
    // The record of the character being left is stored before m_record is cleared. Choosing the
    // same name twice in a row therefore finds its changes again.
    if (!m_selected.empty()) {
        auto it = std::find_if(m_saved.begin(), m_saved.end(),
                               [&](const auto& e) { return e.first == m_selected; });
        if (it == m_saved.end()) {
            m_saved.emplace_back(m_selected, m_record);
        } else {
            it->second = m_record;
        }
    }
    m_selected = std::string(name);
    m_record.clear();
    // The record starts at byte 2 of the answer, and a 0 in byte 1 is a refusal. Such an answer,
    // or one of another size, goes out unchanged and leaves m_record empty, which the other
    // methods take as no character.
    if (answer.size() != 2 + kRecordBytes || answer[1] == 0) return answer;
    // A character chosen before comes back as the host left it.
    for (const auto& [who, record] : m_saved)
        if (who == m_selected) {
            std::copy(record.begin(), record.end(), answer.begin() + 2);
            m_record = record;
            return answer;
        }
    m_record.assign(answer.begin() + 2, answer.end());
    // Starting gear is given only on this first choice; a saved record has returned above, so gear
    // that was sold does not come back. Several lines for one name all apply, each starting again
    // at slot 17, so a later one overwrites the earlier items.
    for (const StartGear& g : m_settings.gear) {
        if (g.character != m_selected) continue;
        Put32(kExperience, g.experience);
        // Capped at the record's own maximum: a health of 500 with a maximum of 80 gives 80.
        Put32(kHealth, std::min(g.health, Get32(kMaxHealth)));
        int slot = 17;
        for (const StartGear::Item& item : g.items) {
            const ShopItem* known = FindItemLocked(item.id);
            const size_t at = static_cast<size_t>(SlotOffset(slot++));
            // An item that the shop does not list is still handed out, with kind 0.
            m_record[at] = known ? known->kind : 0;
            Put16(at + 1, item.id);
            Put16(at + 3, item.uses);
            m_record[at + 5] = 0;
        }
    }
    // The gear was written to m_record only, so it is copied back to let the client see the same
    // record the host keeps.
    std::copy(m_record.begin(), m_record.end(), answer.begin() + 2);
    return answer;
}

// ---- Items ------------------------------------------------------------------------------------

std::vector<uint8_t> TownWorld::BuyAnswer(const Message& m) {
    std::lock_guard lock(m_mutex);
    // A message too short for an id gives -1, which the settings reader never lets in as an item
    // id, so it ends as an unknown item.
    const int id = m.payload.size() >= 3 ? m.payload[1] | m.payload[2] << 8 : -1;
    auto refuse = [&](uint8_t reason) {
        return std::vector<uint8_t>{0x37, 0, static_cast<uint8_t>(id & 0xFF),
                                    static_cast<uint8_t>((id >> 8) & 0xFF), reason};
    };
    const ShopItem* item = FindItemLocked(id);
    // The reasons sent are 2 for no character or an unlisted item, 0 for too little gold and 1 for
    // a full pack, tested in that order.
    if (m_record.empty() || !item) return refuse(2);
    const int32_t gold = Get32(kGold);
    if (gold < item->price) return refuse(0);
    // Takes the lowest pack slot whose id is -1. Starting at 17 keeps purchases out of the worn
    // slots.
    int slot = 17;
    while (slot <= 36 && Get16(static_cast<size_t>(SlotOffset(slot)) + 1) != -1) ++slot;
    if (slot > 36) return refuse(1);
    const size_t at = static_cast<size_t>(SlotOffset(slot));
    m_record[at] = item->kind;
    Put16(at + 1, id);
    Put16(at + 3, item->uses);
    m_record[at + 5] = 0;
    Put32(kGold, gold - item->price);
    // The reply holds the slot's six bytes as just written, the gold left, the price and the slot,
    // 17 bytes in all. With 100 gold and a price of 30, it reports 70 and 30.
    std::vector<uint8_t> answer = {0x37, 1};
    answer.insert(answer.end(), m_record.begin() + static_cast<long>(at),
                  m_record.begin() + static_cast<long>(at) + 6);
    Append32(answer, Get32(kGold));
    Append32(answer, item->price);
    answer.push_back(static_cast<uint8_t>(slot));
    return answer;
}

std::vector<uint8_t> TownWorld::SellAnswer(const Message& m) {
    std::lock_guard lock(m_mutex);
    std::vector<uint8_t> refused = {0x38, 0, 0, 0, 0, 3};
    if (m.payload.size() < 8 || m_record.empty()) return refused;
    const int slot = m.payload[1];
    // The id read here is 0 to 65535 while an empty slot reads as -1, so even FF FF in the message
    // cannot match an empty slot.
    const int id = m.payload[2] | m.payload[3] << 8;
    const int offset = SlotOffset(slot);
    if (offset < 0) return refused;
    const size_t at = static_cast<size_t>(offset);
    if (Get16(at + 1) != id) return refused;
    const ShopItem* item = FindItemLocked(id);
    // Half the price, rounded down: 25 pays 12. An item missing from the shop list pays 1.
    const int32_t pays = item ? item->price / 2 : 1;
    std::fill(m_record.begin() + static_cast<long>(at),
              m_record.begin() + static_cast<long>(at) + 6, 0);
    // Must follow the fill, which leaves id 0. Without the -1, BuyAnswer and MoveAnswer would take
    // the slot as occupied.
    Put16(at + 1, -1);
    Put32(kGold, static_cast<int64_t>(Get32(kGold)) + pays);
    std::vector<uint8_t> answer = {0x38, 1, 0, static_cast<uint8_t>(id & 0xFF),
                                   static_cast<uint8_t>(id >> 8)};
    Append32(answer, pays);
    Append32(answer, Get32(kGold));
    return answer;
}

std::vector<uint8_t> TownWorld::MoveAnswer(const Message& m) {
    std::lock_guard lock(m_mutex);
    auto refuse = [](uint8_t reason) { return std::vector<uint8_t>{0x36, 0, 0, 0, 0, 0, reason}; };
    // Reason 3 stands for a short message, no character or a source slot that does not hold the
    // id; 0 is a target that is no slot, and 2 a target already taken.
    if (m.payload.size() < 5 || m_record.empty()) return refuse(3);
    const int from = SlotOffset(m.payload[1]), to = SlotOffset(m.payload[2]);
    const int id = m.payload[3] | m.payload[4] << 8;
    if (to < 0) return refuse(0);
    if (from < 0 || Get16(static_cast<size_t>(from) + 1) != id) return refuse(3);
    // This also refuses a move onto the same slot, since the source was just found to be filled.
    // The copy below therefore never overlaps, and the clearing after it cannot wipe the moved
    // item.
    if (Get16(static_cast<size_t>(to) + 1) != -1) return refuse(2);
    std::copy(m_record.begin() + from, m_record.begin() + from + 6, m_record.begin() + to);
    std::fill(m_record.begin() + from, m_record.begin() + from + 6, 0);
    Put16(static_cast<size_t>(from) + 1, -1);
    return {0x36, 1};
}

std::vector<uint8_t> TownWorld::UseAnswer(const Message& m) {
    std::lock_guard lock(m_mutex);
    if (m.payload.size() < 4 || m_record.empty()) return {0x3B, 0};
    const int slot = m.payload[1];
    const int offset = SlotOffset(slot);
    const int id = m.payload[2] | m.payload[3] << 8;
    if (offset < 0) return {0x3B, 0};
    const size_t at = static_cast<size_t>(offset);
    const ShopItem* item = FindItemLocked(id);
    if (Get16(at + 1) != id || !item || item->kind != kPotion) return {0x3B, 0};
    // A potion with 3 uses keeps 2; one with 1 or 0 uses is spent by this drink.
    const int uses = Get16(at + 3) - 1;
    // The sum is taken in 64 bits so that it cannot overflow, then capped: 90 health plus 30 with
    // a maximum of 100 gives 100.
    Put32(kHealth, std::min<int64_t>(Get32(kMaxHealth), int64_t{Get32(kHealth)} + item->heal));
    const bool usedUp = uses <= 0;
    if (usedUp) {
        std::fill(m_record.begin() + offset, m_record.begin() + offset + 6, 0);
        Put16(at + 1, -1);
    } else {
        Put16(at + 3, uses);
    }
    std::vector<uint8_t> answer = {0x3B, 1, static_cast<uint8_t>(usedUp ? 1 : 0),
                                   static_cast<uint8_t>(slot)};
    // Both the slot and the stats are read after the change, so the client gets the emptied or
    // reduced item and the new health. The reply is 4 + 6 + 62 bytes.
    answer.insert(answer.end(), m_record.begin() + offset, m_record.begin() + offset + 6);
    const std::vector<uint8_t> stats = StatsBlock();
    answer.insert(answer.end(), stats.begin(), stats.end());
    return answer;
}

std::vector<uint8_t> TownWorld::LevelAnswer() {
    std::lock_guard lock(m_mutex);
    std::vector<uint8_t> answer = {0x2F, 0};
    if (m_record.empty()) {
        Append32(answer, 0);
        return answer;
    }
    const int32_t level = Get32(kLevel), experience = Get32(kExperience);
    // The threshold is a total, and experience is not spent on a level: level 3 needs 3 *
    // kLevelExperience. When it is not reached, the reply carries the amount still missing.
    const int64_t needed = int64_t{level} * kLevelExperience;
    if (experience < needed) {
        Append32(answer, needed - experience);
        return answer;
    }
    answer[1] = 1;
    Put32(kLevel, level + 1);
    // Each maximum is raised before the current value is set from it, so the character ends the
    // level at full health and essence.
    Put32(kMaxHealth, Get32(kMaxHealth) + 6);
    Put32(kHealth, Get32(kMaxHealth));
    Put32(kMaxEssence, Get32(kMaxEssence) + 3);
    Put32(kEssence, Get32(kMaxEssence));
    // Picks the 16-bit counter of the character's class: class 2 is at 121 + 4 = 125. The
    // remainder keeps an odd class byte within the six counters, as experience starts right behind
    // them at 133.
    const size_t own = kClassLevels + 2 * (m_record[kClass] % 6);
    Put16(own, Get16(own) + 1);
    // One call raises one level. The number sent is the total needed for the next one, not the
    // difference as in the refusal.
    Append32(answer, int64_t{level + 1} * kLevelExperience);
    const std::vector<uint8_t> stats = StatsBlock();
    answer.insert(answer.end(), stats.begin(), stats.end());
    return answer;
}

// ---- Spells -----------------------------------------------------------------------------------

std::vector<uint8_t> TownWorld::LearnAnswer(const Message& m) {
    std::lock_guard lock(m_mutex);
    const int id = m.payload.size() >= 3 ? m.payload[1] | m.payload[2] << 8 : 0;
    const ShopSpell* spell = nullptr;
    // The loop does not stop at a match, so of two lines with the same id the last sets the price,
    // as in ForgetAnswer.
    for (const ShopSpell& s : m_settings.spells)
        if (s.id == id) spell = &s;
    if (m_record.empty() || !spell) return {0x56, 2};
    const int32_t gold = Get32(kGold);
    if (gold < spell->price) return {0x56, 1};
    // Places holding 0 or less count as free, which covers both 0 and the -1 that ForgetAnswer
    // writes. Code 3 means all 30 are taken.
    int place = 0;
    while (place < 30 && Get16(kSpells + 2 * place) > 0) ++place;
    if (place == 30) return {0x56, 3};
    Put16(kSpells + 2 * place, id);
    Put32(kGold, gold - spell->price);
    std::vector<uint8_t> answer = {0x56, 0, static_cast<uint8_t>(place),
                                   static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>(id >> 8)};
    Append32(answer, Get32(kGold));
    return answer;
}

std::vector<uint8_t> TownWorld::ForgetAnswer(const Message& m) {
    std::lock_guard lock(m_mutex);
    if (m.payload.size() < 4 || m_record.empty()) return {0x57, 1};
    const int id = m.payload[1] | m.payload[2] << 8;
    int place = m.payload[3];
    // The place sent by the client is only a hint: if it does not hold the spell, the first place
    // that does is used. The range is tested first so that Get16 does not read beyond the list.
    if (place >= 30 || Get16(kSpells + 2 * place) != id) {
        place = 0;
        while (place < 30 && Get16(kSpells + 2 * place) != id) ++place;
    }
    // The id 0 is refused even when found, because an unused place may hold 0.
    if (place == 30 || id <= 0) return {0x57, 1};
    int32_t price = 0;
    for (const ShopSpell& s : m_settings.spells)
        if (s.id == id) price = s.price;
    Put16(kSpells + 2 * place, -1);
    // Half the price comes back, rounded down; a spell that is no longer on sale gives nothing.
    Put32(kGold, int64_t{Get32(kGold)} + price / 2);
    std::vector<uint8_t> answer = {0x57, 0, static_cast<uint8_t>(place),
                                   static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>(id >> 8)};
    Append32(answer, Get32(kGold));
    return answer;
}

// ---- Taverns ----------------------------------------------------------------------------------

int TownWorld::PatronIndexLocked(std::string_view name) const {
    for (size_t i = 0; i < m_settings.patrons.size(); ++i)
        if (m_settings.patrons[i].tavern == m_tavern && m_settings.patrons[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// The client's own entry has patron -1, so passing a failed lookup here would return the client's
// seat. Callers test the index first.
int TownWorld::SeatOfLocked(int patron) const {
    for (const Seated& s : m_seated)
        if (s.patron == patron) return s.seat;
    return -1;
}

// With no current tavern the room is not found and no seat is free. Seats count from 0, so a room
// of 4 has 0 to 3.
bool TownWorld::SeatFreeLocked(int seat) const {
    const TavernRoom* room = FindTavernLocked(m_tavern);
    if (!room || seat < 0 || seat >= room->seats) return false;
    return std::none_of(m_seated.begin(), m_seated.end(),
                        [&](const Seated& s) { return s.seat == seat; });
}

int TownWorld::FreeSeatLocked() const {
    for (int seat = 0; seat < 26; ++seat)
        if (SeatFreeLocked(seat)) return seat;
    return -1;
}

void TownWorld::PutSeat(std::vector<uint8_t>& block, int seat, int playerIndex, uint8_t charClass,
                        std::string_view name) const {
    // Each seat takes 29 bytes after the 21 of the header, so seat 25 ends at byte 774 and the
    // block must hold at least 775. Within a seat, the name starts at byte 12 and has 16 bytes,
    // which leaves the last byte 0 as its end.
    const size_t at = 21 + 29 * static_cast<size_t>(seat);
    std::fill(block.begin() + static_cast<long>(at), block.begin() + static_cast<long>(at) + 29, 0);
    block[at] = static_cast<uint8_t>(playerIndex & 0xFF);
    block[at + 1] = static_cast<uint8_t>((playerIndex >> 8) & 0xFF);
    block[at + 2] = charClass;
    std::memcpy(block.data() + at + 12, name.data(), std::min<size_t>(name.size(), 16));
}

std::vector<uint8_t> TownWorld::TavernBlock(int tavern) const {
    std::lock_guard lock(m_mutex);
    std::vector<uint8_t> block(kTavernBlockBytes, 0);
    const TavernRoom* room = FindTavernLocked(tavern);
    if (!room) return block;
    block[0] = static_cast<uint8_t>(room->seats);
    std::memcpy(block.data() + 1, room->name.data(), std::min<size_t>(room->name.size(), 20));
    // All 26 entries are first marked empty with index -1, written as FF FF, including those
    // beyond the room's own seats. A zeroed entry would read as player 0.
    for (int seat = 0; seat < 26; ++seat) PutSeat(block, seat, -1, 0, "");
    // Only the current tavern has known guests; another one is described with its name and size,
    // but empty.
    if (tavern != m_tavern) return block;
    for (const Seated& s : m_seated) {
        if (s.patron < 0) {
            const std::string name(m_record.begin() + kName, m_record.begin() + kName + 16);
            // c_str() ends the name at its first zero, dropping the padding of the 16-byte field.
            PutSeat(block, s.seat, m_ownIndex, m_record[kClass], name.c_str());
        } else {
            const PatronSetting& p = m_settings.patrons[static_cast<size_t>(s.patron)];
            PutSeat(block, s.seat, PatronIndex(s.patron), p.charClass, p.name);
        }
    }
    return block;
}

std::vector<uint8_t> TownWorld::EntryAnswer(const Message& m) {
    const int tavern = m.payload.size() >= 6 ? m.payload[5] : -1;
    {
        std::lock_guard lock(m_mutex);
        const TavernRoom* room = FindTavernLocked(tavern);
        // Refusal codes are 6 for unknown, closed or no character, 5 for charter and 7 for full.
        // These tests come before any change, so a refusal here leaves the current tavern as it
        // was.
        if (!room || room->access == TavernRoom::Access::Closed || m_record.empty())
            return {0x1B, 0, 6};
        if (room->access == TavernRoom::Access::Charter) return {0x1B, 0, 5};
        if (room->access == TavernRoom::Access::Full) return {0x1B, 0, 7};
        // Set before the seating, because SeatFreeLocked looks up the room through m_tavern.
        m_tavern = tavern;
        m_seated.clear();
        // Patrons sit down in the order of the settings; if two want the same seat, the first gets
        // it and the other stays out until PatronSits brings it in.
        for (size_t i = 0; i < m_settings.patrons.size(); ++i) {
            const PatronSetting& p = m_settings.patrons[i];
            if (p.tavern == tavern && p.seat >= 0 && SeatFreeLocked(p.seat))
                m_seated.push_back({static_cast<int>(i), p.seat});
        }
        // The client gets the lowest seat left over: with patrons on 0 and 1 it sits on 2. If the
        // patrons fill the room, the entry is undone and answered as full.
        const int own = FreeSeatLocked();
        if (own < 0) {
            m_tavern = -1;
            return {0x1B, 0, 7};
        }
        m_seated.push_back({-1, own});
    }
    // The lock has been released by now, because OwnSeat and TavernBlock each take it themselves.
    std::vector<uint8_t> answer = {0x1B, 1, static_cast<uint8_t>(OwnSeat())};
    const std::vector<uint8_t> block = TavernBlock(tavern);
    answer.insert(answer.end(), block.begin(), block.end());
    return answer;
}

std::vector<uint8_t> TownWorld::SeatAnswer(const Message& m) {
    std::lock_guard lock(m_mutex);
    const int seat = m.payload.size() >= 2 ? m.payload[1] : -1;
    // A message without a seat gives -1 and is refused as well. So is the seat the client already
    // has, since its own entry makes it taken.
    if (m_tavern < 0 || !SeatFreeLocked(seat)) return {0x1E, 0xFF};
    for (Seated& s : m_seated)
        if (s.patron < 0) s.seat = seat;
    return {0x1E, static_cast<uint8_t>(seat)};
}

bool TownWorld::PatronSits(ScriptedHost& host, std::string_view name, int seat) {
    std::vector<uint8_t> sit;
    {
        std::lock_guard lock(m_mutex);
        const int p = PatronIndexLocked(name);
        if (p < 0 || SeatOfLocked(p) >= 0 || !SeatFreeLocked(seat)) return false;
        m_seated.push_back({p, seat});
        const PatronSetting& who = m_settings.patrons[static_cast<size_t>(p)];
        // The 14 bytes listed end with the seat at byte 13; the name follows in bytes 14 to 29. A
        // name of 16 characters fills them with no zero after it.
        sit = {0x1F, PatronIndex(p),
               0,    who.charClass,
               0,    0,
               0,    0,
               0,    0,
               0,    0,
               0,    static_cast<uint8_t>(seat)};
        sit.resize(30, 0);
        std::memcpy(sit.data() + 14, who.name.data(), std::min<size_t>(who.name.size(), 16));
    }
    // Sent after the lock is released, as in the other patron methods, so m_mutex is not held
    // while the host writes.
    host.Send(sit);
    return true;
}

bool TownWorld::PatronMoves(ScriptedHost& host, std::string_view name, int seat) {
    uint8_t index = 0, from = 0;
    {
        std::lock_guard lock(m_mutex);
        const int p = PatronIndexLocked(name);
        // The old seat is read before the loop below overwrites it, as the message needs both.
        const int at = p >= 0 ? SeatOfLocked(p) : -1;
        if (at < 0 || !SeatFreeLocked(seat)) return false;
        for (Seated& s : m_seated)
            if (s.patron == p) s.seat = seat;
        index = PatronIndex(p);
        from = static_cast<uint8_t>(at);
    }
    host.Send({0x20, index, from, static_cast<uint8_t>(seat)});
    return true;
}

bool TownWorld::PatronLeaves(ScriptedHost& host, std::string_view name) {
    uint8_t index = 0, from = 0;
    {
        std::lock_guard lock(m_mutex);
        const int p = PatronIndexLocked(name);
        const int at = p >= 0 ? SeatOfLocked(p) : -1;
        if (at < 0) return false;
        std::erase_if(m_seated, [&](const Seated& s) { return s.patron == p; });
        index = PatronIndex(p);
        from = static_cast<uint8_t>(at);
    }
    host.Send({0x21, index, from});
    return true;
}

bool TownWorld::PatronAsksForSong(ScriptedHost& host, std::string_view name, int song) {
    {
        std::lock_guard lock(m_mutex);
        const int p = PatronIndexLocked(name);
        // Only a seated patron can ask, and songs are 0 to 4.
        if (p < 0 || SeatOfLocked(p) < 0 || song < 0 || song > 4) return false;
    }
    std::vector<uint8_t> message = {0x17, static_cast<uint8_t>(song)};
    message.insert(message.end(), name.begin(), name.end());
    message.push_back(0);
    host.Send(message);
    return true;
}

// Plays one random patron action per call. The choice is made under the lock and carried out after
// it, since the patron methods lock for themselves; they check again, so a choice that no longer
// fits just sends nothing.
void TownWorld::Tick(ScriptedHost& host) {
    std::string name;
    int action = 0, seat = -1, song = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_tavern < 0 || !host.HasClient()) return;
        std::vector<int> here;
        for (size_t i = 0; i < m_settings.patrons.size(); ++i)
            if (m_settings.patrons[i].tavern == m_tavern) here.push_back(static_cast<int>(i));
        if (here.empty()) return;
        const int p = here[m_random() % here.size()];
        name = m_settings.patrons[static_cast<size_t>(p)].name;
        std::vector<int> free;
        for (int s = 0; s < 26; ++s)
            if (SeatFreeLocked(s)) free.push_back(s);
        // When the room is full, seat stays -1, and PatronSits or PatronMoves refuses it.
        if (!free.empty()) seat = free[m_random() % free.size()];
        song = static_cast<int>(m_random() % 5);
        // Seated patrons move, leave or ask for a song; the others come in.
        action = SeatOfLocked(p) < 0 ? 0 : 1 + static_cast<int>(m_random() % 3);
    }
    switch (action) {
    case 0: PatronSits(host, name, seat); break;
    case 1: PatronMoves(host, name, seat); break;
    case 2: PatronLeaves(host, name); break;
    default: PatronAsksForSong(host, name, song); break;
    }
}

// The handlers keep this and chars by reference, so both must outlive their use by the host. They
// replace earlier handlers of the same types in the table being installed to.
void TownWorld::Install(ScriptedHost& host, CharWorld& chars) {
    host.On(0x29, [this, &chars](ScriptedHost& h, const Message& m) {
        std::string name;
        // The name is in bytes 1 to 20 and ends early at a zero.
        for (size_t i = 1; i < m.payload.size() && i < 21 && m.payload[i] != 0; ++i)
            name.push_back(static_cast<char>(m.payload[i]));
        h.Send(SelectAnswer(chars, name));
    });
    host.On(0x37, [this](ScriptedHost& h, const Message& m) { h.Send(BuyAnswer(m)); });
    host.On(0x38, [this](ScriptedHost& h, const Message& m) { h.Send(SellAnswer(m)); });
    host.On(0x36, [this](ScriptedHost& h, const Message& m) { h.Send(MoveAnswer(m)); });
    host.On(0x3B, [this](ScriptedHost& h, const Message& m) { h.Send(UseAnswer(m)); });
    host.On(0x2F, [this](ScriptedHost& h, const Message&) { h.Send(LevelAnswer()); });
    host.On(0x56, [this](ScriptedHost& h, const Message& m) { h.Send(LearnAnswer(m)); });
    host.On(0x57, [this](ScriptedHost& h, const Message& m) { h.Send(ForgetAnswer(m)); });
    host.On(0x1A, [this](ScriptedHost& h, const Message& m) { h.Send(EntryAnswer(m)); });
    host.On(0x1D, [this](ScriptedHost& h, const Message& m) { h.Send(SeatAnswer(m)); });
    // From the client, this type means leaving the tavern and gets no answer; PatronLeaves sends
    // the same type for a patron.
    host.On(0x21, [this](ScriptedHost&, const Message&) {
        std::lock_guard lock(m_mutex);
        m_tavern = -1;
        m_seated.clear();
    });
    // A song asked for by the client is the bard's business; the host only takes it.
    host.On(0x17, [](ScriptedHost&, const Message&) {});
}

// Like the other getters, takes the lock, so it can be called from a test's thread while handlers
// run. Without a character it gives 0.
int32_t TownWorld::Gold() const {
    std::lock_guard lock(m_mutex);
    return m_record.empty() ? 0 : Get32(kGold);
}
int32_t TownWorld::Level() const {
    std::lock_guard lock(m_mutex);
    return m_record.empty() ? 0 : Get32(kLevel);
}
int32_t TownWorld::Health() const {
    std::lock_guard lock(m_mutex);
    return m_record.empty() ? 0 : Get32(kHealth);
}
std::vector<uint8_t> TownWorld::SelectedRecord() const {
    std::lock_guard lock(m_mutex);
    return m_record;
}
// -1 stands for an empty slot, a slot out of range or no character.
int TownWorld::SlotItem(int slot) const {
    std::lock_guard lock(m_mutex);
    const int at = SlotOffset(slot);
    return m_record.empty() || at < 0 ? -1 : Get16(static_cast<size_t>(at) + 1);
}
int TownWorld::SlotUses(int slot) const {
    std::lock_guard lock(m_mutex);
    const int at = SlotOffset(slot);
    return m_record.empty() || at < 0 ? 0 : Get16(static_cast<size_t>(at) + 3);
}
int TownWorld::KnownSpell(int place) const {
    std::lock_guard lock(m_mutex);
    return m_record.empty() || place < 0 || place >= 30 ? -1 : Get16(kSpells + 2 * place);
}
int TownWorld::CurrentTavern() const {
    std::lock_guard lock(m_mutex);
    return m_tavern;
}
// Must not be called with m_mutex held. Gives -1 once the client has left, as m_seated is then
// empty.
int TownWorld::OwnSeat() const {
    std::lock_guard lock(m_mutex);
    for (const Seated& s : m_seated)
        if (s.patron < 0) return s.seat;
    return -1;
}
// -1 also for a patron who belongs to another tavern than the current one.
int TownWorld::PatronSeat(std::string_view name) const {
    std::lock_guard lock(m_mutex);
    const int p = PatronIndexLocked(name);
    return p < 0 ? -1 : SeatOfLocked(p);
}

} // namespace host
