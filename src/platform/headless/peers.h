// Peers that run in real time inside the test process (the scripted host's thread). While one
// has work in flight, the headless clock must not jump ahead of it: its answer takes real time.
// Header only, so a peer library needs no link to the platform.
#pragma once

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace headless::peers {

struct Registry {
    std::mutex mutex;
    std::vector<std::pair<const void*, std::function<bool()>>> busy;
};

inline Registry& Peers() {
    static Registry registry;
    return registry;
}

// `busy` is asked from the client's thread; it must not block on the peer's own work.
inline void Add(const void* owner, std::function<bool()> busy) {
    Registry& r = Peers();
    std::lock_guard lock(r.mutex);
    r.busy.emplace_back(owner, std::move(busy));
}

inline void Remove(const void* owner) {
    Registry& r = Peers();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.busy, [owner](const auto& p) { return p.first == owner; });
}

inline bool AnyBusy() {
    Registry& r = Peers();
    std::lock_guard lock(r.mutex);
    return std::any_of(r.busy.begin(), r.busy.end(), [](const auto& p) { return p.second(); });
}

} // namespace headless::peers
