#pragma once
// A plain TCP client of the scripted host speaking the host's own codec, for tests that talk to
// the host's worlds from the test thread without the client's globals.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/frame_codec.h"

namespace host {

class RawClient {
public:
    // Connects to the address at the world port; Connected() tells whether it worked.
    explicit RawClient(const std::string& address);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return m_fd >= 0; }
    // One framed message with the client's next sequence number; false when it did not go.
    bool Send(const std::vector<uint8_t>& payload);
    // The frames that arrive within a few seconds, up to `count` (all of a read, so perhaps more).
    std::vector<DecodedFrame> Receive(size_t count);
    // At most `count` frames, those that come within about timeoutMs; the others wait for the
    // next call.
    std::vector<DecodedFrame> Receive(size_t count, int timeoutMs);
    // The payloads that arrive up to and including the first one `last` accepts; with a null
    // `last`, until the host has been quiet for quietMs. Gives up after five seconds. Frames
    // after the last one wait for the next call.
    std::vector<std::vector<uint8_t>>
    ReceiveUntil(const std::function<bool(const std::vector<uint8_t>&)>& last, int quietMs = 200);

private:
    // Waits up to ms for bytes and decodes them into m_pending; false when none came.
    bool Read(int ms);

    int m_fd = -1;
    uint8_t m_sequence = 0;
    FrameDecoder m_decoder;
    std::deque<DecodedFrame> m_pending;
};

} // namespace host
