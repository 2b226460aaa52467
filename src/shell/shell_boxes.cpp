#include "shell/shell_boxes.h"

#include "platform/win/win.h"

void ShowStopBox(const char* text, const char* title) {
    MessageBox(nullptr, text, title, MB_OK | MB_ICONSTOP);
}

void ShowWarningBox(const char* text, const char* title) {
    MessageBox(nullptr, text, title, MB_OK | MB_ICONWARNING);
}
