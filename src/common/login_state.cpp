/*
 * Defines the shared login state, with no player row known yet.
 */
#include "common/login_state.h"

int32_t g_connectPending = 0;
int32_t g_connectResult = 0;
int32_t g_loginResult = 0;
int32_t g_ownPlayerIndex = -1;
std::array<char, 21> g_loginCharName{};
