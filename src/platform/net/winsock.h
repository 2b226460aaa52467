// Windows Sockets as the client uses them: one IPv4 TCP stream, non-blocking, its events posted
// to a window. The calls that share POSIX names carry a Ws prefix.
#pragma once

#include <cstdint>

#include "platform/win/win.h"

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

// Windows error numbers, from errno where the system has one.
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

// Socket events.
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;

constexpr LPARAM WSAMAKESELECTREPLY(WORD event, WORD error) { return MAKELPARAM(event, error); }
constexpr WORD WSAGETSELECTEVENT(LPARAM lParam) { return LOWORD(lParam); }
constexpr WORD WSAGETSELECTERROR(LPARAM lParam) { return HIWORD(lParam); }
constexpr LPARAM WSAMAKEASYNCREPLY(WORD bufferLength, WORD error) {
    return MAKELPARAM(bufferLength, error);
}
constexpr WORD WSAGETASYNCBUFLEN(LPARAM lParam) { return LOWORD(lParam); }
constexpr WORD WSAGETASYNCERROR(LPARAM lParam) { return HIWORD(lParam); }

struct WSADATA {
    WORD wVersion = 0;
    WORD wHighVersion = 0;
    char szDescription[257] = {};
    char szSystemStatus[129] = {};
};

// 0 on success (any version from 1.1 up is accepted).
int WSAStartup(WORD versionRequested, WSADATA* data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

// An IPv4 TCP stream socket, non-blocking. INVALID_SOCKET on failure.
SOCKET WsSocket();
int closesocket(SOCKET s);
// Starts a connect to an IPv4 address (host byte order, 127.0.0.1 = 0x7F000001) and port.
// Returns 0 when it connected at once, else SOCKET_ERROR with WSAGetLastError: WSAEWOULDBLOCK
// while it goes on, or the failure (WSAECONNREFUSED ...). When the socket asked for FD_CONNECT,
// the notice comes in every case, with the error of a failed connect (0 on success).
int WsConnect(SOCKET s, std::uint32_t ipv4, std::uint16_t port);
// Bytes sent (possibly fewer than asked), or SOCKET_ERROR; WSAEWOULDBLOCK arms FD_WRITE for
// when the send can go on.
int WsSend(SOCKET s, const void* data, int length);
// Bytes read, 0 at an orderly close, or SOCKET_ERROR (WSAEWOULDBLOCK when nothing waits).
// Each call re-enables FD_READ: while unread data remains another notice comes.
int WsRecv(SOCKET s, void* buffer, int length);
// Posts `message` to `hwnd` for the events asked for (lParam WSAMAKESELECTREPLY(event, error),
// wParam the socket). events 0 (or a null window) stops the notices. Asking again re-arms the
// notices of data already waiting.
int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT message, long events);

// The result of a host look-up, written into the caller's buffer.
struct WsHostEntry {
    char name[256] = {}; // the name as asked
    std::uint32_t addressCount = 0;
    std::uint32_t addresses[16] = {}; // IPv4, host byte order, first one preferred
};

// Looks the name up on a worker and posts `message` to `hwnd` when done: wParam the task
// handle, lParam WSAMAKEASYNCREPLY(length of the entry, error) with error 0 on success, else
// WSAHOST_NOT_FOUND, WSATRY_AGAIN, WSANO_RECOVERY or WSAENOBUFS (buffer shorter than a
// WsHostEntry). The buffer is written only on success and before the post. A dotted address is
// taken as it is. Returns the task handle, or null (WSAGetLastError tells why).
HANDLE WSAAsyncGetHostByName(HWND hwnd, UINT message, const char* name, char* buffer,
                             int bufferLength);
// After this the task neither writes the buffer nor posts. 0 on success.
int WSACancelAsyncRequest(HANDLE task);

// Dotted IPv4 text to host byte order; false when it is not one.
bool WsParseIpv4(const char* text, std::uint32_t* ipv4);
