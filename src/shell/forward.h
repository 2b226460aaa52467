#pragma once
// The shell's calls into the other subsystems, one place per subsystem (forward_<name>.cpp).
// Each forwards to the subsystem's own function once that exists; until then it does what the
// shell can live with (nothing, or "closed" for a pop-up flag).

#include <cstdint>

#include "platform/win/win.h"

namespace fwd {

// ---- The stand-ins' record, for tests ---------------------------------------------------------
// Each stand-in of a subsystem not built yet reports its call here (name, up to two numbers, a
// text), and a stand-in that answers a question (is a pop-up open, what did a click hit) returns
// what a test set, else its default.
using ForwardTrace = void (*)(const char* name, long a, long b, const char* text);
extern ForwardTrace g_forwardTrace;
void Called(const char* name, long a = 0, long b = 0, const char* text = nullptr);
int Answer(const char* name);
void SetAnswer(const char* name, int value);
void ClearAnswers();

// ---- Toolkit: archives, pictures, palette, cursor, regions (subsystem 2, graphics) ----------
bool CreateFgiMutex();
void CloseFgiMutex();
// Opens the eleven archives in order; returns the name of the first that failed, or null.
const char* OpenResourceArchives();
void CloseResourceArchives();
int GetPcxPalette(const char* name, uint8_t* palette, int archive);
int ShowPcxResource(const char* name, int flags, int archive);
void InstallUiColors(uint8_t* palette);
void FadeToBlack(int speed);
void FadeFromBlack(int speed, const uint8_t* palette);
void FadeToGrey(int speed);
void FlushInputMessages();
void SaveScreen();
void ClearMouseRegions();
bool DispatchMouseRegions(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void InitMouseCursor(HINSTANCE instance);
void SetMouseMovePassThrough(int on);
void ShowMouseCursor(int show);
void MarkMouseCursorHidden();
void ShutdownMouseCursor();
uint8_t* WorkPalette();        // g_workPalette, 768 bytes
const uint8_t* BlackPalette(); // g_blackPalette
int GenArchive();
int Gen2Archive();
int DungeonArchive();
int CardsArchive();
int ArenaArchive();
int IconArchive();

// ---- Toolkit: sound and music (subsystem 2, audio) ------------------------------------------
void InitSound();
void ShutdownSound();
void PlayMusic(const char* song);
void PlaySoundEffect(const char* name);

// ---- Toolkit: text, widgets, pop-ups, chat (subsystem 2, ui) --------------------------------
void InitFontsAndTooltips();
void SetDefaultDialogDesc();
void ShowGameMessage(const char* text, int colour);
void ShowChatLine(const char* text, int colour);
bool ChatEntryOpen();
void HideChatEntry();
void RestoreChatEntry();
void ChatEntryKey(int key);
void OpenChatEntry(int ch, int flags);
void BlinkChatCaret();
void FlushQueuedMessages();
bool MessageDialogOpen();
// The message dialog's OK (0) or other close (1): delete it and, after OK, open the next
// queued message.
void MessageDialogButton(int which);
HWND MessageDialogOwner();
bool TextPromptOpen();
void TextPromptKey(int ch, int scan);
void BlinkTextPromptCaret();
bool NoticeBoxOpen();
void CloseNoticeBox();
void ClearHoverLabel();
void EraseHoverLabel();
void HideHoverRecord(int screen);
void UpdateHoverLabel(int screen, int x, int y);
void SetHoverLabelColours(int face, int light, int shadow);
void ResetHoverLabelColours();
void SetFrameColours(int face, int light, int shadow, int accent);
void RecentNamesClear(int list); // 0 colon, 1 double arrow, 2 arrow
void RecentNamesCycleToInput(int list);
void DeleteChatBox();
void CreateChatBox(int left, int right, int top, int bottom);
void DrawChatBox();
bool ChatBoxExists();
void ChatBoxRepeatTick();
void ClearMailboxNumber();
const char* MailboxNumber();
void PrintLarge(int x, int y, int colour, const char* text);

// ---- Host link (subsystem 1, link) -----------------------------------------------------------
void MVDULogin(const char* charName, const char* loginId, const char* password);
void MVDUCharList();
void MVDUPing();
void MVDUTavEntry(int tavern);
void MVDUTextMsg(const char* text);
void MVDULevelUp();
void MVDUMailList();
void MVDUMailRead(uint32_t letterId);
void MVDUCharPortrait(int portrait);
void MVDUCardTableJoin(int table);
void MVDUCardLobbyLeave();
void MVDUArenaLobbyEnter();
void LinkSetWindow(HWND window);
void LinkReceive();
void LinkWritable();
void WorldSocketClosed(int error);
// The own character record.
int OwnGender();
int OwnPortrait();
void SetOwnPortrait(int portrait);
void SetOwnHealth(int health);

// ---- Town (subsystem 3, chars and town) ------------------------------------------------------
void CharSelectKey(int key);
void CharSelectClick(int x, int y);
void CharSelectMouseMove(int x, int y);
void CharSelectFrame();
void CharCreateNextStep();
bool RaceListOpen();
bool ClassListOpen();
bool GenderListOpen();
int RaceListClick(int x, int y);
int ClassListClick(int x, int y);
int GenderListClick(int x, int y);
void RaceListMouseMove(int x, int y);
void ClassListMouseMove(int x, int y);
void GenderListMouseMove(int x, int y);
bool DeleteConfirmPending();
void FreeCharList();
bool PurchaseListOpen();
void ShowPurchaseList(int category);
void ClosePurchaseList();
void PurchaseListClick(int x, int y);
void PurchaseListMouseMove(int x, int y);
bool SpellShopOpen();
void SetSpellShopOpen(bool open);
void OpenSpellShop();
int SpellShopClick(int x, int y);
void CloseSpellShop();
void AnimatePointerMarkers();
bool SongMenuOpen();
void CloseSongMenu(int how);
void SongMenuMouseMove(int x, int y);
void EnterTavern();
int TavernClick(int x, int y, HWND window);
void RedrawPatrons();
void EquipMouseMove(int x, int y);
void EquipMouseDown(int x, int y);
void EquipMouseUp(int x, int y);
void EquipRightClick(int x, int y);
void DrawEquipmentScreen();
void ResetEquipmentScroll();
void DrawStatisticsScreen();
void RedrawCharacterPortrait();
bool ComposeWindowOpen();
bool ReadWindowOpen();
bool MailNoticeOpen();
bool MailProgressOpen();
void MailNoticeClick(int x, int y);
void ComposeWindowClick(int x, int y);
void ReadWindowClick(int x, int y);
void OpenComposeWindow();
int LetterIconAt(int x, int y); // -1 when no letter icon is there
uint32_t LetterIdOfIcon(int icon);
void DrawMailbox();
void UpdateMailHoverLabel(int x, int y);
void CardTableScreenInit();
void CardTableClick(int x, int y);
void CardLobbyScreenInit();
bool CardSeatRequestPending();
void SetCardSeatRequestPending();
int CardSelectedTable();
void CardSelectTableRow(int x, int y);

// ---- World (subsystem 4) ---------------------------------------------------------------------
void RunMapFileUpdater();
bool LoadGameModule(const char* name);
void FreeGameModule();
void OpenMapFile();
void ShutMapFile();
void SaveCurrentMap();
void Load3DTileSet(int set);
void Free3DTileSet();
void EnterDungeonScreen();
void DungeonKey(int scan);
void DungeonMouseClick(int x, int y);
void DungeonTimerTick();
void AmbientSoundTick();
void ClearDrawnUserPositions();
void RedrawAutomapUsers();
void DumpUserPartyTable();
bool InParty();
int OwnPartySlot();
void DrawDungeonScreen();
bool CommentEditorOpen();
void MapCommentEditorKey(int ch, int scan);
void BlinkMapCommentCaret();
void OpenMapViewer();
void CloseMapViewer();
void DrawMapViewerScreen();
void MapViewerClick(int x, int y);
void DragMapComment(int x, int y);
void BeginMapCommentDrag(int x, int y);
void EditMapCommentAt(int x, int y);
void DrawNpcScreen();
void NpcScreenClick(int x, int y);
int RunScriptTrigger(int x, int y, int level, int event, int argument);

// ---- Battle (subsystem 5) --------------------------------------------------------------------
bool YourTurn();
bool BattleSpellListOpen();
void BattleKey(UINT vk);
void AbortSpellIfCasting();
void BattleMouseMove(int x, int y);
void BattleCastClick(int x, int y);
void BattleScreenClick(int x, int y);
void BattleFrame();
void SetAllCanColours();

// ---- Arena (subsystem 6) ---------------------------------------------------------------------
bool ArenaSpellListOpen();
// g_messageTarget: 1 Ice, 2 Air, 3 Fire, anything else everybody.
int ArenaMessageTarget();
void ArenaKeyDown(int key);
void ArenaMouseMove(int x, int y);
void ArenaCastClick(int x, int y);
void ArenaScreenClick(int x, int y);
void ArenaFrame(int active);
void ArenaLobbyTick();
void ArenaLobbyClick(int x, int y);
void ResetArenaLobby();
void DrawArenaLobbyScreen();
void DrawArenaGames();
void DrawLobbyPlayers();
void RedrawArenaStatus();
void SetArenaRedrawView();
void ClearTeamChoicePlayers();
void DrawTeamChoiceScreen();
void TeamChoiceClick(int x, int y);
void DrawMatchResult();

} // namespace fwd
