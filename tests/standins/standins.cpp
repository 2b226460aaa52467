#include "standins.h"

namespace standin {
namespace {
std::vector<Call> g_calls;
std::function<void(const Call&)> g_observer;
Answers g_answers;
} // namespace

const std::vector<Call>& Calls() { return g_calls; }
void ClearCalls() { g_calls.clear(); }
void OnCall(std::function<void(const Call&)> observer) { g_observer = std::move(observer); }
Answers& Answer() { return g_answers; }

void Reset() {
    g_calls.clear();
    g_observer = nullptr;
    g_answers = Answers{};
}

void Record(const char* name, long a, long b) {
    // Stored before the observer runs, so Calls() already includes it. The observer's reference
    // points into the vector: recording or clearing from there invalidates it.
    g_calls.push_back({name, a, b});
    if (g_observer) g_observer(g_calls.back());
}

std::vector<Call> CallsNamed(const std::string& name) {
    std::vector<Call> out;
    for (const Call& c : g_calls)
        if (c.name == name) out.push_back(c);
    return out;
}

bool WasCalled(const std::string& name) { return !CallsNamed(name).empty(); }

std::string Trace() {
    std::string out;
    for (const Call& c : g_calls) {
        if (!out.empty()) out += " ";
        out += c.name + "(" + std::to_string(c.a) + "," + std::to_string(c.b) + ")";
    }
    return out;
}

} // namespace standin
