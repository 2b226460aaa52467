/*
 * Implements a platform back end with no window, where tests script the input, the clock and the
 * message box answers. The free functions fetch the installed back end through Need and change its
 * fields, or queue input straight with the platform. RunUntil dispatches messages and calls
 * WaitMessage when none is left; Wait is where idle virtual time moves, to the earliest of the
 * caller's deadline, the next scheduled action and RunUntil's limit. AdvanceTo and RunDueActions
 * both take scheduled actions from one map ordered by due time.
 */
#include "platform/headless/headless.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/headless/peers.h"

namespace platform {
int CursorDisplayCount(); // win/window.cpp
}

namespace {

// Real milliseconds the sockets get before virtual time jumps ahead, and the step the clock
// takes when no deadline is known.
constexpr int kIdlePollMs = 2;
constexpr std::uint64_t kIdleStepMs = 50;

class HeadlessBackend final : public platform::Backend {
public:
    HeadlessBackend() : wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~HeadlessBackend() override {
        if (wakeFd_ >= 0) ::close(wakeFd_);
    }

    // May return with nothing queued, so the caller has to loop. Due actions and then the idle
    // handler go first, since either may queue a message and make waiting needless.
    void Wait(std::optional<std::uint64_t> deadline) override {
        RunDueActions();
        if (platform::HasQueuedMessage()) return;
        if (idle_) {
            idle_();
            if (platform::HasQueuedMessage()) return;
        }
        // The limit caps the jump: with a limit of 1200 and a timer at 1500, the clock stops at
        // 1200.
        deadline = Earliest(Earliest(deadline, NextActionTime()), limit_);
        const std::uint64_t now = platform::clock::NowMs();
        if (!platform::clock::IsVirtual()) {
            // A far deadline is waited for in slices of at most 1000 ms; one already passed gives
            // 0, and no deadline gives 100.
            const int timeout = deadline ? static_cast<int>(std::min<std::uint64_t>(
                                               *deadline > now ? *deadline - now : 0, 1000))
                                         : 100;
            platform::net::PollSocketNotices(timeout, wakeFd_);
            RunDueActions();
            // What the actions posted is in the queue: their wake-ups must not end the next wait.
            DrainWake();
            return;
        }
        // A look-up worker and a peer in this process (the scripted host) answer in real time;
        // jumping ahead would time out the wait before they had a chance.
        const auto realTimeWork = [] {
            return platform::net::LookupsInFlight() || headless::peers::AnyBusy();
        };
        const int pollMs = realTimeWork() ? static_cast<int>(kIdleStepMs) : kIdlePollMs;
        const bool came = platform::net::PollSocketNotices(pollMs, wakeFd_);
        DrainWake();
        // Real-time work is asked about again because it may have started during the poll.
        // Returning here leaves the virtual clock where it was.
        if (came || platform::HasQueuedMessage() || realTimeWork()) return;
        // A deadline already reached takes neither branch: the clock stays and only the due
        // actions run.
        if (deadline && *deadline > now) {
            AdvanceTo(*deadline);
        } else if (!deadline) {
            // Nothing bounds this wait, which cannot happen inside RunUntil because its limit
            // counts as a deadline. Each virtual step then costs about as much real time, so the
            // sockets can keep up.
            if (!platform::net::PollSocketNotices(static_cast<int>(kIdleStepMs), wakeFd_))
                AdvanceTo(now + kIdleStepMs);
        }
        RunDueActions();
        DrainWake();
    }

    // Adds one to the eventfd counter, which keeps the descriptor readable until DrainWake;
    // several wakes before that merge into one. A write that fails because the counter is full can
    // be ignored, as the descriptor is readable already.
    void Wake() override {
        if (wakeFd_ < 0) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
    }

    void Pump() override { RunDueActions(); }

    // In virtual time each action runs at its own moment within the sleep; in real time those that
    // fell due meanwhile run together after it.
    void Sleep(std::uint32_t ms) override {
        if (platform::clock::IsVirtual()) {
            AdvanceTo(platform::clock::NowMs() + ms);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            RunDueActions();
        }
    }

    int ShowMessageBox(HWND owner, std::string_view text, std::string_view caption,
                       UINT type) override {
        headless::RecordedMessageBox box;
        box.owner = owner;
        box.text = text;
        box.caption = caption;
        box.type = type;
        int answer = 0;
        // One scripted answer is used up per box, even if the handler then overrides it. With IDNO
        // scripted, a handler returning 0 leaves IDNO, while one returning IDCANCEL wins.
        if (!answers_.empty()) {
            answer = answers_.front();
            answers_.erase(answers_.begin());
        }
        if (handler_) {
            const int r = handler_(box);
            if (r) answer = r;
        }
        if (!answer) answer = DefaultAnswer(type);
        box.answer = answer;
        boxes_.push_back(std::move(box));
        return answer;
    }

    // Moves virtual time to `target`, running the actions that fall due on the way.
    void AdvanceTo(std::uint64_t target) {
        // The first entry is looked up afresh each turn, as an action may schedule others. Actions
        // at 120 and 150 with a target of 200 move the clock to 120, 150 and then 200.
        while (true) {
            auto it = actions_.begin();
            if (it == actions_.end() || it->first > target) break;
            platform::clock::AdvanceTo(it->first);
            auto action = std::move(it->second);
            // Removed before it is called, so an action that advances the clock itself does not
            // run a second time.
            actions_.erase(it);
            if (action) action();
        }
        platform::clock::AdvanceTo(target);
    }

    void RunDueActions() {
        const std::uint64_t now = platform::clock::NowMs();
        while (!actions_.empty() && actions_.begin()->first <= now) {
            auto action = std::move(actions_.begin()->second);
            actions_.erase(actions_.begin());
            if (action) action();
        }
    }

    static int DefaultAnswer(UINT type) {
        // The mask drops icon and default-button flags, so MB_YESNO with an icon still gives
        // IDYES.
        switch (type & MB_TYPEMASK) {
        case MB_ABORTRETRYIGNORE: return IDABORT;
        case MB_YESNO:
        case MB_YESNOCANCEL: return IDYES;
        case MB_RETRYCANCEL: return IDRETRY;
        default: return IDOK;
        }
    }

    // Keyed by absolute clock time; actions due at the same time run in the order they were added.
    std::multimap<std::uint64_t, std::function<void()>> actions_;
    std::function<void()> idle_;
    std::vector<headless::RecordedMessageBox> boxes_;
    std::vector<int> answers_;
    std::function<int(const headless::RecordedMessageBox&)> handler_;
    std::optional<std::uint64_t> limit_;

private:
    static std::optional<std::uint64_t> Earliest(std::optional<std::uint64_t> a,
                                                 std::optional<std::uint64_t> b) {
        if (!a) return b;
        if (!b) return a;
        return std::min(*a, *b);
    }
    std::optional<std::uint64_t> NextActionTime() const {
        if (actions_.empty()) return std::nullopt;
        return actions_.begin()->first;
    }
    void DrainWake() {
        std::uint64_t v;
        // The first read resets the counter to 0 and the next fails at once, because the
        // descriptor is non-blocking; that ends the loop.
        while (wakeFd_ >= 0 && ::read(wakeFd_, &v, sizeof v) > 0) {
        }
    }

    // Negative when eventfd failed; Wake, DrainWake and the destructor then leave it alone.
    int wakeFd_;
};

// The headless back end in use, or null when another back end is installed.
HeadlessBackend* Current() { return dynamic_cast<HeadlessBackend*>(&platform::CurrentBackend()); }

// Replaces any other kind of back end with a headless one, which also makes the clock virtual.
HeadlessBackend& Need() {
    if (HeadlessBackend* b = Current()) return *b;
    headless::Install();
    return *Current();
}

} // namespace

namespace platform {
// Leaves the clock's mode alone, unlike Install.
std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }
} // namespace platform

namespace headless {

void Install() {
    platform::InstallBackend(std::make_unique<HeadlessBackend>());
    platform::clock::SetVirtual(true);
}

void AdvanceClock(std::uint64_t ms) {
    auto& b = Need();
    b.AdvanceTo(platform::clock::NowMs() + ms);
}

std::uint64_t NowMs() { return platform::clock::NowMs(); }

void UseRealTime(bool real) { platform::clock::SetVirtual(!real); }

void SetTickBase(std::uint32_t base) { platform::clock::SetTickBase(base); }

// A time already passed does not run the action here; it stays in the map until the next wait,
// pump or clock move.
void At(std::uint64_t atMs, std::function<void()> action) {
    Need().actions_.emplace(atMs, std::move(action));
}

void OnIdle(std::function<void()> handler) { Need().idle_ = std::move(handler); }

void KeyDown(UINT vk, std::uint32_t ch) { platform::QueueKeyEvent(true, vk, ch); }
void KeyUp(UINT vk) { platform::QueueKeyEvent(false, vk); }
void KeyPress(UINT vk, std::uint32_t ch) {
    KeyDown(vk, ch);
    KeyUp(vk);
}
void TypeChar(std::uint32_t ch) { platform::QueueCharEvent(ch); }
void TypeText(const std::string& text) {
    // The unsigned type keeps bytes above 127 positive: 0xE9 is queued as 233, not as a
    // sign-extended value.
    for (unsigned char c : text) platform::QueueCharEvent(c);
}
void MouseMove(int x, int y) { platform::QueueMouseEvent(WM_MOUSEMOVE, x, y); }
void MouseDown(int x, int y, bool right) {
    platform::QueueMouseEvent(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, x, y);
}
void MouseUp(int x, int y, bool right) {
    platform::QueueMouseEvent(right ? WM_RBUTTONUP : WM_LBUTTONUP, x, y);
}
void Click(int x, int y, bool right) {
    MouseMove(x, y);
    MouseDown(x, y, right);
    MouseUp(x, y, right);
}
void Activate(bool active) { platform::QueueActivateApp(active); }

const std::vector<RecordedMessageBox>& MessageBoxes() { return Need().boxes_; }
void ClearMessageBoxes() { Need().boxes_.clear(); }
// Replaces answers still unused instead of adding to them.
void AnswerMessageBoxes(std::vector<int> answers) { Need().answers_ = std::move(answers); }
void OnMessageBox(std::function<int(const RecordedMessageBox&)> handler) {
    Need().handler_ = std::move(handler);
}

bool CursorVisible() { return platform::CursorDisplayCount() >= 0; }
int CursorDisplayCount() { return platform::CursorDisplayCount(); }

bool RunUntil(const std::function<bool()>& done, std::uint64_t maxMs) {
    auto& b = Need();
    const std::uint64_t start = platform::clock::NowMs();
    // Kept so that a nested RunUntil, called from a handler, gives the outer one its limit back.
    const auto savedLimit = b.limit_;
    b.limit_ = start + maxMs;
    bool result = false;
    while (true) {
        if (done()) {
            result = true;
            break;
        }
        // Tested after done, so a condition that becomes true exactly at the limit still counts as
        // success. With maxMs 0, done is asked once and nothing is dispatched.
        if (platform::clock::NowMs() - start >= maxMs) break;
        MSG m;
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(m.wParam));
                result = done();
                break;
            }
            TranslateMessage(&m);
            DispatchMessage(&m);
        } else {
            WaitMessage();
        }
    }
    b.limit_ = savedLimit;
    return result;
}

void RunFor(std::uint64_t ms) {
    const std::uint64_t end = platform::clock::NowMs() + ms;
    // The end and the limit are the same moment, so the loop stops there with messages possibly
    // still queued; DispatchPending handles those.
    RunUntil([end] { return platform::clock::NowMs() >= end; }, ms);
    DispatchPending();
}

void DispatchPending() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            // Without leaving here, the loop would fetch the quit message it has just posted,
            // again and again.
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

} // namespace headless
