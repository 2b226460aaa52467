// The word wraps of the text window and the message dialog on any text a host or a player may
// send, at any width, then drawn: every line stays in its store and every print in the buffer.
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static bool ready = [] {
        CreateInterfaceFonts();
        SetDefaultDialogDesc();
        return true;
    }();
    (void)ready;
    const int width = 1 + data[0] * 2;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    {
        TextWindow window(398, 633, 5, 303);
        window.WrapText(text.c_str(), width, data[1] & 1, 8, 12, 255);
        window.AddText(text.c_str(), 251);
        window.Draw();
        window.PageUp();
        window.ScrollUpLine();
    }
    DialogLineStore store;
    MessageDialog::WrapText(text.c_str(), width, 1, 8, 15, store);
    g_messageDialog = new MessageDialog(&g_defaultDialogDesc, text.c_str(), 0, nullptr, 0);
    g_messageDialog->Draw();
    CloseMessageDialog();
    return 0;
}
