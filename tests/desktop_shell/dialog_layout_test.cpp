// The dialogs as the desktop lays them out: every control of every template lies inside its
// dialog, at the template's place scaled to the desktop's font, and controls apart in the
// template stay apart on the screen (a theme's larger buttons and edits must not push them
// past the edge or into each other).

#include <cmath>
#include <string>

#include "platform/desktop/desktop.h"
#include "platform/dialogs/dialogs.h"
#include "shell/connect.h"
#include "shell/map_updater_window.h"
#include "shell/shell_fixture.h"

namespace {

using namespace shelltest;

// Two routes bring dialogs up for measuring. Three templates are created directly, shown, checked
// and destroyed one after another, with a procedure that only acknowledges WM_INITDIALOG. The
// two-page property sheet is opened by the client's own call and measured from an answerer
// callback while it is up. Both routes end in ExpectLaidOut, which matches the desktop's boxes
// with the template's controls by index.
INT_PTR QuietProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Touching edges count as apart: a control at x 10 with width 20 and another at x 30 do not
// overlap.
bool Apart(const ControlTemplate& a, const ControlTemplate& b) {
    return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
           b.y + b.height <= a.y;
}

bool Apart(const desktop::ControlBox& a, const desktop::ControlBox& b) {
    return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
           b.y + b.height <= a.y;
}

void ExpectLaidOut(HWND dialog, const DialogTemplate& t) {
    SCOPED_TRACE(t.name);
    desktop::DialogBoxes b;
    ASSERT_TRUE(desktop::GetDialogBoxes(dialog, b));
    ASSERT_EQ(b.controls.size(), t.controls.size());
    ASSERT_GT(b.width, 0);
    ASSERT_GT(b.height, 0);
    EXPECT_GE(b.shownWidth, b.width);
    EXPECT_GE(b.shownHeight, b.height);
    // The scale comes from the dialog's own measured size, so no font size is assumed. A 200-unit
    // template shown 300 pixels wide gives 1.5, and a control at x 40 is then expected at 60, give
    // or take 2.
    const double sx = static_cast<double>(b.width) / t.width;
    const double sy = static_cast<double>(b.height) / t.height;
    for (size_t i = 0; i < t.controls.size(); ++i) {
        const ControlTemplate& c = t.controls[i];
        const desktop::ControlBox& box = b.controls[i];
        SCOPED_TRACE(std::to_string(i) + " \"" + c.text + "\"");
        EXPECT_GE(box.x, 0);
        EXPECT_GE(box.y, 0);
        EXPECT_LE(box.x + box.width, b.width);
        EXPECT_LE(box.y + box.height, b.height);
        EXPECT_NEAR(box.x, c.x * sx, 2);
        EXPECT_NEAR(box.y, c.y * sy, 2);
        EXPECT_NEAR(box.width, c.width * sx, 2);
        // A control scaled to less than one pixel high, such as a line of height 0, is expected to
        // be 1 high.
        EXPECT_NEAR(box.height, std::max(1.0, c.height * sy), 2);
        // Each pair is met once. Pairs that already overlap in the template are left out.
        for (size_t j = 0; j < i; ++j) {
            if (Apart(c, t.controls[j])) {
                EXPECT_TRUE(Apart(box, b.controls[j]))
                    << "overlaps " << j << " \"" << t.controls[j].text << "\"";
            }
        }
    }
}

class DesktopDialogs : public ShellTest {};

TEST_F(DesktopDialogs, EveryControlLiesInsideItsDialogAtItsTemplatePlace) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!desktop::Install()) GTEST_SKIP() << "no display";
    for (const DialogTemplate* t :
         {&kConnectAsTemplate, &kConnectingTemplate, &kMapUpdaterTemplate}) {
        HWND dialog = CreateDialogParam(nullptr, *t, nullptr, QuietProc, 0);
        ASSERT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        ExpectLaidOut(dialog, *t);
        DestroyWindow(dialog);
    }

    int pagesSeen = 0;
    dialogs::SetAnswerer([&](HWND sheet, const std::string&) {
        // Sheets with another page count are ignored, and so is a repeat call once the pages have
        // been counted.
        if (dialogs::PageCount(sheet) != 2 || pagesSeen > 0) return;
        for (int page = 0; page < 2; ++page) {
            dialogs::SelectPage(sheet, page);
            ExpectLaidOut(dialogs::PageDialog(sheet, page), *dialogs::PageTemplate(sheet, page));
            ++pagesSeen;
        }
        dialogs::PressButton(sheet, IDCANCEL);
    });
    ShowWorldProperties(nullptr);
    dialogs::SetAnswerer(nullptr);
    // Without this count the test would pass even if the sheet had never been measured.
    EXPECT_EQ(pagesSeen, 2);
}

} // namespace
