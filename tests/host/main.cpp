// morvandel-host: the scripted world host on its own, for running the client by hand.
// Usage: morvandel-host [address] (default 127.0.0.1), port 5000.

#include <csignal>
#include <cstdio>
#include <thread>

#include "host/basic_world.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
} // namespace

int main(int argc, char** argv) {
    const char* address = argc > 1 ? argv[1] : "127.0.0.1";
    host::ScriptedHost server(address);
    host::InstallBasicWorld(server);
    if (!server.Start()) {
        std::fprintf(stderr, "morvandel-host: cannot listen on %s:%u\n", address, host::kWorldPort);
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("morvandel-host listening on %s:%u\n", address, host::kWorldPort);
    std::fflush(stdout);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
