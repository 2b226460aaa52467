#include "platform/win/win.h"

namespace {
// The classic linear congruential generator behind a 15-bit rand(); seed 1 until seeded.
unsigned g_crtSeed = 1;
} // namespace

int CrtRand() {
    g_crtSeed = g_crtSeed * 214013u + 2531011u;
    return static_cast<int>((g_crtSeed >> 16) & 0x7FFFu);
}

void CrtSrand(unsigned seed) { g_crtSeed = seed; }
