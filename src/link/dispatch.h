#pragma once
// Host messages: the first payload byte is the type. DispatchHostMessage runs the handling of one
// message at once, inside the link's socket notice. The link keeps the table of types; the
// subsystem that owns a type claims it at start with its handler (RegisterHostMessageOwners in
// the shell calls every owner's registration, in start-up order).

#include <cstdint>
#include <cstring>
#include <span>

using HostMessageHandler = void (*)(const uint8_t* payload, int length);

enum class HostDirection : uint8_t { ToHost, FromHost, Both };

// One row per type code. An inbound message shorter than minLength (or of another length when
// exact is set) is dropped before its handler runs, so a handler may read every field of the
// message's shortest form. Forms that carry more (an accepted answer, a longer sub-kind) are
// checked by the handler against the length it is given.
struct HostMessageType {
    uint8_t code;
    const char* outName; // the client's message, null when the client never sends it
    const char* inName;  // the host's message, null when the host never sends it
    HostDirection direction;
    uint16_t minLength;
    bool exact;
};

void DispatchHostMessage(const uint8_t* payload, int length);
// Set while the connecting dialog waits for the login answer: nothing but ResLogin is handled
// before the game window exists (the rest is dropped).
extern int32_t g_loginAnswerOnly;

// The whole table, in code order, and the row of one code (null for unknown codes).
std::span<const HostMessageType> HostMessageTypes();
const HostMessageType* FindHostMessageType(uint8_t code);

// One owner's claim of an inbound type. A type nobody claimed is recognised, length-checked and
// dropped.
struct HostMessageClaim {
    uint8_t code;
    HostMessageHandler handler;
};
// A claim of a type that is claimed already, of a type the host never sends or with no handler
// is a fault of the program: it ends at once, in every build.
void ClaimHostMessages(std::span<const HostMessageClaim> claims);
// The handler that claimed a type, or null.
HostMessageHandler ClaimedHostMessageHandler(uint8_t code);

// The link's own claim: the login answer.
void RegisterLinkHostMessages();

// Little-endian fields at any place of a payload.
inline uint16_t ReadU16LE(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}
inline uint32_t ReadU32LE(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}
inline int16_t ReadI16LE(const uint8_t* bytes) { return static_cast<int16_t>(ReadU16LE(bytes)); }
inline int32_t ReadI32LE(const uint8_t* bytes) { return static_cast<int32_t>(ReadU32LE(bytes)); }

// Ping state.
extern int32_t g_pingPending;
extern int32_t g_pingSequence;
extern int64_t g_pingSentAt;

void HandleResLogin(const uint8_t* payload, int length);
