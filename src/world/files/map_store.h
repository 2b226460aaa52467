#pragma once
// The character map store "CHARMAPS.DAT": per character, game module and level, the explored
// map, in scrambled and checksummed blocks (header, character table, chained index blocks of 100
// entries, map records), with the one-time conversion of a version 1 file.

#include <cstdint>

#include "world/files/file_formats.h"

#pragma pack(push, 1)
struct MapFileHeader {
    uint32_t tag;
    uint8_t version;
    uint32_t firstIndexBlock;
    uint8_t entriesPerBlock;
    uint32_t charTablePos;
    uint8_t zero[50];
    uint32_t checksum;
};

struct MapFileCharSlot {
    uint8_t inUse;
    uint8_t encodedName[40];
    uint8_t filler[2];
    uint32_t charId;
    uint8_t zero[12];
    uint32_t checksum;
};

struct MapFileCharTable {
    MapFileCharSlot slots[fileformat::kMapCharSlotCount];
    uint8_t zero[12];
    uint32_t checksum;
};

struct MapIndexEntry {
    uint8_t inUse;
    uint32_t charId;
    uint32_t moduleId;
    uint16_t mapNo;
    uint32_t recordPos;
    uint8_t zero[20];
    uint32_t checksum;
};

struct MapIndexBlock {
    uint32_t prevBlock;
    MapIndexEntry entries[fileformat::kMapIndexEntryCount];
    uint8_t zero[12];
    uint32_t nextBlock;
    uint32_t checksum;
};

struct MapRecord {
    uint32_t charId;
    uint32_t moduleId;
    uint16_t mapNo;
    uint8_t zero[26];
    uint8_t squares[fileformat::kLevelMapSize];
    uint32_t checksum;
};
#pragma pack(pop)

static_assert(sizeof(MapFileHeader) == fileformat::kMapHeaderSize);
static_assert(sizeof(MapFileCharSlot) == fileformat::kMapCharSlotSize);
static_assert(sizeof(MapFileCharTable) == fileformat::kMapCharTableSize);
static_assert(sizeof(MapIndexEntry) == fileformat::kMapIndexEntrySize);
static_assert(sizeof(MapIndexBlock) == fileformat::kMapIndexBlockSize);
static_assert(sizeof(MapRecord) == fileformat::kMapRecordSize);

inline constexpr const char* kMapFileName = "CHARMAPS.DAT";
inline constexpr const char* kMapFileOldName = "CHARMAPS.OLD";

// The current character's id in the store.
extern uint32_t g_charMapId;

void OpenMapFile();
void BuildMapFile();
void ShutMapFile();
bool MapFileOpen();
// name20: the 20-byte name buffer. 1, or 0 when the file is not open.
int SelectMapFileCharacter(const char* name20);
void DeleteCharacterMaps(const char* name);
// out: 2,704 bytes. The record becomes the current one (created all unknown when new).
void LoadCharacterMap(int mapNo, uint32_t moduleId, uint8_t* out);
void LoadMapIntoDungeon(int mapNo, uint32_t moduleId);
// out: 2,704 bytes, all unknown when the store has no such map. A look only: the current record,
// where SaveCurrentMap writes, stays the one last loaded, and nothing is added to the store.
void ReadCharacterMap(int mapNo, uint32_t moduleId, uint8_t* out);
void SaveCurrentMap();
int MFGetFirstMapNo(uint32_t moduleId);
int MFGetNextMapNo(int mapNo, uint32_t moduleId);
// What shows a conversion's progress: the shell's small window at start. Line 0 is the header,
// 1 to 4 the status lines; a null call shows nothing.
struct MapUpdaterProgress {
    void (*show)() = nullptr;
    void (*setLine)(int line, const char* text) = nullptr;
    void (*shut)() = nullptr;
};
// Converts a version 1 file at start; 1 when there was nothing to convert or the conversion
// succeeded.
int RunMapFileUpdater(const MapUpdaterProgress& progress = {});
// The character id a name buffer gets in the current table.
uint32_t MapFileCharId(const char* name20);
