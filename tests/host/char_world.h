#pragma once
// The account's characters on the scripted host: it lists, creates, deletes and selects them,
// answering with records built byte by byte (not with the client's own record type, so that a
// layout fault in one is not mirrored by the other).

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/scripted_host.h"
#include "lib/module_gen.h"

namespace host {

inline constexpr size_t kRecordBytes = 1443;
inline constexpr size_t kListNameBytes = 21;

struct CharSheet {
    std::string name; // at most 16 bytes reach the record, 21 the list
    uint8_t charClass = 0, race = 0, gender = 0, portrait = 0;
    std::string slogan = "For the crown";
    std::string guild = "Wanderers";
    uint8_t birthMonth = 3, birthDay = 12;
    uint16_t birthYear = 1998;
    int32_t gold = 250;
    int32_t level = 1;
    uint8_t memberKind = 0;
    int16_t strength = 12, constitution = 11, dexterity = 10, resistance = 9, wisdom = 8;
    int32_t health = 20, maxHealth = 20, essence = 10, maxEssence = 10;
    int32_t experience = 0;
    // Every character starts on the generated module's start square, facing north.
    uint8_t dungeonX = assetgen::sample::kStartX, dungeonY = assetgen::sample::kStartY;
    uint8_t dungeonLevel = assetgen::sample::kEntryHall, dungeonFacing = 1;
    int16_t modulePoints = 0;
    // Item slots 0 to 36 (3 the weapon hand, 17 on the pack) and the known spells.
    struct Item {
        uint8_t slot;
        int16_t id;
        uint8_t kind;
        int16_t uses;
    };
    std::vector<Item> items{};
    std::vector<int16_t> spells{};
};

// The 1,443 bytes of a character record for a sheet, with its items and known spells.
std::vector<uint8_t> BuildRecordBytes(const CharSheet& sheet);

struct CharWorldOptions {
    size_t maxCharacters = 4;
    // Makes ResCharSelect this many bytes long (0: the right 1,445), to test the client's check.
    size_t selectLength = 0;
};

class CharWorld {
public:
    explicit CharWorld(CharWorldOptions options = {}) : m_options(options) {}

    void Add(CharSheet sheet);
    std::vector<std::string> Names() const;
    // What the client asked for, in order: "list", "select NAME", "delete NAME",
    // "create NAME class race gender portrait".
    std::vector<std::string> Requests() const;
    void SetOptions(CharWorldOptions options);

    // Installs the handlers of CharList, CharSelect, CharDelete and CharCreate.
    void Install(ScriptedHost& host);

    // The answers, for hosts and tests that build messages by hand.
    std::vector<uint8_t> ListPayload() const;
    std::vector<uint8_t> SelectPayload(std::string_view name) const;
    // 0 created, 1 name in use, 2 no room left.
    uint8_t Create(const CharSheet& sheet);
    void Delete(std::string_view name);
    // The gold a later selection of the character carries (the card game pays into it).
    void SetGold(std::string_view name, int32_t gold);

private:
    static std::string NameField(const std::vector<uint8_t>& payload, size_t at, size_t width);
    const CharSheet* FindLocked(std::string_view name) const;

    mutable std::mutex m_mutex;
    CharWorldOptions m_options;
    std::vector<CharSheet> m_chars;
    std::vector<std::string> m_requests;
};

} // namespace host
