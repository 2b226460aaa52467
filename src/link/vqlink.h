#pragma once
// The framed message link over the one TCP connection to the world host.
//
// Frame: 0x7F, sequence, length (one byte below 255, else 0xFF and a little-endian u16),
// payload, CRC-16/XMODEM of the payload high byte first, 0xE0. Everything between the start and
// the end byte is escaped: 0x7F -> C0 00, 0xE0 -> C0 01, 0xC0 -> C0 02.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/net/winsock.h"
#include "platform/win/win.h"

inline constexpr uint8_t VQC_STX = 0x7F;
inline constexpr uint8_t VQC_ETX = 0xE0;
inline constexpr uint8_t VQC_DLE = 0xC0;

// Unescaped body bytes accepted per frame, and bytes read per socket notice.
inline constexpr int kLinkBufferSize = 66009;
// The length field holds 16 bits.
inline constexpr int kMaxLinkMessage = 65535;
// Worst case of one escaped frame: every body byte doubled.
inline constexpr int kLinkSendBufferSize = 1 + 2 * (1 + 3 + kMaxLinkMessage + 2) + 1;

// The socket events the link needs from the window: data, room to write again, close.
inline constexpr long kLinkSocketEvents = FD_READ | FD_WRITE | FD_CLOSE;

class VQLink {
public:
    VQLink();

    void SetWindow(HWND window) { m_window = window; }
    void SetSocket(SOCKET socket) { m_socket = socket; }
    HWND GetWindow() const { return m_window; }
    SOCKET GetSocket() const { return m_socket; }

    // Frames and sends one message; a length below 1 sends nothing. What the socket cannot take
    // now waits for the writable notice.
    void Send(const uint8_t* data, int length);
    // Reads the socket once and parses what came (on each data notice). A notice that comes
    // while a read is being parsed (a handler's modal box dispatches the queue) is taken when
    // that parse has returned: the parse is never re-entered.
    void Receive();
    // The socket can take data again (FD_WRITE): sends what waits.
    void OnWritable();

    // Parses `count` bytes of the receive buffer; frames that pass their tests are dispatched.
    void ParseBytes(int count);
    // Parses bytes from elsewhere as if they had been read, in reads of at most the buffer size;
    // not from inside a dispatched message.
    void Feed(std::span<const uint8_t> bytes);

    // The escaped frame built by the last Send.
    std::span<const uint8_t> LastFrame() const {
        return {m_sendBuffer.data(), static_cast<size_t>(m_sendLength)};
    }
    size_t PendingOutput() const { return m_pending.size() - m_pendingOffset; }
    int ReceiveState() const { return m_receiveState; }

private:
    int PutEscaped(int position, uint8_t byte);
    void SendFrame(const uint8_t* data, int length);
    void ProcessFrame();
    void Write(const uint8_t* data, size_t length);
    // Writes from the waiting bytes; false when the connection was lost.
    bool FlushPending();
    void ConnectionLost(int error);
    void ParseFatal(const char* text);

    HWND m_window = nullptr;
    SOCKET m_socket = INVALID_SOCKET;
    std::array<uint8_t, kLinkBufferSize> m_receiveBuffer{};
    std::array<uint8_t, kLinkBufferSize> m_frameBuffer{};
    std::array<uint8_t, kLinkSendBufferSize> m_sendBuffer{};
    int m_sendLength = 0;
    int m_receiveState = 0;
    int m_receiveCount = 0;
    int m_lastReceivedSequence = 255;
    int m_sendSequence = 0;
    std::vector<uint8_t> m_pending;
    size_t m_pendingOffset = 0;
    bool m_sendFailed = false;
    bool m_parsing = false;
    bool m_readWaiting = false;
};

extern VQLink g_link;
