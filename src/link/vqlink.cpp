#include "link/vqlink.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/login_state.h"
#include "common/program.h"
#include "link/connection.h"
#include "link/dispatch.h"
#include "toolkit/util/util.h"

VQLink g_link;

namespace {

constexpr uint8_t kLongLength = 0xFF;

constexpr bool IsSpecial(uint8_t byte) {
    return byte == VQC_STX || byte == VQC_ETX || byte == VQC_DLE;
}

// The byte that an escape's second byte (0 to 2) stands for.
constexpr uint8_t Unescaped(uint8_t code) {
    return code == 0x00 ? VQC_STX : code == 0x01 ? VQC_ETX : VQC_DLE;
}

// Copies the bytes from src on that need no escaping, up to the first that does, the end or
// `room` bytes, and returns how many it copied. Most bytes need none, so the runs are scanned and
// copied 32 or 16 bytes at a time; a block is stored whole when dst has room for it, so up to 31
// bytes past the returned count may be overwritten.
size_t CopyPlainRun(const uint8_t* src, const uint8_t* end, uint8_t* dst, size_t room) {
    size_t n = 0;
#if defined(__SSE2__)
    const __m128i stx = _mm_set1_epi8(static_cast<char>(VQC_STX));
    const __m128i etx = _mm_set1_epi8(static_cast<char>(VQC_ETX));
    const __m128i dle = _mm_set1_epi8(static_cast<char>(VQC_DLE));
    const auto specials = [&](__m128i x) {
        return _mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(x, stx), _mm_cmpeq_epi8(x, etx)), _mm_cmpeq_epi8(x, dle)));
    };
    while (end - src >= 32 && room - n >= 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n + 16), b);
        const uint32_t mask =
            static_cast<uint32_t>(specials(a)) | (static_cast<uint32_t>(specials(b)) << 16);
        if (mask != 0) return n + static_cast<size_t>(std::countr_zero(mask));
        src += 32;
        n += 32;
    }
    while (end - src >= 16 && room - n >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n), x);
        const int mask = specials(x);
        if (mask != 0)
            return n + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask)));
        src += 16;
        n += 16;
    }
#endif
    while (src < end && n < room && !IsSpecial(*src)) dst[n++] = *src++;
    return n;
}

// Unescapes from src on into dst: runs of plain bytes and escapes whose second byte is here,
// until a start or end byte, an escape that is bad or cut by the end of the read, the end, or
// `room` bytes written. Advances src and returns the bytes written.
size_t UnescapeRun(const uint8_t*& src, const uint8_t* end, uint8_t* dst, size_t room) {
    size_t n = 0;
    for (;;) {
        const size_t run = CopyPlainRun(src, end, dst + n, room - n);
        src += run;
        n += run;
        if (n == room || end - src < 2 || *src != VQC_DLE || src[1] > 0x02) return n;
        dst[n++] = Unescaped(src[1]);
        src += 2;
    }
}

} // namespace

VQLink::VQLink() = default;

int VQLink::PutEscaped(int position, uint8_t byte) {
    switch (byte) {
    case VQC_STX:
        m_sendBuffer[position++] = VQC_DLE;
        m_sendBuffer[position++] = 0x00;
        break;
    case VQC_ETX:
        m_sendBuffer[position++] = VQC_DLE;
        m_sendBuffer[position++] = 0x01;
        break;
    case VQC_DLE:
        m_sendBuffer[position++] = VQC_DLE;
        m_sendBuffer[position++] = 0x02;
        break;
    default: m_sendBuffer[position++] = byte; break;
    }
    return position;
}

void VQLink::Send(const uint8_t* data, int length) { SendFrame(data, length); }

void VQLink::SendFrame(const uint8_t* data, int length) {
    if (length < 1) return;
    if (length > kMaxLinkMessage) {
        DebugTrace("VQLink::Send: message too long for a frame");
        return;
    }
    const uint16_t crc = Crc16(data, static_cast<uint32_t>(length));
    int pos = 0;
    m_sendBuffer[pos++] = VQC_STX;
    pos = PutEscaped(pos, static_cast<uint8_t>(m_sendSequence));
    m_sendSequence = (m_sendSequence + 1) % 256;
    if (length < 255) {
        pos = PutEscaped(pos, static_cast<uint8_t>(length));
    } else {
        pos = PutEscaped(pos, kLongLength);
        pos = PutEscaped(pos, static_cast<uint8_t>(length & 0xFF));
        pos = PutEscaped(pos, static_cast<uint8_t>(length >> 8));
    }
    const uint8_t* p = data;
    const uint8_t* const end = data + length;
    while (p < end) {
        const size_t run = CopyPlainRun(p, end, m_sendBuffer.data() + pos,
                                        m_sendBuffer.size() - static_cast<size_t>(pos));
        pos += static_cast<int>(run);
        p += run;
        if (p < end) pos = PutEscaped(pos, *p++);
    }
    // Crc16 hands the CRC byte-swapped: its low byte is the CRC's high byte.
    pos = PutEscaped(pos, static_cast<uint8_t>(crc & 0xFF));
    pos = PutEscaped(pos, static_cast<uint8_t>(crc >> 8));
    m_sendBuffer[pos++] = VQC_ETX;
    m_sendLength = pos;
    Write(m_sendBuffer.data(), static_cast<size_t>(pos));
}

void VQLink::Write(const uint8_t* data, size_t length) {
    if (m_socket == INVALID_SOCKET || m_sendFailed) return;
    // Frames go out in order: once something waits, later frames wait behind it.
    if (PendingOutput() == 0) {
        m_pending.clear();
        m_pendingOffset = 0;
        size_t sent = 0;
        while (sent < length) {
            const int n = WsSend(m_socket, data + sent, static_cast<int>(length - sent));
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n == SOCKET_ERROR) {
                const int error = WSAGetLastError();
                if (error != WSAEWOULDBLOCK) {
                    ConnectionLost(error);
                    return;
                }
            }
            break;
        }
        data += sent;
        length -= sent;
        if (length == 0) return;
    }
    m_pending.insert(m_pending.end(), data, data + length);
}

bool VQLink::FlushPending() {
    while (PendingOutput() > 0) {
        const int n = WsSend(m_socket, m_pending.data() + m_pendingOffset,
                             static_cast<int>(std::min<size_t>(PendingOutput(), 1 << 20)));
        if (n > 0) {
            m_pendingOffset += static_cast<size_t>(n);
            continue;
        }
        if (n == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            if (error != WSAEWOULDBLOCK) {
                ConnectionLost(error);
                return false;
            }
        }
        return true;
    }
    m_pending.clear();
    m_pendingOffset = 0;
    return true;
}

void VQLink::OnWritable() {
    if (m_socket == INVALID_SOCKET || m_sendFailed) return;
    FlushPending();
}

void VQLink::ConnectionLost(int error) {
    m_sendFailed = true;
    m_pending.clear();
    m_pendingOffset = 0;
    if (g_connectPending) {
        // Still connecting: the connecting dialog reports the closed socket.
        g_connectResult = -1;
        g_connectPending = 0;
        return;
    }
    WorldSocketClosed(error);
}

void VQLink::Receive() {
    if (m_socket == INVALID_SOCKET) return;
    // The buffer and the frame state belong to the parse running further up.
    if (m_parsing) {
        m_readWaiting = true;
        return;
    }
    do {
        m_readWaiting = false;
        const int n = WsRecv(m_socket, m_receiveBuffer.data(), kLinkBufferSize);
        if (n <= 0) return;
        ParseBytes(n);
    } while (m_readWaiting && m_socket != INVALID_SOCKET);
}

void VQLink::Feed(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const size_t n = std::min<size_t>(bytes.size(), kLinkBufferSize);
        std::memcpy(m_receiveBuffer.data(), bytes.data(), n);
        ParseBytes(static_cast<int>(n));
        bytes = bytes.subspan(n);
    }
}

void VQLink::ParseFatal(const char* text) {
    SaveMapIfInDungeon();
    QuitGameWith(text);
}

void VQLink::ParseBytes(int count) {
    m_parsing = true;
    struct Done {
        bool& parsing;
        ~Done() { parsing = false; }
    } done{m_parsing};
    count = std::clamp(count, 0, kLinkBufferSize);
    const uint8_t* p = m_receiveBuffer.data();
    const uint8_t* const end = p + count;
    uint8_t* const frame = m_frameBuffer.data();
    while (p < end) {
        switch (m_receiveState) {
        case 0:
            if (*p++ != VQC_STX) {
                ParseFatal("Comm Error: Broken Frame");
                return;
            }
            m_receiveState = 1;
            m_receiveCount = 0;
            break;
        case 1: {
            if (m_receiveCount >= kLinkBufferSize) {
                ParseFatal("Comm Error: Oversized Packet");
                return;
            }
            // Plain bytes and whole escapes go in as runs, as far as the frame buffer has room.
            const uint8_t* const start = p;
            const size_t written =
                UnescapeRun(p, end, frame + m_receiveCount,
                            static_cast<size_t>(kLinkBufferSize - m_receiveCount));
            if (p != start) {
                m_receiveCount += static_cast<int>(written);
                break;
            }
            const uint8_t byte = *p++;
            if (byte == VQC_STX) {
                ParseFatal("Comm Error: Framing Error");
                return;
            }
            if (byte == VQC_ETX) {
                // What a run stored past the count goes first: the frame's tests read zeros
                // there when the frame is too short for its header.
                std::memset(frame + m_receiveCount, 0,
                            static_cast<size_t>(std::min(32, kLinkBufferSize - m_receiveCount)));
                ProcessFrame();
                std::memset(frame, 0, static_cast<size_t>(m_receiveCount));
                m_receiveState = 0;
                m_receiveCount = 0;
            } else {
                m_receiveState = 2;
            }
            break;
        }
        default: {
            const uint8_t byte = *p++;
            if (byte > 0x02) {
                ParseFatal("Comm Error: Erroneous VQC_DLE");
                return;
            }
            // The escape byte was seen in state 1, so the count is below the limit.
            frame[m_receiveCount++] = Unescaped(byte);
            m_receiveState = 1;
            break;
        }
        }
    }
}

void VQLink::ProcessFrame() {
    const uint8_t* frame = m_frameBuffer.data();
    const int count = m_receiveCount;
    // Bytes past the count are zero (the buffer is cleared after every frame), so a frame too
    // short for its header reads zeros and fails the tests below.
    int length;
    int payloadStart;
    int overhead;
    if (frame[1] != kLongLength) {
        length = frame[1];
        payloadStart = 2;
        overhead = 4;
    } else {
        length = frame[2] | (frame[3] << 8);
        payloadStart = 4;
        overhead = 6;
        if (length < 255) {
            QuitGameWith("Comm Error: Improper Frame Format");
            return;
        }
    }
    if (length != count - overhead) {
        QuitGameWith("Comm Error: Embedded Framing Error");
        return;
    }
    const uint8_t* payload = frame + payloadStart;
    const uint16_t received = static_cast<uint16_t>(frame[count - 2] | (frame[count - 1] << 8));
    if (received != Crc16(payload, static_cast<uint32_t>(length))) {
        QuitGameWith("Comm Error: Stream Socket Integretity Failure");
        return;
    }
    const int sequence = frame[0];
    if (sequence != (m_lastReceivedSequence + 1) % 256) {
        QuitGameWith("Comm Error: TCP Sequencing Failure");
        return;
    }
    DispatchHostMessage(payload, length);
    m_lastReceivedSequence = sequence;
}
