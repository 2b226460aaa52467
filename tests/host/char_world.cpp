/*
 * Keeps a list of character sheets behind a mutex and answers a client's requests to list, select,
 * delete and create them. Install registers the handlers; each logs its request, then calls the
 * public method that does the work, and each of those takes the lock for itself. A selection turns
 * the sheet into a fixed byte record, rebuilt every time, so a change such as new gold shows in
 * the next answer.
 */
#include "host/char_world.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace host {
namespace {

// The number writers use at(), so an offset beyond the buffer throws instead of writing outside
// it.
void Put8(std::vector<uint8_t>& b, size_t at, uint8_t v) { b.at(at) = v; }
// Low byte first. A value of -1 is stored as FF FF, which the record uses for empty items and
// spells.
void Put16(std::vector<uint8_t>& b, size_t at, int v) {
    b.at(at) = static_cast<uint8_t>(v & 0xFF);
    b.at(at + 1) = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, size_t at, int64_t v) {
    for (size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}
// Copies at most `width` bytes and adds no terminator; shorter text ends in the zeros already in
// the buffer. There is no bounds check here, so the caller must have made room.
void PutText(std::vector<uint8_t>& b, size_t at, const std::string& text, size_t width) {
    std::memcpy(b.data() + at, text.data(), std::min(text.size(), width));
}

// Names match without regard to case. The cast to unsigned char is needed because tolower is
// undefined for other negative values.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// Writes the sheet to fixed offsets in a zeroed record, so any byte not written here is 0.
// CardWorld reads the gold at offset 12, so moving it means changing both.
std::vector<uint8_t> BuildRecordBytes(const CharSheet& s) {
    std::vector<uint8_t> b(kRecordBytes, 0);
    Put16(b, 0, s.modulePoints);
    Put8(b, 8, s.birthMonth);
    Put8(b, 9, s.birthDay);
    Put16(b, 10, s.birthYear);
    Put32(b, 12, s.gold);
    PutText(b, 16, s.name, 16);
    PutText(b, 32, s.slogan, 16);
    PutText(b, 48, s.guild, 16);
    Put8(b, 64, s.race);
    Put8(b, 65, s.charClass);
    Put8(b, 66, s.gender);
    Put8(b, 67, s.portrait);
    Put8(b, 72, s.memberKind);
    Put32(b, 77, s.level);
    const int16_t attributes[5] = {s.strength, s.constitution, s.dexterity, s.resistance, s.wisdom};
    // Each attribute takes four bytes, value then bonus, so the five values land at 81, 85, 89, 93
    // and 97.
    for (size_t i = 0; i < 5; ++i) Put16(b, 81 + 4 * i, attributes[i]); // bonuses stay 0
    Put32(b, 101, s.health);
    Put32(b, 105, s.maxHealth);
    Put32(b, 111, s.essence);
    Put32(b, 115, s.maxEssence);
    // The remainder keeps the offset within six two-byte entries: class 2 writes at 125, and class
    // 7 would write at 123.
    Put16(b, 121 + 2 * (s.charClass % 6), 1); // one level in the own class
    Put32(b, 133, s.experience);
    // 37 empty item slots: pack at 137, worn at 257, item id -1.
    for (size_t slot = 0; slot < 37; ++slot) Put16(b, 137 + 6 * slot + 1, -1);
    // The worn slots lie in the record as armour, shield, helm, bracer, gauntlets, weapon hand,
    // rings, amulet, leggings, boots: these are their places by slot number.
    static constexpr size_t kWorn[17] = {269, 257, 275, 287, 353, 347, 263, 281, 341,
                                         293, 299, 305, 311, 317, 323, 329, 335};
    for (const CharSheet::Item& item : s.items) {
        // Slots beyond 36 are skipped, because their offsets would run into the fields after the
        // items.
        if (item.slot > 36) continue;
        // Slots 0 to 16 are worn and looked up in the table; from 17 on they lie in the pack, six
        // bytes each. Slot 17 starts at 137 and slot 36 at 251.
        const size_t at = item.slot < 17 ? kWorn[item.slot] : 137 + 6 * (item.slot - 17u);
        Put8(b, at, item.kind);
        Put16(b, at + 1, item.id);
        Put16(b, at + 3, item.uses);
    }
    Put8(b, 359, s.dungeonX);
    Put8(b, 360, s.dungeonY);
    Put8(b, 361, s.dungeonLevel);
    Put8(b, 362, s.dungeonFacing);
    // Always fills 30 places, with -1 after the last spell; further spells are left out.
    for (size_t i = 0; i < 30; ++i) Put16(b, 383 + 2 * i, i < s.spells.size() ? s.spells[i] : -1);
    return b;
}

// Adds without looking for an equal name, unlike Create. Of two equal names FindLocked returns the
// first.
void CharWorld::Add(CharSheet sheet) {
    std::lock_guard lock(m_mutex);
    m_chars.push_back(std::move(sheet));
}

std::vector<std::string> CharWorld::Names() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    for (const CharSheet& c : m_chars) names.push_back(c.name);
    return names;
}

std::vector<std::string> CharWorld::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void CharWorld::SetOptions(CharWorldOptions options) {
    std::lock_guard lock(m_mutex);
    m_options = options;
}

// Stops at a zero byte, at the field's width or at the payload's end, so a short message gives a
// shorter or empty name.
std::string CharWorld::NameField(const std::vector<uint8_t>& payload, size_t at, size_t width) {
    std::string name;
    for (size_t i = at; i < payload.size() && i < at + width && payload[i] != 0; ++i)
        name.push_back(static_cast<char>(payload[i]));
    return name;
}

// The caller must hold m_mutex, and may use the pointer only while holding it, since adding or
// deleting can move the sheets.
const CharSheet* CharWorld::FindLocked(std::string_view name) const {
    for (const CharSheet& c : m_chars)
        if (SameName(c.name, name)) return &c;
    return nullptr;
}

std::vector<uint8_t> CharWorld::ListPayload() const {
    std::lock_guard lock(m_mutex);
    // The count is a single byte, so it and the loop both stop at 255 and stay in agreement.
    std::vector<uint8_t> p = {0x28, static_cast<uint8_t>(std::min<size_t>(m_chars.size(), 255))};
    for (size_t i = 0; i < m_chars.size() && i < 255; ++i) {
        const size_t at = p.size();
        p.resize(at + kListNameBytes, 0);
        // One byte less than the field, so at least one zero ends each name.
        PutText(p, at, m_chars[i].name, kListNameBytes - 1);
    }
    return p;
}

// An unknown name gets flag 0 and a zeroed record, so the answer has the same length either way. A
// non-zero selectLength then cuts or pads the whole message, header included.
std::vector<uint8_t> CharWorld::SelectPayload(std::string_view name) const {
    std::lock_guard lock(m_mutex);
    std::vector<uint8_t> p = {0x29, 0};
    const CharSheet* c = FindLocked(name);
    std::vector<uint8_t> record = c ? BuildRecordBytes(*c) : std::vector<uint8_t>(kRecordBytes, 0);
    if (c) p[1] = 1;
    p.insert(p.end(), record.begin(), record.end());
    if (m_options.selectLength) p.resize(m_options.selectLength, 0);
    return p;
}

// Returns the result byte of the answer: 0 created, 1 name taken, 2 no room. A taken name is
// reported even when the list is full.
uint8_t CharWorld::Create(const CharSheet& sheet) {
    std::lock_guard lock(m_mutex);
    if (FindLocked(sheet.name)) return 1;
    if (m_chars.size() >= m_options.maxCharacters) return 2;
    m_chars.push_back(sheet);
    return 0;
}

void CharWorld::Delete(std::string_view name) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_chars, [&](const CharSheet& c) { return SameName(c.name, name); });
}

void CharWorld::SetGold(std::string_view name, int32_t gold) {
    std::lock_guard lock(m_mutex);
    for (CharSheet& c : m_chars)
        if (SameName(c.name, name)) c.gold = gold;
}

void CharWorld::Install(ScriptedHost& host) {
    // Releases the lock before returning, which the handlers rely on: the methods they call next
    // lock the same mutex.
    const auto note = [this](std::string request) {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(std::move(request));
    };
    host.On(0x28, [this, note](ScriptedHost& h, const Message&) {
        note("list");
        h.Send(ListPayload());
    });
    host.On(0x29, [this, note](ScriptedHost& h, const Message& m) {
        const std::string name = NameField(m.payload, 1, 20);
        // CardWorld finds the current character by this "select " prefix, so the wording is more
        // than a log text. It is noted even if the name is unknown.
        note("select " + name);
        h.Send(SelectPayload(name));
    });
    host.On(0x2A, [this, note](ScriptedHost&, const Message& m) {
        const std::string name = NameField(m.payload, 1, 20);
        note("delete " + name);
        Delete(name);
    });
    host.On(0x2B, [this, note](ScriptedHost& h, const Message& m) {
        // The name field starts at byte 9 and is 17 wide, which makes 26 bytes. Anything shorter
        // is answered with result 3 and creates nothing.
        if (m.payload.size() < 26) {
            note("create (short)");
            h.Send({0x2B, 3});
            return;
        }
        CharSheet sheet;
        sheet.charClass = m.payload[1];
        sheet.race = m.payload[2];
        sheet.gender = m.payload[3];
        sheet.portrait = m.payload[4];
        sheet.name = NameField(m.payload, 9, 17);
        note("create " + sheet.name + " " + std::to_string(sheet.charClass) + " " +
             std::to_string(sheet.race) + " " + std::to_string(sheet.gender) + " " +
             std::to_string(sheet.portrait));
        h.Send({0x2B, Create(sheet)});
    });
}

} // namespace host
