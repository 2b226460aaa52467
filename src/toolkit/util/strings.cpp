/*
 * Trims and upper-cases null-terminated text in the caller's own buffer, which never has to grow,
 * and looks for a colon near the start.
 */
#include "toolkit/util/util.h"

#include <cstring>

int FindLastColon(const char* text) {
    int last = -1;
    for (int i = 0; i < 18 && text[i] != '\0'; ++i)
        if (text[i] == ':') last = i;
    return last;
}

void TrimTrailingSpaces(char* text) {
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

void UpperCaseString(char* text) {
    for (; *text != '\0'; ++text)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}
