// Sound effects synthesised from noise, partials and envelopes, and short songs composed from
// a chord progression, a melody walk, a bass line and, for the fights, drums.

#include "lib/assets_audio.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include "lib/assets.h"

namespace assetgen {
namespace {

// Builds sound effects and songs in memory from their entry names and adds the known ones to the
// MUSSND.RES archive. The name's hash seeds a new random generator on each call, so a name gives
// the same bytes whatever was generated before it. An effect is mixed sample by sample into a
// buffer at whatever level comes out, then one closing step scales it, fades its ends and encodes
// it as WAV. A song takes its style from a table, or from the hash when the name is unknown, is
// composed bar by bar into timed MIDI events and is then handed to the song writer.
constexpr double kPi = std::numbers::pi;

// A small deterministic generator, so every run writes the same files.
class Rng {
public:
    // A zero state would stay zero through all three shifts, so a zero seed is replaced by a fixed
    // non-zero one.
    explicit Rng(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    // A 32-bit xorshift step. The order and number of draws are part of the output: one extra call
    // inside a sound or song changes everything drawn after it.
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Dropping the low 8 bits leaves 24, and dividing by 2 to the 24th gives a value from 0 up to
    // but not including 1.
    double Uniform() { return (Next() >> 8) / 16777216.0; }
    double Noise() { return Uniform() * 2 - 1; }
    // Both ends are included: Range(-2, 2) takes the remainder by 5, which is 0 to 4, and adds -2.
    // hi must not be below lo, since hi == lo - 1 would divide by zero.
    int Range(int lo, int hi) { return lo + static_cast<int>(Next() % (hi - lo + 1)); }

private:
    uint32_t state_;
};

// The 32-bit FNV-1a hash. The cast to an unsigned byte gives the same result whether plain char is
// signed or not, so seeds do not change with the platform.
uint32_t Hash(const std::string& s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// ---- sound effects

struct Sound {
    uint32_t rate = 22050;
    int bits = 16;
    // Makers may run past 1 while they mix, because Finish divides by the loudest sample.
    std::vector<double> s; // -1..1

    // Starts as silence. The sample count is cut down to a whole number: 0.18 s at 11025 Hz is
    // 1984.5, so 1984 samples.
    explicit Sound(double seconds, uint32_t r = 22050, int b = 16) : rate(r), bits(b) {
        s.assign(static_cast<size_t>(seconds * r), 0.0);
    }
    double T(size_t i) const { return static_cast<double>(i) / rate; }
    size_t N() const { return s.size(); }
};

// One-pole low-pass filter state.
struct LowPass {
    // The filter remembers its last output, so one object must serve one signal and be stepped
    // once per sample in order.
    double y = 0;
    double Step(double x, double cutoff, double rate) {
        // Turns the cutoff in Hz into a share between 0 and 1 of the gap to close on each sample.
        // At 180 Hz and a rate of 22050 it is about 0.05, so the output follows its input slowly.
        double a = 1 - std::exp(-2 * kPi * cutoff / rate);
        y += a * (x - y);
        return y;
    }
};

// A resonant band-pass (state-variable filter).
struct BandPass {
    double low = 0, band = 0;
    double Step(double x, double centre, double q, double rate) {
        // Capping the centre at a sixth of the rate holds f at 1 or less, since 2 * sin(pi / 6) is
        // 1; a larger f could make the feedback grow without end. At 22050 Hz the cap is 3675 Hz.
        double f = 2 * std::sin(kPi * std::min(centre, rate / 6) / rate);
        low += f * band;
        // A larger q feeds back less of the band, which narrows the filter and makes it ring
        // longer.
        double high = x - low - band / q;
        band += f * high;
        return band;
    }
};

// Falls to about 37% after tau seconds. t must not be negative, or the result rises above 1.
double Decay(double t, double tau) { return std::exp(-t / tau); }
// A straight rise from 0 to 1 over a seconds. With a at 0 the division is never reached for t from
// 0 up.
double Attack(double t, double a) { return t < a ? t / a : 1.0; }

// The last step of the effect makers. It scales the loudest sample to peak, so the weights inside
// a maker set the balance between its parts and not the final volume. peak must stay at or below 1
// to fit 16 bits.
std::vector<uint8_t> Finish(Sound& snd, double peak = 0.85) {
    // The tiny starting value avoids a division by zero when the buffer is silent.
    double m = 1e-9;
    for (double v : snd.s) m = std::max(m, std::abs(v));
    // A short fade at both ends keeps the buffer edges free of clicks.
    const size_t fade = std::min<size_t>(snd.N() / 4, snd.rate / 200);
    // The samples are 16-bit here even for an 8-bit sound; the wanted depth goes to WriteWav as a
    // separate argument.
    std::vector<int16_t> pcm(snd.N());
    for (size_t i = 0; i < snd.N(); ++i) {
        double g = 1.0;
        // The first and the last sample both get a gain of 0. At 22050 Hz the fade is 110 samples,
        // about 5 ms. With fewer than 4 samples fade is 0 and neither branch divides by it.
        if (i < fade) g = static_cast<double>(i) / fade;
        if (snd.N() - i <= fade) g = std::min(g, static_cast<double>(snd.N() - i - 1) / fade);
        pcm[i] = static_cast<int16_t>(std::lround(snd.s[i] / m * peak * g * 32767));
    }
    return WriteWav(pcm, snd.rate, snd.bits);
}

// Mixes a sharp crack, gone within a few tenths of a second, with a long low rumble. Both come
// from the same white noise, so one draw per sample feeds them.
std::vector<uint8_t> Thunder(Rng& rng) {
    Sound snd(2.8);
    LowPass crackLp, rumbleLp, rumbleLp2;
    double brown = 0;
    for (size_t i = 0; i < snd.N(); ++i) {
        double t = snd.T(i);
        double white = rng.Noise();
        // Adding up white noise gives a deep, wandering signal. The clamp stops it drifting out of
        // range and the factor 0.998 pulls it slowly back to zero.
        brown = std::clamp(brown + white * 0.08, -1.0, 1.0) * 0.998;
        double crack = crackLp.Step(white, 2500, snd.rate) * Decay(t, 0.12) * 1.4;
        // Rolls of rumble: the envelope swells twice as the sound echoes off the hills.
        double swell =
            Attack(t, 0.08) * Decay(t, 0.9) *
            (0.7 + 0.3 * std::sin(2 * kPi * 1.3 * t) + 0.4 * Decay(std::abs(t - 0.9), 0.2));
        // Two low-pass filters in a row cut the highs more steeply than one. They also take away
        // most of the level, which the factor 6 makes up for.
        double rumble = rumbleLp2.Step(rumbleLp.Step(brown, 180, snd.rate), 120, snd.rate) * 6;
        snd.s[i] = crack + rumble * swell;
    }
    return Finish(snd, 0.95);
}

// A sine at pitch Hz for the thud and filtered noise for the scrape, kept short and stored at
// 11025 Hz with 8 bits.
std::vector<uint8_t> Footstep(Rng& rng, double pitch) {
    Sound snd(0.18, 11025, 8);
    LowPass lp;
    for (size_t i = 0; i < snd.N(); ++i) {
        double t = snd.T(i);
        double thud = std::sin(2 * kPi * pitch * t) * Decay(t, 0.03);
        double scrape = lp.Step(rng.Noise(), 1800, snd.rate) * Decay(t, 0.05) * 0.8;
        snd.s[i] = thud + scrape;
    }
    return Finish(snd, 0.7);
}

std::vector<uint8_t> Swish(Rng& rng, double from, double to, double length) {
    Sound snd(length);
    BandPass bp;
    for (size_t i = 0; i < snd.N(); ++i) {
        double t = snd.T(i);
        double x = t / length;
        // Glides by equal ratios, which the ear hears as an even sweep. From 400 to 2600 Hz the
        // halfway point is about 1020 Hz, not 1500. from and to must be above zero.
        double centre = from * std::pow(to / from, x);
        // A squared half sine: silent at both ends and loudest in the middle, like something
        // passing by.
        double env = std::sin(kPi * x) * std::sin(kPi * x);
        snd.s[i] = bp.Step(rng.Noise(), centre, 3.0, snd.rate) * env;
    }
    return Finish(snd, 0.8);
}

std::vector<uint8_t> SwordClash(Rng& rng, double base) {
    Sound snd(0.7);
    // Inharmonic partials of a struck blade.
    const double ratios[] = {1.0, 2.32, 3.74, 5.13, 6.9};
    // Higher partials die sooner, so the ring starts bright and ends on its base note. This array,
    // the ratios and the loop count of 5 must stay the same length.
    const double taus[] = {0.35, 0.22, 0.15, 0.09, 0.06};
    LowPass clickLp;
    for (size_t i = 0; i < snd.N(); ++i) {
        double t = snd.T(i);
        double v = 0;
        // Adding p radians starts the partials at different points of their waves. The top one
        // lies at 6.9 times base, so a base above about 1597 Hz would pass half the sample rate
        // and fold back.
        for (int p = 0; p < 5; ++p)
            v += std::sin(2 * kPi * base * ratios[p] * t + p) * Decay(t, taus[p]) / (1 + p * 0.4);
        v += clickLp.Step(rng.Noise(), 5000, snd.rate) * Decay(t, 0.01) * 2;
        snd.s[i] = v;
    }
    return Finish(snd, 0.8);
}

std::vector<uint8_t> Hit(Rng& rng, double pitch, double grit) {
    Sound snd(0.3);
    LowPass lp;
    double phase = 0;
    for (size_t i = 0; i < snd.N(); ++i) {
        double t = snd.T(i);
        // The pitch drops quickly onto its final value: with pitch 110 it starts at 275 Hz.
        double f = pitch * (1 + 1.5 * Decay(t, 0.02));
        // The phase is added up step by step because the frequency changes; working it out as f *
        // t would bend the pitch in the wrong way.
        phase += 2 * kPi * f / snd.rate;
        double body = std::sin(phase) * Decay(t, 0.08);
        double smack = lp.Step(rng.Noise(), 3000, snd.rate) * Decay(t, 0.025) * grit;
        snd.s[i] = body + smack;
    }
    return Finish(snd, 0.85);
}

std::vector<uint8_t> Teleport(Rng& rng) {
    Sound snd(1.3);
    double phase = 0, phase2 = 0;
    for (size_t i = 0; i < snd.N(); ++i) {
        double t = snd.T(i);
        // The 1.3 must match the length given to Sound above, or the sweep and the fade would not
        // end with the buffer.
        double x = t / 1.3;
        // Rises three octaves, from 220 to 1760 Hz, with a 2% wobble seven times a second.
        double f = 220 * std::pow(8.0, x) * (1 + 0.02 * std::sin(2 * kPi * 7 * t));
        phase += 2 * kPi * f / snd.rate;
        phase2 += 2 * kPi * f * 1.5 / snd.rate;
        double shimmer = rng.Noise() * 0.08 * x;
        double env = Attack(t, 0.15) * (1 - x * x);
        // The second oscillator, at 1.5 times the frequency, pushes the phase of the first by up
        // to 2 radians, which gives the metallic tone.
        snd.s[i] = (std::sin(phase + 2 * std::sin(phase2)) * 0.7 + shimmer) * env;
    }
    return Finish(snd, 0.75);
}

std::vector<uint8_t> GateAlert() {
    Sound snd(0.9);
    double phase = 0;
    for (size_t i = 0; i < snd.N(); ++i) {
        double t = snd.T(i);
        // The 0.9 seconds hold six slots of 0.15 s. Even slots sound 880 Hz and odd ones 660, each
        // for 0.11 s with a short gap after it.
        int beep = static_cast<int>(t / 0.15);
        bool on = std::fmod(t, 0.15) < 0.11;
        double f = beep % 2 ? 660 : 880;
        phase += 2 * kPi * f / snd.rate;
        // A soft square: the odd harmonics, rolled off.
        double v = std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 8;
        snd.s[i] = on ? v * Decay(std::fmod(t, 0.15), 0.2) : 0;
    }
    return Finish(snd, 0.7);
}

std::vector<uint8_t> Crash(Rng& rng) {
    Sound snd(1.8);
    LowPass lp, rumble;
    for (size_t i = 0; i < snd.N(); ++i) {
        double t = snd.T(i);
        double n = rng.Noise();
        // A stone is a single loud sample. At 22050 samples a second the fading chance gives about
        // 43 of them over the whole sound.
        double debris = 0;
        // Falling stones: short bursts scattered over the first second.
        if (rng.Uniform() < 0.004 * Decay(t, 0.5)) debris = rng.Noise() * 3;
        // The cutoff falls from 3400 Hz towards 400, so the crash grows duller as it dies away.
        double crash = lp.Step(n, 400 + 3000 * Decay(t, 0.3), snd.rate) * Decay(t, 0.5);
        snd.s[i] = crash + rumble.Step(n, 90, snd.rate) * 4 * Decay(t, 0.8) + debris;
    }
    return Finish(snd, 0.9);
}

std::vector<uint8_t> Creak(Rng& rng, double length, bool thud) {
    Sound snd(length, 11025, 8);
    double phase = 0;
    LowPass lp;
    for (size_t i = 0; i < snd.N(); ++i) {
        double t = snd.T(i);
        double x = t / length;
        // Stick-slip friction: a rough sawtooth whose pitch wanders.
        double f = 180 + 140 * std::sin(kPi * x) + 25 * std::sin(2 * kPi * 3.1 * t);
        // Counted in whole cycles, not radians, so that the fraction taken on the next line runs
        // from 0 to 1 and the sawtooth from -1 to 1.
        phase += f / snd.rate;
        double saw = 2 * (phase - std::floor(phase)) - 1;
        double grain = 0.6 + 0.4 * std::sin(2 * kPi * 23 * t) + rng.Noise() * 0.2;
        // Without a thud the creak fades to nothing. With one it keeps half its level, so that the
        // closing bump cuts it off.
        double env = Attack(t, 0.05) * (thud ? 1 - x * 0.5 : 1 - x);
        double v = lp.Step(saw * grain, 1400, snd.rate) * env;
        if (thud && x > 0.82) {
            // Time restarts at the bump, so its 70 Hz sine begins at zero. For a length of 1.1 s
            // this happens at about 0.9 s.
            double tt = t - 0.82 * length;
            v = v * 0.3 + std::sin(2 * kPi * 70 * tt) * Decay(tt, 0.05) * 1.5;
        }
        snd.s[i] = v;
    }
    return Finish(snd, 0.75);
}

// A sawtooth voice, shaken 28 times a second by roughness and mixed with breath noise, is passed
// through one resonance that moves between 500 and 700 Hz.
std::vector<uint8_t> Growl(Rng& rng, double pitch, double length, double roughness) {
    Sound snd(length);
    double phase = 0;
    LowPass lp;
    BandPass formant;
    for (size_t i = 0; i < snd.N(); ++i) {
        double t = snd.T(i);
        double x = t / length;
        double f = pitch * (1 + 0.15 * std::sin(kPi * x) + 0.03 * rng.Noise());
        phase += f / snd.rate;
        double saw = 2 * (phase - std::floor(phase)) - 1;
        double rough = 1 + roughness * std::sin(2 * kPi * 28 * t);
        double breath = lp.Step(rng.Noise(), 800, snd.rate) * 0.5;
        double voiced =
            formant.Step(saw * rough + breath, 500 + 200 * std::sin(kPi * x), 2.5, snd.rate);
        // x stays below 1 because the buffer holds no sample at or past length, so the power never
        // gets a negative base.
        snd.s[i] = voiced * Attack(t, 0.12) * std::pow(1 - x, 0.7);
    }
    return Finish(snd, 0.8);
}

std::vector<uint8_t> Moan(Rng& rng) {
    Sound snd(1.6);
    double phase = 0;
    for (size_t i = 0; i < snd.N(); ++i) {
        double t = snd.T(i);
        double x = t / 1.6;
        // The pitch rises from 110 to about 123 Hz a third of the way in, returns to 110 at two
        // thirds and sinks to about 97 at the end.
        double f = 110 * (1 + 0.12 * std::sin(kPi * x * 1.5)) * (1 + 0.004 * rng.Noise());
        phase += 2 * kPi * f / snd.rate;
        double v = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase);
        snd.s[i] = v * std::sin(kPi * x);
    }
    return Finish(snd, 0.7);
}

std::vector<uint8_t> Chime(Rng& rng) {
    Sound snd(0.6);
    // The seeded draw picks one of seven pitches from 500 to 1100 Hz.
    double f = 500 + rng.Range(0, 6) * 100;
    for (size_t i = 0; i < snd.N(); ++i) {
        double t = snd.T(i);
        snd.s[i] =
            (std::sin(2 * kPi * f * t) + 0.3 * std::sin(2 * kPi * f * 2.76 * t)) * Decay(t, 0.15);
    }
    return Finish(snd, 0.6);
}

// ---- songs

constexpr uint32_t kDiv = 480;

// The rows in StyleFor fill these fields by position, so a field added or moved here must be added
// or moved in each row and in the fallback style.
struct Style {
    int root;                // MIDI note of the tonic
    std::vector<int> scale;  // semitones
    std::vector<int> chords; // scale degree of each bar's chord
    int beatsPerBar;
    double bpm;
    double bpmB;               // the tempo of the second half
    bool ritardando;           // slow down over the last bar
    int melody, harmony, bass; // General MIDI programs
    // True plays the chord as separate eighths, false holds its three notes for the whole bar.
    bool arpeggio;
    // Also makes the bass play on the weak beats.
    bool drums;
    int repeats; // times through the progression
    bool noStreamIds;
};

const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kMinor = {0, 2, 3, 5, 7, 8, 10};
// Differs from kMinor in its sixth note alone: 9 semitones instead of 8.
const std::vector<int> kDorian = {0, 2, 3, 5, 7, 9, 10};

// Turns a scale degree into a MIDI note, carrying degrees outside the scale into other octaves.
// With seven notes, degree 9 is the third note one octave up, and -1 is the last note one octave
// down; the negative branch rounds downwards to get this.
int Degree(const Style& st, int degree, int octave) {
    int n = static_cast<int>(st.scale.size());
    int o = octave + (degree >= 0 ? degree / n : -((-degree + n - 1) / n));
    int d = ((degree % n) + n) % n;
    return st.root + 12 * o + st.scale[d];
}

// Microseconds per quarter note: 120 bpm gives 500000. bpm must be above zero.
uint32_t Tempo(double bpm) { return static_cast<uint32_t>(std::lround(60000000.0 / bpm)); }

Style StyleFor(const std::string& name) {
    static const std::map<std::string, Style> styles = {
        // The opening: a slow, broad theme on strings and brass.
        {"MVDOPEN.MDS",
         {50,
          kMinor,
          {0, 5, 2, 6, 0, 3, 4, 4},
          4,
          72,
          80,
          true,
          61,
          48,
          43,
          false,
          false,
          2,
          false}},
        // Character select: a calm harp-led air.
        {"MVD7FMA.MDS",
         {53,
          kMajor,
          {0, 3, 4, 0, 5, 3, 4, 0},
          3,
          96,
          90,
          false,
          73,
          46,
          32,
          true,
          false,
          2,
          true}},
        // The town: a lively folk tune.
        {"MVD4FMA.MDS",
         {55,
          kMajor,
          {0, 4, 5, 3, 0, 4, 3, 4},
          4,
          112,
          120,
          false,
          22,
          24,
          32,
          true,
          false,
          2,
          false}},
        // Battles.
        {"BATTLE2.MDS",
         {45,
          kMinor,
          {0, 0, 5, 6, 0, 0, 3, 4},
          4,
          138,
          150,
          false,
          56,
          48,
          33,
          true,
          true,
          2,
          true}},
        {"MVD5C.MDS",
         {52,
          kDorian,
          {0, 6, 0, 3, 0, 6, 4, 4},
          4,
          144,
          132,
          false,
          30,
          48,
          33,
          true,
          true,
          2,
          false}},
        // Dungeons and incidents: dark and slow.
        {"INCID3.MDS",
         {48,
          kMinor,
          {0, 5, 3, 4, 0, 5, 6, 4},
          4,
          66,
          60,
          true,
          89,
          49,
          32,
          false,
          false,
          2,
          true}},
        {"MVD3C.MDS",
         {46,
          kDorian,
          {0, 3, 0, 6, 0, 3, 4, 0},
          4,
          76,
          84,
          false,
          71,
          89,
          32,
          true,
          false,
          2,
          false}},
        {"INCID2C.MDS",
         {44, kMinor, {0, 1, 0, 4, 5, 1, 4, 0}, 3, 84, 78, true, 12, 52, 32, true, false, 2, true}},
        // The arena.
        {"INCID4.MDS",
         {50,
          kDorian,
          {0, 6, 5, 6, 0, 6, 3, 4},
          4,
          126,
          132,
          false,
          62,
          48,
          38,
          true,
          true,
          2,
          false}},
        // The bard's songs.
        {"MVD11D.MDS",
         {50,
          kDorian,
          {0, 3, 0, 4, 0, 6, 3, 0},
          3,
          100,
          96,
          true,
          24,
          46,
          32,
          true,
          false,
          2,
          true}},
        {"MVD2J.MDS",
         {52,
          kMinor,
          {0, 5, 2, 6, 0, 3, 4, 0},
          4,
          82,
          76,
          true,
          74,
          24,
          32,
          true,
          false,
          2,
          false}},
        {"EX69.MDS",
         {57,
          kMajor,
          {0, 3, 4, 0, 0, 5, 3, 4},
          4,
          128,
          136,
          false,
          21,
          24,
          32,
          true,
          false,
          2,
          true}},
        {"MVD10B.MDS",
         {45,
          kMinor,
          {0, 6, 5, 4, 0, 3, 6, 0},
          3,
          70,
          64,
          true,
          71,
          46,
          32,
          true,
          false,
          2,
          false}},
    };
    // The result is a copy, so the caller cannot change the shared table.
    if (auto it = styles.find(name); it != styles.end()) return it->second;
    Rng rng(Hash(name));
    // Values in braces are evaluated from left to right, so root, scale and tempo are drawn in a
    // fixed order. Moving a draw would change the tune of each unknown name.
    Style st = {48 + rng.Range(0, 11),
                rng.Range(0, 1) ? kMajor : kMinor,
                {0, 3, 4, 0},
                4,
                static_cast<double>(rng.Range(80, 130)),
                0,
                false,
                0,
                48,
                32,
                true,
                false,
                2,
                false};
    // Set afterwards because it depends on the tempo just drawn; the 0 above only holds the place.
    st.bpmB = st.bpm + 8;
    return st;
}

struct Composer {
    std::vector<SongEvent> ev;
    // Adds a note-on and its note-off. channel counts from 0 and fits in the low four bits of the
    // status byte. The pitch is clamped but the velocity is not, so callers must keep it from 1 to
    // 127.
    void Note(uint32_t at, uint32_t length, int channel, int note, int velocity) {
        note = std::clamp(note, 0, 127);
        ev.push_back({at,
                      ShortMsg(static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(note),
                               static_cast<uint8_t>(velocity)),
                      {}});
        // The note ends 10 ticks early, so that a repeat of the same pitch starts after its
        // release: an eighth of 240 ticks sounds for 230. Lengths below 20 count as 20, which
        // keeps the subtraction from falling below the start.
        ev.push_back({at + std::max<uint32_t>(length, 20) - 10,
                      ShortMsg(static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(note)),
                      {}});
    }
    void Control(uint32_t at, int channel, int cc, int value) {
        ev.push_back({at,
                      ShortMsg(static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(cc),
                               static_cast<uint8_t>(value)),
                      {}});
    }
};

// Writes each bar part by part: harmony, bass, drums, melody. Times therefore step back between
// parts, and the returned events are not in time order.
std::vector<SongEvent> Compose(const std::string& name, const Style& st) {
    Rng rng(Hash(name));
    Composer c;
    const uint32_t beat = kDiv;
    const uint32_t bar = beat * st.beatsPerBar;
    const int bars = static_cast<int>(st.chords.size()) * st.repeats;
    // Counted in ticks: a 4-beat song of 8 chords played twice has 16 bars of 1920 ticks, so it
    // ends at 30720.
    const uint32_t end = bar * bars;

    // Set-up: tempo, instruments, levels.
    c.ev.push_back({0, TempoEvent(Tempo(st.bpm)), {}});
    const int programs[3] = {st.melody, st.harmony, st.bass};
    const int volumes[3] = {100, 70, 90};
    const int pans[3] = {64, 40, 80};
    for (int ch = 0; ch < 3; ++ch) {
        c.ev.push_back(
            {0, ShortMsg(static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(programs[ch])), {}});
        // Controllers 7, 10 and 91 are volume, pan and reverb depth.
        c.Control(0, ch, 7, volumes[ch]);
        c.Control(0, ch, 10, pans[ch]);
        c.Control(0, ch, 91, 50);
    }
    // Channel 9, counting from 0, is the General MIDI drum channel, where the note number picks
    // the instrument. It gets a volume but no program.
    if (st.drums) c.Control(0, 9, 7, 85);

    // Rhythms of the melody, in eighths, one per bar.
    const std::vector<std::vector<int>> rhythms4 = {{2, 2, 2, 2}, {3, 1, 2, 2}, {4, 2, 2},
                                                    {1, 1, 2, 4}, {2, 1, 1, 4}, {2, 2, 4}};
    const std::vector<std::vector<int>> rhythms3 = {
        {2, 2, 2}, {3, 1, 2}, {4, 2}, {2, 4}, {1, 1, 4}};
    // The lengths in a pattern must add up to the bar, 6 eighths or 8, or the melody would drift
    // away from the other parts. A bar length other than 3 beats uses the 8-eighth patterns.
    const auto& rhythms = st.beatsPerBar == 3 ? rhythms3 : rhythms4;

    int degree = 4; // the melody starts on the fifth
    for (int b = 0; b < bars; ++b) {
        const uint32_t at = bar * b;
        const int chord = st.chords[b % st.chords.size()];
        const bool last = b == bars - 1;
        // The second half changes tempo on its first beat. A bpmB of 0 means there is no second
        // tempo.
        if (b == bars / 2 && st.bpmB > 0 && st.bpmB != st.bpm)
            c.ev.push_back({at, TempoEvent(Tempo(st.bpmB)), {}});
        if (last && st.ritardando) {
            // The slowing starts from the tempo in force. From 80 bpm, beats two to four of the
            // last bar drop to 70.4, 60.8 and 51.2.
            const double from = bars / 2 <= b && st.bpmB > 0 ? st.bpmB : st.bpm;
            for (int k = 1; k < st.beatsPerBar; ++k)
                c.ev.push_back({at + k * beat, TempoEvent(Tempo(from * (1 - 0.12 * k))), {}});
        }

        // Harmony: the triad held, or broken into eighths.
        const int triad[3] = {Degree(st, chord, 0), Degree(st, chord + 2, 0),
                              Degree(st, chord + 4, 0)};
        if (st.arpeggio) {
            // Up and back down: root, third, fifth, third. A 3-beat bar has six eighths and so
            // stops on the third.
            const int order[4] = {0, 1, 2, 1};
            for (int e = 0; e < st.beatsPerBar * 2; ++e)
                c.Note(at + e * beat / 2, beat / 2, 1, triad[order[e % 4]], 58 + (e == 0 ? 10 : 0));
        } else {
            for (int n : triad) c.Note(at, bar, 1, n, 62);
        }

        // Bass: the root on the strong beats, the fifth between.
        for (int k = 0; k < st.beatsPerBar; ++k) {
            bool strong = k == 0 || (st.beatsPerBar == 4 && k == 2);
            // Without drums the weak beats are rests, which keeps the calmer songs open.
            if (!strong && !st.drums) continue;
            int note = strong ? Degree(st, chord, -1) : Degree(st, chord + 4, -1);
            c.Note(at + k * beat, beat, 2, note, strong ? 96 : 78);
        }

        // Drums for the fights: kick, snare, closed hats.
        if (st.drums) {
            for (int e = 0; e < st.beatsPerBar * 2; ++e) {
                uint32_t t = at + e * beat / 2;
                c.Note(t, beat / 4, 9, 42, e % 2 ? 60 : 80);
                // In a 4-beat bar this puts the kick on beats one and three and the snare on two
                // and four.
                if (e % 4 == 0) c.Note(t, beat / 4, 9, 36, 110);
                if (e % 4 == 2) c.Note(t, beat / 4, 9, 38, 96);
            }
            // Note 49 is a crash cymbal, on the last eighth of each fourth bar to lead into the
            // next group.
            if (b % 4 == 3) c.Note(at + bar - beat / 2, beat / 2, 9, 49, 90);
        }

        // Melody: a walk over the scale that lands on a chord tone at every bar line, and on
        // the tonic at the end.
        const auto& rhythm =
            last ? std::vector<int>{st.beatsPerBar * 2} : rhythms[rng.Next() % rhythms.size()];
        uint32_t t = at;
        for (size_t k = 0; k < rhythm.size(); ++k) {
            if (k == 0) {
                const int tones[3] = {chord, chord + 2, chord + 4};
                int best = tones[0];
                // Tries the three chord tones in three octaves and keeps the one nearest the last
                // note; on a tie the first found stays. An octave is 7 degrees here because the
                // scales have seven notes. Coming from degree 4 to chord 5, the choice is 5.
                for (int tone : tones)
                    for (int o = -7; o <= 7; o += 7)
                        if (std::abs(tone + o - degree) < std::abs(best - degree)) best = tone + o;
                // Not clamped, so it can fall just outside 0 to 11: from degree 0, chord 6 gives
                // -1. Degree copes with that, and the next step of the walk brings it back in
                // range.
                degree = best;
            } else {
                int step = rng.Range(-2, 2);
                // A step of zero becomes one up, so the walk repeats a note only where the clamp
                // stops it.
                if (step == 0) step = 1;
                degree = std::clamp(degree + step, 0, 11);
            }
            // Degree 7 is the tonic one octave up. The last bar has a single note, so this
            // replaces the chord tone just chosen.
            if (last) degree = 7;
            const uint32_t length = rhythm[k] * beat / 2;
            // The first note of a bar is accented at 100; the others vary between 78 and 90.
            const int velocity = k == 0 ? 100 : 84 + rng.Range(-6, 6);
            c.Note(t, length, 0, Degree(st, degree, 1), velocity);
            t += length;
        }
    }
    // The song lasts exactly its bars, so that a looping song comes round on the beat.
    c.ev.push_back({end, NopEvent(), {}});
    return c.ev;
}

using Maker = std::function<std::vector<uint8_t>(Rng&)>;

// The one table behind both the lookup and the list of names, so a row added here also goes into
// the archive. It is built on the first call.
const std::map<std::string, Maker>& SoundMakers() {
    static const std::map<std::string, Maker> makers = {
        {"THNDR.WAV", [](Rng& r) { return Thunder(r); }},
        {"FOOTSTP1.WAV", [](Rng& r) { return Footstep(r, 90); }},
        {"FOOTSTP2.WAV", [](Rng& r) { return Footstep(r, 75); }},
        {"SWISH1.WAV", [](Rng& r) { return Swish(r, 400, 2600, 0.32); }},
        {"SWISH2.WAV", [](Rng& r) { return Swish(r, 700, 3500, 0.25); }},
        {"SWORD1.WAV", [](Rng& r) { return SwordClash(r, 1150); }},
        {"SWORD2.WAV", [](Rng& r) { return SwordClash(r, 980); }},
        {"SWORD3.WAV", [](Rng& r) { return SwordClash(r, 1320); }},
        {"SWORD4.WAV", [](Rng& r) { return SwordClash(r, 860); }},
        {"HIT1.WAV", [](Rng& r) { return Hit(r, 110, 0.6); }},
        {"HIT2.WAV", [](Rng& r) { return Hit(r, 90, 0.9); }},
        {"HIT3.WAV", [](Rng& r) { return Hit(r, 140, 0.4); }},
        {"TELEPORT.WAV", [](Rng& r) { return Teleport(r); }},
        {"GATEALRT.WAV", [](Rng&) { return GateAlert(); }},
        {"GATEDES3.WAV", [](Rng& r) { return Crash(r); }},
        {"CHESTCRK.WAV", [](Rng& r) { return Creak(r, 0.9, false); }},
        {"CRKSHUT.WAV", [](Rng& r) { return Creak(r, 1.1, true); }},
        {"EGROWL1.WAV", [](Rng& r) { return Growl(r, 70, 1.2, 0.6); }},
        {"EGROWL2.WAV", [](Rng& r) { return Growl(r, 58, 1.5, 0.8); }},
        {"GROWL.WAV", [](Rng& r) { return Growl(r, 85, 1.0, 0.5); }},
        {"GROWL1A.WAV", [](Rng& r) { return Growl(r, 95, 0.8, 0.4); }},
        {"GROWL1B.WAV", [](Rng& r) { return Growl(r, 78, 0.9, 0.7); }},
        {"UMG.WAV", [](Rng& r) { return Moan(r); }},
    };
    return makers;
}

} // namespace

std::vector<uint8_t> GenerateSoundEffect(const std::string& name) {
    Rng rng(Hash(name));
    const auto& makers = SoundMakers();
    // The match is exact, including upper case and the ending.
    if (auto it = makers.find(name); it != makers.end()) return it->second(rng);
    return Chime(rng);
}

std::vector<SongEvent> GenerateSongEvents(const std::string& name, SongLayout* layout) {
    const Style st = StyleFor(name);
    // Callers that want just the events may pass a null layout.
    if (layout) {
        layout->timeDiv = kDiv;
        layout->maxBuffer = 1536;
        layout->noStreamIds = st.noStreamIds;
    }
    return Compose(name, st);
}

std::vector<uint8_t> GenerateSong(const std::string& name) {
    SongLayout layout;
    auto events = GenerateSongEvents(name, &layout);
    return WriteMids(events, layout);
}

const std::vector<std::string>& SoundEffectNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        // Taken from the map, so the names come out sorted rather than in the order of the table.
        for (const auto& [name, maker] : SoundMakers()) n.push_back(name);
        return n;
    }();
    return names;
}

// Kept by hand apart from the table in StyleFor. A name missing here is not archived, and one
// missing there gets a style drawn from its hash.
const std::vector<std::string>& SongNames() {
    static const std::vector<std::string> names = {
        "MVDOPEN.MDS", "MVD7FMA.MDS", "MVD4FMA.MDS", "BATTLE2.MDS", "MVD5C.MDS",
        "INCID3.MDS",  "MVD3C.MDS",   "INCID2C.MDS", "INCID4.MDS",  "MVD11D.MDS",
        "MVD2J.MDS",   "EX69.MDS",    "MVD10B.MDS"};
    return names;
}

// Audio entries are neither pictures (1) nor bitmaps (8).
constexpr uint8_t kSoundType = 2;
constexpr uint8_t kSongType = 3;

void AddAudioAssets(AssetSet& set) {
    ArchiveBuilder& archive = set.Archive("MUSSND.RES");
    for (const std::string& name : SoundEffectNames())
        archive.Add(name, kSoundType, GenerateSoundEffect(name));
    for (const std::string& name : SongNames()) archive.Add(name, kSongType, GenerateSong(name));
}

} // namespace assetgen
