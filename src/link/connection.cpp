/*
 * Maps a socket error to its exit text and ends the game once when the world connection is lost.
 */
#include "link/connection.h"

#include "common/program.h"

SOCKET g_worldSocket = INVALID_SOCKET;

const char* ConnectionClosedText(int error) {
    switch (error) {
    case 0: return "The server has closed your connection.";
    case WSAECONNRESET: return "The server connection closed unexpectedly.";
    case WSAECONNABORTED:
        return "Winsock reports that your network connection to Morvandel timed out.";
    case WSAENETDOWN: return "Winsock reports a network subsystem failure.";
    default:
        return "Winsock reports that your connection to Morvandel closed for undefined reasons.";
    }
}

void WorldSocketClosed(int error) {
    if (g_worldSocket == INVALID_SOCKET) return;
    // Marked closed before quitting, so a further close notice returns at the check above and the
    // first error's text stands.
    g_worldSocket = INVALID_SOCKET;
    QuitGameWith(ConnectionClosedText(error));
}
