#pragma once
// The world socket and the end of the connection.

#include "platform/net/winsock.h"

// The connected world socket; -1 once the host closed it (the client never closes it itself
// before the window is destroyed).
extern SOCKET g_worldSocket;

// The host closed the connection (or it broke): the first time, the socket is marked closed and
// the program ends with the text for the error code. Later calls do nothing.
void WorldSocketClosed(int error);
// The exit text for a connection that ended with `error`.
const char* ConnectionClosedText(int error);
