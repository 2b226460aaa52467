// The host's character answers: the list, the creation result and the selection, through the
// dispatcher, with the character-select screen current so the list is drawn.
#include "common/screens.h"
#include "link/dispatch.h"
#include "town/chars/char_select.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RegisterCharsHostMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const uint8_t kTypes[] = {0x28, 0x29, 0x2B};
    std::vector<uint8_t> payload(data, data + size);
    payload[0] = kTypes[data[0] % 3];
    g_currentScreen = SCR_CHARACTER_SELECT;
    DispatchHostMessage(payload.data(), static_cast<int>(payload.size()));
    for (int row = -1; row <= g_charListCount; ++row) (void)CharListName(row);
    CharSelectKey(40);
    CharSelectKey(13);
    return 0;
}
