// The game program: the desktop back end, then the client's own start.

#include <cstring>
#include <string>

#include "platform/desktop/desktop.h"
#include "platform/win/win.h"
#include "shell/winmain.h"
#include "town/mail/mail.h"

int main(int argc, char** argv) {
    // The whole command line after the program name, as the client always received it.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    if (!desktop::Install()) {
        MessageBox(nullptr, "Morvandel needs a graphical desktop to run.", "Morvandel",
                   MB_OK | MB_ICONSTOP);
        return 0;
    }
    AddressBook();
    return WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
}
