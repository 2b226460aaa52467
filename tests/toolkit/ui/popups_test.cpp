// The text prompt and the notice box: the prompt's key table, the life of the shared scratch
// block, the areas they put back, and the sunken field.
#include "toolkit/ui/popups.h"

#include <gtest/gtest.h>

#include <string>

#include "chat_support.h"
#include "common/program.h"
#include "toolkit/graphics/screen.h"

namespace {

using chattest::Grab;

LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

struct Popups : ::testing::Test {
    std::vector<uint8_t> original;
    char name[11] = "leftovers";
    void SetUp() override {
        chattest::ResetToolkit(SCR_CHARACTER_SELECT);
        WNDCLASS wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "PopupTest";
        RegisterClass(&wc);
        g_mainWindow = CreateWindowEx(0, "PopupTest", "t", WS_POPUP, 0, 0, 640, 480, nullptr,
                                      nullptr, nullptr, nullptr);
        chattest::FillPattern();
        original = Grab(0, 639, 0, 479);
    }
    bool PromptDonePosted() {
        MSG msg;
        return PeekMessage(&msg, g_mainWindow, WM_TEXT_PROMPT_DONE, WM_TEXT_PROMPT_DONE,
                           PM_REMOVE) != 0;
    }
};

TEST_F(Popups, PromptKeyTable) {
    struct Case {
        const char* keys; // '\b' backspace, '\r' Enter, '\x01' an edit key
        const char* text;
        bool open;
    };
    const Case cases[] = {
        {"abcdefghijk", "abcdefghij", true}, // the eleventh is ignored
        {" a", "a", true},                   // a leading space is ignored
        {"a b", "a b", true},
        {"\r", "", true}, // Enter on an empty prompt does nothing
        {"\b", "", true}, // nor does Backspace
        {"ab\b", "a", true},
        {"ab\x01\x01", "ab", true}, // edit keys change nothing
        {"\x7f\x05~", "~", true},   // only 32..126 are typed
        {"ab\r", "ab", false},
    };
    for (const Case& c : cases) {
        OpenTextPrompt(name, "Enter Your New Character Name:", 10);
        EXPECT_EQ(TextPromptTextX(), 280);
        for (const char* k = c.keys; *k != '\0'; ++k) {
            if (*k == '\x01') {
                TextPromptKey(0, 0x4B);
            } else {
                TextPromptKey(static_cast<unsigned char>(*k), 0);
            }
        }
        EXPECT_STREQ(name, c.text) << c.keys;
        EXPECT_EQ((g_textPromptOpen != 0), c.open) << c.keys;
        EXPECT_EQ(PromptDonePosted(), !c.open) << c.keys;
        if (c.open) {
            TextPromptKey('z', 0);
            TextPromptKey(13, 0);
        }
        EXPECT_FALSE((g_textPromptOpen != 0));
        PromptDonePosted();
        EXPECT_TRUE(Grab(0, 639, 0, 479) == original) << c.keys;
    }
}

TEST_F(Popups, ScratchBlockLivesWhileAPopupIsUp) {
    ASSERT_EQ(g_scratchBuffer, nullptr);
    OpenTextPrompt(name, "Enter Your New Character Name:", 10);
    EXPECT_NE(g_scratchBuffer, nullptr);
    EXPECT_EQ(ScratchBufferSize(), kScratchScreenSize);
    TextPromptKey('a', 0);
    TextPromptKey(13, 0);
    EXPECT_EQ(g_scratchBuffer, nullptr);

    TextPromptKey('b', 0); // a closed prompt takes no keys
    EXPECT_STREQ(name, "a");

    ShowPressAnyKeyNotice("You died.");
    EXPECT_TRUE((g_noticeBoxOpen != 0));
    EXPECT_NE(g_scratchBuffer, nullptr);
    CloseNoticeBox();
    EXPECT_EQ(g_scratchBuffer, nullptr);

    // A notice over an open prompt: the block stays until both are gone.
    OpenTextPrompt(name, "Name?", 10);
    ShowPressAnyKeyNotice("Name taken.");
    CloseNoticeBox();
    EXPECT_FALSE((g_noticeBoxOpen != 0));
    EXPECT_NE(g_scratchBuffer, nullptr);
    TextPromptKey('c', 0);
    TextPromptKey(13, 0);
    EXPECT_EQ(g_scratchBuffer, nullptr);
    EXPECT_TRUE(Grab(0, 639, 0, 479) == original);
    CloseNoticeBox(); // closed already: nothing
    EXPECT_EQ(g_scratchBuffer, nullptr);
}

TEST_F(Popups, NoticeBoxCoversItsAreaAndPutsItBack) {
    const auto under = Grab(169, 468, 200, 279);
    ShowNoticeBox("Are you sure you want to delete Ann?",
                  "PRESS ENTER TO DELETE CHARACTER, ESC TO ABORT");
    EXPECT_NE(Grab(169, 468, 200, 279), under);
    EXPECT_EQ(fg_getpixel(168, 240), original[240 * 640 + 168]);
    EXPECT_EQ(fg_getpixel(469, 240), original[240 * 640 + 469]);
    EXPECT_EQ(fg_getpixel(319, 199), original[199 * 640 + 319]);
    EXPECT_GT(chattest::CountColour(171, 468, 205, 272, 255), 50);
    EXPECT_EQ(chattest::Shown(200, 240), fg_getpixel(200, 240));
    CloseNoticeBox();
    EXPECT_TRUE(Grab(0, 639, 0, 479) == original);
    EXPECT_EQ(g_scratchBuffer, nullptr);
}

TEST_F(Popups, PolygonBevelBoxIsABlackFieldSunkThreePixels) {
    DrawPolygonBevelBox(244, 255, 150, 18); // the prompt's field: 244..394 x 237..255
    EXPECT_EQ(chattest::CountColour(247, 391, 240, 252, 0), 145 * 13);
    EXPECT_EQ(fg_getpixel(245, 246), 254); // left band
    EXPECT_EQ(fg_getpixel(300, 238), 254); // top band
    EXPECT_EQ(fg_getpixel(393, 246), 253); // right band
    EXPECT_EQ(fg_getpixel(300, 254), 253); // bottom band
    EXPECT_EQ(fg_getpixel(243, 246), original[246 * 640 + 243]);
    EXPECT_EQ(fg_getpixel(300, 256), original[256 * 640 + 300]);
}

} // namespace
