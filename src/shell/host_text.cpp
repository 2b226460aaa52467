/*
 * Shows a text line sent by the host and turns the ping's answer into a round trip time. Both
 * handlers read their fields from payload byte 1 onward, and RegisterShellHostMessages claims
 * message types 0x02 and 0x27 for them.
 */
#include "shell/host_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "link/dispatch.h"
#include "platform/win/win.h"
#include "toolkit/ui/game_message.h"
#include "town/chars/char_card.h"

char g_hostText[1000] = {};

void HandleTextMsg(const uint8_t* payload, int length) {
    std::fill(std::begin(g_hostText), std::end(g_hostText), '\0');
    // Copies at most 999 characters, so the last byte stays zero; a length of 2 or less copies
    // nothing.
    const int limit = std::min(length - 2, static_cast<int>(sizeof g_hostText) - 1);
    for (int i = 0; i < limit && payload[2 + i] != 0; ++i)
        g_hostText[i] = static_cast<char>(payload[2 + i]);
    ShowGameMessage(g_hostText, GetNameColor(payload[1]));
}

void HandleResPing(const uint8_t* payload, int /*length*/) {
    if (payload[1] != g_pingSequence) {
        ShowGameMessage("ERROR: Overlapping Ping Response Received.", 255);
    } else {
        LARGE_INTEGER now{};
        LARGE_INTEGER frequency{};
        if (QueryPerformanceCounter(&now) && QueryPerformanceFrequency(&frequency) &&
            frequency.QuadPart > 0) {
            // At 10,000,000 ticks a second, a difference of 2,500,000 ticks gives 250 ms.
            const long ms =
                static_cast<long>((now.QuadPart - g_pingSentAt) * 1000 / frequency.QuadPart);
            char text[80];
            std::snprintf(text, sizeof text, "Round Trip Time for VQLink Ping: %li ms.", ms);
            ShowGameMessage(text, 255);
        }
    }
    // A mismatched answer ends the pending ping too.
    g_pingPending = 0;
    g_pingSequence = 0;
}

void RegisterShellHostMessages() {
    static constexpr std::array<HostMessageClaim, 2> kClaims{{
        {0x02, HandleTextMsg},
        {0x27, HandleResPing},
    }};
    ClaimHostMessages(kClaims);
}
