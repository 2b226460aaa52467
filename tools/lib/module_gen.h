#pragma once
// Writes game modules ("STARTER.VDM") and their companion archives from a small description, and
// bends them in the ways a damaged or hostile file would be bent.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive_pack.h"

namespace assetgen {

struct ModuleLevelDesc {
    std::string name;
    int16_t number = 1;
    std::array<uint8_t, 2704> map{};
    // Square (x, y): north wall, west wall, kind.
    void SetSquare(int x, int y, uint8_t north, uint8_t west, uint8_t kind);
    // An open room: floor everywhere inside a wall ring of x, y 1..24.
    static ModuleLevelDesc Room(std::string name, int16_t number);
};

struct ModuleTriggerDesc {
    int8_t x = 0, y = 0, level = 0;
    uint8_t event = 1;
    std::vector<uint8_t> code;
    // Replaces the stored codeLength (0 or below never fires; beyond the blob is a fault).
    std::optional<int32_t> lengthOverride;
};

struct ModuleStringDesc {
    uint32_t id = 0;
    std::string text;
};

struct ModuleDesc {
    std::string name = "Generated Module";
    uint8_t startX = 2, startY = 2, startLevel = 0;
    uint16_t moduleId = 7;
    std::vector<ModuleLevelDesc> levels;
    std::vector<ModuleTriggerDesc> triggers;
    std::vector<ModuleStringDesc> strings;
    bool hasLevels = true, hasScripts = true, hasStrings = true;

    // Faults.
    int16_t magic = 4201;
    int16_t version = 19;
    bool crcLowByteFirst = false;
    uint32_t headerGap = 0; // bytes between the position word and the header (0: header at 6)
    std::optional<int16_t> levelCountOverride;
};

// Where the parts went, for tests that patch them.
struct ModuleLayout {
    uint32_t headerPos = 0;
    uint32_t levelsPos = 0;
    uint32_t scriptsPos = 0;
    uint32_t codePos = 0;
    uint32_t stringsPos = 0;
    uint32_t stringDataPos = 0;
    uint32_t trailerPos = 0;
};

std::vector<uint8_t> BuildModule(const ModuleDesc& desc, ModuleLayout* layout = nullptr);
// Recomputes the trailer CRC after a patch (high byte first, as the format wants).
void FixModuleCrc(std::vector<uint8_t>& bytes);
uint16_t ModuleCrc16(const uint8_t* data, size_t length);

// The generated world: the entry hall (record 0, where play starts), the crypt (61), the mirror
// halls (80) and the deep (105), one for each wall set, with real scripts: a locked gate, a
// dwarf to talk to, a turn, a timer, a one-way wall that speaks, teleports within and between
// levels and the way back to the surface. Records 1 and 2 are small rooms no teleport reaches;
// the rest are solid. Random encounters happen in the crypt and the mirror halls (the client has
// none on the start level, on 105 or on levels numbered 0); the entry hall's battle is the one
// the square by the lava pool starts.
ModuleDesc SampleModule();

// Where things are in the sample module, for tests and the scripted host.
namespace sample {
inline constexpr int kEntryHall = 0, kCrypt = 61, kMirrorHalls = 80, kDeep = 105;
inline constexpr int kLevelCount = 106;
inline constexpr int kStartX = 2, kStartY = 2;
// The locked gate: the north wall of (3, 4), a door its script keeps shut.
inline constexpr int kGateX = 3, kGateY = 4;
// Durgan the dwarf stands on (3, 7) in his house, whose door is the north wall of (2, 5).
inline constexpr int kDwarfX = 3, kDwarfY = 7;
inline constexpr int kPitX = 7, kPitY = 7;
// Squares whose entry teleports: within the hall, to the crypt, and to the surface.
inline constexpr int kTeleportX = 20, kTeleportY = 3, kTeleportToX = 20, kTeleportToY = 20;
inline constexpr int kCryptGateX = 22, kCryptGateY = 2;
inline constexpr int kCryptArrivalX = 3, kCryptArrivalY = 3;
inline constexpr int kSurfaceX = 23, kSurfaceY = 23;
// The square whose turn trigger speaks, and the flag and counter Durgan's second answer sets.
inline constexpr int kTurnX = 4, kTurnY = 2;
inline constexpr int kDwarfFlag = 10, kDwarfCounter = 3;
// The watchers' square asks whether Durgan's flag is set (the host, in a party).
inline constexpr int kWatchX = 18, kWatchY = 2;
// The square south of the lava pool: stepping onto it starts a battle (its encounter number),
// and winning that battle runs the square's battle-won trigger.
inline constexpr int kBattleX = 15, kBattleY = 15;
inline constexpr int16_t kBattleEncounter = 7;
inline constexpr uint16_t kBattleText = 170, kBattleWonText = 171;
// Texts the scripts show.
inline constexpr uint16_t kTimerText = 130, kGateText = 16, kWelcomeText = 1;
} // namespace sample

// The companion archive with its three index files (text as given) and the media they name.
struct ModuleMedia {
    std::string soundsIdx = "1 STEP.WAV\r\n2 DOOR.WAV\r\n";
    std::string picsIdx = "1 NPC1.PCX\r\n";
    std::string songsIdx = "1 DUNGEON.MDS\r\n";
};
ArchiveBuilder BuildModuleArchive(const ModuleMedia& media);

} // namespace assetgen
