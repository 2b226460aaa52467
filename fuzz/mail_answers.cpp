// The host's mail answers through the dispatcher on the pigeon coop: lists, letters (streamed
// into the read window as RTF), deletions, deliveries, the mailbox number and the notices; each
// input is a sequence of messages, each a length byte and that many payload bytes.
#include <vector>

#include "common/program.h"
#include "common/screens.h"
#include "link/dispatch.h"
#include "platform/headless/headless.h"
#include "platform/kit/fg.h"
#include "platform/richedit/richedit.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/text.h"
#include "town/mail/letters.h"
#include "town/mail/mail.h"

namespace {
LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    headless::Install();
    CreateInterfaceFonts();
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "Morvandel";
    RegisterClass(&wc);
    g_mainWindow = CreateWindowEx(0, "Morvandel", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                                  nullptr, nullptr, nullptr, nullptr);
    LoadLibrary("RICHED32.DLL");
    SaveScreen();
    RegisterMailHostMessages();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    g_currentScreen = SCR_PIGEON_COOP;
    static const uint8_t kTypes[] = {0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D};
    size_t at = 0;
    while (at + 2 <= size) {
        // A length of 255 stands for a long message: the rest of the input.
        size_t n = data[at++];
        if (n == 255) n = size - at;
        n = std::min(n, size - at);
        if (n == 0) continue;
        std::vector<uint8_t> payload(data + at, data + at + n);
        payload[0] = kTypes[payload[0] % 6];
        at += n;
        DispatchHostMessage(payload.data(), static_cast<int>(payload.size()));
        for (int i = 0; i < kMaxLetters; ++i) FormatLetterTip(i);
        if (ReadWindowOpen()) ReadWindowClick(360, 420); // delete what was read
    }
    CloseReadWindow();
    CloseMailNotice();
    CloseMailProgress();
    return 0;
}
