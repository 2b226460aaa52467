#include "shell/forward.h"

// Not built yet: each call does what the shell can live with until it is wired.
namespace fwd {

void MVDULogin(const char*, const char*, const char*) {}
void MVDUCharList() {}
void MVDUPing() {}
void MVDUTavEntry(int) {}
void MVDUTextMsg(const char*) {}
void MVDULevelUp() {}
void MVDUMailList() {}
void MVDUMailRead(int) {}
void MVDUCharPortrait(int) {}
void MVDUCardTableJoin(int) {}
void MVDUCardLobbyLeave() {}
void MVDUArenaLobbyEnter() {}
void LinkSetWindow(HWND) {}
void LinkReceive() {}
void LinkWritable() {}
void WorldSocketClosed(int) {}
int OwnGender() { return 0; }
int OwnPortrait() { return 0; }
void SetOwnPortrait(int) {}
void SetOwnHealth(int) {}

} // namespace fwd
