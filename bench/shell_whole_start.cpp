// The client's whole start as a player meets it, each run in a child process of its own (a
// fresh start, CPU time that is the client's alone) against the scripted host running here.
// bench_shell_start and bench_shell_idle measure the start from the WinMain call and the town
// map entered directly, headless; this one adds what they do not reach:
//
//   idle the player's way: log in, the opening, then nothing for 10 s of real time on the
//     character list (its flames animate), then the first character taken to the town map and
//     nothing for 10 s there; the process CPU time over each 10 s as a share of one core; goal
//     below 0.5%. Headless and, with a display, on the desktop back end, where the town map is
//     also measured with the per-frame work turned off on arrival (what the desktop wait alone
//     costs). Beside them, in the same run, a process that does nothing but wake every 10 ms:
//     what one wake costs on this machine, whatever the client does.
//   start to Connect As on the desktop back end: from before the process is started (loading
//     GTK included) to the Connect As dialog shown; goal under 150 ms (median of 15 starts).
//
// A plain timed program: Google Benchmark's options are ignored; --only=TEXT runs only the
// measures whose child mode contains TEXT (desktop-start, headless-idle, desktop-idle-waitonly,
// bare-wake).
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/screens.h"
#include "host/host_settings.h"
#include "lib/assets.h"
#include "platform/backend.h"
#include "platform/dialogs/dialogs.h"
#include "platform/headless/headless.h"
#include "platform/settings/registry.h"
#include "platform/win/win.h"
#include "shell/connect.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/winmain.h"
#include "town/chars/char_select.h"
#ifdef MV_BENCH_DESKTOP
#include "platform/desktop/desktop.h"
#endif

extern char** environ;

namespace {

constexpr double kStartGoalMs = 150;
constexpr double kIdleGoalPercent = 0.5;
constexpr int kIdleSeconds = 10;
constexpr int kStarts = 15;
std::string g_only;

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

int64_t ProcessCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

// ---- The child: one start of the client -------------------------------------------------------

// One idle measure: the screen settles for half a second, then 10 s of real time.
struct IdleMeasure {
    int64_t since = 0;
    int64_t fromNs = 0, cpuFromNs = 0;
    bool done = false;
};

struct Child {
    bool desktop = false;
    bool idle = false;         // log in and idle on the lists and the town map; else cancel
    bool frameWorkOff = false; // on the town map, turn the per-frame work off (the wait alone)
    bool connectAsSeen = false;
    IdleMeasure list, town;
    bool done = false;
};
Child g_child;
HWND g_probe = nullptr;
constexpr UINT kProbeMs = 100;

void Report(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void PressAt(int x, int y) {
    platform::QueueMouseEvent(WM_MOUSEMOVE, x, y);
    platform::QueueMouseEvent(WM_LBUTTONDOWN, x, y);
    platform::QueueMouseEvent(WM_LBUTTONUP, x, y);
}

// Steps one idle measure on the probe's timer; true once it is done. While it measures, the
// probe's own timer fires only at its end, so the probe adds no wakes of its own.
bool StepIdle(IdleMeasure& m, const char* name) {
    if (m.done) return true;
    const int64_t now = MonotonicNs();
    if (!m.since) {
        m.since = now;
        return false;
    }
    if (!m.fromNs) {
        if (now - m.since < 500'000'000) return false; // let the screen settle
        m.fromNs = now;
        m.cpuFromNs = ProcessCpuNs();
        SetTimer(g_probe, 1, kIdleSeconds * 1000 + 50, nullptr);
        return false;
    }
    if (now - m.fromNs < int64_t{kIdleSeconds} * 1000000000) return false;
    const int64_t cpu = ProcessCpuNs() - m.cpuFromNs;
    Report(std::string(name) + " " + std::to_string(cpu) + " " + std::to_string(now - m.fromNs) +
           " " + std::to_string(g_frameWorkOn));
    SetTimer(g_probe, 1, kProbeMs, nullptr);
    m.done = true;
    return true;
}

// Runs inside the client's loops on its own timer.
LRESULT ProbeProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m != WM_TIMER) return DefWindowProc(w, m, wp, lp);
    Child& c = g_child;
    if (c.done) return 0;
    static bool selected = false;
    if (!selected && g_currentScreen == SCR_CHARACTER_SELECT && g_charSelectFadeStep == 31) {
        if (!StepIdle(c.list, "idle-list")) return 0;
        selected = true;
        PressAt(500, 440); // the highlighted (first) character
    }
    if (g_currentScreen != SCR_TOWN_MAP) return 0;
    if (!c.town.since && c.frameWorkOff) g_frameWorkOn = 0;
    if (!StepIdle(c.town, "idle-town")) return 0;
    c.done = true;
    QuitGame();
    return 0;
}

// Wakes every 10 ms for 10 s and does nothing else.
int BareWakeMain() {
    const int64_t from = MonotonicNs(), cpuFrom = ProcessCpuNs();
    while (MonotonicNs() - from < int64_t{kIdleSeconds} * 1000000000) poll(nullptr, 0, 10);
    Report("idle-wake " + std::to_string(ProcessCpuNs() - cpuFrom) + " " +
           std::to_string(MonotonicNs() - from) + " 0");
    return 0;
}

void SetDword(HKEY key, const char* name, uint32_t value) {
    RegSetValueEx(key, name, REG_DWORD, &value, sizeof value);
}

int ChildMain(const std::string& mode, const std::string& address, const std::string& dir) {
    if (mode == "bare-wake") return BareWakeMain();
    g_child.desktop = mode.find("desktop") != std::string::npos;
    g_child.idle = mode.find("idle") != std::string::npos;
    g_child.frameWorkOff = mode.find("waitonly") != std::string::npos;
    std::filesystem::current_path(dir);
    SetRegistryDirectory(dir + "/config-" + std::to_string(getpid()));
#ifdef MV_BENCH_DESKTOP
    if (g_child.desktop && !desktop::Install()) {
        Report("fail no display");
        return 2;
    }
    Report("installed " + std::to_string(MonotonicNs()));
    if (g_child.desktop)
        desktop::SetMessageBoxAnswerer([](std::string_view text, std::string_view, unsigned) {
            Report("fail box " + std::string(text));
            return IDOK;
        });
#endif
    if (!g_child.desktop) {
        headless::Install();
        // Virtual time moves only while the client waits, and the per-frame work of the
        // character list never lets it wait: the start runs in real time, opening included.
        headless::UseRealTime(true);
        headless::OnMessageBox([](const headless::RecordedMessageBox& b) {
            Report("fail box " + b.text);
            return 0;
        });
    }
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex", &key, nullptr);
    SetDword(key, "AutoUpdate", 0);
    RegCloseKey(key);
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex\\Morvandel", &key, nullptr);
    SetDword(key, "EnableSound", 0);
    SetDword(key, "EnableMusic", 0);
    std::array<char, 51> world{};
    std::strncpy(world.data(), address.c_str(), 50);
    RegSetValueEx(key, "WorldAddress", REG_SZ, world.data(), 50);
    RegCloseKey(key);

    dialogs::SetAnswerer([](HWND d, const std::string& name) {
        if (name != "CONNECTDLG" || g_child.connectAsSeen) return;
        g_child.connectAsSeen = true;
        Report("connect-as " + std::to_string(MonotonicNs()));
        if (!g_child.idle) {
            dialogs::PressButton(d, IDCANCEL);
            return;
        }
        dialogs::TypeText(d, IDC_LOGIN_ID, "bench");
        dialogs::TypeText(d, IDC_PASSWORD, "bench");
        dialogs::PressButton(d, IDOK);
    });
    WNDCLASS wc{};
    wc.lpfnWndProc = ProbeProc;
    wc.lpszClassName = "BenchProbe";
    RegisterClass(&wc);
    g_probe = CreateWindowEx(0, "BenchProbe", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                             nullptr);
    SetTimer(g_probe, 1, kProbeMs, nullptr);
    std::string commandLine = "PATCHOK";
    WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
    if (g_child.idle && !g_child.done) Report("fail the town map was not reached");
    return 0;
}

// ---- The parent ---------------------------------------------------------------------------------

struct Run {
    int64_t startedNs = 0;
    std::vector<std::string> lines;
};

// Starts this program as a child in `mode` and collects its report lines; bounded by timeoutS.
Run RunChild(const std::string& self, const std::string& mode, const std::string& address,
             const std::string& dir, int timeoutS) {
    Run run;
    int out[2];
    if (pipe(out) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {self, "--child", mode, address, dir};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    run.startedNs = MonotonicNs();
    const int r = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (r != 0) {
        close(out[0]);
        return run;
    }
    std::string text;
    std::array<char, 4096> buf{};
    const int64_t deadline = MonotonicNs() + int64_t{timeoutS} * 1000000000;
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        const int64_t left = (deadline - MonotonicNs()) / 1000000;
        if (left <= 0) {
            kill(pid, SIGKILL);
            text += "fail timed out\n";
            break;
        }
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = read(out[0], buf.data(), buf.size());
        if (n <= 0) break;
        text.append(buf.data(), static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        run.lines.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return run;
}

std::string Find(const Run& run, const std::string& prefix) {
    for (const auto& l : run.lines)
        if (l.rfind(prefix, 0) == 0) return l.substr(prefix.size());
    return "";
}

void Failures(const Run& run) {
    for (const auto& l : run.lines)
        if (l.rfind("fail", 0) == 0) std::printf("  %s\n", l.c_str());
}

void MeasureStart(const std::string& self, const std::string& backEnd, const std::string& address,
                  const std::string& dir) {
    if ((backEnd + "-start").find(g_only) == std::string::npos) return;
    std::vector<double> ms, installMs;
    for (int i = 0; i < kStarts; ++i) {
        const Run run = RunChild(self, backEnd + "-start", address, dir, 30);
        const std::string at = Find(run, "connect-as ");
        if (at.empty()) {
            std::printf("start to Connect As (%s): no dialog\n", backEnd.c_str());
            Failures(run);
            return;
        }
        ms.push_back(static_cast<double>(std::stoll(at) - run.startedNs) / 1e6);
        const std::string installed = Find(run, "installed ");
        if (!installed.empty())
            installMs.push_back(static_cast<double>(std::stoll(installed) - run.startedNs) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(installMs.begin(), installMs.end());
    const double median = ms[ms.size() / 2];
    if (!installMs.empty())
        std::printf("start to the back end installed (%s): median %.1f ms\n", backEnd.c_str(),
                    installMs[installMs.size() / 2]);
    std::printf("start to Connect As (%s): median %.1f ms, min %.1f, max %.1f over %d starts; "
                "goal under %.0f ms: %s\n",
                backEnd.c_str(), median, ms.front(), ms.back(), kStarts, kStartGoalMs,
                median < kStartGoalMs ? "met" : "MISSED");
}

void PrintIdle(const Run& run, const std::string& key, const std::string& what) {
    const std::string idle = Find(run, key + " ");
    if (idle.empty()) {
        std::printf("idle %s: not measured\n", what.c_str());
        Failures(run);
        return;
    }
    long long cpuNs = 0, wallNs = 0;
    int frameWork = 0;
    std::sscanf(idle.c_str(), "%lld %lld %d", &cpuNs, &wallNs, &frameWork);
    const double percent = 100.0 * static_cast<double>(cpuNs) / static_cast<double>(wallNs);
    std::printf("idle %s: %.2f%% of one core (%.1f ms CPU in %.1f s", what.c_str(), percent,
                cpuNs / 1e6, wallNs / 1e9);
    if (key == "idle-wake") {
        std::printf("); no goal, what a wake costs here\n");
        return;
    }
    std::printf(", per-frame work %s); goal below %.1f%%: %s\n", frameWork ? "on" : "off",
                kIdleGoalPercent, percent < kIdleGoalPercent ? "met" : "MISSED");
}

void MeasureIdle(const std::string& self, const std::string& backEnd, const std::string& address,
                 const std::string& dir, bool waitOnly) {
    const std::string mode = backEnd + (waitOnly ? "-idle-waitonly" : "-idle");
    if (mode.find(g_only) == std::string::npos) return;
    const Run run = RunChild(self, mode, address, dir, 120);
    if (!waitOnly) PrintIdle(run, "idle-list", "on the character list (" + backEnd + ")");
    PrintIdle(run, "idle-town",
              "on the town map (" + backEnd + (waitOnly ? ", per-frame work turned off" : "") +
                  ")");
}

void MeasureBareWake(const std::string& self, const std::string& dir) {
    if (std::string("bare-wake").find(g_only) == std::string::npos) return;
    const Run run = RunChild(self, "bare-wake", "", dir, 60);
    PrintIdle(run, "idle-wake", "of a process that only wakes every 10 ms");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return ChildMain(argv[2], argv[3], argv[4]);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--only=", 7) == 0) g_only = argv[i] + 7;

    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::string dir = std::filesystem::temp_directory_path().string() + "/mv-bench-shell-" +
                            std::to_string(getpid());
    std::filesystem::remove_all(dir);
    if (!assetgen::GenerateAll(dir)) {
        std::fprintf(stderr, "bench_shell: cannot generate the assets in %s\n", dir.c_str());
        return 1;
    }
    host::HostSettings settings;
    host::ParseHostSettings("character = Aldric, 0, 0, 0, 2\n", settings);
    std::unique_ptr<host::ScriptedHost> server;
    host::CharWorld chars;
    for (int attempt = 0; attempt < 8 && !server; ++attempt) {
        server = std::make_unique<host::ScriptedHost>(
            host::TestAddress("bench-shell#" + std::to_string(attempt)));
        host::InstallSettingsWorld(*server, chars, settings);
        if (!server->Start()) server.reset();
    }
    if (!server) {
        std::fprintf(stderr, "bench_shell: the scripted host cannot listen\n");
        return 1;
    }

    const std::string& address = server->Address();
    MeasureBareWake(self, dir);
    MeasureIdle(self, "headless", address, dir, false);
    bool desktop = false;
#ifdef MV_BENCH_DESKTOP
    desktop = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
#endif
    if (desktop) {
        MeasureStart(self, "desktop", address, dir);
        MeasureIdle(self, "desktop", address, dir, false);
        MeasureIdle(self, "desktop", address, dir, true);
    } else {
        std::printf("(no display: the desktop back end was not measured)\n");
    }
    server->Stop();
    std::filesystem::remove_all(dir);
    return 0;
}
