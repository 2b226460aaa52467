#pragma once
// The pieces of a settings line, for the readers of host/host_settings.h and host/town_world.h.

#include <cstdint>
#include <string_view>
#include <vector>

namespace host {

// Without the spaces, tabs and carriage returns at either end.
std::string_view TrimField(std::string_view s);
// The parts between the separators, each trimmed.
std::vector<std::string_view> SplitFields(std::string_view s, char separator);
// A whole decimal number from low to high, nothing after it.
bool ParseNumber(std::string_view text, int64_t low, int64_t high, int64_t& out);

} // namespace host
