/*
 * Holds the trace hook and the preset answers behind Called and Answer. Without a hook Called does
 * nothing, and a name without a stored answer gets its default.
 */
#include <map>
#include <string>

#include "shell/forward.h"

namespace fwd {

ForwardTrace g_forwardTrace = nullptr;

namespace {
// Created on first use, so it is ready even for a call made during static initialisation.
std::map<std::string, int, std::less<>>& Answers() {
    static std::map<std::string, int, std::less<>> answers;
    return answers;
}
// What a stand-in answers before anyone sets it: nothing open, nothing hit.
int DefaultAnswer(std::string_view name) {
    if (name == "CardSelectedTable") return -1;
    return 0;
}
} // namespace

void Called(const char* name, long a, long b, const char* text) {
    if (g_forwardTrace) g_forwardTrace(name, a, b, text);
}

int Answer(const char* name) {
    const auto& answers = Answers();
    const auto it = answers.find(std::string_view(name));
    return it != answers.end() ? it->second : DefaultAnswer(name);
}

void SetAnswer(const char* name, int value) { Answers()[name] = value; }
void ClearAnswers() { Answers().clear(); }

} // namespace fwd
