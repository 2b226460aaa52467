/*
 * Turns a GDK key press into the virtual key and character byte that Windows-style code expects.
 * MapDesktopKey tries the table of special keys first, then the function keys, and only then works
 * from the character, so a key listed in the table never reaches the later rules. Characters come
 * out in Windows-1252, with 0 where there is none to send. Nothing is remembered between calls:
 * the caller supplies the Control state and the Unicode value each time.
 */
#include <algorithm>

#include <gdk/gdkkeysyms.h>

#include "platform/desktop/desktop.h"
#include "platform/win/win.h"

namespace desktop {

namespace {

// ch is handed back exactly as written in the row, without the code page conversion or the Control
// rule; 0 means the key gives no character.
struct KeyRow {
    unsigned keyval;
    unsigned vk;
    uint32_t ch;
};

// Keys whose virtual key does not follow from their character. The keypad rows give the
// navigation keys in both Num Lock states.
constexpr KeyRow kKeys[] = {
    {GDK_KEY_Return, VK_RETURN, 13},
    {GDK_KEY_KP_Enter, VK_RETURN, 13},
    {GDK_KEY_Escape, VK_ESCAPE, 27},
    {GDK_KEY_Tab, VK_TAB, 9},
    {GDK_KEY_ISO_Left_Tab, VK_TAB, 9},
    {GDK_KEY_BackSpace, VK_BACK, 8},
    {GDK_KEY_Page_Up, VK_PRIOR, 0},
    {GDK_KEY_Page_Down, VK_NEXT, 0},
    {GDK_KEY_End, VK_END, 0},
    {GDK_KEY_Home, VK_HOME, 0},
    {GDK_KEY_Left, VK_LEFT, 0},
    {GDK_KEY_Up, VK_UP, 0},
    {GDK_KEY_Right, VK_RIGHT, 0},
    {GDK_KEY_Down, VK_DOWN, 0},
    {GDK_KEY_Insert, VK_INSERT, 0},
    {GDK_KEY_Delete, VK_DELETE, 0},
    {GDK_KEY_KP_Page_Up, VK_PRIOR, 0},
    {GDK_KEY_KP_9, VK_PRIOR, 0},
    {GDK_KEY_KP_Page_Down, VK_NEXT, 0},
    {GDK_KEY_KP_3, VK_NEXT, 0},
    {GDK_KEY_KP_End, VK_END, 0},
    {GDK_KEY_KP_1, VK_END, 0},
    {GDK_KEY_KP_Home, VK_HOME, 0},
    {GDK_KEY_KP_7, VK_HOME, 0},
    {GDK_KEY_KP_Left, VK_LEFT, 0},
    {GDK_KEY_KP_4, VK_LEFT, 0},
    {GDK_KEY_KP_Up, VK_UP, 0},
    {GDK_KEY_KP_8, VK_UP, 0},
    {GDK_KEY_KP_Right, VK_RIGHT, 0},
    {GDK_KEY_KP_6, VK_RIGHT, 0},
    {GDK_KEY_KP_Down, VK_DOWN, 0},
    {GDK_KEY_KP_2, VK_DOWN, 0},
    {GDK_KEY_KP_Insert, VK_INSERT, 0},
    {GDK_KEY_KP_0, VK_INSERT, 0},
    {GDK_KEY_KP_Begin, VK_CLEAR, 0},
    {GDK_KEY_KP_5, VK_CLEAR, 0},
    {GDK_KEY_KP_Delete, VK_DECIMAL, 0},
    {GDK_KEY_KP_Decimal, VK_DECIMAL, 0},
    {GDK_KEY_KP_Separator, VK_DECIMAL, 0},
    {GDK_KEY_KP_Multiply, VK_MULTIPLY, '*'},
    {GDK_KEY_KP_Add, VK_ADD, '+'},
    {GDK_KEY_KP_Subtract, VK_SUBTRACT, '-'},
    {GDK_KEY_KP_Divide, VK_DIVIDE, '/'},
    {GDK_KEY_Control_L, VK_CONTROL, 0},
    {GDK_KEY_Control_R, VK_CONTROL, 0},
    {GDK_KEY_Shift_L, VK_SHIFT, 0},
    {GDK_KEY_Shift_R, VK_SHIFT, 0},
    {GDK_KEY_Alt_L, VK_MENU, 0},
    {GDK_KEY_Alt_R, VK_MENU, 0},
    {GDK_KEY_Caps_Lock, VK_CAPITAL, 0},
    {GDK_KEY_Num_Lock, VK_NUMLOCK, 0},
    {GDK_KEY_Scroll_Lock, VK_SCROLL, 0},
    {GDK_KEY_Pause, VK_PAUSE, 0},
    {GDK_KEY_space, VK_SPACE, ' '},
};

// Both characters of a US-layout key give the same virtual key, so Shift does not change it: '!'
// yields '1', just as the digit itself does. The choice follows the character, not the physical
// key. Anything not listed yields 0.
unsigned PunctuationKey(uint32_t c) {
    switch (c) {
    case ';':
    case ':': return VK_OEM_1;
    case '=':
    case '+': return VK_OEM_PLUS;
    case ',':
    case '<': return VK_OEM_COMMA;
    case '-':
    case '_': return VK_OEM_MINUS;
    case '.':
    case '>': return VK_OEM_PERIOD;
    case '/':
    case '?': return VK_OEM_2;
    case '`':
    case '~': return VK_OEM_3;
    case '[':
    case '{': return VK_OEM_4;
    case '\\':
    case '|': return VK_OEM_5;
    case ']':
    case '}': return VK_OEM_6;
    case '\'':
    case '"': return VK_OEM_7;
    case '!': return '1';
    case '@': return '2';
    case '#': return '3';
    case '$': return '4';
    case '%': return '5';
    case '^': return '6';
    case '&': return '7';
    case '*': return '8';
    case '(': return '9';
    case ')': return '0';
    }
    return 0;
}

// Unicode to Windows-1252, for the characters the fonts can show.
uint32_t ToCodePage(uint32_t u) {
    // 0x80 to 0x9F are left out because Unicode has control codes there, while Windows-1252 has
    // printable characters such as the euro sign, handled below.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    switch (u) {
    case 0x20AC: return 0x80;
    case 0x2018: return 0x91;
    case 0x2019: return 0x92;
    case 0x201C: return 0x93;
    case 0x201D: return 0x94;
    case 0x2013: return 0x96;
    case 0x2014: return 0x97;
    }
    return 0;
}

} // namespace

MappedKey MapDesktopKey(unsigned keyval, uint32_t unicode, bool control) {
    for (const auto& row : kKeys)
        if (row.keyval == keyval) return {row.vk, row.ch};
    // Relies on both sets of codes running in sequence: F5 is 4 past F1, so it gives VK_F1 + 4.
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return {VK_F1 + (keyval - GDK_KEY_F1), 0};
    MappedKey k;
    uint32_t c = unicode;
    if (c == 0 && keyval < 0x100) c = keyval; // Latin-1 key values are their characters
    if (c >= 'a' && c <= 'z') {
        // The virtual key of a letter is its capital's code, whatever the case: 'q' (0x71) becomes
        // 0x51.
        k.vk = c - 'a' + 'A';
    } else if (c >= 'A' && c <= 'Z') {
        k.vk = c;
    } else if (c >= '0' && c <= '9') {
        k.vk = c;
    } else {
        k.vk = PunctuationKey(c);
    }
    k.ch = ToCodePage(c);
    // Comes after the conversion to replace its result: Control with 'c' (0x63) or 'C' (0x43)
    // gives 3. The virtual key stays that of the letter.
    if (control && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) k.ch = (c & 0x1F);
    return k;
}

} // namespace desktop
