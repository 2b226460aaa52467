#pragma once
// The shell's own host messages: a line of text to show and the ping's answer.

#include <cstdint>

// The last text line from the host.
extern char g_hostText[1000];

void HandleTextMsg(const uint8_t* payload, int length);
void HandleResPing(const uint8_t* payload, int length);
void RegisterShellHostMessages();
