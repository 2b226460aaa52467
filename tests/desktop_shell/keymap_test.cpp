// Desktop keys to the virtual keys and characters the client expects (X key values by number).

#include <gtest/gtest.h>

#include "platform/desktop/desktop.h"
#include "platform/win/win.h"

namespace {

TEST(DesktopKeys, KeypadGivesNavigationInBothNumLockStatesAndCharactersFollowTheirKeys) {
    struct Case {
        unsigned keyval;
        uint32_t unicode;
        bool control;
        unsigned vk;
        uint32_t ch;
    };
    const Case cases[] = {
        {0xff97, 0, false, VK_UP, 0},        // KP_Up (Num Lock off)
        {0xffb8, '8', false, VK_UP, 0},      // KP_8 (Num Lock on)
        {0xff99, 0, false, VK_DOWN, 0},      // KP_Down
        {0xffb2, '2', false, VK_DOWN, 0},    // KP_2
        {0xffb3, '3', false, VK_NEXT, 0},    // KP_3: the arena's pad 3
        {0xffb1, '1', false, VK_END, 0},     // KP_1
        {0xffb0, '0', false, VK_INSERT, 0},  // KP_0
        {0xff9f, 0, false, VK_DECIMAL, 0},   // KP_Delete
        {0xffae, '.', false, VK_DECIMAL, 0}, // KP_Decimal
        {0xff52, 0, false, VK_UP, 0},        // Up
        {0xff0d, '\r', false, VK_RETURN, 13},
        {0xff8d, '\r', false, VK_RETURN, 13}, // KP_Enter
        {0xff1b, 0x1b, false, VK_ESCAPE, 27},
        {0xffc9, 0, false, VK_F12, 0},
        {0xffbe, 0, false, VK_F1, 0},
        {'a', 'a', false, 'A', 'a'},
        {'z', 'z', true, 'Z', 26},    // Ctrl+Z
        {0xe9, 0xe9, false, 0, 0xe9}, // e acute: a Windows-1252 character
    };
    for (const Case& c : cases) {
        const desktop::MappedKey k = desktop::MapDesktopKey(c.keyval, c.unicode, c.control);
        if (c.vk) {
            EXPECT_EQ(k.vk, c.vk) << std::hex << c.keyval;
        }
        EXPECT_EQ(k.ch, c.ch) << std::hex << c.keyval;
    }
}

} // namespace
