#pragma once
// Recording stand-ins of the subsystem groups that are not built yet, linked into a test program
// in place of the groups' pending.cpp (they implement the same headers). Each call is recorded
// with up to two of its numbers, and the calls that answer a question return what the test set
// (by default what pending.cpp answers).

#include <functional>
#include <string>
#include <vector>

namespace standin {

struct Call {
    std::string name;
    long a = 0, b = 0;
};

const std::vector<Call>& Calls();
void ClearCalls();
// Called with every call as it is recorded (a test may end a loop from there).
void OnCall(std::function<void(const Call&)> observer);

// The answers.
struct Answers {
    bool arenaSpellListOpen = false;
};
Answers& Answer();
// Forgets the calls, the observer and the answers set.
void Reset();

void Record(const char* name, long a = 0, long b = 0);

// The recorded calls of one name, and whether there was one.
std::vector<Call> CallsNamed(const std::string& name);
bool WasCalled(const std::string& name);
// "Name(a,b) Name(a,b) ...", in order.
std::string Trace();

} // namespace standin
