// Other players' and the host's texts in the hover labels (a letter's subject and sender, a
// label) and typed into the chat entry, at any pointer position: the box stays on the screen and
// inside its saved block, the entry inside its field.
#include "common/program.h"
#include "common/screens.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/text.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string g_text;

int HitAll(int, int) { return 0; }
const char* LabelText(int) { return g_text.c_str(); }
int LetterHere(int, int) { return 1; }
void FormatTip(int) {
    const size_t half = g_text.size() / 2;
    std::snprintf(g_letterTipSubject.data(), g_letterTipSubject.size(), "%s",
                  g_text.substr(0, half).c_str());
    std::snprintf(g_letterTipSender.data(), g_letterTipSender.size(), "%s",
                  g_text.substr(half).c_str());
}

void CheckBox(const HoverLabel& r) {
    if (!r.visible) return;
    if (r.x < 0 || r.x + r.width > 639 || r.y - r.height < 0 || r.y > 479 ||
        r.width * r.height > kHoverBackgroundBytes)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    static bool ready = [] {
        CreateInterfaceFonts();
        SetHoverLabelPair(g_smithHover, HitAll, LabelText);
        SetHoverLabelPair(g_coopHover, HitAll, LabelText);
        SetLetterTipFunctions(LetterHere, FormatTip);
        return true;
    }();
    (void)ready;
    g_appActive = 1;
    const int x = (data[0] | (data[1] << 8)) % 640, y = (data[2] | (data[3] << 8)) % 480;
    g_text.assign(reinterpret_cast<const char*>(data + 4), size - 4);
    g_text = g_text.c_str(); // up to the first NUL, as a C text

    g_currentScreen = SCR_BLACK_SMITH;
    UpdateHoverLabel(x, y, &g_smithHover);
    CheckBox(g_smithHover);
    EraseHoverLabel();
    g_currentScreen = SCR_PIGEON_COOP;
    UpdateMailHoverLabel(x, y, &g_coopHover);
    CheckBox(g_coopHover);
    EraseHoverLabel();

    g_currentScreen = SCR_TOWN_MAP;
    OpenChatEntry('a', 0);
    for (unsigned char c : g_text)
        if (c != 13 && c != 27) ChatEntryKey(c);
    if (CountChatEntryRows(g_chatInput.data()) > kChatEntryRows) std::abort();
    if (g_chatInputLength > kChatInputMax) std::abort();
    ChatEntryKey(27);
    return 0;
}
