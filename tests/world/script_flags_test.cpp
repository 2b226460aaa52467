// The host changes one of the own character's script flags; the client acknowledges it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/char_record.h"
#include "link/dispatch.h"
#include "link/link_support.h"
#include "link/senders.h"
#include "world/script/script.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ScriptFlags, FlagChangeSetsInRangeFlagsAndAcknowledges) {
    RegisterScriptHostMessages();
    g_ownChar = CharRecord{};
    MVDULevelUp();
    const Bytes set7199 = {0x66, 1, 0x1F, 0x1C, 0, 0};
    DispatchHostMessage(set7199.data(), 6);
    EXPECT_EQ(g_ownChar.flagBits[899], 0x80);
    EXPECT_EQ(linktest::LastPayload(), (Bytes{0x3C, 1, 0x1F, 0x1C}));
    const Bytes clear = {0x66, 0, 0x1F, 0x1C, 0, 0};
    DispatchHostMessage(clear.data(), 6);
    EXPECT_EQ(g_ownChar.flagBits[899], 0x00);
    EXPECT_EQ(linktest::LastPayload(), (Bytes{0x3C, 0, 0x1F, 0x1C}));

    // Numbers past the 7,200 flags change nothing and are not acknowledged.
    MVDULevelUp();
    const CharRecord before = g_ownChar;
    for (const Bytes& m : {Bytes{0x66, 1, 0x20, 0x1C, 0, 0}, Bytes{0x66, 1, 0xFF, 0xFF, 0xFF, 0xFF},
                           Bytes{0x66, 1, 0, 0, 0, 1}}) {
        DispatchHostMessage(m.data(), 6);
    }
    EXPECT_EQ(std::memcmp(&before, &g_ownChar, sizeof before), 0);
    EXPECT_EQ(linktest::LastPayload(), Bytes{0x2F});
}

} // namespace
