#pragma once
// The morvandel-host program as a test starts it: on a settings file and an address, with its
// standard output read through a pipe; whatever happens in the test, it does not outlive it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace linktest {

class HostProgram {
public:
    ~HostProgram() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out) std::fclose(m_out);
    }

    // Starts it and returns the first line it printed ("" when it printed none).
    std::string Start(const std::string& settingsPath, const std::string& address) {
        const std::string program = std::string(MV_BINARY_DIR) + "/tests/morvandel-host";
        int out[2];
        if (::pipe(out) != 0) return "";
        m_pid = ::fork();
        if (m_pid < 0) return "";
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::execl(program.c_str(), program.c_str(), "--settings", settingsPath.c_str(),
                    address.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        m_out = ::fdopen(out[0], "r");
        char line[128] = {};
        if (!m_out || !std::fgets(line, sizeof line, m_out)) return "";
        return line;
    }

    // Ends it with SIGTERM; its wait status.
    int Stop() {
        if (m_pid <= 0) return -1;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
    FILE* m_out = nullptr;
};

} // namespace linktest
