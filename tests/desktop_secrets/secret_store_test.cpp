// The saved password against a real secret service: a D-Bus session of the test's own (a bus
// that starts no services) with a gnome-keyring of its own, its login keyring created unlocked,
// everything under the test's scratch folder. The password reaches the service (asked with
// secret-tool, not with the client's code), comes back at the next load and never reaches the
// settings files. Without a secret service on the bus the player is told once that it was not
// saved. Both end with the test; a watchdog fails a test that hangs instead of letting it wait.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/desktop.h"
#include "platform/settings/registry.h"
#include "shell/settings.h"

// POSIX leaves it to the program to declare this variable itself.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Well above the 10 seconds that the bus and the keyring each get to start, so that a slow start
// is reported by its own check before the watchdog ends the process.
constexpr int kWatchdogSeconds = 60;
constexpr int kStartMs = 10000;

// A program of the test's, ended (by its own pid) when the object goes.
class Child {
public:
    // stdin gets `input` (then end of file); stdout goes to `out` (a file), or to the returned
    // pipe when `out` is empty.
    bool Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
               const std::string& input, const std::string& out, int* stdoutPipe = nullptr) {
        // The child gets this process's environment with the entries of env put over it. Names in
        // env are left out of the copy first, so none appears twice, and an empty value removes
        // the variable altogether, as for GNOME_KEYRING_CONTROL.
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            if (!env.count(entry.substr(0, entry.find('=')))) envText.push_back(entry);
        }
        for (const auto& [name, value] : env)
            if (!value.empty()) envText.push_back(name + "=" + value);
        // The arrays point into the strings of args and envText, so envText has to be complete by
        // now: growing it later could move the strings. Both arrays end with a null pointer, as
        // exec expects.
        std::vector<char*> argv, envp;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);

        // -1 marks a pipe that was not made, and the checks further down rely on it. With neither
        // a file nor a stdoutPipe, the child keeps this process's standard output.
        int in[2], pipeOut[2] = {-1, -1};
        if (out.empty() && stdoutPipe && pipe(pipeOut) != 0) return false;
        if (pipe(in) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        // If the child kept the write end of its own standard input, it would never see end of
        // file there.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        if (!out.empty()) {
            posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600);
        } else if (pipeOut[1] >= 0) {
            posix_spawn_file_actions_adddup2(&actions, pipeOut[1], 1);
            posix_spawn_file_actions_addclose(&actions, pipeOut[0]);
        }
        // The call returns an error number directly instead of setting errno, so 0 is success. The
        // program is looked up in PATH.
        const int r = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // The child has its own copies of these ends. If this process kept the write end of the
        // output pipe, a reader here would not see end of file when the child exits.
        close(in[0]);
        if (pipeOut[1] >= 0) close(pipeOut[1]);
        if (r != 0) {
            // With 0 as the pid, Stop has nothing to do.
            pid_ = 0;
            close(in[1]);
            if (pipeOut[0] >= 0) close(pipeOut[0]);
            return false;
        }
        if (!input.empty()) [[maybe_unused]]
            auto n = write(in[1], input.data(), input.size());
        // Closing gives the child the end of file that programs reading their whole input wait
        // for, such as the keyring daemon with its password.
        close(in[1]);
        // The read end now belongs to the caller, who has to close it.
        if (stdoutPipe) *stdoutPipe = pipeOut[0];
        return true;
    }
    pid_t Pid() const { return pid_; }
    // Ends it: politely, then for sure.
    void Stop() {
        // A pid of 0 must not reach kill, which would then signal this process's whole group.
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        // Allows 100 rounds of 10 ms, about a second, for a normal exit. waitpid also collects the
        // ended child, so no zombie is left.
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // SIGKILL cannot be caught or ignored, so the waiting call after it may block without a
        // limit.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    // Also ends the program when a failed assertion leaves a test early.
    ~Child() { Stop(); }

private:
    pid_t pid_ = 0;
};

// Runs a tool to its end (bounded); its standard output, or nullopt when it failed.
std::optional<std::string> RunTool(const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& env) {
    Child tool;
    int out = -1;
    if (!tool.Start(args, env, "", "", &out)) return std::nullopt;
    std::string text;
    std::array<char, 512> buf{};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        // poll waits at most 100 ms at a time, so the deadline is looked at even when the tool
        // prints nothing. A read of 0 bytes means that the tool has closed its output.
        pollfd p{out, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = read(out, buf.data(), buf.size());
        if (n <= 0) break;
        text.append(buf.data(), static_cast<size_t>(n));
    }
    close(out);
    int status = 0;
    const pid_t pid = tool.Pid();
    for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) != pid; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A tool that was ended by a signal or gave a non-zero exit code counts as failed, even if it
    // printed something.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

// The tests call the start helpers in a fixed order: StartBus fills env and sets it in this
// process, StartKeyring passes env on to its daemon, and StartClient comes last so that the client
// finds that environment.
class DesktopSecrets : public ::testing::Test {
protected:
    void SetUp() override {
        // Short paths: the bus and the keyring put sockets here.
        std::string tmpl = (fs::temp_directory_path() / "mvsecretsXXXXXX").string();
        // mkdtemp replaces the six X's in the string itself, so tmpl holds the real folder name
        // only after this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        for (const char* sub : {"home", "data", "run", "control", "config"}) {
            fs::create_directories(dir / sub);
            // The mode is set separately because create_directories follows the umask. A runtime
            // folder has to be open to its owner alone.
            chmod((dir / sub).c_str(), 0700);
        }
        // The thread sleeps until TearDown sets stop_ or the time runs out. The condition is
        // checked again on each wake-up, so a spurious one does not end the wait.
        watchdog_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (done_.wait_for(lock, std::chrono::seconds(kWatchdogSeconds),
                               [this] { return stop_; }))
                return;
            std::fprintf(stderr, "the secret service test hung for %d s\n", kWatchdogSeconds);
            // _Exit runs no destructors, so the two daemons are stopped by hand or they would
            // outlive the test.
            keyring_.Stop();
            bus_.Stop();
            std::_Exit(1);
        });
    }
    void TearDown() override {
        {
            // The flag is set under the lock. Otherwise the notification could fall between the
            // watchdog's check and its sleep and be lost, and join would wait until the time ran
            // out.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        done_.notify_all();
        // Joined before the daemons are stopped, so that two threads never work on the same Child.
        // The keyring goes before the bus it is connected to.
        watchdog_.join();
        keyring_.Stop();
        bus_.Stop();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A bus of the test's own that starts no services; the process talks to it from now on.
    void StartBus() {
        const std::string config = (dir / "bus.conf").string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the daemon reads it. The configuration names no service folders, so the bus
        // cannot start a secret service by itself; the test without one depends on that.
        std::ofstream(config) << "<busconfig><type>session</type>"
                                 "<listen>unix:tmpdir="
                              << dir.string()
                              << "</listen>"
                                 "<auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                                 "</policy></busconfig>\n";
        int out = -1;
        ASSERT_TRUE(
            bus_.Start({"dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"},
                       {}, "", "", &out));
        std::string address;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
        std::array<char, 256> buf{};
        // The address can arrive in pieces and is whole only once its newline is there. The daemon
        // closing its output or the deadline also ends the loop, and the check below then fails.
        while (address.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = read(out, buf.data(), buf.size());
            if (n <= 0) break;
            address.append(buf.data(), static_cast<size_t>(n));
        }
        close(out);
        ASSERT_NE(address.find('\n'), std::string::npos) << "no bus address";
        address.resize(address.find('\n'));
        env = {{"DBUS_SESSION_BUS_ADDRESS", address},
               {"HOME", (dir / "home").string()},
               {"XDG_DATA_HOME", (dir / "data").string()},
               {"XDG_RUNTIME_DIR", (dir / "run").string()},
               {"GNOME_KEYRING_CONTROL", ""}};
        // The client code runs in this process, so it needs the same variables as the children. An
        // empty value means unset here too, as in Child::Start.
        for (const auto& [name, value] : env) {
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        setenv("NO_AT_BRIDGE", "1", 1); // no accessibility bus on this one
    }

    // A keyring daemon of the test's own on that bus, with an unlocked login keyring.
    void StartKeyring() {
        ASSERT_TRUE(
            keyring_.Start({"gnome-keyring-daemon", "--foreground", "--components=secrets",
                            "--unlock", "--control-directory=" + (dir / "control").string()},
                           env, "test-keyring-password", (dir / "keyring.log").string()));
        // A running daemon is not yet a ready one. It is ready when the bus knows an owner for
        // org.freedesktop.secrets, so that is asked again after short pauses until the deadline.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
        while (std::chrono::steady_clock::now() < end) {
            const auto owned =
                RunTool({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                         "string:org.freedesktop.secrets"},
                        env);
            if (owned && owned->find("boolean true") != std::string::npos) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "the keyring did not come up on the test's bus";
    }

    void StartClient() {
        // The last argument 0 keeps an audio driver that is already set in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_TRUE(desktop::Install()) << "no display";
        // Each message box is answered with OK at once and its text kept in boxes, so no box waits
        // for a person and the tests can count them.
        desktop::SetMessageBoxAnswerer([this](std::string_view text, std::string_view, unsigned) {
            boxes.emplace_back(text);
            return IDOK;
        });
        SetRegistryDirectory((dir / "config").string());
    }

    static void SaveLogin(const char* id, const char* password) {
        // strncpy fills the rest of the 20 bytes with zeros, so nothing of a longer earlier value
        // stays behind. The values used here are shorter than 20 characters and so end with a
        // zero.
        std::strncpy(g_loginId.data(), id, 20);
        std::strncpy(g_password.data(), password, 20);
        g_savePassword = 1;
        SaveLoginSettings(HKEY_LOCAL_MACHINE);
        SaveLoginSettings(HKEY_CURRENT_USER);
    }

    // Both settings files, whole.
    std::string SettingsFiles() const {
        // A file that cannot be opened adds nothing to the text. A search that finds nothing
        // therefore means little until it is known that the settings were written.
        std::string all;
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            std::ifstream f(RegistryFilePath(root), std::ios::binary);
            std::stringstream ss;
            ss << f.rdbuf();
            all += ss.str();
        }
        return all;
    }

    // The password's bytes in the settings codec, as the files would write them (hex).
    static std::string CodecHex(const std::string& password) {
        std::array<uint8_t, 41> encoded{};
        EncodeSavedPassword(encoded.data(), password.c_str(), static_cast<int>(password.size()),
                            40);
        std::string hex;
        char digits[4];
        // Byte 0 of the encoded buffer is left out; the password's characters are taken from index
        // 1 on. Two digits for each byte keep the leading zero, so 10 gives "0a".
        for (size_t i = 1; i <= password.size(); ++i) {
            std::snprintf(digits, sizeof digits, "%02x", encoded[i]);
            hex += digits;
        }
        return hex;
    }

    fs::path dir;
    std::map<std::string, std::string> env;
    std::vector<std::string> boxes;

private:
    Child bus_, keyring_;
    std::thread watchdog_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool stop_ = false;
};

TEST_F(DesktopSecrets, SavedPasswordReachesTheKeyringComesBackAndNeverTheSettingsFiles) {
    // A failed ASSERT in a helper only leaves the helper. This wrapper stops the test too, so that
    // it does not go on without a bus or a keyring.
    ASSERT_NO_FATAL_FAILURE(StartBus());
    ASSERT_NO_FATAL_FAILURE(StartKeyring());
    ASSERT_NO_FATAL_FAILURE(StartClient());
    const std::string password = "Keyring-Pa55";
    LoadRegistrySettings();
    SaveLogin("Thalia", password.c_str());
    // The text after << is evaluated only when the check fails, and then boxes has a first entry.
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // Asks the keyring from a separate process by schema and login name, so the client's own code
    // cannot vouch for itself.
    const auto stored = RunTool(
        {"secret-tool", "lookup", "xdg:schema", "net.morvandel.Client.Password", "login", "Thalia"},
        env);
    ASSERT_TRUE(stored) << "the keyring does not hold it";
    EXPECT_EQ(*stored, password);

    // Wiped so that the values checked after the load can only come from the settings files and
    // the keyring.
    g_loginId.fill(0);
    g_password.fill(0);
    g_savePassword = 0;
    SetRegistryDirectory((dir / "config").string()); // read again from the files
    LoadRegistrySettings();
    EXPECT_STREQ(g_loginId.data(), "Thalia");
    EXPECT_EQ(g_savePassword, 1);
    EXPECT_EQ(g_password.data(), password);

    const std::string files = SettingsFiles();
    // Shows that the files were really written; without this the two searches below would also
    // pass on empty text.
    ASSERT_NE(files.find("LoginID="), std::string::npos) << "the settings were not written";
    EXPECT_EQ(files.find(password), std::string::npos);
    // The password must be missing in both forms, as plain text and as the hex of the settings
    // codec. The entry itself is still there, with nothing after its type.
    EXPECT_EQ(files.find(CodecHex(password)), std::string::npos);
    EXPECT_NE(files.find("Password=hex(1):\n"), std::string::npos);
}

TEST_F(DesktopSecrets, WithoutASecretServiceThePlayerIsToldOnce) {
    ASSERT_NO_FATAL_FAILURE(StartBus());
    ASSERT_NO_FATAL_FAILURE(StartClient());
    LoadRegistrySettings();
    // Each SaveLogin saves under two roots, so these are four saves without a service, and yet
    // just one message may appear.
    SaveLogin("Thalia", "first-Pa55");
    SaveLogin("Thalia", "second-Pa55");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Your password was not saved"), std::string::npos) << boxes[0];

    const std::string files = SettingsFiles();
    for (const std::string password : {"first-Pa55", "second-Pa55"}) {
        EXPECT_EQ(files.find(password), std::string::npos);
        EXPECT_EQ(files.find(CodecHex(password)), std::string::npos);
    }
    // Cleared first, so that any password found after the load would have to come from storage.
    g_password.fill(0);
    SetRegistryDirectory((dir / "config").string());
    LoadRegistrySettings();
    EXPECT_STREQ(g_loginId.data(), "Thalia");
    EXPECT_STREQ(g_password.data(), "");
}

} // namespace
