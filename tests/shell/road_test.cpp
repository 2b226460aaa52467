// The player's whole road on the headless back end against the scripted host: the start, the
// character list, the town and every hot spot of its locations, F3 and the quit. Each step's
// trace (the screen, what the host received, message boxes, chat and dialog state, every
// presented frame) is compared with a golden file, so that a change anywhere along the road
// shows as a diff. To accept a deliberate change, run with MV_REGENERATE_GOLDEN=1 and review
// the diff of tests/shell/golden/.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "common/screens.h"
#include "host/char_world.h"
#include "host/host_settings.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kit/display.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/winmain.h"
#include "shell_fixture.h"
#include "standins.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/message_dialog.h"
#include "town/chars/char_select.h"

namespace {

using namespace shelltest;

enum class Do { Click, RightClick, Key, Type, Refuse, PickCharacter };

struct Step {
    Do what;
    int x = 0, y = 0; // a point, or the key / character in x
    const char* note = "";
};

constexpr Step Click(int x, int y, const char* note = "") { return {Do::Click, x, y, note}; }
constexpr Step RightClick(int x, int y, const char* note = "") {
    return {Do::RightClick, x, y, note};
}
constexpr Step Key(int vk, const char* note) { return {Do::Key, vk, 0, note}; }
constexpr Step Type(char ch) { return {Do::Type, ch, 0, ""}; }
constexpr Step Enter() { return {Do::Type, 13, 0, "Enter"}; }
// The host's refusal of a tavern entry, as its handler tells the window.
constexpr Step Refuse() { return {Do::Refuse, 0, 0, "tavern refused"}; }
// Once the character list has faded in: Aldric, the first row, and Play.
constexpr Step PickCharacter() { return {Do::PickCharacter, 500, 440, "select Aldric"}; }

// The town with every hot spot of its locations, the ones that lead nowhere yet included (each
// rack's list and the spell book closed again), F3, and the exit portal.
const Step kTownRoad[] = {
    PickCharacter(),
    Key(VK_F1, "recent names"),
    Key(VK_F2, "recent names"),
    Key(VK_F4, "recent names"),
    Type('h'),
    Type('i'),
    Enter(),
    Enter(), // the host's echo came as a message dialog
    Click(5, 5, "nothing"),
    Click(280, 50, "dungeon entrance"),
    Key(VK_ESCAPE, "leave the dungeon"),
    RightClick(280, 50, "dungeon entrance, no health"),
    Key(VK_ESCAPE, "leave the dungeon"),
    Click(350, 200, "Golden Skull"),
    Refuse(),
    Click(200, 460, "arena district"),
    Click(290, 100, "plot"),
    Enter(),
    Click(580, 220, "plot"),
    Enter(),
    Click(440, 110, "plot"),
    Enter(),
    Click(470, 220, "plot"),
    Enter(),
    Click(350, 200, "Roughhouse"),
    Refuse(),
    Click(100, 50, "challenge arena"),
    Click(150, 200, "spectator area"),
    Enter(),
    Click(20, 200, "ranking area"),
    Enter(),
    Click(300, 450, "arena district"),
    Click(270, 20, "town map"),
    Click(100, 100, "wizards' study"),
    Click(450, 200, "spell scrolls"),
    Key(VK_ESCAPE, "close the list"),
    Click(400, 300, "study shelf"),
    Key(VK_ESCAPE, "close the list"),
    Click(250, 220, "study shelf"),
    Key(VK_ESCAPE, "close the list"),
    Click(290, 50, "study shelf"),
    Key(VK_ESCAPE, "close the list"),
    Click(100, 130, "spell shop"),
    Click(100, 400, "close the book"),
    Click(100, 400, "town map"),
    Click(50, 400, "guild hall"),
    Click(50, 200, "guild master"),
    Enter(),
    Click(200, 200, "inn"),
    Enter(),
    Click(400, 130, "guild spot"),
    Click(400, 170, "rent a room"),
    Click(400, 250, "guild spot"),
    Click(600, 150, "Common Room"),
    Refuse(),
    Click(300, 460, "town map"),
    Click(100, 290, "black smith"),
    Click(500, 250, "rack"),
    Key(VK_ESCAPE, "close the list"),
    Click(60, 250, "rack"),
    Key(VK_ESCAPE, "close the list"),
    Click(120, 200, "rack"),
    Key(VK_ESCAPE, "close the list"),
    Click(280, 230, "rack"),
    Key(VK_ESCAPE, "close the list"),
    Click(225, 235, "rack"),
    Key(VK_ESCAPE, "close the list"),
    Click(350, 250, "rack"),
    Key(VK_ESCAPE, "close the list"),
    Click(350, 350, "rack"),
    Key(VK_ESCAPE, "close the list"),
    Click(160, 120, "rack"),
    Key(VK_ESCAPE, "close the list"),
    Click(240, 150, "rack"),
    Key(VK_ESCAPE, "close the list"),
    Click(300, 150, "rack"),
    Key(VK_ESCAPE, "close the list"),
    Click(390, 150, "rack"),
    Key(VK_ESCAPE, "close the list"),
    Click(300, 460, "town map"),
    Click(340, 420, "pigeon coop"),
    Click(370, 160, "mailbox empty: ok"),
    Click(500, 100, "letter"),
    Click(500, 180, "write mail"),
    Click(300, 420, "cancel"),
    Click(600, 270, "hard seat"),
    Click(250, 250, "check for new mail"),
    Click(370, 160, "mailbox empty: ok"),
    Click(50, 100, "coop spot"),
    Click(300, 460, "town map"),
    Click(350, 290, "house of elders"),
    Click(300, 150, "the elders"),
    Click(480, 270, "CONTINUE"),
    Click(300, 300, "level up"),
    Enter(),
    Click(300, 460, "town map"),
    Click(550, 300, "castle"),
    Click(200, 340, "training ground"),
    Click(300, 250, "equipment"),
    Click(370, 450, "exit"),
    Click(550, 250, "statistics"),
    Click(600, 300, "next portrait"),
    Click(370, 300, "previous portrait"),
    Click(160, 220, "back"),
    Click(60, 230, "character list"),
    PickCharacter(), // back where the list was asked for
    Click(300, 460, "castle"),
    Click(320, 250, "west hall"),
    Click(200, 250, "locked door"),
    Enter(),
    Click(50, 300, "Castle Creep"),
    Refuse(),
    Click(300, 220, "intersection"),
    Click(500, 200, "guards"),
    Enter(),
    Click(300, 240, "great hall"),
    Click(300, 300, "intersection"),
    Click(100, 200, "north wing entry"),
    Click(450, 300, "locked door"),
    Enter(),
    Click(300, 250, "north wing"),
    Click(600, 300, "locked door"),
    Enter(),
    Click(300, 250, "guard"),
    Enter(),
    Click(50, 300, "Nobles' Parlor"),
    Refuse(),
    Click(300, 460, "north wing entry"),
    Click(200, 250, "gambling hall"),
    Click(440, 80, "sign"),
    Enter(),
    Click(50, 300, "gambling spot"),
    Click(400, 420, "gambling spot"),
    Click(400, 200, "card lobby"),
    Click(50, 290, "goto table"),
    Click(300, 100, "table row"),
    Click(230, 290, "exit lobby"),
    Click(550, 50, "north wing entry"),
    Click(50, 200, "west hall"),
    Click(300, 220, "intersection"),
    Click(300, 460, "west hall"),
    Click(300, 460, "castle"),
    Click(300, 450, "town map"),
    Key(VK_F3, "ping"),
    Enter(),
    Click(550, 300, "castle"),
    Click(320, 250, "west hall"),
    Click(300, 220, "intersection"),
    Click(300, 240, "great hall"),
    Click(9, 9, "Strange Tavern"),
    Refuse(),
    Click(300, 300, "intersection"),
    Click(300, 460, "west hall"),
    Click(300, 460, "castle"),
    Click(300, 450, "town map"),
    Click(200, 460, "arena district"),
    Click(350, 400, "exit portal"),
};

// The place that leads nowhere yet ends its own road; the equipment screen's road goes in and back
// out.
const Step kArenaLobbyRoad[] = {
    PickCharacter(),
    Click(200, 460, "arena district"),
    Click(100, 50, "challenge arena"),
    Click(370, 200, "arena lobby"),
    Key(VK_F3, "ping"),
    Key(VK_F12, "quit"),
};
const Step kEquipmentRoad[] = {
    PickCharacter(),
    Click(550, 300, "castle"),
    Click(200, 340, "training ground"),
    Click(300, 250, "equipment"),
    Key(VK_F3, "ping"),
    Click(370, 450, "exit"),
    Key(VK_F12, "quit"),
};

std::ostringstream* g_calls = nullptr;
std::string g_lastCall;

// The calls the shell makes into the groups not built yet, as their stand-ins record them. A call
// repeated at once (the per-frame work's) is written once: how often the frame work ran in a
// step depends on time.
void RecordStandIn(const standin::Call& call) {
    if (!g_calls) return;
    std::string line =
        "  call " + call.name + "(" + std::to_string(call.a) + "," + std::to_string(call.b) + ")\n";
    if (line == g_lastCall) return;
    *g_calls << line;
    g_lastCall = std::move(line);
}

// Virtual time between two steps: every fade and round trip is over by then.
constexpr uint64_t kStepGapMs = 300;
constexpr uint64_t kStuckMs = 30000;

uint64_t Fnv(const uint8_t* data, size_t size, uint64_t h = 1469598103934665603ull) {
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

std::string Hex(uint64_t v) {
    char text[20];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

// The frames a step presented: the distinct pictures (pixels with palette) in a sorted set, so
// that a repeat of the same picture or a fade that took a step more in time does not count, and
// the last one.
struct FrameRecorder : kit::DisplayBackend {
    std::set<uint64_t> distinct;
    uint64_t last = 0;
    void Present(const kit::DisplayFrame& frame, const kit::Rect&) override {
        last = Fnv(frame.pixels.data(), frame.pixels.size(),
                   Fnv(frame.palette.data(), frame.palette.size()));
        distinct.insert(last);
    }
    uint64_t DistinctHash() const {
        uint64_t h = Fnv(nullptr, 0);
        for (uint64_t v : distinct) h = Fnv(reinterpret_cast<const uint8_t*>(&v), sizeof v, h);
        return h;
    }
};

class Road : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        GenerateAssets();
        kit::SetDisplayBackend(&frames);
        standin::Reset();
        g_calls = &calls;
        standin::OnCall(RecordStandIn);
    }
    void TearDown() override {
        g_calls = nullptr;
        standin::Reset();
        kit::SetDisplayBackend(nullptr);
        ShellTest::TearDown();
    }

    // Runs the whole start and then the steps; returns the trace.
    std::string Travel(const std::string& name, std::span<const Step> steps) {
        host::HostSettings world;
        std::string hostErrors;
        for (const auto& e : host::ParseHostSettings("character = Aldric, 0, 0, 0, 2, 3, 1250\n"
                                                     "character = Mira, 4, 1, 1, 3, 5, 800\n",
                                                     world))
            hostErrors += e;
        EXPECT_EQ(hostErrors, "");
        host::CharWorld chars;
        server = StartHost("road-" + name, [&](host::ScriptedHost& h) {
            host::InstallSettingsWorld(h, chars, world);
        });
        if (!server) {
            ADD_FAILURE() << "no host";
            return "";
        }
        PointAtHost(*server);
        AnswerConnectAs("Thalia", "secret");
        // The host's answers come in only while the client waits with nothing to do, so the
        // road replays the same way each time (a paint does not race an answer).
        server->HoldAnswers(true);
        headless::OnIdle([this] { server->ReleaseHeldAnswers(); });

        trace << "start\n";
        size_t next = 0;
        uint64_t lastStepAt = 0;
        bool stuck = false;
        std::function<void()> player = [&] {
            const uint64_t now = headless::NowMs();
            if (next < steps.size() && now >= lastStepAt + kStepGapMs && Ready(steps[next])) {
                Flush();
                Act(steps[next], next);
                ++next;
                lastStepAt = now;
            } else if (now > lastStepAt + kStuckMs && !stuck) {
                // A step that never became possible: end the run so the trace shows where.
                stuck = true;
                trace << "stuck before step " << next << "\n";
                PostMessage(g_mainWindow, WM_KEYDOWN, VK_F12, 0);
            }
            headless::At(now + 100, player);
        };
        headless::At(100, player);

        std::string commandLine;
        const int code = WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
        dialogs::SetAnswerer(nullptr);
        headless::OnIdle(nullptr);
        Flush();
        trace << "end: code " << code << ", exit text "
              << (g_exitMessage ? g_exitMessage : "(none)") << ", steps taken " << next << " of "
              << steps.size() << "\n";
        EXPECT_EQ(next, steps.size());
        EXPECT_TRUE(server->Errors().empty());
        return trace.str();
    }

    static bool Ready(const Step& step) {
        return step.what != Do::PickCharacter ||
               (g_currentScreen == SCR_CHARACTER_SELECT && g_charSelectFadeStep == 31);
    }

    void Act(const Step& step, size_t index) {
        trace << "step " << index << ": ";
        switch (step.what) {
        case Do::Click:
            trace << "click " << step.x << "," << step.y;
            headless::Click(step.x, step.y);
            break;
        case Do::RightClick:
            trace << "right click " << step.x << "," << step.y;
            headless::Click(step.x, step.y, true);
            break;
        case Do::PickCharacter:
            trace << "click " << step.x << "," << step.y;
            headless::Click(step.x, step.y);
            break;
        case Do::Key:
            trace << "key " << step.x;
            headless::KeyPress(static_cast<UINT>(step.x));
            break;
        case Do::Type:
            trace << "char " << step.x;
            headless::TypeChar(static_cast<uint32_t>(step.x));
            break;
        case Do::Refuse:
            trace << "refusal";
            PostMessage(g_mainWindow, WM_TAVERN_REFUSED, 0, 0);
            break;
        }
        if (*step.note) trace << " (" << step.note << ")";
        trace << "\n";
    }

    // What the step did, in a fixed order.
    void Flush() {
        trace << "  screen " << g_currentScreen << ", previous " << g_previousScreen << "\n";
        trace << calls.str();
        calls.str("");
        g_lastCall.clear();
        const auto received = server->Received();
        for (; hostSeen < received.size(); ++hostSeen) {
            const host::Message& m = received[hostSeen];
            trace << "  host received #" << int(m.sequence) << ":";
            for (uint8_t b : m.payload) {
                char text[4];
                std::snprintf(text, sizeof text, " %02x", b);
                trace << text;
            }
            trace << "\n";
        }
        const auto& boxes = headless::MessageBoxes();
        for (; boxesSeen < boxes.size(); ++boxesSeen)
            trace << "  message box \"" << boxes[boxesSeen].caption << "\": \""
                  << boxes[boxesSeen].text << "\"\n";
        // The history holds the newest first.
        for (int i = g_chatHistory.count - chatSeen - 1; i >= 0; --i) {
            const ChatHistoryEntry& e = g_chatHistory.entries[static_cast<size_t>(i)];
            trace << "  chat " << e.colour << ": \"" << (e.text ? e.text.get() : "") << "\"\n";
        }
        chatSeen = g_chatHistory.count;
        trace << "  dialog " << (g_messageDialog ? "open" : "none") << ", queued "
              << GetQueuedMessageCount() << ", arrow " << (headless::CursorVisible() ? "on" : "off")
              << "\n";
        trace << "  frames " << frames.distinct.size() << " " << Hex(frames.DistinctHash())
              << ", last " << Hex(frames.last) << "\n";
        frames.distinct.clear();
    }

    static void Compare(const std::string& name, const std::string& trace) {
        const std::string path =
            std::string(MV_SOURCE_DIR) + "/tests/shell/golden/" + name + ".txt";
        if (const char* regen = std::getenv("MV_REGENERATE_GOLDEN"); regen && *regen == '1') {
            std::ofstream(path, std::ios::binary) << trace;
            return;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << "missing " << path;
        std::stringstream expected;
        expected << in.rdbuf();
        if (expected.str() == trace) return;
        // Name the first step that differs rather than dumping both traces.
        std::istringstream a(expected.str()), b(trace);
        std::string lineA, lineB, heading;
        for (int line = 1;; ++line) {
            const bool moreA = static_cast<bool>(std::getline(a, lineA));
            const bool moreB = static_cast<bool>(std::getline(b, lineB));
            if (!moreA && !moreB) break;
            if (lineB.rfind("step ", 0) == 0) heading = lineB;
            if (!moreA || !moreB || lineA != lineB) {
                FAIL() << name << " differs at line " << line << " (after \"" << heading
                       << "\"):\n  expected: " << (moreA ? lineA : "(end)")
                       << "\n  actual:   " << (moreB ? lineB : "(end)");
            }
        }
    }

    FrameRecorder frames;
    std::unique_ptr<host::ScriptedHost> server;
    std::ostringstream trace, calls;
    size_t hostSeen = 0, boxesSeen = 0;
    int chatSeen = 0;
};

TEST_F(Road, ThroughTheTown) { Compare("road_town", Travel("town", kTownRoad)); }
TEST_F(Road, ToTheArenaLobby) { Compare("road_arena_lobby", Travel("arena", kArenaLobbyRoad)); }
TEST_F(Road, ToTheEquipmentScreen) {
    Compare("road_equipment", Travel("equipment", kEquipmentRoad));
}

} // namespace
