#pragma once
// The generated sound effects and songs, by entry name. Other areas (the game module's own
// archive) may take sounds and songs from here for the names their scripts play.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/audio_writers.h"

namespace assetgen {

// The sound effect of an entry name ("THNDR.WAV"); names the generator does not know get a
// short chime of their own, so every name gives a playable sound.
std::vector<uint8_t> GenerateSoundEffect(const std::string& name);
// The song of an entry name ("MVDOPEN.MDS"); unknown names get a tune of their own.
std::vector<uint8_t> GenerateSong(const std::string& name);
// The song's events and layout before they are written, for tests that check timing.
std::vector<SongEvent> GenerateSongEvents(const std::string& name, SongLayout* layout);

// Every sound and song name the client plays from the sound archive.
const std::vector<std::string>& SoundEffectNames();
const std::vector<std::string>& SongNames();

} // namespace assetgen
