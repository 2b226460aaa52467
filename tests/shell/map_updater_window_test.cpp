// The small window that shows the map file's conversion at start: its lines as the conversion
// reports them, and gone when it ends.

#include <string>
#include <vector>

#include "common/program.h"
#include "lib/mapfile_gen.h"
#include "platform/dialogs/dialogs.h"
#include "shell/map_updater_window.h"
#include "shell/winmain.h"
#include "shell_fixture.h"
#include "world/files/map_store.h"

namespace {

using namespace shelltest;

class MapUpdaterWindowTest : public ShellTest {};

TEST_F(MapUpdaterWindowTest, ShowsTheConversionLinesUntilItEnds) {
    assetgen::MapFileDesc desc;
    desc.version = 1;
    desc.chars = {"Aldric"};
    for (uint16_t mapNo : {2, 2}) {
        assetgen::MapFileMap m;
        m.charId = assetgen::MapCharIdOf("Aldric");
        m.mapNo = mapNo;
        m.squares.fill(0xFF);
        desc.maps.push_back(m);
    }
    const std::vector<uint8_t> old = assetgen::BuildMapFileBytes(desc);
    WriteFile(kMapFileName, std::string(old.begin(), old.end()));

    std::string lines[4];
    bool windowUp = false;
    headless::OnMessageBox([&](const headless::RecordedMessageBox&) {
        windowUp = dialogs::FindDialog("IDD_DIALOG2") != nullptr;
        for (int i = 0; i < 4; ++i)
            lines[i] = dialogs::ControlText(g_mapUpdaterWindow, IDC_UPDATER_LINE1 + i);
        return 0;
    });
    EXPECT_EQ(RunMapFileUpdater(kMapUpdaterWindow), 1);
    headless::OnMessageBox(nullptr);

    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "Update Complete!");
    EXPECT_TRUE(windowUp);
    EXPECT_EQ(lines[0], "Renaming Old Map Data File to CHARMAPS.OLD.");
    EXPECT_EQ(lines[1], "Map Conflicts Detected - Deleting 1 duplicate maps.");
    EXPECT_EQ(lines[2], "Saving Map Data to Updated Format.");
    EXPECT_EQ(lines[3], "New Updated File Saved - Operation Complete.");
    EXPECT_EQ(dialogs::FindDialog("IDD_DIALOG2"), nullptr);
    EXPECT_EQ(g_mapUpdaterWindow, nullptr);
}

// The window is not the connecting dialog: a fatal text while it is up is not a failed
// connecting step's box, it stays for the start to end with.
TEST_F(MapUpdaterWindowTest, AFatalTextWhileItIsUpIsKept) {
    ShowMapUpdaterDialog();
    ASSERT_NE(dialogs::FindDialog("IDD_DIALOG2"), nullptr);
    g_exitMessage = "Error Appending Map to save file.";
    QuitGame();
    EXPECT_TRUE(headless::MessageBoxes().empty());
    EXPECT_STREQ(g_exitMessage, "Error Appending Map to save file.");
    EXPECT_EQ(g_quitRequested, 0);
    EXPECT_NE(dialogs::FindDialog("IDD_DIALOG2"), nullptr);
    ShutMapUpdaterDialog();
    EXPECT_EQ(dialogs::FindDialog("IDD_DIALOG2"), nullptr);
}

} // namespace
