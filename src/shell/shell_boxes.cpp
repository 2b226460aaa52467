/*
 * Both calls print title and text to stderr and return without waiting.
 */
#include "shell/shell_boxes.h"

#include <cstdio>

void ShowStopBox(const char* text, const char* title) {
    std::fprintf(stderr, "%s: %s\n", title, text);
}

void ShowWarningBox(const char* text, const char* title) {
    std::fprintf(stderr, "%s: %s\n", title, text);
}
