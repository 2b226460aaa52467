// The start-up dialogs: Connect As, and the connecting steps against the scripted host.

#include <cstring>

#include "common/login_state.h"
#include "host/basic_world.h"
#include "host/frame_codec.h"
#include "link/connection.h"
#include "link/dispatch.h"
#include "link/vqlink.h"
#include "platform/dialogs/dialogs.h"
#include "shell/connect.h"
#include "shell/host_message_owners.h"
#include "shell/host_text.h"
#include "shell/quit.h"
#include "shell/settings.h"
#include "shell/winmain.h"
#include "shell_fixture.h"
#include "world/files/game_module.h"

namespace {

using namespace shelltest;

// Copies a fixed-width text field out of a message. It stops at the first zero byte, after width
// bytes or at the end of the payload, so a short message gives a shorter string instead of a read
// past its end. A ten-byte field holding "Thalia" and zeros yields the six letters.
std::string Field(const std::vector<uint8_t>& payload, size_t at, size_t width) {
    std::string s;
    for (size_t i = at; i < at + width && i < payload.size() && payload[i]; ++i)
        s.push_back(static_cast<char>(payload[i]));
    return s;
}

// Each test chooses an address, runs the dialog through Connect and then checks the globals it
// leaves behind: g_connectStep tells how far the start got, and g_quitRequested whether the
// program is to end.
class ConnectTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterHostMessageOwners();
        g_showCommand = SW_SHOWNORMAL; // dialogs are answered once shown
        GenerateAssets();              // the game module among them
        std::strcpy(g_loginId.data(), "Thalia");
        std::strcpy(g_password.data(), "pw123");
    }
    // The array is cleared first so that nothing of a longer address from an earlier case stays
    // behind a shorter one. At most 50 characters are copied.
    void SetAddress(const std::string& address) {
        g_worldAddress.fill(0);
        std::strncpy(g_worldAddress.data(), address.c_str(), 50);
    }
    // Runs the connecting dialog; returns the texts of its boxes.
    std::vector<std::string> Connect() {
        // A failed start leaves this at 1, so it is cleared before each run; otherwise an earlier
        // case could satisfy a later check.
        g_quitRequested = 0;
        g_link = VQLink(); // a new connection starts its sequence numbers afresh
        RunConnectingDialog();
        std::vector<std::string> texts;
        // The whole list of recorded boxes is read, so a test that connects more than once clears
        // it before each call.
        for (const auto& b : headless::MessageBoxes()) {
            EXPECT_EQ(b.caption, "Error...");
            // Masking with the icon's bits leaves the button style out of the comparison.
            EXPECT_EQ(b.type & MB_ICONSTOP, MB_ICONSTOP);
            texts.push_back(b.text);
        }
        return texts;
    }
};

const std::string kHint = " (try " + std::string(kDefaultWorldAddress) + ")";

TEST_F(ConnectTest, FailuresBeforeTheLoginEndTheStartWithTheirText) {
    struct Case {
        const char* what;
        std::string address;
        // The value g_connectStep keeps when the start ends early; a complete start reaches 11.
        int stoppedAt;
        std::string text;
    };
    const Case cases[] = {
        {"empty address", "", 6, "World Address need to be specified in World Properties." + kHint},
        {"look-up failure", "no-such-host.invalid", 7,
         "Error resolving World Address, please verify that the World Address is entered "
         "properly in World Properties" +
             kHint + "."},
        // Nobody listens there: the connect is refused.
        {"refused connect", host::kRefusingTestAddress, 9,
         "Winsock reports that it is unable to connect to the Morvandel server. Please verify "
         "that your internet connection is funtioning properly."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headless::ClearMessageBoxes();
        SetAddress(c.address);
        // Comparing whole vectors demands exactly one box as well as its exact text.
        EXPECT_EQ(Connect(), std::vector<std::string>{c.text});
        EXPECT_EQ(g_connectStep, c.stoppedAt);
        EXPECT_EQ(g_quitRequested, 1);
        EXPECT_EQ(g_connectDialog, nullptr);
    }
}

TEST_F(ConnectTest, ModuleFailureStopsAtTheSecondStep) {
    // Without its file the module can't load, which makes the second step fail.
    std::filesystem::remove(dir + "/STARTER.VDM");
    // Set beforehand so that the 0 expected below shows that the failed step cleared the flag, not
    // that it was never set.
    g_gameModuleLoaded = 1;
    // A filled-in address keeps the empty-address failure out of the picture; that one would stop
    // at step 6, well after the step tested here.
    SetAddress("127.0.0.1");
    EXPECT_EQ(Connect().size(), 1u);
    EXPECT_EQ(g_connectStep, 2);
    EXPECT_EQ(g_gameModuleLoaded, 0);
    EXPECT_EQ(g_quitRequested, 1);
}

TEST_F(ConnectTest, LoginAnswersAgainstTheScriptedHost) {
    struct Case {
        int result; // -1: the host closes instead of answering
        // Only the beginning is compared, because the texts for results 5 and 9 also carry a
        // number.
        std::string textStart;
    };
    const Case cases[] = {
        {-1, "The Morvandel network socket closed unexectedly."},
        {2, "Your account and password do not match. Please verify your account information."},
        {3, "Your account has suspended."},
        {4, "Sorry but the host says you suck. Please go away..."},
        {5, "Something strange and unexpected occured during your logon. Please try again"},
        {7, "This version of the Morvandel software is no longer supported. To update to the "
            "latest version, click the 'UPDATE MORVANDEL NOW' button on the Start Up Dialog."},
        {9, "Something strange and unexpected occured during your logon. Please try again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("login result " + std::to_string(c.result));
        headless::ClearMessageBoxes();
        auto server =
            StartHost("connect-login-" + std::to_string(c.result), [&](host::ScriptedHost& h) {
                host::BasicWorldOptions options;
                // For -1 the cast gives 255, but that value plays no part: the handler set below
                // closes the connection instead of answering.
                options.loginResult = static_cast<uint8_t>(c.result);
                host::InstallBasicWorld(h, options);
                // This comes after InstallBasicWorld so that the closing handler is the one that
                // deals with the login message 0x01.
                if (c.result < 0)
                    h.On(0x01,
                         [](host::ScriptedHost& h2, const host::Message&) { h2.CloseClient(); });
            });
        ASSERT_TRUE(server);
        SetAddress(server->Address());
        const auto texts = Connect();
        ASSERT_EQ(texts.size(), 1u);
        // rfind with position 0 can match only at the very start, so this is a "starts with" test;
        // the received text is printed if it fails.
        EXPECT_EQ(texts[0].rfind(c.textStart, 0), 0u) << texts[0];
        // Results 5 and 9 share the same opening sentence, so the number inside tells them apart:
        // 12 for result 5 and 14 for result 9.
        if (c.result == 5) {
            EXPECT_NE(texts[0].find("12"), std::string::npos);
        }
        if (c.result == 9) {
            EXPECT_NE(texts[0].find("14"), std::string::npos);
        }
        // Every case gets past the connect at step 9 and fails on the answer, whether the host
        // refuses the login or hangs up.
        EXPECT_EQ(g_connectStep, 10);
        EXPECT_EQ(g_quitRequested, 1);
        // The flag has to be cleared on the failing paths too, not just after an accepted login.
        EXPECT_EQ(g_loginAnswerOnly, 0);
    }
}

TEST_F(ConnectTest, AcceptedLoginRunsAllElevenStepsAndDropsWhatCameWithIt) {
    auto server = StartHost("connect-ok", [](host::ScriptedHost& h) {
        host::InstallBasicWorld(h);
        // A chat line right behind the answer must not reach the game before its window exists.
        h.On(0x01, [](host::ScriptedHost& h2, const host::Message&) {
            // Result 0 accepts the login, and 42 is the player index expected in g_ownPlayerIndex
            // below.
            h2.Send(host::ResLoginPayload(0, 42));
            h2.Send(host::TextMsgPayload(0, "too early"));
        });
    });
    ASSERT_TRUE(server);
    SetAddress(server->Address());
    EXPECT_EQ(Connect(), std::vector<std::string>{});
    EXPECT_EQ(g_connectStep, 11);
    EXPECT_EQ(g_quitRequested, 0);
    EXPECT_EQ(g_ownPlayerIndex, 42);
    // Still empty, which shows that the chat line sent right behind the answer was dropped.
    EXPECT_STREQ(g_hostText, "");
    EXPECT_EQ(g_loginAnswerOnly, 0);
    // The dialog is gone but the socket stays open for the game to go on using.
    EXPECT_NE(g_worldSocket, INVALID_SOCKET);
    EXPECT_TRUE(dialogs::OpenDialogs().empty());
    const auto received = server->Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].type(), 0x01);
    // The two fields lie next to each other, ten bytes each: the login name at 17 to 26 and the
    // password from 27.
    EXPECT_EQ(Field(received[0].payload, 17, 10), "Thalia");
    EXPECT_EQ(Field(received[0].payload, 27, 10), "pw123");
}

TEST_F(ConnectTest, StepTextsAndProgressAdvanceTogether) {
    auto server =
        StartHost("connect-steps", [](host::ScriptedHost& h) { host::InstallBasicWorld(h); });
    ASSERT_TRUE(server);
    SetAddress(server->Address());
    // Watch the dialog between steps: each wait of 100 ms follows a step.
    std::vector<std::pair<int, std::string>> seen;
    // Thirty looks at 50, 150, up to 2950 ms, so each falls in the middle of a 100 ms wait and not
    // on its edge. Looks that come after the dialog has closed find no window and record nothing.
    for (int t = 50; t < 3000; t += 100)
        headless::At(headless::NowMs() + t, [&] {
            if (HWND d = dialogs::FindDialog("TESTDIAL"))
                seen.emplace_back(dialogs::ProgressPos(d, IDC_PROGRESS),
                                  dialogs::ControlText(d, IDC_STEP_TEXT));
        });
    EXPECT_EQ(Connect(), std::vector<std::string>{});
    // The progress position serves as the step number, so a text that ran ahead of the bar or
    // lagged behind it would fail here.
    for (const auto& [pos, text] : seen) EXPECT_EQ(text, ConnectStepText(pos)) << pos;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().first, 1);
}

TEST_F(ConnectTest, LinkFaultDuringTheLoginIsShownByTheDialog) {
    auto server = StartHost("connect-fault", [](host::ScriptedHost& h) {
        h.On(0x01, [](host::ScriptedHost& h2, const host::Message&) {
            // The answer itself would accept the login; only the damaged frame makes this start
            // fail.
            auto frame = host::EncodeFrame(0, host::ResLoginPayload(0, 1));
            // XOR with a value other than zero changes the byte whatever it held, so the frame
            // can't stay valid by chance.
            frame[frame.size() - 2] ^= 0x5A; // spoil the checksum
            // The frame is already encoded, so it goes out as it is; Send is given bare payloads
            // in the other tests.
            h2.SendRaw(frame);
        });
    });
    ASSERT_TRUE(server);
    SetAddress(server->Address());
    const auto texts = Connect();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Comm Error", 0), 0u) << texts[0];
    EXPECT_EQ(g_quitRequested, 1);
    EXPECT_EQ(g_exitMessage, nullptr); // shown already, not again after the end
}

TEST_F(ConnectTest, CancelWhileWaitingForTheAnswerEndsWithoutABox) {
    auto server = StartHost("connect-cancel", [](host::ScriptedHost& h) {
        h.On(0x01, [](host::ScriptedHost&, const host::Message&) {}); // never answers
    });
    ASSERT_TRUE(server);
    SetAddress(server->Address());
    dialogs::SetAnswerer([&](HWND d, const std::string& name) {
        if (name != "TESTDIAL") return;
        // The press is put off by 5000 ms so that it arrives while the dialog waits for the
        // answer. The handle is captured by value because the callback runs after the answerer has
        // returned.
        headless::At(headless::NowMs() + 5000, [d] { dialogs::PressButton(d, IDCANCEL); });
    });
    EXPECT_EQ(Connect(), std::vector<std::string>{});
    EXPECT_EQ(g_connectStep, 9); // waiting for the answer after step 9
    EXPECT_EQ(g_quitRequested, 1);
    // The answerer is taken out again so that it doesn't act on dialogs opened later.
    dialogs::SetAnswerer(nullptr);
}

// The Connect As dialog keeps what the player typed and saves it.
TEST_F(ConnectTest, ConnectAsReadsTheFieldsBeforeItEnds) {
    // The names from SetUp are wiped so that the values checked below can only come from the
    // dialog.
    g_loginId.fill(0);
    g_password.fill(0);
    // Starts at 1 so that both directions are tested: the box must open checked, and unchecking it
    // must bring the variable to 0.
    g_autoUpdate = 1;
    g_quitRequested = 0;
    dialogs::SetAnswerer([](HWND d, const std::string& name) {
        if (name != "CONNECTDLG") return;
        EXPECT_TRUE(dialogs::Checked(d, IDC_AUTO_UPDATE));
        dialogs::TypeText(d, IDC_LOGIN_ID, "Verudu");
        dialogs::TypeText(d, IDC_PASSWORD, "a-much-too-long-password");
        dialogs::SetChecked(d, IDC_SAVE_PASSWORD, true);
        dialogs::SetChecked(d, IDC_AUTO_UPDATE, false);
        // OK comes last because it ends the dialog, and the fields must hold their final values by
        // then.
        dialogs::PressButton(d, IDOK);
    });
    RunConnectDialog();
    dialogs::SetAnswerer(nullptr);
    EXPECT_EQ(g_quitRequested, 0);
    EXPECT_STREQ(g_loginId.data(), "Verudu");
    EXPECT_STREQ(g_password.data(), "a-much-too-long-pas"); // 19 characters
    EXPECT_EQ(g_savePassword, 1);
    EXPECT_EQ(g_autoUpdate, 0);
    // Saved for both roots.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        HKEY k = nullptr;
        ASSERT_EQ(RegOpenKeyEx(root, "SOFTWARE\\Quorvex\\Morvandel", &k), REG_RESULT_OK);
        std::array<uint8_t, 41> enc{};
        // Passed in as the room in the buffer, which the query needs to know before it writes.
        uint32_t size = enc.size();
        ASSERT_EQ(RegQueryValueEx(k, "LoginID", nullptr, enc.data(), &size), REG_RESULT_OK);
        RegCloseKey(k);
        std::array<char, 21> id{};
        // The login name is stored encoded as well, and the password decoder reads it back.
        DecodeSavedPassword(id.data(), enc.data());
        EXPECT_STREQ(id.data(), "Verudu");
    }
}

TEST_F(ConnectTest, CancelAndUpdateNowEndTheStart) {
    // The order matters for the check after the loop: the boxes are cleared at the start of each
    // pass, so the ones left at the end belong to Update Now.
    for (int button : {IDCANCEL, IDC_UPDATE_NOW}) {
        SCOPED_TRACE(button);
        g_quitRequested = 0;
        headless::ClearMessageBoxes();
        dialogs::SetAnswerer([button](HWND d, const std::string& name) {
            if (name == "CONNECTDLG") dialogs::PressButton(d, button);
        });
        RunConnectDialog();
        EXPECT_EQ(g_quitRequested, 1);
        EXPECT_TRUE(dialogs::OpenDialogs().empty());
    }
    dialogs::SetAnswerer(nullptr);
    // Update Now tried to start the updater (there is none here).
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "Error spawning Morvandel Updater.");
}

} // namespace
