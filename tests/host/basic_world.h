#pragma once
// The smallest world a client can log in to: the login is accepted, pings are answered and text
// lines come back. Scenarios add their own handlers on top.

#include <cstdint>

#include "host/scripted_host.h"

namespace host {

// The client tag the host expects after the login fields.
inline constexpr uint8_t kClientTag[3] = {0xD1, 0xD5, 0x28};

struct BasicWorldOptions {
    uint8_t loginResult = 0;
    uint16_t playerIndex = 1;
};

void InstallBasicWorld(ScriptedHost& host, BasicWorldOptions options = {});

// Payload builders for the host's answers.
std::vector<uint8_t> ResLoginPayload(uint8_t result, uint16_t playerIndex);
std::vector<uint8_t> TextMsgPayload(uint8_t speakerClass, std::string_view text);

} // namespace host
