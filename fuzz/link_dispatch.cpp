// Bytes from the host through the link's receive state machine into the dispatcher.
//
// The first byte picks the form of the rest. Raw: the bytes are the wire, fed in reads whose
// sizes come from the first byte, so framing, escapes and every fatal path are reached. Framed:
// the bytes are messages (a one-byte length, 0 meaning a two-byte little-endian one, then the
// payload), each framed by a second link and fed to the first, so that random payloads pass the
// CRC and sequence tests and reach every handler at every length.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "common/char_record.h"
#include "common/login_state.h"
#include "common/program.h"
#include "link/dispatch.h"
#include "link/vqlink.h"
#include "platform/headless/headless.h"
#include "shell/host_message_owners.h"

namespace {

void ResetClientState() {
    g_exitMessage = nullptr;
    g_ownChar = CharRecord{};
    g_connectPending = 1;
    g_pingPending = 0;
    g_pingSequence = 0;
}

void FeedRaw(VQLink& link, std::span<const uint8_t> wire, size_t readSize) {
    while (!wire.empty()) {
        const size_t n = std::min(wire.size(), readSize);
        link.Feed(wire.first(n));
        wire = wire.subspan(n);
    }
}

// Fresh links for every input, in storage kept between inputs (they are large).
VQLink& FreshLink(int which) {
    alignas(VQLink) static unsigned char storage[2][sizeof(VQLink)];
    static bool built[2] = {};
    auto* link = reinterpret_cast<VQLink*>(storage[which]);
    if (built[which]) std::destroy_at(link);
    std::construct_at(link);
    built[which] = true;
    return *link;
}

void FeedFramed(VQLink& link, std::span<const uint8_t> rest) {
    VQLink& sender = FreshLink(1); // no socket: it only builds frames
    while (!rest.empty()) {
        size_t length = rest[0];
        rest = rest.subspan(1);
        if (length == 0) {
            if (rest.size() < 2) return;
            length = rest[0] | (rest[1] << 8);
            rest = rest.subspan(2);
        }
        length = std::min(length, rest.size());
        // A private copy of exactly the payload's size, so a read past it is seen.
        auto payload = std::make_unique<uint8_t[]>(length == 0 ? 1 : length);
        std::memcpy(payload.get(), rest.data(), length);
        rest = rest.subspan(length);
        sender.Send(payload.get(), static_cast<int>(length));
        if (length == 0) continue;
        link.Feed(sender.LastFrame());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    headless::Install();
    // Every owner's handlers, as the program claims them at start.
    RegisterHostMessageOwners();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    ResetClientState();
    VQLink& link = FreshLink(0);
    const std::span<const uint8_t> rest(data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        // Reads of 1 to 128 bytes, or whole.
        const size_t readSize = data[0] == 0 ? rest.size() + 1 : (data[0] >> 1) + 1;
        FeedRaw(link, rest, readSize);
    } else {
        FeedFramed(link, rest);
    }
    return 0;
}
