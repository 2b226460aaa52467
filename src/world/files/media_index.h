#pragma once
// The module's index files ("sounds.idx", "pics.idx", "songs.idx"): lines of a number and an
// entry name of the companion archive, through which scripts name their media.

#include <cstdint>
#include <string>

inline constexpr int kIndexKindSounds = 0;
inline constexpr int kIndexKindPictures = 1;
inline constexpr int kIndexKindSongs = 2;
inline constexpr int kIndexEntries = 1000;
// What the fixed buffers of the format hold: longer lines and names are skipped.
inline constexpr int kIndexMaxLine = 49;
inline constexpr int kIndexMaxName = 44;

int LoadIndexFiles(int32_t archive);
void FreeIndexFiles();
// Fills the kind's table from the text; 0 only when a name cannot be stored.
int ParseIndexFile(const uint8_t* text, int32_t size, int kind);
// out: a zero-filled buffer of 50 bytes. 1 when the number has a name.
int SoundNameByNumber(char* out, int number);
int PictureNameByNumber(char* out, int number);
int SongNameByNumber(char* out, int number);
// For tests and tools: the stored name, empty when none.
const std::string& IndexName(int kind, int number);
bool IndexLoaded(int kind);
