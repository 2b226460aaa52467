#pragma once
// Constants of the game module, the character map store and the map comment file, shared by the
// client's loaders and the generators in tools/. They are properties of the file formats: a file
// written with other values cannot be read back. None of them is a secret.

#include <cstdint>

namespace fileformat {

// ---- Game module ("STARTER.VDM") ------------------------------------------------------------
inline constexpr int16_t kModuleMagic = 4201;
inline constexpr int16_t kModuleVersion = 19;
// The header position is stored with this bias added.
inline constexpr uint32_t kModuleHeaderBias = 10769;
inline constexpr int kModuleHeaderSize = 130;
inline constexpr int kModuleTrailerSize = 38;
// Trailer bytes 16 and 17 hold the CRC-16 of everything before the trailer, high byte first.
inline constexpr int kModuleTrailerCrcAt = 16;
inline constexpr int kModuleSectionCount = 7;
inline constexpr int kModuleSectionDescSize = 9;
inline constexpr int kModuleSectionsAt = 63; // within the header
inline constexpr int kSectionLevels = 0;
inline constexpr int kSectionStrings = 3;
inline constexpr int kSectionScripts = 4;
inline constexpr int kModuleMaxLevels = 200;
inline constexpr int kLevelNameSize = 30;
inline constexpr int kLevelMapSize = 2704; // 26 x 26 squares of 4 bytes
inline constexpr int kLevelRecordSize = 2736;
inline constexpr int kTriggerSize = 12;
inline constexpr int kStringEntrySize = 10;
// Every byte of the module's text data is stored XOR-ed with this.
inline constexpr uint8_t kModuleTextXor = 0x5C;

// ---- Scrambler and checksum of the files the client writes ----------------------------------
inline constexpr uint8_t kScrambleAdd = 0x3B;
inline constexpr uint8_t kScrambleXor = 0xA7;
inline constexpr uint32_t kChecksumMask = 0x5EED1E55u;

// ---- Character map store ("CHARMAPS.DAT") ---------------------------------------------------
inline constexpr uint32_t kMapFileTag = 153;
inline constexpr uint8_t kMapFileVersion = 2;
inline constexpr int kMapHeaderSize = 68;
inline constexpr int kMapCharTablePos = 68;
inline constexpr int kMapCharTableSize = 1276;
inline constexpr int kMapCharSlotCount = 20;
inline constexpr int kMapCharSlotSize = 63;
inline constexpr int kMapFirstIndexPos = 1344;
inline constexpr int kMapIndexBlockSize = 3924;
inline constexpr int kMapIndexEntryCount = 100;
inline constexpr int kMapIndexEntrySize = 39;
inline constexpr int kMapRecordSize = 2744;
inline constexpr int kMapFreshFileSize = kMapFirstIndexPos + kMapIndexBlockSize; // 5,268

// ---- Map comments ("MAPCOMM.DAT") -----------------------------------------------------------
inline constexpr int kCommentHeaderSize = 138;
inline constexpr int kCommentRecordSize = 49;
inline constexpr int kCommentMaxCount = 4000;
inline constexpr int32_t kCommentHeaderSeed = 0x2C41;
inline constexpr int32_t kCommentRecordSeed = 0x6D07;
inline constexpr int32_t kCommentTextSeed = 0x1B93;

} // namespace fileformat
