#include "shell/forward.h"

// Not built yet: each call does what the shell can live with until it is wired.
namespace fwd {

void InitSound() {}
void ShutdownSound() {}
void PlayMusic(const char*) {}
void PlaySoundEffect(const char*) {}

} // namespace fwd
