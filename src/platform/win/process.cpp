/*
 * Starts a program through posix_spawn with this process's environment, and leaves collecting its
 * exit status to a detached thread.
 */
#include "platform/win/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "platform/win/files.h"

extern char** environ;

BOOL SpawnProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& commandName) {
    const auto path = FindFileNoCase(program);
    if (!path) return FALSE;
    std::string file = *path;
    if (file.find('/') == std::string::npos) file = "./" + file;
    std::string name = commandName.empty() ? file : commandName;
    std::vector<char*> argv;
    argv.push_back(name.data());
    // argv holds bare pointers into name and args, so both must outlive the posix_spawn call.
    std::vector<std::string> args = arguments;
    for (auto& a : args) argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, file.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return FALSE;
    // Nobody waits for the child; a reaper keeps it from lingering as a zombie.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return TRUE;
}
