// Windows Sockets over POSIX non-blocking sockets. Readiness is turned into the notices of
// WSAAsyncSelect by the wait loops (poll) or a back end's own fd watch; the host look-up runs
// on a worker thread that only posts its result.
#include "platform/net/winsock.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/backend.h"

namespace {

// What is tracked for one descriptor beside the kernel's own state. The armed flags make FD_READ
// and FD_WRITE one-shot: posting the notice clears the flag, and a WsRecv, a WsSend that would
// block or a new registration sets it again. Without them a socket that stays ready would flood
// the window with messages.
struct Socket {
    HWND hwnd = nullptr;
    UINT message = 0;
    long events = 0;
    bool connecting = false;
    bool connected = false;
    bool failed = false;        // a connect that failed: nothing more to watch
    bool connectNotice = false; // an immediate connect result still to be posted
    int connectError = 0;
    bool readArmed = true;
    bool writeArmed = false;
    bool peerClosing = false; // the peer's end was seen; waiting for the data to be read
    bool closed = false;      // FD_CLOSE was due (closeError tells how)
    bool closeReported = false;
    int closeError = 0;
};

// Touched only on the client's thread.
std::map<SOCKET, Socket> g_sockets;
// Calls nest: two successful WSAStartup calls need two WSACleanup calls before the sockets are
// closed.
int g_startups = 0;
thread_local int t_lastError = 0;

int FromErrno(int e) {
    switch (e) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    // Winsock reports a non-blocking connect that has just started as WSAEWOULDBLOCK.
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    // An unlisted errno still becomes a non-zero error, because FinishConnect reads 0 as success.
    default: return WSAENETDOWN;
    }
}

int Fail(int error) {
    t_lastError = error;
    return SOCKET_ERROR;
}

// Null means the descriptor has no entry in g_sockets, which callers report as WSAENOTSOCK. The
// pointer stays valid while other sockets are added or removed, but not past the erase of its own
// entry.
Socket* Find(SOCKET s) {
    auto it = g_sockets.find(s);
    return it == g_sockets.end() ? nullptr : &it->second;
}

// Posts only if a window is registered and asked for this event; true means a message was really
// queued. The event travels in the low word of lParam and the error in the high word.
bool Notify(SOCKET s, const Socket& st, long event, int error) {
    if (!st.hwnd || !(st.events & event)) return false;
    return PostMessage(st.hwnd, st.message, static_cast<WPARAM>(s),
                       WSAMAKESELECTREPLY(static_cast<WORD>(event), static_cast<WORD>(error))) !=
           FALSE;
}

// Reading SO_ERROR also clears it, so the result has to be used the first time; a second call
// would report 0.
int SocketError(SOCKET s) {
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
    return err;
}

// What a one-byte peek says about the read side: >0 data, 0 orderly end, <0 -error (or
// -EAGAIN for nothing).
int PeekState(SOCKET s) {
    char b;
    // MSG_PEEK leaves the byte queued, so the client's next WsRecv still gets it.
    const ssize_t n = recv(s, &b, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) return 1;
    if (n == 0) return 0;
    return -errno;
}

// Only records the close. Posting is left to ReportClose, so a close can be noted when no window
// is registered for it yet.
void MarkClosed(Socket& st, int error) {
    st.closed = true;
    st.closeError = error;
}

// Gives one FD_CLOSE per registration. A close that nobody has asked for stays unreported, and
// goes out once WSAAsyncSelect registers for FD_CLOSE.
bool ReportClose(SOCKET s, Socket& st) {
    if (!st.closed || st.closeReported || !(st.events & FD_CLOSE) || !st.hwnd) return false;
    st.closeReported = true;
    return Notify(s, st, FD_CLOSE, st.closeError);
}

// Settles a connect, whether it ended inside WsConnect or was seen by a later poll. With both
// events registered, a success posts FD_CONNECT first and FD_WRITE second, so the client learns of
// the connection before it is told to send.
bool FinishConnect(SOCKET s, Socket& st, int error) {
    st.connecting = false;
    st.connectError = error;
    bool posted = false;
    if (error == 0) {
        st.connected = true;
        st.writeArmed = true;
    } else {
        st.failed = true;
    }
    if (st.hwnd && (st.events & FD_CONNECT)) {
        posted = Notify(s, st, FD_CONNECT, error);
    } else {
        st.connectNotice = true; // for a later WSAAsyncSelect that asks for it
    }
    if (error == 0 && st.hwnd && (st.events & FD_WRITE)) {
        // This notice uses up the arming; left set, the next poll would post a second FD_WRITE.
        st.writeArmed = false;
        posted = Notify(s, st, FD_WRITE, 0) || posted;
    }
    return posted;
}

// ---- Host look-up tasks -------------------------------------------------------------------

struct LookupTask {
    std::mutex mutex;
    // Also set by the worker once it has posted. The mutex covers both the test of this flag and
    // the write to the caller's buffer, so after a successful cancel the buffer is not touched.
    bool cancelled = false;
};
// Never destroyed: a detached look-up worker may still be finishing while the process exits.
struct LookupTable {
    std::mutex mutex;
    std::map<std::uintptr_t, std::shared_ptr<LookupTask>> tasks;
    std::uintptr_t nextTask = 0;
};
LookupTable& Lookups() {
    static LookupTable* table = new LookupTable;
    return *table;
}

} // namespace

// The major version is in the low byte and the minor in the high byte; anything below 1.1 is
// refused. The error is returned directly and not stored for WSAGetLastError, as in Winsock, and a
// refused call does not count as a start-up.
int WSAStartup(WORD versionRequested, WSADATA* data) {
    const int major = LOBYTE(versionRequested);
    const int minor = HIBYTE(versionRequested);
    if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
    if (data) {
        *data = WSADATA{};
        // Requests above 2.2 are answered with 2.2, others are echoed: 3.0 yields 2.2, 1.1 stays
        // 1.1.
        data->wVersion =
            (major > 2 || (major == 2 && minor > 2)) ? MAKEWORD(2, 2) : versionRequested;
        data->wHighVersion = MAKEWORD(2, 2);
        std::strcpy(data->szDescription, "POSIX sockets");
        std::strcpy(data->szSystemStatus, "Running");
    }
    ++g_startups;
    return 0;
}

int WSACleanup() {
    if (g_startups == 0) return Fail(WSANOTINITIALISED);
    if (--g_startups == 0) {
        // As on Windows, the last clean-up closes what is still open.
        for (auto& [s, st] : g_sockets) ::close(s);
        g_sockets.clear();
    }
    return 0;
}

int WSAGetLastError() { return t_lastError; }
void WSASetLastError(int error) { t_lastError = error; }

SOCKET WsSocket() {
    if (g_startups == 0) return Fail(WSANOTINITIALISED);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Fail(FromErrno(errno));
    const int one = 1;
    // Turns off Nagle's algorithm, so small sends leave at once and do not wait for earlier data
    // to be acknowledged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    g_sockets[fd] = Socket{};
    return fd;
}

int closesocket(SOCKET s) {
    if (!Find(s)) return Fail(WSAENOTSOCK);
    // The entry has to go together with the descriptor: the kernel may hand the same number to the
    // next socket, which must not inherit old state.
    g_sockets.erase(s);
    ::close(s);
    return 0;
}

int WsConnect(SOCKET s, std::uint32_t ipv4, std::uint16_t port) {
    Socket* st = Find(s);
    if (!st) return Fail(WSAENOTSOCK);
    if (st->connected) return Fail(WSAEISCONN);
    if (st->connecting) return Fail(WSAEALREADY);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Address and port arrive in host order and are swapped here; port 80, 0x0050, is stored as
    // the bytes 00 50.
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(ipv4);
    // Clears what an earlier attempt left behind; with failed still set, WatchedPollFds would skip
    // the socket and the new attempt would never finish.
    st->failed = false;
    st->connectNotice = false;
    if (::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
        FinishConnect(s, *st, 0);
        return 0;
    }
    const int e = errno;
    if (e == EINPROGRESS) {
        // The outcome arrives later: WatchedPollFds now waits for POLLOUT, and
        // DeliverSocketReadiness calls FinishConnect.
        st->connecting = true;
        return Fail(WSAEWOULDBLOCK);
    }
    const int error = FromErrno(e);
    FinishConnect(s, *st, error);
    return Fail(error);
}

int WsSend(SOCKET s, const void* data, int length) {
    Socket* st = Find(s);
    if (!st) return Fail(WSAENOTSOCK);
    if (length < 0) return Fail(WSAEINVAL);
    if (length > 0 && !data) return Fail(WSAEFAULT);
    if (st->connecting) return Fail(WSAENOTCONN);
    const ssize_t n =
        ::send(s, data, static_cast<std::size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return static_cast<int>(n);
    const int error = FromErrno(errno);
    // Only a send that would block arms the next FD_WRITE. A short count does not, so a client
    // with data left must send again until it gets WSAEWOULDBLOCK.
    if (error == WSAEWOULDBLOCK) st->writeArmed = true;
    return Fail(error);
}

int WsRecv(SOCKET s, void* buffer, int length) {
    Socket* st = Find(s);
    if (!st) return Fail(WSAENOTSOCK);
    if (length < 0) return Fail(WSAEINVAL);
    if (length > 0 && !buffer) return Fail(WSAEFAULT);
    // Re-arms FD_READ even if this call does not empty the queue: with 100 bytes waiting and room
    // for 60, the other 40 cause a new notice at the next poll.
    st->readArmed = true;
    const ssize_t n = ::recv(s, buffer, static_cast<std::size_t>(length), MSG_DONTWAIT);
    if (n >= 0) return static_cast<int>(n);
    const int error = FromErrno(errno);
    // Keeps the first cause; later failing reads do not overwrite closeError.
    if (error != WSAEWOULDBLOCK && !st->closed) MarkClosed(*st, error);
    return Fail(error);
}

// A new registration replaces the old one whole: asking for FD_READ and then for FD_WRITE leaves
// only FD_WRITE. A null window or no events cancels it, though messages already queued are not
// withdrawn.
int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT message, long events) {
    Socket* st = Find(s);
    if (!st) return Fail(WSAENOTSOCK);
    if (!hwnd || events == 0) {
        st->hwnd = nullptr;
        st->message = 0;
        st->events = 0;
        return 0;
    }
    if (!IsWindow(hwnd)) return Fail(WSAEINVAL);
    st->hwnd = hwnd;
    st->message = message;
    st->events = events;
    // Armed afresh so that data or buffer room that was there before the call is announced to the
    // new window too.
    st->readArmed = true;
    if (st->connected && (events & FD_WRITE)) st->writeArmed = true;
    // A new registration learns of a close that an earlier one was told of.
    st->closeReported = false;
    if (st->connectNotice && (events & FD_CONNECT)) {
        st->connectNotice = false;
        Notify(s, *st, FD_CONNECT, st->connectError);
    }
    return 0;
}

// The result is in host order, as WsConnect expects. inet_pton accepts only the full four-part
// decimal form, and a null ipv4 merely tests the text.
bool WsParseIpv4(const char* text, std::uint32_t* ipv4) {
    if (!text) return false;
    in_addr a{};
    if (inet_pton(AF_INET, text, &a) != 1) return false;
    if (ipv4) *ipv4 = ntohl(a.s_addr);
    return true;
}

// Returns a handle at once; the answer comes as a message with that handle in wParam. The caller
// must keep buffer alive until then or until a cancel has succeeded, since the worker writes
// straight into it.
HANDLE WSAAsyncGetHostByName(HWND hwnd, UINT message, const char* name, char* buffer,
                             int bufferLength) {
    if (!name || !buffer || bufferLength < 0) {
        t_lastError = WSAEFAULT;
        return nullptr;
    }
    // The worker copies the name into this fixed array without a check of its own, so the bound
    // must hold here.
    if (std::strlen(name) >= sizeof(WsHostEntry::name)) {
        t_lastError = WSAEINVAL;
        return nullptr;
    }
    auto task = std::make_shared<LookupTask>();
    std::uintptr_t id;
    {
        std::lock_guard lock(Lookups().mutex);
        // Counting up before use makes the first id 1, so a handle is not mistaken for the null
        // that means failure. The task is entered before the thread starts, or a quick worker
        // could try to erase it too early and leave it behind for good.
        id = ++Lookups().nextTask;
        Lookups().tasks[id] = task;
    }
    // The worker may run after the caller's string is gone, so it gets its own copy.
    std::string host = name;
    const std::size_t capacity = static_cast<std::size_t>(bufferLength);
    try {
        std::thread([task, id, host, hwnd, message, buffer, capacity] {
            WsHostEntry entry;
            std::memcpy(entry.name, host.data(), host.size());
            int error = 0;
            addrinfo hints{};
            // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid; the single
            // socket type avoids getting each address several times.
            hints.ai_family = AF_INET;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* result = nullptr;
            const int rc =
                host.empty() ? EAI_NONAME : getaddrinfo(host.c_str(), nullptr, &hints, &result);
            if (rc == 0) {
                for (addrinfo* a = result; a && entry.addressCount < 16; a = a->ai_next) {
                    const auto* sin = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
                    entry.addresses[entry.addressCount++] = ntohl(sin->sin_addr.s_addr);
                }
                freeaddrinfo(result);
                if (entry.addressCount == 0) error = WSANO_DATA;
            } else if (rc == EAI_AGAIN) {
                error = WSATRY_AGAIN;
            } else if (rc == EAI_NONAME || rc == EAI_NODATA || rc == EAI_ADDRFAMILY) {
                error = WSAHOST_NOT_FOUND;
            } else {
                error = WSANO_RECOVERY;
            }
            // The entry is delivered whole or not at all; a short buffer is left untouched and the
            // reply carries WSAENOBUFS with the size needed.
            if (error == 0 && capacity < sizeof entry) error = WSAENOBUFS;
            // Held across the copy and the post, so a cancel comes either wholly before them or
            // after them.
            std::lock_guard lock(task->mutex);
            if (!task->cancelled) {
                if (error == 0) std::memcpy(buffer, &entry, sizeof entry);
                PostMessage(
                    hwnd, message, static_cast<WPARAM>(id),
                    WSAMAKEASYNCREPLY(static_cast<WORD>(sizeof entry), static_cast<WORD>(error)));
                task->cancelled = true; // done: a late cancel has nothing to stop
            }
            // Taken while the task's mutex is still held. Code that needs both must follow this
            // order, task first and table second, or it can deadlock with the worker.
            std::lock_guard tasksLock(Lookups().mutex);
            Lookups().tasks.erase(id);
        }).detach();
    } catch (const std::system_error&) {
        // The thread could not be started, so no worker will remove the entry.
        std::lock_guard lock(Lookups().mutex);
        Lookups().tasks.erase(id);
        t_lastError = WSAENOBUFS;
        return nullptr;
    }
    return reinterpret_cast<HANDLE>(id);
}

// WSAEINVAL means the handle is not in the table, for instance because the worker has finished and
// removed it; WSAEALREADY means the entry is still there but was answered or cancelled. A running
// getaddrinfo is not interrupted, only its result is dropped.
int WSACancelAsyncRequest(HANDLE handle) {
    std::shared_ptr<LookupTask> task;
    {
        // The table lock ends with this block, before the task's mutex is taken; the shared
        // pointer keeps the task alive if the worker erases it in between.
        std::lock_guard lock(Lookups().mutex);
        auto it = Lookups().tasks.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it != Lookups().tasks.end()) task = it->second;
    }
    if (!task) return Fail(WSAEINVAL);
    std::lock_guard lock(task->mutex);
    if (task->cancelled) return Fail(WSAEALREADY);
    task->cancelled = true;
    return 0;
}

namespace platform::net {

// Builds the poll set afresh from the current flags. A connected socket registered for FD_READ and
// FD_CLOSE whose read notice is still unanswered is watched for POLLRDHUP alone.
std::vector<pollfd> WatchedPollFds() {
    std::vector<pollfd> fds;
    for (auto& [s, st] : g_sockets) {
        if (!st.hwnd || st.events == 0 || st.failed) continue;
        short want = 0;
        if (st.connecting) {
            want = POLLOUT;
        } else if (st.connected) {
            if (!st.closed) {
                if ((st.events & FD_READ) && st.readArmed) want |= POLLIN;
                // POLLRDHUP stays raised once the peer has ended. Asking for it again while data
                // is unread would make each poll return at once.
                if ((st.events & FD_CLOSE) && !st.peerClosing) want |= POLLRDHUP;
                if ((st.events & FD_WRITE) && st.writeArmed) want |= POLLOUT;
            }
        }
        // A socket with nothing to wait for is left out, because poll reports POLLERR and POLLHUP
        // even for an empty mask.
        if (want) fds.push_back(pollfd{s, want, 0});
    }
    return fds;
}

// Closes learnt outside a poll (a failed WsRecv, a new registration) are posted here.
bool PostPendingCloses() {
    // In the loop ReportClose stands left of the ||, so it runs for each closed socket even after
    // one has posted.
    bool posted = false;
    for (auto& [s, st] : g_sockets)
        if (st.closed) posted = ReportClose(s, st) || posted;
    return posted;
}

bool DeliverSocketReadiness(std::span<const pollfd> ready) {
    bool posted = PostPendingCloses();
    for (const pollfd& p : ready) {
        if (!p.revents) continue;
        // The list may be older than the map, so each descriptor is looked up again and skipped if
        // it was closed meanwhile.
        Socket* st = Find(p.fd);
        if (!st || !st->hwnd) continue;
        if (st->connecting) {
            if (p.revents & (POLLOUT | POLLERR | POLLHUP))
                posted = FinishConnect(p.fd, *st, FromErrno(SocketError(p.fd))) || posted;
            continue;
        }
        if (!st->connected) continue;
        if (st->closed) {
            posted = ReportClose(p.fd, *st) || posted;
            continue;
        }
        const bool hangup = (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
        if ((p.revents & POLLIN) || hangup) {
            // The peek tells unread data from the end of the stream, which holds FD_CLOSE back
            // behind the data. If the peer sends 10 bytes and closes, the first pass sees data,
            // sets peerClosing and posts FD_READ; once WsRecv has taken the 10 bytes, POLLIN is
            // raised again, the peek gives 0 and FD_CLOSE goes out with error 0.
            const int state = PeekState(p.fd);
            if (state > 0) {
                if (hangup) st->peerClosing = true;
                if ((st->events & FD_READ) && st->readArmed && (p.revents & POLLIN)) {
                    st->readArmed = false;
                    posted = Notify(p.fd, *st, FD_READ, 0) || posted;
                } else if (hangup && !(st->events & FD_READ)) {
                    // Nobody reads: the close need not wait for the data.
                    MarkClosed(*st, 0);
                }
            } else if (state == 0) {
                MarkClosed(*st, 0);
            } else if (state != -EAGAIN && state != -EINTR) {
                MarkClosed(*st, FromErrno(-state));
            }
            if (st->closed) posted = ReportClose(p.fd, *st) || posted;
        }
        if (!st->closed && (p.revents & POLLOUT) && st->writeArmed && (st->events & FD_WRITE)) {
            st->writeArmed = false;
            posted = Notify(p.fd, *st, FD_WRITE, 0) || posted;
        }
    }
    return posted;
}

// A worker removes its task after posting, so false means that no result is still to come.
// Cancelled look-ups count until their thread is done.
bool LookupsInFlight() {
    std::lock_guard lock(Lookups().mutex);
    return !Lookups().tasks.empty();
}

// Waits once and returns true if a notice was posted or extraFd became ready. A negative extraFd
// means there is none, and a negative timeout waits without limit.
bool PollSocketNotices(int timeoutMs, int extraFd) {
    const bool pending = PostPendingCloses();
    // A message is already queued for the client, so the sockets are only checked, without
    // waiting.
    if (pending) timeoutMs = 0;
    std::vector<pollfd> fds = WatchedPollFds();
    if (fds.empty() && extraFd < 0 && timeoutMs == 0) return pending;
    // Added last so that it can be taken off the back again before the sockets are handed on.
    if (extraFd >= 0) fds.push_back(pollfd{extraFd, POLLIN, 0});
    const int n = ::poll(fds.data(), fds.size(), timeoutMs);
    if (n <= 0) return pending;
    bool extraReady = false;
    if (extraFd >= 0) {
        extraReady = fds.back().revents != 0;
        fds.pop_back();
    }
    // Delivery comes first in the expression so that it runs even when extraFd alone would make
    // the result true.
    return DeliverSocketReadiness(fds) || extraReady || pending;
}

} // namespace platform::net
