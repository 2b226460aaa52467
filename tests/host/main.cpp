// morvandel-host: the scripted world host as a program, for running the client by hand
// (scripts/run.sh starts it beside the client).
//
//   morvandel-host [--settings FILE] [ADDRESS]
//
// Listens on ADDRESS (default: the settings' address, else 127.0.0.1), port 5000, two clients
// at a time (a third replaces the one that came first); a client that reconnects starts a new
// stream. The world: logins are checked against the settings' accounts (any login without
// accounts), pings are answered, text lines come back, the character list, creation, deletion
// and selection work on the settings' characters, the town trades and keeps its taverns
// (host/town_world.h), their patrons changing every 5 s, the mailboxes keep their letters
// (host/mail_world.h), the settings' wanderers walk their round in the dungeon's entry hall,
// and the two clients meet in the dungeon and form parties there, with each other and with the
// settings' companions. Battles asked for by a client's dungeon, or by the settings' battle
// command typed as a chat line, are fought against the host's monsters. The second client's
// player index is the one after the first's (the one before for 209); each client has its own
// town, its own battles and its own copy of the mail.
// The settings file format is described in host/host_settings.h; tests/host/run_world.settings
// is the world of the run command. For example:
//
//   account = tester secret
//   character = Aldric, 0, 0, 0, 2
//   character = Mira, 4, 1, 1, 3, 5, 1200
//   greeting = Welcome to Morvandel.
//
// Prints "morvandel-host listening on ADDRESS:5000" once it accepts connections; stops on
// SIGINT or SIGTERM. Exit status 2 for bad arguments or settings, 1 when it cannot listen.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/battle_world.h"
#include "host/char_world.h"
#include "host/host_settings.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

int Usage() {
    std::fprintf(stderr, "usage: morvandel-host [--settings FILE] [ADDRESS]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    host::HostSettings settings;
    std::string address;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--settings") == 0) {
            if (++i == argc) return Usage();
            const auto errors = host::LoadHostSettings(argv[i], settings);
            for (const std::string& e : errors)
                std::fprintf(stderr, "morvandel-host: %s: %s\n", argv[i], e.c_str());
            if (!errors.empty()) return 2;
        } else if (argv[i][0] == '-' || !address.empty()) {
            return Usage();
        } else {
            address = argv[i];
        }
    }
    if (!address.empty()) settings.address = address;

    host::ScriptedHost server(settings.address);
    host::CharWorld chars;
    host::DungeonWorld dungeon;
    host::PartyWorld party;
    // The wanderers walk on their own here, one step every second and a half.
    dungeon.StepOnClientMoves(false);
    for (const host::Wanderer& w : settings.wanderers) dungeon.AddWanderer(w);
    dungeon.Install(server);
    constexpr int kClients = 2;
    server.SetMaxClients(kClients);
    const uint16_t first = settings.playerIndex;
    const std::vector<uint16_t> indexes = {first, uint16_t(first == 209 ? 208 : first + 1)};
    std::vector<std::unique_ptr<host::TownWorld>> towns;
    std::vector<std::unique_ptr<host::BattleWorld>> battles;
    // Party members see each other's vitals as each client's town keeps them.
    party.LearnPlayersFromSelection(&chars, indexes, [&towns](int client, const std::string&) {
        return client >= 0 && static_cast<size_t>(client) < towns.size()
                   ? towns[static_cast<size_t>(client)]->SelectedRecord()
                   : std::vector<uint8_t>{};
    });
    for (const host::Companion& c : settings.companions) party.AddCompanion(c);
    for (int slot = 0; slot < kClients; ++slot) {
        const auto scope = server.HandlersFor(slot);
        host::HostSettings own = settings;
        own.playerIndex = indexes[size_t(slot)];
        towns.push_back(std::make_unique<host::TownWorld>(settings.town, own.playerIndex));
        battles.push_back(std::make_unique<host::BattleWorld>());
        // The first other member of the client's party fights beside it.
        battles.back()->SetMemberBeside([&party, self = own.playerIndex] {
            for (const uint16_t member : party.PartyOf(self))
                if (member != self) return int(member);
            return -1;
        });
        host::InstallSettingsWorld(server, chars, own, towns.back().get(), nullptr,
                                   battles.back().get());
        party.Install(server);
    }
    if (!server.Start()) {
        std::fprintf(stderr, "morvandel-host: cannot listen on %s:%u\n", settings.address.c_str(),
                     host::kWorldPort);
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("morvandel-host listening on %s:%u\n", settings.address.c_str(), host::kWorldPort);
    std::fflush(stdout);
    // The wanderers and the companions take a step every second and a half; the patrons of the
    // tavern a player is in come and go every few seconds.
    for (int tick = 1; !g_stop; ++tick) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (tick % 15 == 0) {
            dungeon.Tick(server);
            party.Tick(server);
        }
        if (tick % 50 == 0)
            for (int slot = 0; slot < kClients; ++slot) {
                const auto to = server.SendingFor(slot);
                towns[size_t(slot)]->Tick(server);
            }
    }
    server.Stop();
    return 0;
}
