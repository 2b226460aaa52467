// The link's frames against the host's independent codec, the receive state machine across
// reads, every fatal text, and the real link over loopback TCP.
#include "link/vqlink.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/login_state.h"
#include "common/program.h"
#include "host/frame_codec.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "link_support.h"
#include "toolkit/util/util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What the frames delivered: the text of the last TextMsg, kept as the shell's handler keeps it
// (at most 999 characters).
char g_hostText[1000] = {};

void KeepText(const uint8_t* payload, int length) {
    std::fill(std::begin(g_hostText), std::end(g_hostText), '\0');
    const int limit = std::min(length - 2, static_cast<int>(sizeof g_hostText) - 1);
    for (int i = 0; i < limit && payload[2 + i] != 0; ++i)
        g_hostText[i] = static_cast<char>(payload[2 + i]);
}

// The link's own claim and the probe, once in the process before any case runs.
class LinkClaims : public ::testing::Environment {
public:
    void SetUp() override {
        RegisterLinkHostMessages();
        static constexpr HostMessageClaim kClaims[] = {{0x02, KeepText}};
        ClaimHostMessages(kClaims);
    }
};
[[maybe_unused]] ::testing::Environment* const kLinkClaims =
    ::testing::AddGlobalTestEnvironment(new LinkClaims);

// A TextMsg of n bytes in all whose text is a run of one letter, NUL last.
Bytes TextMessage(size_t n, char letter = 'a') {
    Bytes m(n, static_cast<uint8_t>(letter));
    m[0] = 0x02;
    m[1] = 7;
    m[n - 1] = 0;
    return m;
}

// A payload whose CRC holds `byte` in its high or low half.
Bytes PayloadWithCrcByte(uint8_t byte, bool high) {
    for (uint32_t i = 0;; ++i) {
        const Bytes p = {0x02,
                         7,
                         static_cast<uint8_t>('A' + i % 26),
                         static_cast<uint8_t>('A' + i / 26 % 26),
                         static_cast<uint8_t>('A' + i / 676 % 26),
                         0};
        const uint16_t crc = host::XmodemCrc(p);
        if ((high ? crc >> 8 : crc & 0xFF) == byte) return p;
    }
}

void ResetExit() {
    g_exitMessage = nullptr;
    g_hostText[0] = '\0';
}

void Feed(const Bytes& bytes) { g_link.Feed(bytes); }

TEST(LinkFrames, OutboundMatchesHostCodec) {
    std::vector<Bytes> payloads = {{0x28},
                                   TextMessage(254),
                                   TextMessage(255),
                                   TextMessage(40000),
                                   {0x7F, 0xE0, 0xC0, 0x00, 0x01, 0x02, 0xFF}};
    for (uint8_t special : {0x7F, 0xE0, 0xC0})
        for (bool high : {true, false}) payloads.push_back(PayloadWithCrcByte(special, high));
    // Escapes at every offset of the link's blocks.
    Bytes mixed(400);
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] =
            i % 5 == 0 ? std::array<uint8_t, 3>{0x7F, 0xE0, 0xC0}[i % 3] : static_cast<uint8_t>(i);
    payloads.push_back(mixed);
    // Lengths whose length bytes need escaping: 0x7F and 0xE0 long, and 0xC0 + 256.
    payloads.push_back(TextMessage(0x7F));
    payloads.push_back(TextMessage(0xE0));
    payloads.push_back(TextMessage(0xC0 + 0x100));
    uint8_t sequence = 0;
    for (const Bytes& p : payloads) {
        g_link.Send(p.data(), static_cast<int>(p.size()));
        const auto span = g_link.LastFrame();
        EXPECT_EQ(Bytes(span.begin(), span.end()), host::EncodeFrame(sequence, p)) << p.size();
        ++sequence;
    }
    // The long form of 255 is FF FF 00.
    const Bytes p255 = TextMessage(255);
    g_link.Send(p255.data(), 255);
    const auto frame = g_link.LastFrame();
    EXPECT_EQ(frame[2], 0xFF);
    EXPECT_EQ(frame[3], 0xFF);
    EXPECT_EQ(frame[4], 0x00);
    // Nothing for an empty message, and the sequence does not move.
    g_link.Send(p255.data(), 0);
    EXPECT_EQ(g_link.LastFrame()[1], sequence);
}

TEST(LinkFrames, InboundFromHostCodec) {
    struct Case {
        size_t length;
        size_t shown;
    };
    uint8_t sequence = 0;
    ResetExit();
    // An empty payload is a good frame that carries nothing; its number counts.
    Feed(host::EncodeFrame(sequence++, {}));
    for (const Case& c : {Case{3, 0}, Case{254, 251}, Case{255, 252}, Case{40000, 999}}) {
        g_hostText[0] = 'z';
        Feed(host::EncodeFrame(sequence++, TextMessage(c.length)));
        EXPECT_EQ(std::strlen(g_hostText), c.shown) << c.length;
    }
    for (uint8_t special : {0x7F, 0xE0, 0xC0})
        for (bool high : {true, false}) {
            g_hostText[0] = 'z';
            Feed(host::EncodeFrame(sequence++, PayloadWithCrcByte(special, high)));
            EXPECT_EQ(std::strlen(g_hostText), 3u);
        }
    EXPECT_EQ(g_exitMessage, nullptr);
    EXPECT_EQ(g_link.ReceiveState(), 0);
}

TEST(LinkFrames, TwoFramesInOneReadAndOneFrameOverThree) {
    ResetExit();
    Bytes both = host::EncodeFrame(0, TextMessage(10, 'a'));
    const Bytes second = host::EncodeFrame(1, TextMessage(20, 'b'));
    both.insert(both.end(), second.begin(), second.end());
    Feed(both);
    EXPECT_STREQ(g_hostText, std::string(17, 'b').c_str()) << "both dispatched, in order";

    const Bytes frame = host::EncodeFrame(2, TextMessage(600, 'c'));
    const size_t a = 1, b = 300;
    g_hostText[0] = '\0';
    g_link.Feed(std::span(frame).subspan(0, a));
    g_link.Feed(std::span(frame).subspan(a, b - a));
    EXPECT_EQ(g_hostText[0], '\0');
    EXPECT_EQ(g_link.ReceiveState(), 1);
    g_link.Feed(std::span(frame).subspan(b));
    EXPECT_EQ(std::strlen(g_hostText), 597u);

    // A split right after an escape byte.
    const Bytes escaped = host::EncodeFrame(3, PayloadWithCrcByte(0xE0, false));
    size_t dle = 1;
    while (escaped[dle] != 0xC0) ++dle;
    g_link.Feed(std::span(escaped).subspan(0, dle + 1));
    EXPECT_EQ(g_link.ReceiveState(), 2);
    g_link.Feed(std::span(escaped).subspan(dle + 1));
    EXPECT_EQ(g_exitMessage, nullptr);
}

// Escaped bytes at every offset of the link's 16- and 32-byte blocks, in reads of every size
// from 1 to 70 bytes, so escapes and blocks are cut by the ends of reads at every place.
TEST(LinkFrames, EscapesAtEveryPlaceInReadsOfEverySize) {
    ResetExit();
    std::string text;
    const char specials[] = {'\x7F', '\xE0', '\xC0'};
    for (int i = 0; i < 400; ++i)
        text.push_back(i % 7 == 0 || i % 11 == 0 ? specials[i % 3]
                                                 : static_cast<char>('a' + i % 26));
    Bytes payload = {0x02, 7};
    payload.insert(payload.end(), text.begin(), text.end());
    payload.push_back(0);
    uint8_t sequence = 0;
    for (size_t read = 1; read <= 70; ++read) {
        const Bytes wire = host::EncodeFrame(sequence++, payload);
        g_hostText[0] = '\0';
        for (size_t at = 0; at < wire.size(); at += read)
            g_link.Feed(std::span(wire).subspan(at, std::min(read, wire.size() - at)));
        ASSERT_EQ(std::string(g_hostText), text) << "reads of " << read;
    }
    EXPECT_EQ(g_exitMessage, nullptr);
}

TEST(LinkFrames, SequenceWrapsAfter255) {
    ResetExit();
    for (int i = 0; i < 600; ++i) {
        Feed(host::EncodeFrame(static_cast<uint8_t>(i),
                               TextMessage(5, static_cast<char>('a' + i % 26))));
        ASSERT_EQ(g_hostText[0], 'a' + i % 26) << i;
    }
    EXPECT_EQ(g_exitMessage, nullptr);
}

struct FatalCase {
    const char* name;
    Bytes bytes;
    const char* text;
};

Bytes Frame(Bytes body) {
    Bytes wire;
    wire.reserve(body.size() + 2);
    wire.push_back(0x7F);
    wire.insert(wire.end(), body.begin(), body.end());
    wire.push_back(0xE0);
    return wire;
}

Bytes WithTail(Bytes bytes, uint8_t start, size_t plain) {
    bytes.push_back(start);
    bytes.insert(bytes.end(), plain, 0x41);
    return bytes;
}

TEST(LinkFrames, EveryCommErrorText) {
    const Bytes good = TextMessage(5);
    const uint16_t crc = host::XmodemCrc(good);
    Bytes badCrc = host::EncodeFrame(0, good);
    badCrc[badCrc.size() - 2] ^= 0x01;
    Bytes oversized = {0x7F};
    oversized.insert(oversized.end(), kLinkBufferSize + 1, 0x41);
    const std::vector<FatalCase> cases = {
        {"stray byte", {0x41}, "Comm Error: Broken Frame"},
        {"end byte between frames", {0xE0}, "Comm Error: Broken Frame"},
        {"oversized", oversized, "Comm Error: Oversized Packet"},
        {"start inside", {0x7F, 0x00, 0x7F}, "Comm Error: Framing Error"},
        {"bad escape", {0x7F, 0x00, 0xC0, 0x03}, "Comm Error: Erroneous VQC_DLE"},
        {"long form below 255", Frame({0, 0xFF, 5, 0, 1, 2, 3, 4, 5, 0, 0}),
         "Comm Error: Improper Frame Format"},
        {"length too long",
         Frame({0, 6, 0x02, 1, 2, 3, 0, static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)}),
         "Comm Error: Embedded Framing Error"},
        {"empty frame", {0x7F, 0xE0}, "Comm Error: Embedded Framing Error"},
        {"one byte frame", {0x7F, 0x00, 0xE0}, "Comm Error: Embedded Framing Error"},
        {"long form cut short", Frame({0, 0xFF}), "Comm Error: Improper Frame Format"},
        // The same with the start of an unfinished frame behind it in the read: what follows
        // the end byte is not taken for the missing length.
        {"long form cut short, more behind", WithTail(Frame({0, 0xFF}), 0x7F, 20),
         "Comm Error: Improper Frame Format"},
        {"bad CRC", badCrc, "Comm Error: Stream Socket Integretity Failure"},
        {"first sequence 1", host::EncodeFrame(1, good), "Comm Error: TCP Sequencing Failure"},
    };
    for (const FatalCase& c : cases) {
        auto link = std::make_unique<VQLink>();
        ResetExit();
        const int quits = g_quitGameCount;
        link->Feed(c.bytes);
        EXPECT_STREQ(g_exitMessage, c.text) << c.name;
        EXPECT_EQ(g_quitGameCount, quits + 1) << c.name;
        EXPECT_EQ(g_hostText[0], '\0') << c.name;
    }
}

TEST(LinkFrames, ParseErrorStopsTheRead) {
    ResetExit();
    Bytes read = {0x41};
    const Bytes frame = host::EncodeFrame(0, TextMessage(5));
    read.insert(read.end(), frame.begin(), frame.end());
    const int quits = g_quitGameCount;
    Feed(read);
    EXPECT_STREQ(g_exitMessage, "Comm Error: Broken Frame");
    EXPECT_EQ(g_quitGameCount, quits + 1);
    EXPECT_EQ(g_hostText[0], '\0') << "the rest of the read was not parsed";
}

TEST(LinkFrames, DroppedFrameBlocksTheRest) {
    ResetExit();
    Bytes bad = host::EncodeFrame(0, TextMessage(5, 'a'));
    bad[bad.size() - 2] ^= 0x10;
    Bytes read = bad;
    for (uint8_t s : {0, 1}) {
        const Bytes next = host::EncodeFrame(s, TextMessage(5, 'b'));
        read.insert(read.end(), next.begin(), next.end());
    }
    Feed(read);
    // The good frame with sequence 0 after the dropped one is dispatched; the frame-level error
    // does not stop parsing, and the one with sequence 1 then follows in order.
    EXPECT_STREQ(g_hostText, "bb");
    EXPECT_STREQ(g_exitMessage, "Comm Error: Stream Socket Integretity Failure");

    // With the dropped frame's number taken, the later ones fail the sequence test.
    auto link = std::make_unique<VQLink>();
    ResetExit();
    read = host::EncodeFrame(0, TextMessage(5, 'a'));
    Bytes badSeq = host::EncodeFrame(1, TextMessage(5, 'x'));
    badSeq[badSeq.size() - 2] ^= 0x10;
    read.insert(read.end(), badSeq.begin(), badSeq.end());
    const Bytes later = host::EncodeFrame(2, TextMessage(5, 'c'));
    read.insert(read.end(), later.begin(), later.end());
    link->Feed(read);
    EXPECT_STREQ(g_hostText, "aa");
    EXPECT_STREQ(g_exitMessage, "Comm Error: TCP Sequencing Failure");
}

class LinkOverTcp : public linktest::LinkFixture {};

TEST_F(LinkOverTcp, LoginRoundTrip) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    server->On(0x01, [](host::ScriptedHost& h, const host::Message& m) {
        h.Send({0x01, 0, 0, 0, static_cast<uint8_t>(m.payload.size()), 0});
    });
    g_connectPending = 1;
    MVDULogin("", "someone", "secret");
    ASSERT_TRUE(Run([] { return g_connectPending == 0; }));
    EXPECT_EQ(g_loginResult, 0);
    EXPECT_EQ(g_ownPlayerIndex, 41) << "the host saw the 41-byte login";
    EXPECT_TRUE(server->Errors().empty());
}

TEST_F(LinkOverTcp, FramesBothWays) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    // Everything the client sends comes back to it as a text line of the same length.
    server->OnOther([](host::ScriptedHost& h, const host::Message& m) {
        Bytes back = m.payload;
        back[0] = 0x02;
        back[1] = 0;
        back.back() = 0;
        h.Send(back);
    });
    ResetExit();
    for (size_t n : {3u, 254u, 255u, 40000u}) {
        Bytes p = TextMessage(n, 'q');
        p[0] = 0x70; // not a TextMsg, so the host's echo is the only text line
        g_hostText[0] = '\0';
        g_link.Send(p.data(), static_cast<int>(p.size()));
        const size_t shown = std::min<size_t>(n - 3, 999);
        ASSERT_TRUE(Run([&] {
            return std::strlen(g_hostText) == shown && (shown > 0 || server->ReceivedCount() > 0);
        })) << n;
    }
    ASSERT_TRUE(server->WaitForMessages(4, 5000));
    const auto received = server->Received();
    EXPECT_EQ(received[3].payload.size(), 40000u);
    EXPECT_TRUE(server->Errors().empty());
    EXPECT_EQ(g_exitMessage, nullptr);
}

TEST_F(LinkOverTcp, SplitAndJoinedReads) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ResetExit();
    Bytes joined = host::EncodeFrame(0, TextMessage(6, 'a'));
    const Bytes b = host::EncodeFrame(1, TextMessage(8, 'b'));
    joined.insert(joined.end(), b.begin(), b.end());
    server->SendRaw(joined);
    ASSERT_TRUE(Run([] { return g_hostText[0] == 'b'; }));
    const Bytes c = host::EncodeFrame(2, TextMessage(3000, 'c'));
    for (size_t at = 0; at < c.size(); at += 1000) {
        server->SendRaw(std::span(c).subspan(at, std::min<size_t>(1000, c.size() - at)));
        headless::RunFor(5);
    }
    ASSERT_TRUE(Run([] { return g_hostText[0] == 'c'; }));
    EXPECT_EQ(g_exitMessage, nullptr);
}

TEST_F(LinkOverTcp, HostCloseEndsTheGameOnce) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ResetExit();
    const int quits = g_quitGameCount;
    server->CloseClient();
    ASSERT_TRUE(Run([&] { return g_quitGameCount > quits; }));
    EXPECT_STREQ(g_exitMessage, "The server has closed your connection.");
    EXPECT_EQ(g_worldSocket, INVALID_SOCKET);
    headless::RunFor(200);
    EXPECT_EQ(g_quitGameCount, quits + 1);
}

TEST_F(LinkOverTcp, UnsentBytesWaitForTheWritableNotice) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    server->PauseReading(true);
    Bytes p = TextMessage(60000, 'w');
    p[0] = 0x70;
    int frames = 0;
    // Fill the socket until the link has to keep bytes back.
    while (g_link.PendingOutput() == 0 && frames < 2000) {
        g_link.Send(p.data(), static_cast<int>(p.size()));
        ++frames;
    }
    ASSERT_GT(g_link.PendingOutput(), 0u);
    // Later frames queue behind, in order.
    for (int i = 0; i < 3; ++i, ++frames) g_link.Send(p.data(), static_cast<int>(p.size()));
    server->PauseReading(false);
    ASSERT_TRUE(Run([&] {
        return g_link.PendingOutput() == 0 &&
               server->ReceivedCount() == static_cast<size_t>(frames);
    }));
    EXPECT_TRUE(server->Errors().empty()) << server->Errors()[0];
    for (const host::Message& m : server->Received()) ASSERT_EQ(m.payload, p);
    EXPECT_EQ(g_exitMessage, nullptr);
}

// The host answers in real time: however slow it is, virtual time does not run past the answer.
TEST_F(LinkOverTcp, VirtualTimeWaitsForASlowHostAnswer) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ResetExit();
    server->On(0x28, [](host::ScriptedHost& h, const host::Message&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        h.Send(TextMessage(10, 'q'));
    });
    const Bytes p = {0x28};
    g_link.Send(p.data(), 1);
    const uint64_t start = headless::NowMs();
    EXPECT_TRUE(headless::RunUntil([] { return g_hostText[0] == 'q'; }, 100));
    EXPECT_LT(headless::NowMs() - start, 100u);
    EXPECT_EQ(g_exitMessage, nullptr);
}

// A parse error while the connecting dialog is up shows its box, and a modal box dispatches the
// queue (the desktop's does): the host's next frame, arriving while the box is up, is read only
// once the parse that showed the box has returned, and read then.
TEST_F(LinkOverTcp, DataArrivingWhileAParseShowsABoxIsReadAfterTheParse) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ResetExit();
    // The shell's end while the connecting dialog is up: the dialog's box with the exit text.
    SetProgramCalls({.quitGame = [] { MessageBox(nullptr, g_exitMessage, "Error...", MB_OK); }});
    std::string textWhileBoxUp = "box never shown";
    int boxes = 0;
    headless::OnMessageBox([&](const headless::RecordedMessageBox&) {
        if (boxes++ > 0) return IDOK;
        // Sequence 0 again: the dropped frame's number was not recorded.
        server->SendRaw(host::EncodeFrame(0, TextMessage(6, 'b')));
        pollfd p{static_cast<int>(g_link.GetSocket()), POLLIN, 0};
        ::poll(&p, 1, 2000);
        headless::DispatchPending(); // the box's loop: the data's notice is dispatched
        textWhileBoxUp = g_hostText;
        return IDOK;
    });
    // A CRC whose low byte is a plain 0x41, changed to 0x42.
    Bytes bad = host::EncodeFrame(0, PayloadWithCrcByte(0x41, false));
    ASSERT_EQ(bad[bad.size() - 2], 0x41);
    bad[bad.size() - 2] = 0x42;
    server->SendRaw(bad);
    Run([] { return g_hostText[0] == 'b'; });
    SetProgramCalls({});
    ASSERT_GE(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "Comm Error: Stream Socket Integretity Failure");
    EXPECT_EQ(headless::MessageBoxes().size(), 1u) << headless::MessageBoxes().back().text;
    EXPECT_EQ(textWhileBoxUp, "");
    ASSERT_STREQ(g_hostText, "bbb");
    // The frame state is whole: the next frame goes through as well.
    server->SendRaw(host::EncodeFrame(1, TextMessage(5, 'c')));
    ASSERT_TRUE(Run([] { return g_hostText[0] == 'c'; }));
    EXPECT_EQ(headless::MessageBoxes().size(), 1u);
}

TEST_F(LinkOverTcp, SendErrorIsALostConnection) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ResetExit();
    // Stop reading the notices so the close is seen by a send, not by the window.
    WSAAsyncSelect(g_link.GetSocket(), window, 0, 0);
    server->Stop();
    const int quits = g_quitGameCount;
    const Bytes p = {0x28};
    for (int i = 0; i < 200 && g_quitGameCount == quits; ++i) {
        g_link.Send(p.data(), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(g_quitGameCount, quits + 1);
    ASSERT_NE(g_exitMessage, nullptr);
    EXPECT_EQ(std::string(g_exitMessage).rfind("The server", 0) == 0 ||
                  std::string(g_exitMessage).rfind("Winsock", 0) == 0,
              true)
        << g_exitMessage;
    EXPECT_EQ(g_worldSocket, INVALID_SOCKET);
    g_link.Send(p.data(), 1);
    EXPECT_EQ(g_quitGameCount, quits + 1) << "a broken link stays quiet";
}

} // namespace
