#include "host/basic_world.h"

#include <algorithm>

namespace host {

std::vector<uint8_t> ResLoginPayload(uint8_t result, uint16_t playerIndex) {
    return {0x01,
            result,
            0,
            0,
            static_cast<uint8_t>(playerIndex & 0xFF),
            static_cast<uint8_t>(playerIndex >> 8)};
}

std::vector<uint8_t> TextMsgPayload(uint8_t speakerClass, std::string_view text) {
    std::vector<uint8_t> payload(text.size() + 3, 0);
    payload[0] = 0x02;
    payload[1] = speakerClass;
    std::copy(text.begin(), text.end(), payload.begin() + 2);
    return payload;
}

void InstallBasicWorld(ScriptedHost& host, BasicWorldOptions options) {
    host.On(0x01, [options](ScriptedHost& h, const Message& m) {
        const bool tagged =
            m.payload.size() == 41 &&
            std::equal(std::begin(kClientTag), std::end(kClientTag), m.payload.begin() + 38);
        h.Send(ResLoginPayload(tagged ? options.loginResult : 7, options.playerIndex));
    });
    host.On(0x26, [](ScriptedHost& h, const Message& m) {
        if (m.payload.size() >= 2) h.Send({0x27, m.payload[1]});
    });
    host.On(0x02, [](ScriptedHost& h, const Message& m) {
        // Echo the line back as said by a Warrior.
        std::string text;
        for (size_t i = 2; i < m.payload.size() && m.payload[i] != 0; ++i)
            text.push_back(static_cast<char>(m.payload[i]));
        h.Send(TextMsgPayload(0, text));
    });
}

} // namespace host
