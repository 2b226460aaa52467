// The town's two busiest drawings, each beside the copies it cannot do without, measured in the
// same run: a drag step of the equipment screen against copying its two 48 x 56 areas to the
// display (goal: within 3 x), and the tavern's RedrawPatrons with all 26 seats taken against one
// whole-screen fg_vbpaste (goal: within 10 x). The label of each says whether it met its goal.
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/char_record.h"
#include "common/screens.h"
#include "lib/assets.h"
#include "link/dispatch.h"
#include "platform/headless/headless.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/text.h"
#include "town/chars/equipment.h"
#include "town/tavern/tavern.h"

namespace {

double CpuNs() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

// The client's start, once: assets, archives, a game window, fonts, the tavern's host messages.
void StartClient() {
    static bool started = false;
    if (started) return;
    started = true;
    const std::string dir = (std::filesystem::temp_directory_path() /
                             ("morvandel-bench-town-" + std::to_string(::getpid())))
                                .string();
    assetgen::GenerateAll(dir);
    std::filesystem::current_path(dir);
    headless::Install();
    OpenResourceArchives();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Morvandel";
    RegisterClass(&wc);
    g_mainWindow = CreateWindowEx(0, "Morvandel", "Morvandel Full Screen", WS_POPUP, 0, 0, 640, 480,
                                  nullptr, nullptr, nullptr, nullptr);
    fg_vbinit();
    fg_vbopen(fg_vballoc(640, 480));
    InitFontsAndTooltips();
    SetDefaultDialogDesc();
    RegisterTavernHostMessages();
    g_initDone = 1;
    g_appActive = 1;
    g_screenShown = 1;
    for (int slot = 0; slot < kItemSlotCount; ++slot) ClearItemSlot(ItemSlotPtr(&g_ownChar, slot));
    g_ownChar.maxHealth = g_ownChar.health = 40;
}

// CPU nanoseconds of one call, averaged over rounds.
template <typename F>
double TimeNs(int rounds, F step) {
    const double start = CpuNs();
    for (int i = 0; i < rounds; ++i) step(i);
    return (CpuNs() - start) / rounds;
}

void Paste48x56(int x, int y) { fg_vbpaste(x, x + 47, y - 55, y, x, y); }

void BM_EquipDragStep(benchmark::State& state) {
    StartClient();
    g_currentScreen = SCR_TOWN_MAP;
    ItemSlot* potion = ItemSlotPtr(&g_ownChar, 17);
    potion->itemId = 20;
    potion->itemKind = 17;
    potion->uses = 8;
    g_currentScreen = SCR_EQUIPMENT;
    DrawEquipmentScreen();
    EquipMouseDown(40, 50);
    int i = 0;
    const double start = CpuNs();
    for (auto _ : state) {
        EquipMouseMove(100 + (i & 63) * 3, 200 + (i & 31));
        ++i;
        benchmark::ClobberMemory();
    }
    const double step = (CpuNs() - start) / static_cast<double>(state.iterations());
    const double copies = TimeNs(2000, [](int k) {
        Paste48x56(100 + (k & 63) * 3, 228 + (k & 31));
        Paste48x56(103 + (k & 63) * 3, 229 + (k & 31));
        benchmark::ClobberMemory();
    });
    EquipMouseUp(40, 50);
    state.counters["x_two_copies"] = step / copies;
    state.SetLabel(step <= 3 * copies ? "goal met (within 3 x its two copies)"
                                      : "GOAL MISSED (within 3 x its two copies)");
}
BENCHMARK(BM_EquipDragStep);

void BM_RedrawPatronsFullTavern(benchmark::State& state) {
    StartClient();
    g_currentScreen = SCR_TOWN_MAP;
    std::vector<uint8_t> entry(778, 0);
    entry[0] = 0x1B;
    entry[1] = 1;
    entry[3] = 26;
    for (int s = 0; s < 26; ++s) {
        uint8_t* seat = &entry[3 + 21 + 29 * s];
        seat[0] = static_cast<uint8_t>(10 + s);
        seat[2] = static_cast<uint8_t>(s % 6);
        seat[4] = static_cast<uint8_t>(s & 1);
        const std::string name = "Patron " + std::to_string(s);
        std::memcpy(seat + 12, name.data(), name.size());
    }
    // The admission, then the screen its grant switches to (the window here is not the shell's).
    DispatchHostMessage(entry.data(), static_cast<int>(entry.size()));
    g_previousScreen = g_currentScreen;
    g_currentScreen = SCR_TAVERN;
    EnterTavern();
    const double start = CpuNs();
    for (auto _ : state) {
        RedrawPatrons();
        benchmark::ClobberMemory();
    }
    const double redraw = (CpuNs() - start) / static_cast<double>(state.iterations());
    const double paste = TimeNs(200, [](int) {
        fg_vbpaste(0, 639, 0, 479, 0, 479);
        benchmark::ClobberMemory();
    });
    state.counters["x_full_paste"] = redraw / paste;
    state.SetLabel(redraw <= 10 * paste ? "goal met (within 10 x a whole-screen paste)"
                                        : "GOAL MISSED (within 10 x a whole-screen paste)");
}
BENCHMARK(BM_RedrawPatronsFullTavern);

} // namespace
