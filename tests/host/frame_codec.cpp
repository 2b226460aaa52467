/*
 * Turns payloads into framed bytes and a byte stream back into frames. EncodeFrame builds the
 * plain body first and escapes it afterwards, so length and CRC describe unescaped data. Feed
 * undoes the escapes one byte at a time, and Finish checks the collected body when the end byte
 * arrives. The decoder's state, partial body and errors last between calls, so one decoder should
 * serve one stream.
 */
#include "host/frame_codec.h"

namespace host {

// Takes each byte from its high bit down. For the single byte 0x01 seven zero bits leave crc at 0,
// then the last bit differs from the top bit and gives 0x1021. Empty input gives 0.
uint16_t XmodemCrc(std::span<const uint8_t> bytes) {
    uint32_t crc = 0;
    for (uint8_t byte : bytes) {
        for (int bit = 7; bit >= 0; --bit) {
            const uint32_t in = (byte >> bit) & 1u;
            const uint32_t top = (crc >> 15) & 1u;
            crc = (crc << 1) & 0xFFFFu;
            if (top ^ in) crc ^= 0x1021u;
        }
    }
    return static_cast<uint16_t>(crc);
}

std::vector<uint8_t> EncodeFrame(uint8_t sequence, std::span<const uint8_t> payload) {
    std::vector<uint8_t> body;
    body.push_back(sequence);
    const size_t n = payload.size();
    // 0xFF in the length byte marks the long form, so a payload of exactly 255 bytes needs it too.
    // The two bytes that follow are low first: 300 becomes FF 2C 01. They can express at most
    // 65535.
    if (n < 255) {
        body.push_back(static_cast<uint8_t>(n));
    } else {
        body.push_back(0xFF);
        body.push_back(static_cast<uint8_t>(n % 256));
        body.push_back(static_cast<uint8_t>(n / 256));
    }
    body.insert(body.end(), payload.begin(), payload.end());
    // Covers the payload alone, not the sequence or length, and goes out high byte first, unlike
    // the length.
    const uint16_t crc = XmodemCrc(payload);
    body.push_back(static_cast<uint8_t>(crc / 256));
    body.push_back(static_cast<uint8_t>(crc % 256));

    std::vector<uint8_t> wire;
    wire.push_back(0x7F);
    // The start, end and escape bytes are replaced wherever they occur in the body, even in the
    // length or CRC, so a raw 7F or E0 on the wire is a frame boundary.
    for (uint8_t b : body) {
        if (b == 0x7F) {
            wire.push_back(0xC0);
            wire.push_back(0x00);
        } else if (b == 0xE0) {
            wire.push_back(0xC0);
            wire.push_back(0x01);
        } else if (b == 0xC0) {
            wire.push_back(0xC0);
            wire.push_back(0x02);
        } else {
            wire.push_back(b);
        }
    }
    wire.push_back(0xE0);
    return wire;
}

void FrameDecoder::Finish(std::vector<DecodedFrame>& out) {
    DecodedFrame frame;
    const std::vector<uint8_t>& b = m_body;
    // Sequence, length and two CRC bytes are the least a frame can hold. Anything shorter is only
    // logged and yields no frame.
    if (b.size() < 4) {
        m_errors.push_back("frame too short");
        return;
    }
    frame.sequence = b[0];
    size_t start = 2;
    size_t length = b[1];
    if (b[1] == 0xFF) {
        if (b.size() < 6) {
            m_errors.push_back("long frame too short");
            return;
        }
        length = b[2] + 256u * b[3];
        start = 4;
    }
    // The two added bytes are the CRC. A mismatch still yields a frame, with its sequence but an
    // empty payload and crcOk false, because the payload's bounds are unknown.
    frame.lengthOk = start + length + 2 == b.size();
    if (!frame.lengthOk) {
        m_errors.push_back("length does not match the frame");
        out.push_back(frame);
        return;
    }
    frame.payload.assign(b.begin() + static_cast<long>(start),
                         b.begin() + static_cast<long>(start + length));
    const uint16_t got = static_cast<uint16_t>(b[b.size() - 2] * 256u + b[b.size() - 1]);
    frame.crcOk = got == XmodemCrc(frame.payload);
    // The frame is handed out even with a bad CRC, so callers must look at crcOk before using the
    // payload.
    if (!frame.crcOk) m_errors.push_back("CRC mismatch");
    out.push_back(std::move(frame));
}

std::vector<DecodedFrame> FrameDecoder::Feed(std::span<const uint8_t> bytes) {
    std::vector<DecodedFrame> out;
    for (uint8_t byte : bytes) {
        switch (m_state) {
        case State::Idle:
            if (byte == 0x7F) {
                m_body.clear();
                m_state = State::Body;
            } else {
                m_errors.push_back("byte outside a frame");
            }
            break;
        case State::Body:
            // A raw start byte cannot be body data, so the unfinished frame is dropped and a new
            // one begins here, without passing through Idle.
            if (byte == 0x7F) {
                m_errors.push_back("start byte inside a frame");
                m_body.clear();
            } else if (byte == 0xE0) {
                Finish(out);
                m_state = State::Idle;
            } else if (byte == 0xC0) {
                m_state = State::Escape;
            } else {
                m_body.push_back(byte);
            }
            break;
        case State::Escape:
            if (byte == 0x00) {
                m_body.push_back(0x7F);
            } else if (byte == 0x01) {
                m_body.push_back(0xE0);
            } else if (byte == 0x02) {
                m_body.push_back(0xC0);
            } else {
                // The frame is given up, and this break skips the return to Body below. Its
                // remaining bytes are then logged one by one as outside a frame until a start byte
                // comes; that start also clears the stale body.
                m_errors.push_back("bad escape");
                m_state = State::Idle;
                break;
            }
            m_state = State::Body;
            break;
        }
    }
    return out;
}

} // namespace host
