// The conversation panel's word wrap on any text a module may hold: the lines, less their
// hyphens, give back the text in order, and showing it writes only into the panel.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/headless/headless.h"
#include "platform/kit/fg.h"
#include "toolkit/ui/text.h"
#include "world/script/npc_talk.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    headless::Install();
    kit::ResetKit();
    fg_vbinit();
    fg_vbopen(fg_vballoc(640, 480));
    fg_setclip(0, 639, 0, 479);
    CreateInterfaceFonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int width = 1 + data[0] * 2;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    text = text.substr(0, text.find('\0'));
    auto measure = [](char c) { return GetTextWidth(g_fontMedium, &c, 1); };
    std::string back;
    for (const NpcLine& l : WrapNpcText(text.c_str(), width, measure)) {
        if (l.count < 1 || l.start < 0 || l.start + l.count > static_cast<int>(text.size()))
            std::abort();
        back += text.substr(static_cast<size_t>(l.start), static_cast<size_t>(l.count));
    }
    if (back != text) std::abort();
    ShowNpcText(text.c_str());
    ClearNpcTextPanel();
    return 0;
}
