// The dispatcher: the table of every type code with its length rule, the owners' claims of the
// types, and the link's own login answer.
#include "link/dispatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/char_record.h"
#include "common/login_state.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Minimum inbound lengths, from the layouts of the host's messages (type byte included).
// 0 marks a type the client only sends.
struct LengthRule {
    uint8_t code;
    uint16_t min;
};
const LengthRule kRules[] = {
    {0x00, 7},  {0x01, 2},   {0x02, 3},   {0x0F, 33}, {0x10, 3},    {0x17, 2},  {0x1A, 0},
    {0x1B, 3},  {0x1C, 776}, {0x1D, 0},   {0x1E, 2},  {0x1F, 30},   {0x20, 4},  {0x21, 3},
    {0x26, 0},  {0x27, 2},   {0x28, 2},   {0x29, 1},  {0x2A, 0},    {0x2B, 2},  {0x2D, 0},
    {0x2F, 6},  {0x30, 0},   {0x32, 0},   {0x33, 0},  {0x34, 9},    {0x36, 2},  {0x37, 5},
    {0x38, 6},  {0x39, 2},   {0x3B, 2},   {0x3C, 0},  {0x3E, 1445}, {0x3F, 5},  {0x40, 5},
    {0x41, 3},  {0x42, 3},   {0x43, 22},  {0x44, 5},  {0x45, 1},    {0x46, 3},  {0x47, 7},
    {0x48, 64}, {0x49, 9},   {0x4B, 0},   {0x4C, 43}, {0x4D, 16},   {0x4E, 8},  {0x4F, 3},
    {0x50, 2},  {0x51, 1},   {0x52, 11},  {0x53, 4},  {0x54, 5},    {0x55, 0},  {0x56, 2},
    {0x57, 2},  {0x58, 21},  {0x59, 2},   {0x5A, 2},  {0x5B, 7},    {0x5C, 1},  {0x5D, 21},
    {0x5E, 0},  {0x5F, 0},   {0x60, 33},  {0x61, 6},  {0x62, 5},    {0x64, 0},  {0x65, 0},
    {0x66, 6},  {0x67, 6},   {0x68, 23},  {0x69, 3},  {0x6A, 3},    {0x6B, 27}, {0x6C, 7},
    {0x6D, 0},  {0x6E, 25},  {0x6F, 2},   {0x70, 11}, {0x71, 5},    {0x72, 7},  {0x73, 9},
    {0x74, 1},  {0x76, 188}, {0x77, 4},   {0x78, 2},  {0x79, 7},    {0x7A, 2},  {0x7B, 7},
    {0x7C, 4},  {0x7D, 4},   {0x7E, 5},   {0x7F, 0},  {0x80, 6},    {0x81, 6},  {0x82, 6},
    {0x83, 6},  {0x84, 2},   {0x85, 226}, {0x86, 4},  {0x87, 3},    {0x88, 7},  {0x89, 10},
    {0x8A, 4},  {0x8B, 3},
};

TEST(DispatchTable, EveryTypeCodeAndItsLength) {
    ASSERT_EQ(std::size(kRules), 107u);
    ASSERT_EQ(HostMessageTypes().size(), 107u);
    for (const LengthRule& rule : kRules) {
        const HostMessageType* type = FindHostMessageType(rule.code);
        ASSERT_NE(type, nullptr) << int(rule.code);
        EXPECT_EQ(type->code, rule.code);
        if (rule.min == 0) {
            EXPECT_EQ(type->direction, HostDirection::ToHost) << int(rule.code);
            EXPECT_NE(type->outName, nullptr);
        } else {
            EXPECT_NE(type->direction, HostDirection::ToHost) << int(rule.code);
            EXPECT_EQ(type->minLength, rule.min) << type->inName;
            EXPECT_NE(type->inName, nullptr);
        }
    }
    for (int code : {0x03, 0x75, 0x8C, 0xC8, 0xFF}) EXPECT_EQ(FindHostMessageType(code), nullptr);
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
