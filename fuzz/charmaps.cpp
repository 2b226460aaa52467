// The character map store on any file: open, select, load and walk the maps, and the version 1
// conversion.
#include "platform/headless/headless.h"
#include "world/files/map_store.h"

#include "scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::ScratchDir scratch("charmaps");
    std::filesystem::remove("CHARMAPS.OLD");
    if (!fuzz::WriteInput("CHARMAPS.DAT", data, size)) return 0;
    if (size > 4 && data[4] == 1) {
        RunMapFileUpdater();
        headless::ClearMessageBoxes(); // the headless back end records every box
        return 0;
    }
    OpenMapFile();
    char name[20] = "Fuzzer";
    if (SelectMapFileCharacter(name)) {
        for (int mapNo : {0, 1, 2}) LoadMapIntoDungeon(mapNo, 7);
        SaveCurrentMap();
        const int first = MFGetFirstMapNo(7);
        MFGetNextMapNo(first, 7);
        DeleteCharacterMaps("Fuzzer");
    }
    ShutMapFile();
    return 0;
}
