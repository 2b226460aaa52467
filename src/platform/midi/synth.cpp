/*
 * Turns MIDI messages into sound through one process-wide FluidSynth instance and mixes the result
 * into a caller's mono buffer. Ensure looks for a sound font file, builds settings and
 * synthesizer, and publishes both only once the font has loaded; the outcome, good or bad, is kept
 * from then on. The message functions and Render share that instance and do nothing until it
 * exists, so Ensure has to succeed first. No function here takes a lock, so callers must serialise
 * them.
 */
#include "platform/midi/synth.h"

#include <fluidsynth.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/settings/registry.h"
#include "platform/sound/audio_out.h"

namespace platform::midi::synth {
namespace {

constexpr const char* kDebianDefaultFont = "/usr/share/sounds/sf2/default-GM.sf2";

struct SettingsDeleter {
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDeleter {
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};

// Declared before g_synth so that it is destroyed after it: a FluidSynth synthesizer must not
// outlive its settings.
std::unique_ptr<fluid_settings_t, SettingsDeleter> g_settings;
std::unique_ptr<fluid_synth_t, SynthDeleter> g_synth;
bool g_tried = false;

bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The "SoundFont" value of the client's settings key, the player's first, then the machine's.
std::string SoundFontSetting() {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(root, "SOFTWARE\\Quorvex\\Morvandel", &key) != REG_RESULT_OK) continue;
        std::array<char, 1024> path{};
        uint32_t type = 0;
        // Offering 1023 of the 1024 zeroed bytes keeps a final zero, so a value stored without its
        // terminator still ends.
        uint32_t size = path.size() - 1;
        int32_t r = RegQueryValueEx(key, "SoundFont", &type, path.data(), &size);
        RegCloseKey(key);
        // A value of the wrong type, or one naming a missing file, does not end the search; the
        // next root is tried.
        if (r == REG_RESULT_OK && type == REG_SZ && IsFile(path.data())) return path.data();
    }
    return {};
}

} // namespace

std::string FindSoundFont() {
    if (const char* env = std::getenv("MORVANDEL_SOUNDFONT"); env && IsFile(env)) return env;
    if (std::string set = SoundFontSetting(); !set.empty()) return set;
    if (fluid_settings_t* probe = new_fluid_settings()) {
        char* def = nullptr;
        std::string found;
        if (fluid_settings_getstr_default(probe, "synth.default-soundfont", &def) == FLUID_OK &&
            def && IsFile(def))
            found = def;
        // The default string belongs to probe, which is why it was copied into found before this.
        delete_fluid_settings(probe);
        if (!found.empty()) return found;
    }
    if (IsFile(kDebianDefaultFont)) return kDebianDefaultFont;
    return {};
}

bool Ensure() {
    if (g_synth) return true;
    if (g_tried) return false;
    // Set before any step that can fail, so a failed attempt is not repeated on later calls.
    g_tried = true;
    // The synthesizer's chatter would only reach a terminal the player never sees.
    for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
    std::string font = FindSoundFont();
    if (font.empty()) return false;
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
    if (!settings) return false;
    // The settings go in before new_fluid_synth, which reads the sample rate when the synthesizer
    // is created.
    fluid_settings_setnum(settings.get(), "synth.sample-rate", audio::kOutputRate);
    fluid_settings_setnum(settings.get(), "synth.gain", 0.9);
    fluid_settings_setint(settings.get(), "synth.polyphony", 96);
    fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
    fluid_settings_setint(settings.get(), "synth.threadsafe-api", 0);
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
    if (!synth) return false;
    if (fluid_synth_sfload(synth.get(), font.c_str(), 1) == FLUID_FAILED) return false;
    g_settings = std::move(settings);
    g_synth = std::move(synth);
    return true;
}

void ShortMessage(uint32_t message) {
    if (!g_synth) return;
    fluid_synth_t* s = g_synth.get();
    // The status is the lowest byte: 0x007F3C90 gives status 0x90, channel 0, d1 60 and d2 127, a
    // note-on.
    int status = message & 0xFF;
    int d1 = (message >> 8) & 0x7F;
    int d2 = (message >> 16) & 0x7F;
    int ch = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(s, ch, d1); break;
    case 0x90: fluid_synth_noteon(s, ch, d1, d2); break;
    case 0xA0: fluid_synth_key_pressure(s, ch, d1, d2); break;
    case 0xB0: fluid_synth_cc(s, ch, d1, d2); break;
    case 0xC0: fluid_synth_program_change(s, ch, d1); break;
    case 0xD0: fluid_synth_channel_pressure(s, ch, d1); break;
    // Two 7-bit halves, low one first: d1 0 and d2 64 give 8192, the centre position.
    case 0xE0: fluid_synth_pitch_bend(s, ch, d1 | (d2 << 7)); break;
    default: break; // system messages and running status are not sent through here
    }
}

void SystemExclusive(std::span<const uint8_t> message) {
    if (!g_synth || message.size() < 3 || message.front() != 0xF0 || message.back() != 0xF7) return;
    // FluidSynth wants the body without its F0 and F7, so a 6-byte message passes 4 bytes starting
    // at offset 1.
    fluid_synth_sysex(g_synth.get(), reinterpret_cast<const char*>(message.data() + 1),
                      static_cast<int>(message.size() - 2), nullptr, nullptr, nullptr, 0);
}

void SilenceAll() {
    if (g_synth) fluid_synth_all_sounds_off(g_synth.get(), -1);
}

void Render(int32_t* acc, size_t frames) {
    if (!g_synth) return;
    std::array<int16_t, 512> stereo{};
    while (frames > 0) {
        // The buffer holds 256 interleaved stereo frames, so 600 frames take passes of 256, 256
        // and 88.
        size_t n = std::min<size_t>(frames, stereo.size() / 2);
        fluid_synth_write_s16(g_synth.get(), static_cast<int>(n), stereo.data(), 0, 2,
                              stereo.data(), 1, 2);
        // The sum is formed in int and cannot overflow; left 1000 and right 3000 add 2000 to what
        // acc already holds.
        for (size_t i = 0; i < n; ++i) acc[i] += (stereo[2 * i] + stereo[2 * i + 1]) / 2;
        acc += n;
        frames -= n;
    }
}

} // namespace platform::midi::synth
