#pragma once
// A plain TCP client speaking the host's own codec, for talking to a scripted host's world from
// a test thread without the client's globals.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/frame_codec.h"
#include "host/scripted_host.h"

namespace host {

class RawClient {
public:
    explicit RawClient(const std::string& address) {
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
    ~RawClient() {
        if (m_fd >= 0) ::close(m_fd);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return m_fd >= 0; }
    // False when the frame did not go out whole.
    bool Send(const std::vector<uint8_t>& payload) {
        const std::vector<uint8_t> wire = EncodeFrame(m_sequence++, payload);
        return ::send(m_fd, wire.data(), wire.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(wire.size());
    }
    // The frames that arrive within about timeoutMs, up to `count`.
    std::vector<DecodedFrame> Receive(size_t count, int timeoutMs = 5000) {
        std::vector<DecodedFrame> frames;
        uint8_t buffer[4096];
        for (int waited = 0; waited < timeoutMs && frames.size() < count; waited += 50) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            for (auto& f : m_decoder.Feed(std::span(buffer, static_cast<size_t>(n))))
                frames.push_back(std::move(f));
        }
        return frames;
    }

private:
    int m_fd = -1;
    uint8_t m_sequence = 0;
    FrameDecoder m_decoder;
};

} // namespace host
