/*
 * Passes the shell's requests to the link's senders and its socket events to g_link, and reads or
 * sets a few fields of the player's own character record.
 */
#include "common/char_record.h"
#include "link/connection.h"
#include "link/senders.h"
#include "link/vqlink.h"
#include "shell/forward.h"

namespace fwd {

void MVDULogin(const char* charName, const char* loginId, const char* password) {
    ::MVDULogin(charName, loginId, password);
}
void MVDUCharList() { ::MVDUCharList(); }
void MVDUPing() { ::MVDUPing(); }
// The cast keeps only the low 8 bits, so 256 would go out as 0. Portrait numbers are narrowed the
// same way, table numbers to 16 bits.
void MVDUTavEntry(int tavern) { ::MVDUTavEntry(static_cast<uint8_t>(tavern)); }
void MVDUTextMsg(const char* text) { ::MVDUTextMsg(text); }
void MVDULevelUp() { ::MVDULevelUp(); }
void MVDUMailList() { ::MVDUMailList(); }
void MVDUMailRead(uint32_t letterId) { ::MVDUMailRead(letterId); }
void MVDUCharPortrait(int portrait) { ::MVDUCharPortrait(static_cast<uint8_t>(portrait)); }
void MVDUCardTableJoin(int table) { ::MVDUCardTableJoin(static_cast<uint16_t>(table)); }
void MVDUCardLobbyLeave() { ::MVDUCardLobbyLeave(); }
void MVDUArenaLobbyEnter() { ::MVDUArenaLobbyEnter(); }
void LinkSetWindow(HWND window) { g_link.SetWindow(window); }
void LinkReceive() { g_link.Receive(); }
void LinkWritable() { g_link.OnWritable(); }
void WorldSocketClosed(int error) { ::WorldSocketClosed(error); }
int OwnGender() { return g_ownChar.gender; }
int OwnPortrait() { return g_ownChar.portrait; }
// Changes the record held here and tells the link nothing; MVDUCharPortrait is the separate call
// for that.
void SetOwnPortrait(int portrait) { g_ownChar.portrait = static_cast<uint8_t>(portrait); }
void SetOwnHealth(int health) { g_ownChar.health = health; }

} // namespace fwd
