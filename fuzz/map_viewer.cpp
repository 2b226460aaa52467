// The map viewer over any comment file: opened over a store of three maps, its comments drawn
// on every page, pressed, dragged, dropped, edited and erased, a new one added, then shut, which
// writes the table back.
//
// Input: a mode byte, then the file. Mode bit 0 clear: the bytes are "MAPCOMM.DAT" as they stand.
// Set: they are the plain record block (a count byte, then that many 49-byte records) and the
// text block, sealed here into a file the loader accepts, so that any records and texts reach
// the viewer. Every comment loaded is then taken for the current character and module.
#include "world/viewer/map_viewer.h"
#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "lib/assets.h"
#include "lib/mapfile_gen.h"
#include "platform/headless/headless.h"
#include "platform/kit/fg.h"
#include "scratch_dir.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/ui/text.h"
#include "world/dungeon/explored_map.h"
#include "world/files/file_formats.h"
#include "world/files/game_module.h"
#include "world/files/map_comments.h"
#include "world/files/map_store.h"
#include "world/viewer/map_comments_draw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

namespace ff = fileformat;

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::vector<uint8_t> Seal(const uint8_t* data, size_t size) {
    const size_t count = size ? data[0] : 0;
    const size_t recordBytes = std::min(count * ff::kCommentRecordSize, size ? size - 1 : 0);
    std::vector<uint8_t> records(data + std::min<size_t>(size, 1),
                                 data + std::min<size_t>(size, 1) + recordBytes);
    std::vector<uint8_t> texts(data + std::min<size_t>(size, 1) + recordBytes, data + size);
    assetgen::MapScramble(records.data(), ff::kCommentRecordSeed, records.size());
    assetgen::MapScramble(texts.data(), ff::kCommentTextSeed, texts.size());
    std::vector<uint8_t> file(ff::kCommentHeaderSize, 0);
    std::memcpy(file.data(), "MVDCM", 5);
    Put32(file, 6, 1);
    Put32(file, 10, static_cast<uint32_t>(recordBytes / ff::kCommentRecordSize));
    Put32(file, 14, ff::kCommentHeaderSize);
    Put32(file, 18, static_cast<uint32_t>(ff::kCommentHeaderSize + records.size()));
    Put32(file, 22,
          static_cast<uint32_t>(recordBytes / ff::kCommentRecordSize * ff::kCommentRecordSize));
    Put32(file, 26, static_cast<uint32_t>(texts.size()));
    Put32(file, 30, assetgen::MapChecksum(records.data(), records.size()));
    Put32(file, 34, assetgen::MapChecksum(texts.data(), texts.size()));
    assetgen::MapScramble(file.data(), ff::kCommentHeaderSeed, file.size());
    file.insert(file.end(), records.begin(), records.end());
    file.insert(file.end(), texts.begin(), texts.end());
    return file;
}

// The viewer's pictures, a module of three levels and a store in which they are explored.
void Prepare() {
    headless::Install();
    kit::ResetKit();
    CreateInterfaceFonts();
    assetgen::AssetSet set;
    assetgen::AddViewerAssets(set);
    assetgen::AddCharsAssets(set);
    set.Archive("DUNGEON.RES").WriteFile("DUNGEON.RES");
    set.Archive("GEN2.RES").WriteFile("GEN2.RES");
    g_dungeonArchive = OpenResourceFile("DUNGEON.RES");
    g_gen2Archive = OpenResourceFile("GEN2.RES");
    g_gameModule.levels = std::make_unique<ModuleLevel[]>(ff::kModuleMaxLevels);
    g_gameModule.levelCount = 3;
    g_gameModule.header.moduleId = 7;
    for (int i = 0; i < 3; ++i) std::strcpy(g_gameModule.levels[i].name, "Level");
    std::remove(kMapFileName);
    OpenMapFile();
    SelectMapFileCharacter(assetgen::MapName20("Fuzzer").data());
    for (int n : {0, 2, 1}) {
        LoadMapIntoDungeon(n, 7);
        for (size_t i = 2; i < g_exploredMap.size(); i += 4) g_exploredMap[i] = uint8_t(i % 6);
        SaveCurrentMap();
    }
    g_dungeonLevel = 1;
}

void Keys(std::initializer_list<std::pair<int, int>> keys) {
    for (const auto& [ch, key] : keys) MapCommentEditorKey(ch, key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::ScratchDir scratch("map_viewer");
    static const bool prepared = (Prepare(), true);
    (void)prepared;
    if (size < 1) return 0;
    const std::vector<uint8_t> file =
        (data[0] & 1) ? Seal(data + 1, size - 1) : std::vector<uint8_t>(data + 1, data + size);
    if (!fuzz::WriteInput(kCommentFileName, file.data(), file.size())) return 0;
    g_exitMessage = nullptr;
    g_mapComments.loaded = false;
    g_currentScreen = SCR_MAP_VIEWER;
    g_previousScreen = SCR_TOWN_MAP;
    LoadMapIntoDungeon(1, 7);
    OpenMapViewer();
    for (int i = 0; i < g_mapComments.count; ++i) {
        g_mapComments.records[i].charId = g_charMapId;
        g_mapComments.records[i].moduleId = 7;
        g_mapComments.records[i].mapNo = static_cast<uint16_t>(g_mapComments.records[i].mapNo % 3);
    }
    DrawMapViewerScreen(1);
    // A few of the shown map's comments: pressed, dragged over the map and dropped, then edited
    // and kept or erased. Every step that redraws puts back most of the screen, so a few are
    // enough for the drawing to meet every comment.
    for (int i = 0, handled = 0; i < g_mapComments.count && handled < 3; ++i) {
        const MapCommentRec& r = g_mapComments.records[i];
        if (r.mapNo != g_shownMap) continue;
        ++handled;
        const int x = r.labelX, y = r.labelY;
        BeginMapCommentDrag(x + 1, y - 1);
        DragMapComment(r.anchorX, r.anchorY);
        DragMapComment(x + 40, y + 30);
        MapViewerClick(x + 40, y + 30);
        EditMapCommentAt(x + 40, y + 29);
        if (g_commentEditorOpen) {
            Keys({{0, 79}, {'x', 0}, {0, -2}, {0, 83}, {8, 0}, {0, -3}, {0, 71}, {0, 77}});
            BlinkMapCommentCaret();
            MapViewerClick(95, 210); // a swatch
            MapViewerClick(i % 2 ? 270 : 350, 215);
        }
    }
    MapViewerClick(200, 300);
    Keys({{'A', 0}, {' ', 0}, {'b', 0}, {13, 0}});
    MapViewerClick(600, 410);
    ShutMapViewer();
    return 0;
}
