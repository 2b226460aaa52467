/*
 * Cuts a settings line into trimmed fields that are views into the caller's text, and reads
 * bounded whole numbers from them.
 */
#include "host/setting_fields.h"

#include <charconv>

namespace host {

std::string_view TrimField(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// An empty text gives one empty part, and "a,,b" gives three with the middle one empty.
std::vector<std::string_view> SplitFields(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = s.find(separator);
        parts.push_back(TrimField(s.substr(0, at)));
        if (at == std::string_view::npos) return parts;
        s = s.substr(at + 1);
    }
}

bool ParseNumber(std::string_view text, int64_t low, int64_t high, int64_t& out) {
    int64_t v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars takes no leading plus or space; out stays untouched on failure.
    if (error != std::errc() || end != text.data() + text.size() || v < low || v > high)
        return false;
    out = v;
    return true;
}

} // namespace host
