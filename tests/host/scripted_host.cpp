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
    if (attempt != 0) {
        out += '#';
        out += std::to_string(attempt);
    }
    return out;
}

namespace {

constexpr int kAddressAttempts = 8;

} // namespace

std::unique_ptr<ScriptedHost> StartTestHost(std::string_view name) {
    for (int attempt = 0; attempt < kAddressAttempts; ++attempt) {
        auto host = std::make_unique<ScriptedHost>(TestAddress(AttemptName(name, attempt)));
        if (host->Start()) return host;
    }
    return nullptr;
}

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
    if (m_client < 0 || m_paused) return false;
    if (m_handling || !m_held.empty()) return true;
    // Bytes the client sent that this thread has not read, or that it sent and the client's
    // socket has not taken yet.
    int unread = 0;
    int unsent = 0;
    return (::ioctl(m_client, FIONREAD, &unread) == 0 && unread > 0) ||
           (::ioctl(m_client, SIOCOUTQ, &unsent) == 0 && unsent > 0);
}

bool ScriptedHost::Start() {
    if (m_thread.joinable()) return true;
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) return false;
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
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    headless::peers::Add(this, [this] { return Busy(); });
    return true;
}

void ScriptedHost::Stop() {
    if (!m_thread.joinable()) return;
    headless::peers::Remove(this);
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    Wake();
    m_thread.join();
    {
        std::lock_guard send(m_sendMutex);
        std::lock_guard lock(m_mutex);
        CloseClientLocked();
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
    [[maybe_unused]] ssize_t n = ::write(m_wake[1], &c, 1);
}

void ScriptedHost::On(uint8_t type, Handler handler) {
    std::lock_guard lock(m_mutex);
    m_handlers[type] = std::move(handler);
}

ScriptedHost::Handler ScriptedHost::HandlerOf(uint8_t type) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_handlers.find(type);
    return it != m_handlers.end() ? it->second : Handler();
}

void ScriptedHost::OnOther(Handler handler) {
    std::lock_guard lock(m_mutex);
    m_other = std::move(handler);
}

void ScriptedHost::SendRaw(std::span<const uint8_t> bytes) {
    std::lock_guard send(m_sendMutex);
    int fd;
    {
        std::lock_guard lock(m_mutex);
        fd = m_client;
        if (m_holding && fd >= 0) {
            m_held.insert(m_held.end(), bytes.begin(), bytes.end());
            return;
        }
    }
    WriteAll(fd, bytes);
}

void ScriptedHost::WriteAll(int fd, std::span<const uint8_t> bytes) {
    if (fd < 0) return;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void ScriptedHost::Send(std::span<const uint8_t> payload) {
    uint8_t sequence;
    {
        std::lock_guard lock(m_mutex);
        sequence = m_sendSequence++;
    }
    const std::vector<uint8_t> wire = EncodeFrame(sequence, payload);
    SendRaw(wire);
}

void ScriptedHost::Send(std::initializer_list<uint8_t> payload) {
    Send(std::span<const uint8_t>(payload.begin(), payload.size()));
}

void ScriptedHost::SetNextSequence(uint8_t sequence) {
    std::lock_guard lock(m_mutex);
    m_sendSequence = sequence;
}

void ScriptedHost::CloseClientLocked() {
    m_held.clear();
    if (m_client < 0) return;
    ::shutdown(m_client, SHUT_RDWR);
    ::close(m_client);
    m_client = -1;
}

void ScriptedHost::CloseClient() {
    std::lock_guard send(m_sendMutex);
    std::lock_guard lock(m_mutex);
    // The reader thread notices the shutdown and closes the descriptor itself.
    if (m_client >= 0) ::shutdown(m_client, SHUT_RDWR);
}

void ScriptedHost::Reset() {
    CloseClient();
    std::lock_guard lock(m_mutex);
    m_handlers.clear();
    m_other = nullptr;
    m_decoder = FrameDecoder();
    m_received.clear();
    m_errors.clear();
    m_bytesReceived = 0;
    m_sendSequence = 0;
    m_expectedSequence = 0;
}

void ScriptedHost::HoldAnswers(bool hold) {
    std::lock_guard lock(m_mutex);
    m_holding = hold;
}

void ScriptedHost::ReleaseHeldAnswers() {
    std::lock_guard send(m_sendMutex);
    std::vector<uint8_t> held;
    int fd;
    {
        std::lock_guard lock(m_mutex);
        held.swap(m_held);
        fd = m_client;
    }
    WriteAll(fd, held);
}

void ScriptedHost::PauseReading(bool paused) {
    {
        std::lock_guard lock(m_mutex);
        m_paused = paused;
    }
    Wake();
}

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

bool ScriptedHost::WaitForMessages(size_t count, int timeoutMs) {
    return WaitUntil([this, count] { return ReceivedCount() >= count; }, timeoutMs);
}

std::vector<Message> ScriptedHost::Received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

size_t ScriptedHost::ReceivedCount() const {
    std::lock_guard lock(m_mutex);
    return m_received.size();
}

std::vector<std::string> ScriptedHost::Errors() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> all = m_decoder.errors();
    all.insert(all.end(), m_errors.begin(), m_errors.end());
    return all;
}

bool ScriptedHost::HasClient() const {
    std::lock_guard lock(m_mutex);
    return m_client >= 0;
}

size_t ScriptedHost::BytesReceived() const {
    std::lock_guard lock(m_mutex);
    return m_bytesReceived;
}

void ScriptedHost::OnBytes(std::span<const uint8_t> bytes) {
    std::vector<std::pair<Handler, Message>> calls;
    {
        std::lock_guard lock(m_mutex);
        m_bytesReceived += bytes.size();
        for (DecodedFrame& frame : m_decoder.Feed(bytes)) {
            if (!frame.lengthOk || !frame.crcOk) continue;
            if (frame.sequence != m_expectedSequence)
                m_errors.push_back("sequence " + std::to_string(frame.sequence) + " where " +
                                   std::to_string(m_expectedSequence) + " was due");
            m_expectedSequence = (frame.sequence + 1) % 256;
            Message message{frame.sequence, std::move(frame.payload)};
            m_received.push_back(message);
            auto it = m_handlers.find(message.type());
            if (it != m_handlers.end() && it->second)
                calls.emplace_back(it->second, std::move(message));
            else if (m_other)
                calls.emplace_back(m_other, std::move(message));
        }
    }
    for (auto& [handler, message] : calls) handler(*this, message);
}

void ScriptedHost::Run() {
    std::vector<uint8_t> buffer(1 << 16);
    for (;;) {
        int client;
        bool paused;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) return;
            client = m_client;
            paused = m_paused;
        }
        pollfd fds[3] = {{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}, {client, POLLIN, 0}};
        const nfds_t count = client >= 0 && !paused ? 3 : 2;
        if (::poll(fds, count, 100) < 0 && errno != EINTR) return;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        if (fds[1].revents & POLLIN) {
            const int accepted = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted >= 0) {
                const int one = 1;
                ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                std::lock_guard send(m_sendMutex);
                std::lock_guard lock(m_mutex);
                // One client at a time: a new connection replaces the old one.
                CloseClientLocked();
                m_client = accepted;
                // A new connection is a new stream: both directions count from 0 again.
                m_decoder = FrameDecoder();
                m_expectedSequence = 0;
                m_sendSequence = 0;
            }
        }
        if (count == 3 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            // Busy from before the read until the handlers are done, so the client's clock
            // never sees the bytes gone and the answer not yet sent.
            {
                std::lock_guard lock(m_mutex);
                m_handling = true;
            }
            const ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
            const int error = errno;
            if (n > 0) OnBytes(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(n)));
            {
                std::lock_guard lock(m_mutex);
                m_handling = false;
            }
            if (n == 0 || (n < 0 && error != EINTR && error != EAGAIN)) {
                std::lock_guard send(m_sendMutex);
                std::lock_guard lock(m_mutex);
                if (m_client == client) CloseClientLocked();
            }
        }
    }
}

} // namespace host
