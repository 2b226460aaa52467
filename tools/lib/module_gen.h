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

// A small good module: three levels, a few triggers with byte code, some texts.
ModuleDesc SampleModule();

// The companion archive with its three index files (text as given) and the media they name.
struct ModuleMedia {
    std::string soundsIdx = "1 STEP.WAV\r\n2 DOOR.WAV\r\n";
    std::string picsIdx = "1 NPC1.PCX\r\n";
    std::string songsIdx = "1 DUNGEON.MDS\r\n";
};
ArchiveBuilder BuildModuleArchive(const ModuleMedia& media);

} // namespace assetgen
