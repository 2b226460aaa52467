/*
 * Keeps one TCP connection, frames outgoing payloads with a running sequence number and turns the
 * received byte stream back into frames. Read alone takes bytes from the socket and appends the
 * decoded frames to m_pending, which the receiving calls drain by different stopping rules. What a
 * call leaves in that queue goes to the next one.
 */
#include "host/raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <span>

#include "host/scripted_host.h"

namespace host {

RawClient::RawClient(const std::string& address) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(kWorldPort);
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

RawClient::~RawClient() {
    if (m_fd >= 0) ::close(m_fd);
}

bool RawClient::Send(const std::vector<uint8_t>& payload) {
    // The number is used up even when the send fails; after 255 the counter wraps to 0, as the
    // host's count does.
    const std::vector<uint8_t> wire = EncodeFrame(m_sequence++, payload);
    return m_fd >= 0 && ::send(m_fd, wire.data(), wire.size(), MSG_NOSIGNAL) ==
                            static_cast<ssize_t>(wire.size());
}

bool RawClient::Read(int ms) {
    pollfd p{m_fd, POLLIN, 0};
    if (m_fd < 0 || ::poll(&p, 1, ms) <= 0) return false;
    uint8_t buffer[4096];
    const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    for (auto& f : m_decoder.Feed(std::span(buffer, static_cast<size_t>(n))))
        m_pending.push_back(std::move(f));
    return true;
}

std::vector<DecodedFrame> RawClient::Receive(size_t count) {
    std::vector<DecodedFrame> frames;
    for (int i = 0; i < 100; ++i) {
        while (!m_pending.empty()) {
            frames.push_back(std::move(m_pending.front()));
            m_pending.pop_front();
        }
        if (frames.size() >= count) break;
        Read(50);
    }
    return frames;
}

std::vector<DecodedFrame> RawClient::Receive(size_t count, int timeoutMs) {
    std::vector<DecodedFrame> frames;
    // Time is counted in steps of 50 whether or not a read blocked that long: with timeoutMs 120
    // it reads at 0, 50 and 100 and stops at 150.
    for (int waited = 0;; waited += 50) {
        while (!m_pending.empty() && frames.size() < count) {
            frames.push_back(std::move(m_pending.front()));
            m_pending.pop_front();
        }
        if (frames.size() >= count || waited >= timeoutMs) break;
        Read(50);
    }
    return frames;
}

std::vector<std::vector<uint8_t>>
RawClient::ReceiveUntil(const std::function<bool(const std::vector<uint8_t>&)>& last, int quietMs) {
    std::vector<std::vector<uint8_t>> got;
    // Grows only without a predicate: with quietMs 200 the fourth empty read in a row ends the
    // loop.
    int quiet = 0;
    for (int waited = 0; waited < 5000; waited += 50) {
        while (!m_pending.empty()) {
            DecodedFrame f = std::move(m_pending.front());
            m_pending.pop_front();
            if (!f.crcOk) continue;
            got.push_back(std::move(f.payload));
            if (last && last(got.back())) return got;
        }
        if (Read(50)) {
            quiet = 0;
        } else if (!last && (quiet += 50) >= quietMs) {
            break;
        }
    }
    return got;
}

} // namespace host
