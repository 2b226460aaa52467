/*
 * Opens and closes the game's resource archives as one set and gives the shell access to palettes,
 * fades, mouse regions and the cursor. A single table ties each file name to the global handle it
 * fills, so opening and closing walk the same list. OpenResourceArchives has to run before
 * InitMouseCursor, which passes on the GEN.RES handle.
 */
#include "shell/forward.h"

#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"

#include <array>
#include <cstring>

namespace fwd {
namespace {

// Holds the address of the global handle, not its value, so that the opening loop can store into
// it. A handle of 0 means not open.
struct StartArchive {
    const char* file;
    int32_t* handle;
};
// The order in which they are opened.
constexpr StartArchive kStartArchives[] = {
    {"GEN.RES", &g_genArchive},       {"GEN2.RES", &g_gen2Archive},
    {"MUSSND.RES", &g_soundArchive},  {"DUNGEON.RES", &g_dungeonArchive},
    {"VICN.RES", &g_iconArchive},     {"FMKR.RES", &g_portraitArchive},
    {"BATTLE.RES", &g_battleArchive}, {"ANIMS.RES", &g_animsArchive},
    {"CARDS.RES", &g_cardsArchive},   {"NPC.RES", &g_npcArchive},
    {"ARENA.RES", &g_arenaArchive},
};

// All black, as the start leaves it.
const std::array<uint8_t, 768> g_blackPalette{};

} // namespace

bool CreateFgiMutex() { return ::CreateFgiMutex() != 0; }
void CloseFgiMutex() { ::CloseFgiMutex(); }

// Returns null on success, or the name of the first file that failed, and tries no further ones.
// Archives opened before the failure stay open: if DUNGEON.RES fails, the three before it keep
// their handles until CloseResourceArchives is called.
const char* OpenResourceArchives() {
    for (const StartArchive& a : kStartArchives) {
        *a.handle = OpenResourceFile(a.file);
        if (*a.handle == 0) return a.file;
    }
    return nullptr;
}

// Works after a partial open and may be called twice, since zero handles are skipped and each one
// is zeroed after closing.
void CloseResourceArchives() {
    for (const StartArchive& a : kStartArchives) {
        if (*a.handle != 0) CloseResourceFile(*a.handle);
        *a.handle = 0;
    }
}

int GetPcxPalette(const char* name, uint8_t* palette, int archive) {
    return ::GetPcxPalette(name, palette, archive);
}
int ShowPcxResource(const char* name, int flags, int archive) {
    return ::ShowPcxResource(name, flags, archive);
}
// The copy covers colours 244 to 255 at three bytes each, so 36 bytes from offset 732, and the
// caller's buffer must hold all 768. A null palette skips the copy.
void InstallUiColors(uint8_t* palette) {
    ::InstallUiColors();
    // The shell passes the working palette; another one gets the same colours.
    if (palette && palette != g_workPalette.data())
        std::memcpy(palette + 244 * 3, &g_workPalette[244 * 3], 12 * 3);
}
void FadeToBlack(int speed) { ::FadeToBlack(speed); }
void FadeFromBlack(int speed, const uint8_t* palette) { ::FadeFromBlack(speed, palette); }
void FadeToGrey(int speed) { ::FadeToGrey(speed); }
void FlushInputMessages() { ::FlushInputMessages(); }
void SaveScreen() { ::SaveScreen(); }
void ClearMouseRegions() { ::ClearMouseRegions(); }
bool DispatchMouseRegions(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DispatchMouseRegions(window, message, wParam, lParam) != 0;
}
void InitMouseCursor(HINSTANCE instance) { ::InitMouseCursor(g_genArchive, instance); }
void SetMouseMovePassThrough(int on) { ::SetMouseMovePassThrough(on); }
void ShowMouseCursor(int show) { ::ShowMouseCursor(show); }
void MarkMouseCursorHidden() { ::MarkMouseCursorHidden(); }
void ShutdownMouseCursor() { ::ShutdownMouseCursor(); }
uint8_t* WorkPalette() { return g_workPalette.data(); }
const uint8_t* BlackPalette() { return g_blackPalette.data(); }
int GenArchive() { return g_genArchive; }
int Gen2Archive() { return g_gen2Archive; }
int DungeonArchive() { return g_dungeonArchive; }
int CardsArchive() { return g_cardsArchive; }
int ArenaArchive() { return g_arenaArchive; }
int IconArchive() { return g_iconArchive; }

} // namespace fwd
