#pragma once
// Resource archives: flat files with a chained directory of named entries (pictures, sounds,
// songs, animations). One directory block is cached for all archives; every access function
// holds g_fgiMutex, which also guards the picture loaders that read through the reader.
//
// Results: 0 success, -1 a seek or read failed, -2 not in the directory, -3 wrong type, short
// entry or undecodable picture. The archive handle is always the last argument; it is opaque,
// and 0 means "not opened".

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr int32_t RES_OK = 0;
constexpr int32_t RES_READ_FAILED = -1;
constexpr int32_t RES_NOT_FOUND = -2;
constexpr int32_t RES_BAD_ENTRY = -3;

constexpr uint8_t RES_TYPE_PCX = 1;
constexpr uint8_t RES_TYPE_BMP = 8;

// On-disk layout.
constexpr int kArchiveRecordSize = 24;
constexpr int kArchiveRecordsPerBlock = 33;
constexpr int kArchiveBlockSize = kArchiveRecordSize * kArchiveRecordsPerBlock; // 792
constexpr int kArchiveNameSize = 12;
constexpr uint8_t kArchiveLinkMark = 0xFF;

extern int32_t g_genArchive;
extern int32_t g_gen2Archive;
extern int32_t g_soundArchive;
extern int32_t g_dungeonArchive;
extern int32_t g_iconArchive;
extern int32_t g_portraitArchive;
extern int32_t g_battleArchive;
extern int32_t g_animsArchive;
extern int32_t g_cardsArchive;
extern int32_t g_npcArchive;
extern int32_t g_arenaArchive;

// Opens the eleven archives at start, in their fixed order, into the handles above; returns the
// file name of the first that failed (the ones after it stay closed), or null.
const char* OpenResourceArchives();
// Closes every one that is open.
void CloseResourceArchives();

// Nonzero once CreateFgiMutex ran.
extern intptr_t g_fgiMutex;
constexpr const char* kFgiMutexFailedText = "FGI Mutex could not be created.";

// 1 when the mutex exists (the caller reports kFgiMutexFailedText otherwise).
int CreateFgiMutex();
void CloseFgiMutex();
int32_t OpenResourceFile(const char* fileName);
void CloseResourceFile(int32_t archive);
// The buffer must hold GetResourceSize bytes.
int32_t ReadResource(const char* name, void* buffer, int32_t archive);
int32_t GetResourceSize(const char* name, int32_t archive);
// 256 or 16: the number of colours copied into the 768-byte palette.
int32_t GetPcxPalette(const char* name, uint8_t* palette, int32_t archive);
int32_t ShowPcxResource(const char* name, int flags, int32_t archive);
int32_t ShowBmpResource(const char* name, int flags, int32_t archive);
// The whole entry into a vector sized to it (an entry past the end of the file gives -3 and
// allocates nothing).
int32_t LoadResource(const char* name, std::vector<uint8_t>* out, int32_t archive);

// The reader underneath (no mutex).
int32_t FgiArchiveOpen(const char* fileName);
void FgiArchiveClose(int32_t archive);
int32_t FgiArchiveFindEntry(const char* name, int32_t archive);
int32_t FgiArchiveLoadEntry(const char* name, void* buffer, int32_t archive);
int32_t FgiArchiveEntrySize(const char* name, int32_t archive);

// How many directory blocks were read since the start (for tests and measurements).
uint32_t FgiArchiveBlockReads();
