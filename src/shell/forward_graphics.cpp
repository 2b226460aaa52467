#include "shell/forward.h"

// Not built yet: each call does what the shell can live with until it is wired.
namespace fwd {

bool CreateFgiMutex() { return true; }
void CloseFgiMutex() {}
const char* OpenResourceArchives() { return nullptr; }
void CloseResourceArchives() {}
int GetPcxPalette(const char*, uint8_t*, int) { return 0; }
int ShowPcxResource(const char*, int, int) { return 0; }
void ClampPaletteWhite(uint8_t*, int, int) {}
void InstallUiColors(uint8_t*) {}
void FadeToBlack(int) {}
void FadeFromBlack(int, const uint8_t*) {}
void FadeToGrey(int) {}
void FlushInputMessages() {}
void SaveScreen() {}
void ClearMouseRegions() {}
bool DispatchMouseRegions(HWND, UINT, WPARAM, LPARAM) { return false; }
void InitMouseCursor(HINSTANCE) {}
void SetMouseMovePassThrough(int) {}
void ShowMouseCursor(int) {}
void MarkMouseCursorHidden() {}
void ShutdownMouseCursor() {}
uint8_t* WorkPalette() { return nullptr; }
const uint8_t* BlackPalette() { return nullptr; }
int GenArchive() { return 0; }
int Gen2Archive() { return 0; }
int DungeonArchive() { return 0; }
int CardsArchive() { return 0; }
int ArenaArchive() { return 0; }
int IconArchive() { return 0; }

} // namespace fwd
