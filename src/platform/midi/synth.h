#pragma once
// The General MIDI synthesizer behind the MIDI streams (FluidSynth). Used by the stream layer
// only, always under the audio lock.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform::midi::synth {

// Loads the synthesizer and its sound font on first use; false when there is no sound font.
bool Ensure();
void ShortMessage(uint32_t message);
// A whole system-exclusive message, F0 to F7.
void SystemExclusive(std::span<const uint8_t> message);
// Ends every sounding note at once, on every channel.
void SilenceAll();
// Adds frames of the synthesizer's output, folded to mono at 16-bit scale, into acc.
void Render(int32_t* acc, size_t frames);

std::string FindSoundFont();

} // namespace platform::midi::synth
