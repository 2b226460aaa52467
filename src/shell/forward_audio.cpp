/*
 * Forwards the shell's sound calls to the global functions, fixing the effect's second argument at
 * -1.
 */
#include "shell/forward.h"
#include "toolkit/audio/sound.h"

namespace fwd {

void InitSound() { ::InitSound(); }
void ShutdownSound() { ::ShutdownSound(); }
void PlayMusic(const char* song) { ::PlayMusic(song); }
void PlaySoundEffect(const char* name) { ::PlaySoundEffect(name, -1); }

} // namespace fwd
