#pragma once
// The smallest world a client can log in to: the login is checked, pings are answered and text
// lines come back. Scenarios add their own handlers on top.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/scripted_host.h"

namespace host {

// The client tag the host expects after the login fields.
inline constexpr uint8_t kClientTag[3] = {0xD1, 0xD5, 0x28};

// A login the host accepts. Only the first 10 characters of each reach the host.
struct Account {
    std::string loginId;
    std::string password;
};

struct BasicWorldOptions {
    uint8_t loginResult = 0;
    uint16_t playerIndex = 1;
};

// True when the 41-byte login payload names one of the accounts (or there are none).
bool LoginMatches(std::span<const uint8_t> login, const std::vector<Account>& accounts);

// With accounts, a login that matches none is refused with result 2 ("account and password do
// not match"); the login id is compared regardless of case. Without any, all are taken.
void InstallBasicWorld(ScriptedHost& host, BasicWorldOptions options = {},
                       std::vector<Account> accounts = {});
// The answer to a Login: refused with 7 without the client tag, with 2 when no account matches.
std::vector<uint8_t> LoginAnswer(const Message& login, const BasicWorldOptions& options,
                                 const std::vector<Account>& accounts = {});

// Payload builders for the host's answers.
std::vector<uint8_t> ResLoginPayload(uint8_t result, uint16_t playerIndex);
std::vector<uint8_t> TextMsgPayload(uint8_t speakerClass, std::string_view text);

} // namespace host
