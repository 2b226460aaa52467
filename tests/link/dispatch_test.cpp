// The dispatcher: the table of every type code with its length rule, the owners' claims of the
// types, and the link's own login answer.
#include "link/dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/char_record.h"
#include "common/login_state.h"
#include "host/host_messages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Every type code with its direction, as the message table gives them (B both, C the client
// only sends it, H the host only sends it).
constexpr auto B = HostDirection::Both, C = HostDirection::ToHost, H = HostDirection::FromHost;
struct CodeRow {
    uint8_t code;
    HostDirection direction;
};
const CodeRow kCodes[] = {
    {0x00, B}, {0x01, B}, {0x02, B}, {0x0F, B}, {0x10, B}, {0x17, B}, {0x1A, C}, {0x1B, H},
    {0x1C, H}, {0x1D, C}, {0x1E, H}, {0x1F, H}, {0x20, H}, {0x21, B}, {0x26, C}, {0x27, H},
    {0x28, B}, {0x29, B}, {0x2A, C}, {0x2B, B}, {0x2D, C}, {0x2F, B}, {0x30, C}, {0x32, C},
    {0x33, C}, {0x34, H}, {0x36, B}, {0x37, B}, {0x38, B}, {0x39, H}, {0x3B, B}, {0x3C, C},
    {0x3E, H}, {0x3F, B}, {0x40, B}, {0x41, B}, {0x42, B}, {0x43, H}, {0x44, H}, {0x45, H},
    {0x46, B}, {0x47, H}, {0x48, H}, {0x49, B}, {0x4B, C}, {0x4C, H}, {0x4D, H}, {0x4E, H},
    {0x4F, B}, {0x50, H}, {0x51, H}, {0x52, H}, {0x53, B}, {0x54, B}, {0x55, C}, {0x56, B},
    {0x57, B}, {0x58, H}, {0x59, B}, {0x5A, B}, {0x5B, B}, {0x5C, B}, {0x5D, H}, {0x5E, C},
    {0x5F, C}, {0x60, B}, {0x61, B}, {0x62, B}, {0x64, C}, {0x65, C}, {0x66, B}, {0x67, B},
    {0x68, B}, {0x69, B}, {0x6A, B}, {0x6B, H}, {0x6C, H}, {0x6D, C}, {0x6E, H}, {0x6F, H},
    {0x70, B}, {0x71, H}, {0x72, H}, {0x73, H}, {0x74, H}, {0x76, H}, {0x77, H}, {0x78, B},
    {0x79, H}, {0x7A, B}, {0x7B, B}, {0x7C, B}, {0x7D, B}, {0x7E, H}, {0x7F, C}, {0x80, H},
    {0x81, H}, {0x82, H}, {0x83, B}, {0x84, H}, {0x85, H}, {0x86, H}, {0x87, H}, {0x88, H},
    {0x89, H}, {0x8A, H}, {0x8B, H},
};

// The smallest inbound length of each type is the shortest form the host writes, from the host's
// own layouts. The one exception is ResCharSelect, whose handler takes every length because a
// wrong one ends the program.
TEST(DispatchTable, EveryTypeCodeAndItsLength) {
    ASSERT_EQ(std::size(kCodes), 107u);
    ASSERT_EQ(HostMessageTypes().size(), 107u);
    for (const CodeRow& row : kCodes) {
        const HostMessageType* type = FindHostMessageType(row.code);
        ASSERT_NE(type, nullptr) << int(row.code);
        EXPECT_EQ(type->code, row.code);
        EXPECT_EQ(type->direction, row.direction) << int(row.code);
        const size_t shortest = host::ShortestHostForm(row.code);
        if (row.direction == C) {
            EXPECT_NE(type->outName, nullptr);
            EXPECT_EQ(shortest, 0u) << type->outName;
        } else {
            ASSERT_NE(type->inName, nullptr) << int(row.code);
            EXPECT_FALSE(type->exact) << type->inName;
            EXPECT_EQ(type->minLength, row.code == 0x29 ? 1u : shortest) << type->inName;
        }
        if (row.direction != H) {
            EXPECT_NE(type->outName, nullptr) << int(row.code);
        }
    }
    for (int code = 0; code < 256; ++code) {
        if (std::any_of(std::begin(kCodes), std::end(kCodes),
                        [&](const CodeRow& r) { return r.code == code; }))
            continue;
        EXPECT_EQ(FindHostMessageType(uint8_t(code)), nullptr) << code;
        EXPECT_EQ(host::ShortestHostForm(uint8_t(code)), 0u) << code;
    }
    // The host's names are the table's.
    for (const host::MessageForm& form : host::HostMessageForms())
        EXPECT_STREQ(FindHostMessageType(form.code)->inName, form.name) << form.form;
}

// A claim names an inbound type once, with a handler; anything else ends the program at once.
TEST(DispatchClaims, ClaimedTypesReachTheirHandlerAndFaultyClaimsEndTheProgram) {
    static std::vector<int> seen;
    const HostMessageClaim claims[] = {
        {0x10, [](const uint8_t*, int length) { seen.push_back(length); }},
        {0x21, [](const uint8_t* payload, int) { seen.push_back(-payload[1]); }}, // both ways
    };
    ClaimHostMessages(claims);
    EXPECT_NE(ClaimedHostMessageHandler(0x10), nullptr);
    EXPECT_EQ(ClaimedHostMessageHandler(0x0F), nullptr);
    EXPECT_EQ(ClaimedHostMessageHandler(0x03), nullptr);
    const Bytes leave = {0x10, 1, 2, 3}, exit = {0x21, 9, 0}, enter(40, 0x0F);
    DispatchHostMessage(leave.data(), 4);
    DispatchHostMessage(exit.data(), 3);
    DispatchHostMessage(enter.data(), 40); // nobody claimed it: dropped
    EXPECT_EQ(seen, (std::vector<int>{4, -9}));

    const auto claim = [](uint8_t code, HostMessageHandler handler) {
        const HostMessageClaim one[] = {{code, handler}};
        ClaimHostMessages(one);
    };
    const HostMessageHandler any = [](const uint8_t*, int) {};
    EXPECT_DEATH(claim(0x10, any), "0x10 claimed twice");
    EXPECT_DEATH(claim(0x26, any), "0x26 is never sent by the host");
    EXPECT_DEATH(claim(0x03, any), "0x03 is not a message type");
    EXPECT_DEATH(claim(0x0F, nullptr), "0x0F claimed without a handler");
}

// The link's own claim is made once for the test program (link_test.cpp).
TEST(Dispatch, LoginAnswer) {
    struct Case {
        Bytes message;
        int32_t result;
        int32_t index;
    };
    const Case cases[] = {
        {{0x01, 0, 9, 9, 12, 0}, 0, 12},            // exactly 6 bytes
        {{0x01, 0, 0, 0, 209, 0, 1, 2, 3}, 0, 209}, // longer
        {{0x01, 0, 0, 0, 210, 0}, kLoginResultBadAnswer, -1},
        {{0x01, 0, 0, 0, 0xFF, 0xFF}, kLoginResultBadAnswer, -1},
        {{0x01, 0}, kLoginResultBadAnswer, -1}, // no index at all
        {{0x01, 2, 0, 0, 5, 0}, 2, -1},         // a refusal keeps the index
        {{0x01, 7}, 7, -1},
    };
    for (const Case& c : cases) {
        g_ownPlayerIndex = -1;
        g_loginResult = -1;
        g_connectResult = 99;
        g_connectPending = 1;
        DispatchHostMessage(c.message.data(), static_cast<int>(c.message.size()));
        EXPECT_EQ(g_loginResult, c.result) << c.message.size();
        EXPECT_EQ(g_connectResult, c.result);
        EXPECT_EQ(g_connectPending, 0);
        EXPECT_EQ(g_ownPlayerIndex, c.index);
    }
}

TEST(Dispatch, LittleEndianReaders) {
    const uint8_t bytes[] = {0x11, 0xFE, 0xFF, 0x7F, 0x80};
    EXPECT_EQ(ReadU16LE(bytes + 1), 0xFFFE);
    EXPECT_EQ(ReadI16LE(bytes + 1), -2);
    EXPECT_EQ(ReadU32LE(bytes + 1), 0x807FFFFEu);
    EXPECT_EQ(ReadI32LE(bytes + 1), static_cast<int32_t>(0x807FFFFEu));
}

} // namespace
