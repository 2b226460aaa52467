#pragma once
// A scripted world host on loopback for the tests and the run command. It speaks the frame
// format with its own codec and plays a scenario: handlers by message type answer what the
// client sends. Handlers run on the host's own thread.
//
// It takes one client at a time unless told to take more (SetMaxClients). Each connection has
// its own stream, sequence numbers both ways and received messages, and sits in a numbered slot
// (the lowest free one, 0 first); handlers may be installed for every slot or for one. Send
// inside a handler answers the connection the message came from, elsewhere the connection
// accepted last; SendTo names the slot.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/frame_codec.h"

namespace host {

inline constexpr uint16_t kWorldPort = 5000;

struct Message {
    uint8_t sequence = 0;
    std::vector<uint8_t> payload;
    int client = 0; // the slot of the connection it came on
    uint8_t type() const { return payload.empty() ? 0xFF : payload[0]; }
};

// A loopback address 127.A.B.C (A, C in 1..254) derived from a name, so that scenarios run in
// parallel on the one port.
std::string TestAddress(std::string_view name);
// The name whose address the attempt'th try takes after a clash: the name, then "name#1" ...
std::string AttemptName(std::string_view name, int attempt);
// A loopback address no test host is put on, for a connect that must be refused.
inline constexpr const char* kRefusingTestAddress = "127.0.0.254";
// The same as a host-order IPv4 number.
uint32_t TestAddressIpv4(std::string_view name);

class ScriptedHost;

// A started host on the name's loopback address or, when another process holds that one, on the
// address of "name#1", "name#2" ... (up to 8 tries); null when none could be bound. Connect to
// its Address(), not to the name's.
std::unique_ptr<ScriptedHost> StartTestHost(std::string_view name);
// A loopback address picked the same way on which port 5000 is free now (for a host program
// started by a test); empty when none is.
std::string FreeTestAddress(std::string_view name);

class ScriptedHost {
public:
    using Handler = std::function<void(ScriptedHost&, const Message&)>;

    explicit ScriptedHost(std::string address, uint16_t port = kWorldPort);
    ~ScriptedHost();
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    // Listens; false when the address cannot be bound.
    bool Start();
    void Stop();

    // The handler for one message type (replacing an earlier one), and for all others. They go
    // to the table of every slot, or of the slot a HandlersFor scope names; a slot's own
    // handler of a type comes before the one of every slot.
    void On(uint8_t type, Handler handler);
    void OnOther(Handler handler);
    // The handler that a message of the type would meet in the table being installed to (empty
    // when none), so that a world installed on top of another can pass messages on.
    Handler HandlerOf(uint8_t type) const;
    // While it lives, On and OnOther install for that slot only.
    class SlotScope {
    public:
        SlotScope(SlotScope&& other) noexcept : m_host(other.m_host) { other.m_host = nullptr; }
        SlotScope(const SlotScope&) = delete;
        SlotScope& operator=(const SlotScope&) = delete;
        SlotScope& operator=(SlotScope&&) = delete;
        ~SlotScope();

    private:
        friend class ScriptedHost;
        explicit SlotScope(ScriptedHost* host) : m_host(host) {}
        ScriptedHost* m_host;
    };
    [[nodiscard]] SlotScope HandlersFor(int client);
    // While it lives, Send and SendRaw of the thread that made it go to that slot (a world that
    // plays for one client sends to it from the test's or the program's own thread).
    class SendScope {
    public:
        SendScope(SendScope&& other) noexcept : m_previous(other.m_previous), m_live(other.m_live) {
            other.m_live = false;
        }
        SendScope(const SendScope&) = delete;
        SendScope& operator=(const SendScope&) = delete;
        SendScope& operator=(SendScope&&) = delete;
        ~SendScope();

    private:
        friend class ScriptedHost;
        explicit SendScope(int previous) : m_previous(previous) {}
        int m_previous;
        bool m_live = true;
    };
    [[nodiscard]] SendScope SendingFor(int client);

    // How many clients may be connected at once (1 at the start, at most kMaxClients); one more
    // replaces the one accepted first.
    static constexpr int kMaxClients = 8;
    void SetMaxClients(int count);

    // A message framed with the connection's next sequence number (0 first, wrapping after 255).
    void Send(std::span<const uint8_t> payload);
    void Send(std::initializer_list<uint8_t> payload);
    void SendTo(int client, std::span<const uint8_t> payload);
    void SendTo(int client, std::initializer_list<uint8_t> payload);
    // Bytes put on the wire as they are.
    void SendRaw(std::span<const uint8_t> bytes);
    void SendRawTo(int client, std::span<const uint8_t> bytes);
    // The sequence number of the next framed message (a new connection starts again at 0).
    void SetNextSequence(uint8_t sequence);
    // Closes every client's connection (or one); the host goes on listening and takes the next
    // client, keeping its handlers and what it received.
    void CloseClient();
    void CloseClient(int client);
    // Closes the connections and forgets handlers, received messages, errors and sequences.
    void Reset();

    // Real-time waits (the host runs on its own thread).
    bool WaitForClient(int timeoutMs);
    bool WaitForClients(size_t count, int timeoutMs);
    bool WaitForMessages(size_t count, int timeoutMs);
    bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

    // What every client sent, in the order it arrived, or what one slot's clients sent.
    std::vector<Message> Received() const;
    std::vector<Message> Received(int client) const;
    size_t ReceivedCount() const;
    // Stream and frame faults seen in what the clients sent, and sequence gaps.
    std::vector<std::string> Errors() const;
    bool HasClient() const;
    bool HasClient(int client) const;
    // The slots with a client now.
    std::vector<int> Clients() const;
    // Bytes received from the client in total.
    size_t BytesReceived() const;
    const std::string& Address() const { return m_address; }
    uint16_t Port() const { return m_port; }

    // While holding, what the host sends waits until ReleaseHeldAnswers, so a test can let the
    // answers in only when the client has nothing else to do (a road that must replay the same
    // way each time). Held bytes keep the host busy, so the client's clock waits for them.
    void HoldAnswers(bool hold);
    void ReleaseHeldAnswers();
    // Pauses reading from the client (to let its send buffer fill) and resumes.
    void PauseReading(bool paused);
    // Whether an answer may still be on its way: bytes either way not yet taken, or handlers
    // running. A paused host is never busy. The headless clock waits for this.
    bool Busy() const;

private:
    struct Connection {
        int fd = -1;
        uint64_t accepted = 0; // the order of acceptance
        FrameDecoder decoder;
        uint8_t sendSequence = 0;
        int expectedSequence = 0;
        std::vector<uint8_t> held; // sent while holding
    };
    struct HandlerTable {
        std::map<uint8_t, Handler> handlers;
        Handler other;
    };

    void Run();
    void Accept();
    void OnBytes(int client, std::span<const uint8_t> bytes);
    // Puts the bytes on the connection's wire, or keeps them while holding; under the send lock.
    void Write(int client, std::span<const uint8_t> bytes);
    static void WriteAll(int fd, std::span<const uint8_t> bytes);
    void CloseLocked(int client);
    // The slot Send answers: the message's connection inside a handler, else the newest.
    int DefaultClient() const;
    int NewestLocked() const;
    HandlerTable& InstallTable();
    void Wake();

    std::string m_address;
    uint16_t m_port;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    bool m_stop = false;
    bool m_paused = false;
    bool m_handling = false;
    bool m_holding = false;
    std::thread m_thread;
    // Read and written on the host's thread only: the slot whose message is being handled.
    int m_replyClient = -1;

    mutable std::mutex m_mutex; // everything below, and the client sockets
    std::mutex m_sendMutex;     // one writer on the wire at a time
    int m_maxClients = 1;
    uint64_t m_acceptCount = 0;
    std::map<int, Connection> m_connections; // by slot, connected or not yet reused
    HandlerTable m_common;
    std::map<int, HandlerTable> m_slotTables;
    int m_installSlot = -1;
    std::vector<Message> m_received;
    std::vector<std::string> m_errors;
    size_t m_bytesReceived = 0;
};

} // namespace host
