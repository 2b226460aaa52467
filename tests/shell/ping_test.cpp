// F3's ping: one at a time until the host answers, and a fresh one after a stale answer.
#include <gtest/gtest.h>

#include <vector>

#include "link/dispatch.h"
#include "link/link_support.h"
#include "link/senders.h"
#include "shell/host_text.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(Ping, OnceUntilAnswered) {
    headless::Install();
    RegisterShellHostMessages();
    g_pingPending = 0;
    g_pingSequence = 0;
    MVDUPing();
    EXPECT_EQ(linktest::LastPayload(), (Bytes{0x26, 1}));
    MVDULevelUp();
    MVDUPing(); // still pending: nothing goes out
    EXPECT_EQ(linktest::LastPayload(), Bytes{0x2F});

    // A stale answer clears the ping, so the next one is fresh with sequence 1.
    const uint8_t stale[] = {0x27, 9};
    DispatchHostMessage(stale, 2);
    EXPECT_EQ(g_pingPending, 0);
    EXPECT_EQ(g_pingSequence, 0);
    MVDUPing();
    EXPECT_EQ(linktest::LastPayload(), (Bytes{0x26, 1}));
    headless::AdvanceClock(40);
    const uint8_t answer[] = {0x27, 1};
    DispatchHostMessage(answer, 2);
    EXPECT_EQ(g_pingPending, 0);
    MVDUPing();
    EXPECT_EQ(linktest::LastPayload(), (Bytes{0x26, 1}));
}

} // namespace
