#pragma once
// The game module "STARTER.VDM": dungeon levels with their square maps, the script triggers with
// their byte code and the scripts' texts, read once at start, and its companion archive.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/files/file_formats.h"

#pragma pack(push, 1)
struct ModuleSectionDesc {
    uint8_t present;
    uint32_t offset;
    uint8_t unread[4];
};

struct ModuleHeader {
    uint8_t unread0[2];
    int16_t version;
    char moduleName[40];
    uint8_t startX;
    uint8_t startY;
    uint8_t startLevel;
    uint8_t unread1[3];
    uint16_t moduleId;
    uint8_t unread2[11];
    ModuleSectionDesc sections[fileformat::kModuleSectionCount];
    uint8_t unread3[4];
};

struct ModuleLevel {
    char name[fileformat::kLevelNameSize];
    int16_t levelNumber;
    uint8_t map[fileformat::kLevelMapSize];
};

struct ScriptTrigger {
    int8_t x;
    int8_t y;
    int8_t level;
    uint32_t codeOffset;
    int32_t codeLength;
    uint8_t event;
};

struct ModuleStringEntry {
    uint16_t length;
    uint32_t offset;
    uint32_t stringId;
};
#pragma pack(pop)

static_assert(sizeof(ModuleSectionDesc) == fileformat::kModuleSectionDescSize);
static_assert(sizeof(ModuleHeader) == fileformat::kModuleHeaderSize);
static_assert(sizeof(ModuleLevel) == fileformat::kLevelRecordSize);
static_assert(sizeof(ScriptTrigger) == fileformat::kTriggerSize);
static_assert(sizeof(ModuleStringEntry) == fileformat::kStringEntrySize);

class GameModule {
public:
    GameModule();
    void Reset();

    ModuleHeader header{};
    int16_t levelCount = 0;
    // Exactly kModuleMaxLevels records; null when it could not be allocated or after
    // FreeGameModule.
    std::unique_ptr<ModuleLevel[]> levels;
    uint32_t triggerCount = 0;
    uint32_t codeOffset = 0;
    uint32_t codeSize = 0;
    std::vector<ScriptTrigger> triggers;
    // codeSize bytes and one zero byte after them: the interpreter may read one byte past the
    // last opcode.
    std::vector<uint8_t> scriptCode;
    uint32_t stringCount = 0;
    uint32_t stringDataOffset = 0;
    uint32_t stringDataSize = 0;
    std::vector<ModuleStringEntry> stringIndex;
    std::vector<uint8_t> stringData; // decoded
};

extern GameModule g_gameModule;
// The start loaded the module (the connecting steps set it); the dungeon needs it.
extern int32_t g_gameModuleLoaded;
// The companion archive; -1 when closed.
extern int32_t g_moduleArchive;
// The current level's map (a copy, never a pointer into the level store).
extern std::array<uint8_t, fileformat::kLevelMapSize> g_levelMap;
// The restore point: where the player comes back to after death.
extern int32_t g_restoreX;
extern int32_t g_restoreY;
extern int32_t g_restoreLevel;

inline constexpr const char* kModuleCorruptText = "VDM file Corrupt. Please reinstall.";
inline constexpr const char* kModuleOutOfDateText =
    "The file STARTER.VDM is out of date. Please update to the latest version of Morvandel.";

// 1 when loaded; 0 otherwise (with g_exitMessage set and QuitGame called for a corrupt or
// outdated file, without a text when the archive or an index file failed).
int LoadGameModule(const char* fileName);
int CheckModuleFileChecksum(const char* fileName);
int OpenModuleResourceFile(const char* fileName);
void CloseModuleResourceFile();
void FreeGameModule();
// The archive name for a module file name: up to the first '.', then ".RES".
void BuildModuleArchiveName(const char* fileName, char* out /* 110 bytes */);

// Square bytes of g_levelMap. Outside 0..25 a square reads as solid with walls.
int8_t GetSquareNorthWall(int x, int y);
int8_t GetSquareWestWall(int x, int y);
int8_t GetSquareKind(int x, int y);
// Out of range levels give an empty name and number 0.
void GetLevelName(int level, char* out /* 30 bytes */);
int16_t GetLevelNumber(int level);
// False (and g_levelMap unchanged) for a level outside the store.
bool LoadLevelMap(int level);
int FindScriptTrigger(int x, int y, int level, int event);
// out: a zero-filled buffer of at least 2,000 bytes.
void GetModuleString(uint32_t stringId, char* out);
