#pragma once
// The desktop's audio output: an SDL2 device, mono 22,050 Hz in the format the mixer asks for
// (SDL converts to what the hardware takes). No device, no sound: opening simply fails.

namespace desktop {

// Makes SDL2 the process's audio device. Called once by the desktop back end's start-up.
void InstallSdlAudio();

} // namespace desktop
