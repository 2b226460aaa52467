// The headless back end, which tests drive: a virtual clock stepped by hand, injected input,
// recorded message boxes with scripted answers, and a bounded loop runner.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/win.h"

namespace headless {

// Installs a fresh headless back end (virtual clock, nothing recorded). It is also the
// back end in use when none was installed.
void Install();

// ---- Time -----------------------------------------------------------------------------------
// Virtual time moves only here, by Sleep, and when the client waits with nothing queued: then
// the sockets are polled for a few real milliseconds and, when nothing came, the clock jumps to
// the next timer deadline or scheduled action (or by a fixed step when there is none).
void AdvanceClock(std::uint64_t ms);
std::uint64_t NowMs();
void UseRealTime(bool real);
void SetTickBase(std::uint32_t base);
// Runs `action` when the clock reaches `atMs` (absolute clock time): inside AdvanceClock, Sleep
// or a wait. Actions should only inject input or post messages.
void At(std::uint64_t atMs, std::function<void()> action);
// Called each time the client waits with nothing queued, before the clock moves.
void OnIdle(std::function<void()> handler);

// ---- Input ----------------------------------------------------------------------------------
void KeyDown(UINT vk, std::uint32_t ch = 0);
void KeyUp(UINT vk);
void KeyPress(UINT vk, std::uint32_t ch = 0); // down then up
void TypeChar(std::uint32_t ch);              // a WM_CHAR alone
void TypeText(const std::string& text);       // WM_CHAR for each byte
void MouseMove(int x, int y);
void MouseDown(int x, int y, bool right = false);
void MouseUp(int x, int y, bool right = false);
void Click(int x, int y, bool right = false); // move, down, up
void Activate(bool active);

// ---- Message boxes --------------------------------------------------------------------------
struct RecordedMessageBox {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
    int answer = 0;
};
const std::vector<RecordedMessageBox>& MessageBoxes();
void ClearMessageBoxes();
// The answers of the next message boxes, in order; once they run out, a box answers with its
// first button (IDOK, IDABORT, IDYES or IDRETRY).
void AnswerMessageBoxes(std::vector<int> answers);
// Called while a message box is shown (after it is recorded): a test may look around, and its
// result (non-zero) becomes the answer.
void OnMessageBox(std::function<int(const RecordedMessageBox&)> handler);

// ---- Windows cursor ---------------------------------------------------------------------------
bool CursorVisible();
int CursorDisplayCount();

// ---- Running --------------------------------------------------------------------------------
// Dispatches messages (translating them) until `done` returns true, WM_QUIT comes (it is posted
// again so an outer loop still sees it) or the clock has moved by maxMs. Returns done().
bool RunUntil(const std::function<bool()>& done, std::uint64_t maxMs);
// Dispatches messages while the clock runs for ms, and what is due at its end.
void RunFor(std::uint64_t ms);
// Dispatches every message waiting now without letting time move (timers already due fire).
void DispatchPending();

} // namespace headless
