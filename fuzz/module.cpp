// The game module loader on any file. The trailer CRC is made to match, so the fuzzer reaches
// the sections instead of stopping at the checksum.
#include "toolkit/util/util.h"
#include "world/files/game_module.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_module_" + std::to_string(::getpid()) + ".vdm";
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.size() >= 38 && (bytes.size() & 1) == 0) {
        const size_t n = bytes.size() - 38;
        const uint16_t crc = Crc16(bytes.data(), static_cast<uint32_t>(n));
        bytes[n + 16] = static_cast<uint8_t>(crc);
        bytes[n + 17] = static_cast<uint8_t>(crc >> 8);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (LoadGameModule(path.c_str())) {
        std::vector<char> text(2000, 0);
        for (uint32_t id = 0; id < 4; ++id) GetModuleString(id, text.data());
        for (int level = -1; level < 202; level += 50) {
            char name[30];
            GetLevelName(level, name);
            GetLevelNumber(level);
            LoadLevelMap(level);
        }
        FindScriptTrigger(2, 2, 0, 1);
    }
    return 0;
}
