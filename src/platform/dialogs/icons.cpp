/*
 * Keeps one static entry per known icon number, so repeated lookups return the same handle.
 */
#include "platform/dialogs/icons.h"

#include <array>

struct HICON__ {
    int id;
};

namespace {
std::array<HICON__, 2> g_icons{{{106}, {125}}};
}

HICON LoadProgramIcon(int id) {
    for (auto& icon : g_icons)
        if (icon.id == id) return &icon;
    return nullptr;
}

int ProgramIconId(HICON icon) { return icon ? icon->id : 0; }
