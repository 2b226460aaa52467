#pragma once
// The scripted host's own frame codec, written apart from the client's link so that a fault in
// one is not mirrored by the other. Plain and slow on purpose.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace host {

// CRC-16/XMODEM, bit by bit: polynomial 0x1021, initial 0, no reflection, no final XOR.
uint16_t XmodemCrc(std::span<const uint8_t> bytes);

// The wire bytes of one frame: 7F, then escaped sequence, length, payload, CRC high, CRC low,
// then E0.
std::vector<uint8_t> EncodeFrame(uint8_t sequence, std::span<const uint8_t> payload);

struct DecodedFrame {
    uint8_t sequence = 0;
    std::vector<uint8_t> payload;
    bool crcOk = false;
    bool lengthOk = false;
};

// Takes a byte stream apart into frames across any number of pieces.
class FrameDecoder {
public:
    // Returns the frames completed by these bytes. Stream faults (a stray byte between frames,
    // a bad escape) are recorded in errors() and the decoder waits for the next start byte.
    std::vector<DecodedFrame> Feed(std::span<const uint8_t> bytes);
    const std::vector<std::string>& errors() const { return m_errors; }

private:
    void Finish(std::vector<DecodedFrame>& out);

    enum class State { Idle, Body, Escape } m_state = State::Idle;
    std::vector<uint8_t> m_body;
    std::vector<std::string> m_errors;
};

} // namespace host
