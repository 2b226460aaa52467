/*
 * Runs the Winsock-style client calls against real loopback sockets held by the test and checks
 * the notices that come back as window messages. RecorderProc stores what reaches the window in
 * g_recorded, and the fixture decodes event and error from there when asked. Connection tests go
 * through Connect, act on the server's descriptor with plain POSIX calls, then pump messages until
 * the expected notice has been counted. The recording and the hook are globals, so SetUp resets
 * both before the window is made. Lookup tests use the same window but wait for a single reply
 * message.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/winsock.h"
#include "recorder.h"

namespace {

constexpr UINT kNotice = WM_USER + 3;
// Virtual milliseconds; an idle wait with no timer takes about as long in real time.
constexpr std::uint64_t kBound = 5000;

// A listening socket of the test on its own loopback address.
struct Listener {
    int fd = -1;
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
    explicit Listener(std::uint32_t address) : ip(address) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(ip);
        // Port 0 asks the system for a free port; getsockname reads the chosen number back, and it
        // is kept in host byte order, as ip is.
        a.sin_port = 0;
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << errno;
        EXPECT_EQ(::listen(fd, 4), 0);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() {
        if (fd >= 0) ::close(fd);
    }
    // Waits (really) for the client's connection, at most two seconds.
    int Accept() {
        pollfd p{fd, POLLIN, 0};
        // A timeout gives 0 and a failure -1; both become -1 here, so a client that never connects
        // cannot leave the test stuck in accept.
        if (::poll(&p, 1, 2000) != 1) return -1;
        return ::accept(fd, nullptr, nullptr);
    }
};

// The two halves of a notice's lParam: the FD_ event and its error code, 0 on success.
struct Notice {
    WORD event;
    WORD error;
};

class WinSockets : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Install();
        g_recorded.clear();
        g_onMessage = nullptr;
        window = MakeRecorderWindow();
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    }
    void TearDown() override {
        // Hooks set by the tests capture their locals by reference, and those are gone by now, so
        // the hook goes before anything else is torn down.
        g_onMessage = nullptr;
        for (int fd : serverFds) ::close(fd);
        WSACleanup();
    }
    // Decodes g_recorded afresh on each call, in order of arrival, and skips messages with other
    // numbers.
    std::vector<Notice> Notices() const {
        std::vector<Notice> out;
        for (auto& r : g_recorded)
            if (r.message == kNotice)
                out.push_back({WSAGETSELECTEVENT(r.lParam), WSAGETSELECTERROR(r.lParam)});
        return out;
    }
    size_t CountEvent(WORD event) const {
        size_t n = 0;
        for (auto& x : Notices()) n += x.event == event;
        return n;
    }
    // The count is a total since SetUp, not a number of further notices: to wait for a second
    // FD_CLOSE, pass 2.
    bool RunUntilEvent(WORD event, size_t count = 1) {
        return headless::RunUntil([&] { return CountEvent(event) >= count; }, kBound);
    }
    // A connected client socket (notices for `events`) and the server's end.
    SOCKET Connect(Listener& l, long events, int* serverFd) {
        SOCKET s = WsSocket();
        EXPECT_NE(s, INVALID_SOCKET);
        // FD_CONNECT is added to the caller's events because the wait at the end of this function
        // depends on that notice.
        EXPECT_EQ(WSAAsyncSelect(s, window, kNotice, events | FD_CONNECT), 0);
        const int r = WsConnect(s, l.ip, l.port);
        // A non-blocking connect may finish at once or still be under way; the notice reports the
        // outcome in both cases.
        EXPECT_TRUE(r == 0 || WSAGetLastError() == WSAEWOULDBLOCK) << WSAGetLastError();
        *serverFd = l.Accept();
        EXPECT_GE(*serverFd, 0);
        serverFds.push_back(*serverFd);
        EXPECT_TRUE(RunUntilEvent(FD_CONNECT));
        return s;
    }
    HWND window = nullptr;
    // Server ends that TearDown closes. A test that closes one itself must clear the list, or the
    // same number would be closed twice and might by then belong to another file.
    std::vector<int> serverFds;
};

TEST_F(WinSockets, ConnectNoticeThenWriteNotice) {
    Listener l(0x7F000011);
    int server;
    SOCKET s = Connect(l, FD_READ | FD_WRITE | FD_CLOSE, &server);
    auto n = Notices();
    ASSERT_GE(n.size(), 1u);
    EXPECT_EQ(n[0].event, FD_CONNECT);
    EXPECT_EQ(n[0].error, 0);
    // The first FD_WRITE needs no earlier send: it tells the client that it may begin.
    EXPECT_TRUE(RunUntilEvent(FD_WRITE));
    EXPECT_EQ(WsSend(s, "hi", 2), 2);
    char buf[4];
    pollfd p{server, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    EXPECT_EQ(::recv(server, buf, sizeof buf, 0), 2);
    closesocket(s);
}

TEST_F(WinSockets, ReadNoticesRepeatUntilTheDataIsDrained) {
    Listener l(0x7F000012);
    int server;
    SOCKET s = Connect(l, FD_READ | FD_CLOSE, &server);
    int total = 0;
    bool reading = false;
    g_onMessage = [&](HWND, UINT m, WPARAM w, LPARAM lp) {
        // While reading is false the data stays untouched, yet the notice is counted, since
        // RecorderProc records before it calls the hook.
        if (m != kNotice || WSAGETSELECTEVENT(lp) != FD_READ || !reading) return;
        char buf[10];
        const int n = WsRecv(static_cast<SOCKET>(w), buf, sizeof buf);
        if (n > 0) total += n;
    };
    // Unread data makes exactly one notice, however long nobody reads.
    ASSERT_EQ(::send(server, std::string(100, 'x').data(), 100, 0), 100);
    EXPECT_TRUE(RunUntilEvent(FD_READ));
    headless::RunFor(300);
    EXPECT_EQ(CountEvent(FD_READ), 1u);
    // Reading 10 bytes per notice: a new notice follows each read while data remains.
    reading = true;
    char buf[10];
    total += WsRecv(s, buf, sizeof buf);
    EXPECT_TRUE(headless::RunUntil([&] { return total == 100; }, kBound));
    // Leaves time for a surplus notice to show up before the counts are checked.
    headless::RunFor(300);
    EXPECT_EQ(total, 100);
    // 100 bytes in steps of 10: the send brings notice 1, the direct read above leaves 90 and
    // brings notice 2, and the hook's reads bring notices 3 to 10. The tenth read empties the
    // socket, so no eleventh follows.
    EXPECT_EQ(CountEvent(FD_READ), 10u);
    EXPECT_EQ(CountEvent(FD_CLOSE), 0u);
    closesocket(s);
}

TEST_F(WinSockets, OrderlyCloseComesAfterTheDataWithErrorZero) {
    Listener l(0x7F000013);
    int server;
    SOCKET s = Connect(l, FD_READ | FD_CLOSE, &server);
    std::string got;
    g_onMessage = [&](HWND, UINT m, WPARAM w, LPARAM lp) {
        if (m != kNotice || WSAGETSELECTEVENT(lp) != FD_READ) return;
        char buf[64];
        const int n = WsRecv(static_cast<SOCKET>(w), buf, sizeof buf);
        if (n > 0) got.append(buf, static_cast<size_t>(n));
    };
    ::send(server, "abc", 3, 0);
    ::shutdown(server, SHUT_WR);
    ASSERT_TRUE(RunUntilEvent(FD_CLOSE));
    headless::RunFor(200);
    EXPECT_EQ(got, "abc");
    auto n = Notices();
    // The shutdown follows the send at once, so data and end of stream can be pending together;
    // the close must still be the last notice.
    EXPECT_EQ(n.back().event, FD_CLOSE);
    EXPECT_EQ(n.back().error, 0);
    EXPECT_EQ(CountEvent(FD_CLOSE), 1u);
    closesocket(s);
}

TEST_F(WinSockets, CloseIsNoticedWithoutReadEventsAndByANewRegistration) {
    Listener l(0x7F000014);
    int server;
    // The connecting dialog asks for connect and close only.
    SOCKET s = Connect(l, FD_CLOSE, &server);
    ::send(server, "unread", 6, 0);
    ::close(server);
    serverFds.clear();
    ASSERT_TRUE(RunUntilEvent(FD_CLOSE));
    // The main window asks again, and must learn of the close too.
    WSAAsyncSelect(s, window, kNotice, FD_READ | FD_CLOSE);
    // One FD_CLOSE is already counted, so the total must reach 2. No hook reads the six bytes, and
    // they must not hold the close back.
    EXPECT_TRUE(RunUntilEvent(FD_CLOSE, 2));
    closesocket(s);
}

TEST_F(WinSockets, ResetIsACloseWithConnectionReset) {
    Listener l(0x7F000015);
    int server;
    SOCKET s = Connect(l, FD_READ | FD_CLOSE, &server);
    // Linger switched on with a time of 0 makes close send a reset instead of an orderly end.
    linger lg{1, 0};
    ::setsockopt(server, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    ::close(server);
    serverFds.clear();
    ASSERT_TRUE(RunUntilEvent(FD_CLOSE));
    EXPECT_EQ(Notices().back().error, WSAECONNRESET);
    EXPECT_EQ(CountEvent(FD_CLOSE), 1u);
    closesocket(s);
}

TEST_F(WinSockets, RefusedConnectIsReportedAsAConnectNotice) {
    std::uint16_t port;
    {
        // Lives just long enough to be given a port; its destructor then frees that port for the
        // refused connect.
        Listener gone(0x7F000016);
        port = gone.port;
    } // closed: nobody listens on it now
    SOCKET s = WsSocket();
    WSAAsyncSelect(s, window, kNotice, FD_CONNECT | FD_CLOSE);
    const int r = WsConnect(s, 0x7F000016, port);
    EXPECT_EQ(r, SOCKET_ERROR);
    const int immediate = WSAGetLastError();
    EXPECT_TRUE(immediate == WSAEWOULDBLOCK || immediate == WSAECONNREFUSED) << immediate;
    ASSERT_TRUE(RunUntilEvent(FD_CONNECT));
    EXPECT_EQ(Notices()[0].error, WSAECONNREFUSED);
    headless::RunFor(200);
    EXPECT_EQ(Notices().size(), 1u); // no close after a failed connect
    closesocket(s);
}

TEST_F(WinSockets, WouldBlockThenWriteNoticeWhenTheBufferDrains) {
    Listener l(0x7F000017);
    int server;
    SOCKET s = Connect(l, FD_READ | FD_WRITE | FD_CLOSE, &server);
    ASSERT_TRUE(RunUntilEvent(FD_WRITE));
    const std::string chunk(65536, 'z');
    long sent = 0;
    int error = 0;
    // Offers at most 2000 x 65536 = 131072000 bytes while the server reads nothing, so the loop
    // ends even if no send is refused.
    for (int i = 0; i < 2000; ++i) {
        const int n = WsSend(s, chunk.data(), static_cast<int>(chunk.size()));
        if (n == SOCKET_ERROR) {
            error = WSAGetLastError();
            break;
        }
        sent += n;
    }
    ASSERT_EQ(error, WSAEWOULDBLOCK);
    // The server drains while the client waits.
    ::fcntl(server, F_SETFL, O_NONBLOCK);
    long drained = 0;
    // One thread plays both sides, so the server reads from inside the client's wait. O_NONBLOCK
    // makes recv return -1 once nothing is left, which gives control back to the pump.
    headless::OnIdle([&] {
        char buf[65536];
        ssize_t n;
        while ((n = ::recv(server, buf, sizeof buf, 0)) > 0) drained += n;
    });
    EXPECT_TRUE(RunUntilEvent(FD_WRITE, 2));
    // The callback refers to locals of this test and must be gone before they are.
    headless::OnIdle(nullptr);
    EXPECT_GT(drained, 0);
    EXPECT_GT(sent, 0);
    closesocket(s);
}

TEST_F(WinSockets, CallsOnUnknownSocketsFailWithoutTouchingOtherDescriptors) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    char b = 0;
    // A live descriptor of the process, but not one that WsSocket handed out.
    EXPECT_EQ(WsRecv(fds[0], &b, 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(closesocket(fds[0]), SOCKET_ERROR);
    // Writing to a pipe succeeds only while its read end is open, which shows that closesocket
    // left it alone.
    EXPECT_EQ(::write(fds[1], "k", 1), 1); // still open
    ::close(fds[0]);
    ::close(fds[1]);
    SOCKET s = WsSocket();
    // The socket is not connected, so these codes show that the arguments are checked before the
    // connection state.
    EXPECT_EQ(WsSend(s, nullptr, 5), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(WsRecv(s, &b, -1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    closesocket(s);
}

// Catches lookup replies: WM_USER + 1 brings the task handle in wParam and the error in lParam. A
// later reply overwrites an earlier one, so a test with two lookups resets result in between.
class WinLookup : public WinSockets {
protected:
    struct Result {
        bool done = false;
        WPARAM task = 0;
        LPARAM reply = 0;
    } result;
    void SetUp() override {
        // Must come first, because the base SetUp clears g_onMessage.
        WinSockets::SetUp();
        g_onMessage = [this](HWND, UINT m, WPARAM w, LPARAM lp) {
            if (m == WM_USER + 1) result = {true, w, lp};
        };
    }
};

TEST_F(WinLookup, LocalhostResolvesIntoTheBuffer) {
    alignas(WsHostEntry) char buffer[1024] = {};
    HANDLE task = WSAAsyncGetHostByName(window, WM_USER + 1, "localhost", buffer, sizeof buffer);
    ASSERT_NE(task, nullptr);
    ASSERT_TRUE(headless::RunUntil([&] { return result.done; }, kBound));
    EXPECT_EQ(result.task, reinterpret_cast<WPARAM>(task));
    EXPECT_EQ(WSAGETASYNCERROR(result.reply), 0);
    WsHostEntry entry;
    std::memcpy(&entry, buffer, sizeof entry);
    ASSERT_GE(entry.addressCount, 1u);
    // Addresses are in host byte order, so the top byte of a loopback address is 127.
    EXPECT_EQ(entry.addresses[0] >> 24, 127u);
    EXPECT_STREQ(entry.name, "localhost");
}

TEST_F(WinLookup, UnknownNamesAndShortBuffersPostAnError) {
    char buffer[1024] = {};
    ASSERT_NE(
        WSAAsyncGetHostByName(window, WM_USER + 1, "no-such-host.invalid", buffer, sizeof buffer),
        nullptr);
    ASSERT_TRUE(headless::RunUntil([&] { return result.done; }, kBound));
    const int error = WSAGETASYNCERROR(result.reply);
    // Which code arrives depends on the resolver the machine uses.
    EXPECT_TRUE(error == WSAHOST_NOT_FOUND || error == WSATRY_AGAIN || error == WSANO_DATA)
        << error;
    EXPECT_EQ(buffer[0], 0);

    result = {};
    // Too small for a result, yet the call still returns a task: the shortage is told in the
    // posted reply.
    char tiny[8] = {};
    ASSERT_NE(WSAAsyncGetHostByName(window, WM_USER + 1, "127.0.0.1", tiny, sizeof tiny), nullptr);
    ASSERT_TRUE(headless::RunUntil([&] { return result.done; }, kBound));
    EXPECT_EQ(WSAGETASYNCERROR(result.reply), WSAENOBUFS);
    EXPECT_EQ(tiny[0], 0);
}

TEST_F(WinLookup, CancelledLookupNeitherWritesNorPosts) {
    char buffer[1024] = {};
    HANDLE task = WSAAsyncGetHostByName(window, WM_USER + 1, "localhost", buffer, sizeof buffer);
    ASSERT_NE(task, nullptr);
    // The lookup may finish before the cancel; then there is nothing left to check.
    if (WSACancelAsyncRequest(task) != 0) GTEST_SKIP() << "finished before it was cancelled";
    headless::RunFor(500);
    EXPECT_FALSE(result.done);
    EXPECT_EQ(buffer[0], 0);
}

} // namespace
