#pragma once
// State shared by the connecting steps and the login answer.

#include <array>
#include <cstdint>

extern int32_t g_connectPending; // a connecting step waits for an asynchronous result
extern int32_t g_connectResult;  // that result
extern int32_t g_loginResult;    // the login answer's result; -1 while the login is out
// The own row in the host's player numbering, 0..209; -1 until the login answer gives it.
extern int32_t g_ownPlayerIndex;
// The character name sent with the login; zero at the first login, then the last one chosen.
extern std::array<char, 21> g_loginCharName;

inline constexpr int kPlayerCount = 210;
// Where the texts that ask the player to report a fault send them.
inline constexpr const char* kSupportAddress = "support@morvandel.net";
// The login result given to an answer the client cannot use (the "unexpected" refusal).
inline constexpr int32_t kLoginResultBadAnswer = 5;
