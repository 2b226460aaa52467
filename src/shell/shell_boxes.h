#pragma once
// The shell's message boxes without an owner window (start-up and settings).

void ShowStopBox(const char* text, const char* title);
void ShowWarningBox(const char* text, const char* title);
