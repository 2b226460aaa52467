#include <array>

#include "common/char_record.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "world/script/script.h"

void HandleFlagChange(const uint8_t* payload, int /*length*/) {
    const uint32_t flag = ReadU32LE(payload + 2);
    // The number comes from the host: only the 7,200 flags of the record exist.
    if (flag >= static_cast<uint32_t>(kFlagCount)) return;
    const uint8_t set = payload[1] != 0 ? 1 : 0;
    SetCharFlag(g_ownChar, flag, set != 0);
    MVDUFlagAck(static_cast<uint16_t>(flag), set);
}

void RegisterScriptHostMessages() {
    static constexpr std::array<HostMessageClaim, 1> kClaims{{{0x66, HandleFlagChange}}};
    ClaimHostMessages(kClaims);
}
