/*
 * Runs a TCP server with one reader thread, which accepts clients into slots, decodes their
 * frames, records them and calls the handler found for each message. Handlers and other threads
 * answer through Send and its relatives, which choose a client, number the frame per connection
 * and write it, or keep it while answers are held. m_mutex guards the connections, handler tables
 * and records, m_sendMutex the order of what goes out and the life of the descriptors; where both
 * are needed, m_sendMutex is taken first.
 */
#include "host/scripted_host.h"

#include "platform/headless/peers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace host {

namespace {

// FNV-1a: stable across runs and compilers, unlike std::hash.
uint32_t NameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        // Without the cast a signed char above 0x7F would be sign-extended and change the upper
        // bits too, so the address would depend on the platform's char.
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

} // namespace

// 127.1.0.1 to 127.254.255.254: some sixteen million addresses, so two names of one run share
// one only by a rare chance (the callers then try the next name), and 127.0.0.x stays free for
// the run command and for connects that must be refused.
uint32_t TestAddressIpv4(std::string_view name) {
    const uint32_t h = NameHash(name);
    // The hash is split like a number with mixed digits. Adding 1 keeps the second and fourth
    // parts in 1..254. For h = 1000 the second is 1 + 238 = 239, the third 3 and the fourth 1 + 0
    // = 1, so the address is 127.239.3.1.
    const uint32_t second = 1 + h % 254;
    const uint32_t third = h / 254 % 256;
    const uint32_t fourth = 1 + h / (254 * 256) % 254;
    return 0x7F000000u | second << 16 | third << 8 | fourth;
}

std::string TestAddress(std::string_view name) {
    const uint32_t a = TestAddressIpv4(name);
    return "127." + std::to_string(a >> 16 & 0xFF) + "." + std::to_string(a >> 8 & 0xFF) + "." +
           std::to_string(a & 0xFF);
}

std::string AttemptName(std::string_view name, int attempt) {
    std::string out(name);
    // Attempt 0 keeps the bare name, so the first address tried depends on the name alone; attempt
    // 1 hashes the name with "#1" added.
    if (attempt != 0) {
        out += '#';
        out += std::to_string(attempt);
    }
    return out;
}

namespace {

constexpr int kAddressAttempts = 8;

} // namespace

// Any failed Start counts as a taken address: that host is destroyed and the next derived name is
// tried. Null comes back after eight failures.
std::unique_ptr<ScriptedHost> StartTestHost(std::string_view name) {
    for (int attempt = 0; attempt < kAddressAttempts; ++attempt) {
        auto host = std::make_unique<ScriptedHost>(TestAddress(AttemptName(name, attempt)));
        if (host->Start()) return host;
    }
    return nullptr;
}

// An address counts as free when a bind on the world port succeeds. The probing socket does not
// listen and is closed before the return, so nothing holds the address for the caller. The result
// is empty when no socket can be made or all eight attempts are taken.
std::string FreeTestAddress(std::string_view name) {
    for (int attempt = 0; attempt < kAddressAttempts; ++attempt) {
        const std::string address = TestAddress(AttemptName(name, attempt));
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return {};
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(kWorldPort);
        ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        if (free) return address;
    }
    return {};
}

ScriptedHost::ScriptedHost(std::string address, uint16_t port)
    : m_address(std::move(address)), m_port(port) {}

ScriptedHost::~ScriptedHost() { Stop(); }

bool ScriptedHost::Busy() const {
    std::lock_guard lock(m_mutex);
    // A paused host leaves its clients' bytes unread, so without this it would count as busy for
    // the whole pause.
    if (m_paused) return false;
    if (m_handling) return true;
    for (const auto& [slot, c] : m_connections)
        if (c.fd >= 0 && !c.held.empty()) return true;
    // Bytes a client sent that this thread has not read, or that it sent and the client's
    // socket has not taken yet.
    for (const auto& [slot, c] : m_connections) {
        if (c.fd < 0) continue;
        int unread = 0;
        int unsent = 0;
        if ((::ioctl(c.fd, FIONREAD, &unread) == 0 && unread > 0) ||
            (::ioctl(c.fd, SIOCOUTQ, &unsent) == 0 && unsent > 0))
            return true;
    }
    return false;
}

bool ScriptedHost::Start() {
    // A joinable thread means an earlier Start succeeded and Stop has not run since; that host is
    // left as it is.
    if (m_thread.joinable()) return true;
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) return false;
    // Lets the port be bound again while connections of an earlier host linger in TIME_WAIT.
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(m_port);
    if (::inet_pton(AF_INET, m_address.c_str(), &addr.sin_addr) != 1 ||
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listen, 4) != 0) {
        ::close(m_listen);
        m_listen = -1;
        return false;
    }
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(m_listen);
        m_listen = -1;
        return false;
    }
    // Cleared before the thread exists, so that a host stopped earlier can start again.
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    // Registered after the last step that can fail, so a failed Start leaves nothing to remove.
    headless::peers::Add(this, [this] { return Busy(); });
    return true;
}

void ScriptedHost::Stop() {
    // Makes a second call harmless, such as the destructor's after an explicit Stop.
    if (!m_thread.joinable()) return;
    headless::peers::Remove(this);
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // Comes after m_stop is set, so the reader leaves poll and finds the flag; without it the join
    // could wait out the poll timeout.
    Wake();
    m_thread.join();
    {
        // The reader is gone by now, but other threads may still be sending; the send lock keeps a
        // descriptor from being closed in the middle of a write.
        std::lock_guard send(m_sendMutex);
        std::lock_guard lock(m_mutex);
        for (auto& [slot, c] : m_connections) CloseLocked(slot);
    }
    ::close(m_listen);
    m_listen = -1;
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    m_wake[0] = m_wake[1] = -1;
}

void ScriptedHost::Wake() {
    if (m_wake[1] < 0) return;
    const char c = 0;
    // The result does not matter: if the pipe is full, poll has something to read already.
    [[maybe_unused]] ssize_t n = ::write(m_wake[1], &c, 1);
}

ScriptedHost::HandlerTable& ScriptedHost::InstallTable() {
    // Needs m_mutex held. The lookup creates a slot's table on first use, so handlers can be
    // installed before that client connects; they belong to the slot and stay when its connection
    // is replaced.
    return m_installSlot < 0 ? m_common : m_slotTables[m_installSlot];
}

void ScriptedHost::On(uint8_t type, Handler handler) {
    std::lock_guard lock(m_mutex);
    InstallTable().handlers[type] = std::move(handler);
}

void ScriptedHost::OnOther(Handler handler) {
    std::lock_guard lock(m_mutex);
    InstallTable().other = std::move(handler);
}

// Gives the handler that a new one would replace or cover: the slot's own within a HandlersFor
// scope, else the common one. The catch-all is not consulted, so an empty result means none is set
// for this type.
ScriptedHost::Handler ScriptedHost::HandlerOf(uint8_t type) const {
    std::lock_guard lock(m_mutex);
    const auto find = [type](const HandlerTable& t) -> Handler {
        const auto it = t.handlers.find(type);
        return it != t.handlers.end() ? it->second : Handler();
    };
    if (m_installSlot >= 0) {
        const auto table = m_slotTables.find(m_installSlot);
        if (table != m_slotTables.end())
            if (Handler h = find(table->second)) return h;
    }
    return find(m_common);
}

// Directs On, OnOther and HandlerOf to one slot's table until the returned scope ends. The end
// leads back to the common table, not to an outer scope's slot, so scopes do not nest.
ScriptedHost::SlotScope ScriptedHost::HandlersFor(int client) {
    std::lock_guard lock(m_mutex);
    m_installSlot = client;
    return SlotScope(this);
}

ScriptedHost::SlotScope::~SlotScope() {
    if (!m_host) return;
    std::lock_guard lock(m_host->m_mutex);
    m_host->m_installSlot = -1;
}

void ScriptedHost::SetMaxClients(int count) {
    std::lock_guard lock(m_mutex);
    // A lower limit closes nobody here; it is compared with the number of connections at the next
    // Accept.
    m_maxClients = count < 1 ? 1 : count > kMaxClients ? kMaxClients : count;
}

// Needs m_mutex held. Freed slots are reused, so the accept number and not the slot tells which
// client came last; -1 means nobody is connected.
int ScriptedHost::NewestLocked() const {
    int newest = -1;
    uint64_t when = 0;
    for (const auto& [slot, c] : m_connections)
        if (c.fd >= 0 && (newest < 0 || c.accepted > when)) {
            newest = slot;
            when = c.accepted;
        }
    return newest;
}

namespace {
// The slot a SendScope of this thread names, -1 for none.
thread_local int t_sendingFor = -1;
} // namespace

ScriptedHost::SendScope ScriptedHost::SendingFor(int client) {
    // These scopes do nest, as each restores the slot it found. The variable is per thread and not
    // per host, so a scope must end on the thread that opened it.
    const int previous = t_sendingFor;
    t_sendingFor = client;
    return SendScope(previous);
}

ScriptedHost::SendScope::~SendScope() {
    if (m_live) t_sendingFor = m_previous;
}

// A SendScope of this thread wins, then, on the reader thread, the client whose message is being
// handled, then the newest connection. With nobody connected the result is -1, for which the
// sending calls do nothing.
int ScriptedHost::DefaultClient() const {
    if (t_sendingFor >= 0) return t_sendingFor;
    if (std::this_thread::get_id() == m_thread.get_id() && m_replyClient >= 0) return m_replyClient;
    std::lock_guard lock(m_mutex);
    return NewestLocked();
}

void ScriptedHost::WriteAll(int fd, std::span<const uint8_t> bytes) {
    if (fd < 0) return;
    size_t done = 0;
    while (done < bytes.size()) {
        // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error instead of a SIGPIPE, which would by default end the process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// The callers hold m_sendMutex. The descriptor is copied under m_mutex but written without it, so
// a send that blocks does not stall the state queries. The copy stays valid because connections
// are closed only with m_sendMutex held.
void ScriptedHost::Write(int client, std::span<const uint8_t> bytes) {
    int fd = -1;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_connections.find(client);
        if (it == m_connections.end() || it->second.fd < 0) return;
        if (m_holding) {
            it->second.held.insert(it->second.held.end(), bytes.begin(), bytes.end());
            return;
        }
        fd = it->second.fd;
    }
    WriteAll(fd, bytes);
}

// The bytes go out unframed and use up no sequence number, so a test can send broken or partial
// frames.
void ScriptedHost::SendRawTo(int client, std::span<const uint8_t> bytes) {
    std::lock_guard send(m_sendMutex);
    Write(client, bytes);
}

void ScriptedHost::SendRaw(std::span<const uint8_t> bytes) { SendRawTo(DefaultClient(), bytes); }

void ScriptedHost::SendTo(int client, std::span<const uint8_t> payload) {
    // The sequence is taken and the frame written under the send lock, so that frames of two
    // threads to one client go out in the order of their numbers.
    std::lock_guard send(m_sendMutex);
    uint8_t sequence = 0;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_connections.find(client);
        if (it == m_connections.end() || it->second.fd < 0) return;
        sequence = it->second.sendSequence++;
    }
    Write(client, EncodeFrame(sequence, payload));
}

void ScriptedHost::SendTo(int client, std::initializer_list<uint8_t> payload) {
    SendTo(client, std::span<const uint8_t>(payload.begin(), payload.size()));
}

void ScriptedHost::Send(std::span<const uint8_t> payload) { SendTo(DefaultClient(), payload); }

void ScriptedHost::Send(std::initializer_list<uint8_t> payload) {
    Send(std::span<const uint8_t>(payload.begin(), payload.size()));
}

void ScriptedHost::SetNextSequence(uint8_t sequence) {
    // Asked before the lock, since DefaultClient may take m_mutex itself.
    const int client = DefaultClient();
    std::lock_guard lock(m_mutex);
    const auto it = m_connections.find(client);
    if (it != m_connections.end()) it->second.sendSequence = sequence;
}

// Needs both locks held. The entry stays in the map with fd -1, which marks the slot as free, and
// its decoder's errors can be read until Accept reuses the slot.
void ScriptedHost::CloseLocked(int client) {
    const auto it = m_connections.find(client);
    if (it == m_connections.end()) return;
    it->second.held.clear();
    if (it->second.fd < 0) return;
    ::shutdown(it->second.fd, SHUT_RDWR);
    ::close(it->second.fd);
    it->second.fd = -1;
}

// Only shuts the connection down: the reader may be polling this descriptor, and a close here
// would free its number for another socket. HasClient can therefore stay true until the reader has
// noticed.
void ScriptedHost::CloseClient(int client) {
    std::lock_guard send(m_sendMutex);
    std::lock_guard lock(m_mutex);
    // The reader thread notices the shutdown and closes the descriptor itself.
    const auto it = m_connections.find(client);
    if (it != m_connections.end() && it->second.fd >= 0) ::shutdown(it->second.fd, SHUT_RDWR);
}

void ScriptedHost::CloseClient() {
    std::lock_guard send(m_sendMutex);
    std::lock_guard lock(m_mutex);
    for (const auto& [slot, c] : m_connections)
        if (c.fd >= 0) ::shutdown(c.fd, SHUT_RDWR);
}

void ScriptedHost::Reset() {
    // Takes both locks itself, so it must come before the lock below. The client limit, the
    // holding and the pause are not reset.
    CloseClient();
    std::lock_guard lock(m_mutex);
    m_common = HandlerTable{};
    m_slotTables.clear();
    m_installSlot = -1;
    for (auto& [slot, c] : m_connections) {
        c.decoder = FrameDecoder();
        c.sendSequence = 0;
        c.expectedSequence = 0;
    }
    m_received.clear();
    m_errors.clear();
    m_bytesReceived = 0;
}

void ScriptedHost::HoldAnswers(bool hold) {
    std::lock_guard lock(m_mutex);
    // Turning this off does not send what is already held; ReleaseHeldAnswers does, and it leaves
    // the flag as it is.
    m_holding = hold;
}

void ScriptedHost::ReleaseHeldAnswers() {
    // Kept until the last write, so no newer frame can overtake the held ones.
    std::lock_guard send(m_sendMutex);
    std::vector<std::pair<int, std::vector<uint8_t>>> held;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [slot, c] : m_connections)
            if (c.fd >= 0 && !c.held.empty()) {
                held.emplace_back(c.fd, std::move(c.held));
                // A moved-from vector has no promised content; it must be empty for Busy.
                c.held.clear();
            }
    }
    for (const auto& [fd, bytes] : held) WriteAll(fd, bytes);
}

void ScriptedHost::PauseReading(bool paused) {
    {
        std::lock_guard lock(m_mutex);
        m_paused = paused;
    }
    // The reader may be sitting in poll with the old set of descriptors; this makes it build a new
    // one at once.
    Wake();
}

// The condition is tested at least once, even with a timeout of 0, and runs with no lock taken
// here, so it may call the locking queries.
bool ScriptedHost::WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool ScriptedHost::WaitForClient(int timeoutMs) {
    return WaitUntil([this] { return HasClient(); }, timeoutMs);
}

bool ScriptedHost::WaitForClients(size_t count, int timeoutMs) {
    return WaitUntil([this, count] { return Clients().size() >= count; }, timeoutMs);
}

// Counts all messages since the last Reset, not just those that arrive during the wait.
bool ScriptedHost::WaitForMessages(size_t count, int timeoutMs) {
    return WaitUntil([this, count] { return ReceivedCount() >= count; }, timeoutMs);
}

std::vector<Message> ScriptedHost::Received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<Message> ScriptedHost::Received(int client) const {
    std::lock_guard lock(m_mutex);
    std::vector<Message> out;
    for (const Message& m : m_received)
        if (m.client == client) out.push_back(m);
    return out;
}

size_t ScriptedHost::ReceivedCount() const {
    std::lock_guard lock(m_mutex);
    return m_received.size();
}

std::vector<std::string> ScriptedHost::Errors() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> all;
    // Slots are named only when several clients are allowed, as OnBytes does for sequence errors.
    // Decoder errors come before those, so the list is not in order of time.
    const bool several = m_maxClients > 1;
    for (const auto& [slot, c] : m_connections)
        for (const std::string& e : c.decoder.errors())
            all.push_back(several ? "client " + std::to_string(slot) + ": " + e : e);
    all.insert(all.end(), m_errors.begin(), m_errors.end());
    return all;
}

bool ScriptedHost::HasClient() const {
    std::lock_guard lock(m_mutex);
    for (const auto& [slot, c] : m_connections)
        if (c.fd >= 0) return true;
    return false;
}

bool ScriptedHost::HasClient(int client) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_connections.find(client);
    return it != m_connections.end() && it->second.fd >= 0;
}

std::vector<int> ScriptedHost::Clients() const {
    std::lock_guard lock(m_mutex);
    std::vector<int> out;
    for (const auto& [slot, c] : m_connections)
        if (c.fd >= 0) out.push_back(slot);
    return out;
}

size_t ScriptedHost::BytesReceived() const {
    std::lock_guard lock(m_mutex);
    return m_bytesReceived;
}

// Works in two steps: under m_mutex the frames are decoded, recorded and matched with handlers,
// then the handlers run without it, so they can send and install others. All handlers of one read
// are chosen before the first runs; one installed by a handler takes effect with the next read.
void ScriptedHost::OnBytes(int client, std::span<const uint8_t> bytes) {
    std::vector<std::pair<Handler, Message>> calls;
    {
        std::lock_guard lock(m_mutex);
        m_bytesReceived += bytes.size();
        Connection& c = m_connections[client];
        const auto slotTable = m_slotTables.find(client);
        const HandlerTable* own = slotTable != m_slotTables.end() ? &slotTable->second : nullptr;
        const std::string who = m_maxClients > 1 ? "client " + std::to_string(client) + ": " : "";
        for (DecodedFrame& frame : c.decoder.Feed(bytes)) {
            // A damaged frame does not advance the expected number, so the intact frame after it
            // is reported as out of sequence as well.
            if (!frame.lengthOk || !frame.crcOk) continue;
            if (frame.sequence != c.expectedSequence)
                m_errors.push_back(who + "sequence " + std::to_string(frame.sequence) + " where " +
                                   std::to_string(c.expectedSequence) + " was due");
            // Counting goes on from the number received, so a gap is reported once: after 7 where
            // 5 was due, 8 is expected. 255 is followed by 0.
            c.expectedSequence = (frame.sequence + 1) % 256;
            Message message{frame.sequence, std::move(frame.payload), client};
            m_received.push_back(message);
            Handler handler;
            // The slot's handler for the type comes first, then the common one for the type, then
            // the slot's catch-all and last the common catch-all. A common handler for a type thus
            // beats a slot's OnOther.
            if (own) {
                const auto it = own->handlers.find(message.type());
                if (it != own->handlers.end()) handler = it->second;
            }
            if (!handler) {
                const auto it = m_common.handlers.find(message.type());
                if (it != m_common.handlers.end()) handler = it->second;
            }
            if (!handler && own) handler = own->other;
            if (!handler) handler = m_common.other;
            if (handler) calls.emplace_back(std::move(handler), std::move(message));
        }
    }
    // Lets a plain Send within a handler answer the client whose message it is. Only the reader
    // thread uses this value, so it needs no lock.
    m_replyClient = client;
    for (auto& [handler, message] : calls) handler(*this, message);
    m_replyClient = -1;
}

void ScriptedHost::Accept() {
    const int accepted = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0) return;
    // Small answers go out at once instead of waiting for Nagle's algorithm to gather more.
    const int one = 1;
    ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard send(m_sendMutex);
    std::lock_guard lock(m_mutex);
    // Past the allowed number, the client accepted first makes room.
    std::vector<int> connected;
    for (const auto& [slot, c] : m_connections)
        if (c.fd >= 0) connected.push_back(slot);
    if (static_cast<int>(connected.size()) >= m_maxClients) {
        // With a limit of 2 and slots 0 and 1 accepted as numbers 5 and 3, slot 1 is closed, and
        // the search below then gives it to the newcomer.
        int oldest = connected.front();
        for (int slot : connected)
            if (m_connections[slot].accepted < m_connections[oldest].accepted) oldest = slot;
        CloseLocked(oldest);
    }
    int slot = 0;
    while (m_connections.count(slot) && m_connections[slot].fd >= 0) ++slot;
    // A new connection is a new stream: both directions count from 0 again.
    Connection& c = m_connections[slot];
    c = Connection{};
    c.fd = accepted;
    // Slots and descriptors are both reused, so this number is what tells one connection from the
    // next.
    c.accepted = ++m_acceptCount;
}

void ScriptedHost::Run() {
    std::vector<uint8_t> buffer(1 << 16);
    for (;;) {
        struct Polled {
            int slot, fd;
            uint64_t accepted;
        };
        std::vector<Polled> clients;
        bool paused;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) return;
            paused = m_paused;
            for (const auto& [slot, c] : m_connections)
                if (c.fd >= 0) clients.push_back({slot, c.fd, c.accepted});
        }
        // The pipe and the listener come first, so clients[i] belongs to fds[i + 2]. A pause
        // leaves out only the clients; new connections are still accepted.
        std::vector<pollfd> fds = {{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
        if (!paused)
            for (const Polled& c : clients) fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 100) < 0 && errno != EINTR) return;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        // May close a connection polled in this round and give its slot to the newcomer, which is
        // why the loop below checks each one again.
        if (fds[1].revents & POLLIN) Accept();
        for (size_t i = 2; i < fds.size(); ++i) {
            // Hang-ups and errors go through recv too, which reports them as 0 or an error and so
            // leads to the close below.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const auto [slot, fd, accepted] = clients[i - 2];
            const auto current = [&, slot = slot, accepted = accepted] {
                const auto it = m_connections.find(slot);
                return it != m_connections.end() && it->second.fd >= 0 &&
                       it->second.accepted == accepted;
            };
            {
                std::lock_guard lock(m_mutex);
                // Replaced by a new connection meanwhile: not this one's bytes any more.
                if (!current()) continue;
                // Busy from before the read until the handlers are done, so the client's clock
                // never sees the bytes gone and the answer not yet sent.
                m_handling = true;
            }
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            // Saved at once, because later calls may change errno.
            const int error = errno;
            if (n > 0)
                OnBytes(slot, std::span<const uint8_t>(buffer.data(), static_cast<size_t>(n)));
            {
                std::lock_guard lock(m_mutex);
                m_handling = false;
            }
            // 0 is the end of the stream, also after a shutdown by CloseClient. An interrupted or
            // empty read leaves the connection for the next round.
            if (n == 0 || (n < 0 && error != EINTR && error != EAGAIN)) {
                std::lock_guard send(m_sendMutex);
                std::lock_guard lock(m_mutex);
                if (current()) CloseLocked(slot);
            }
        }
    }
}

} // namespace host
