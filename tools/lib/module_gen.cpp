#include "module_gen.h"

#include <cstring>

#include "world/files/file_formats.h"

namespace assetgen {

namespace ff = fileformat;

namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void Append16(std::vector<uint8_t>& b, uint16_t v) {
    b.resize(b.size() + 2);
    Put16(b, b.size() - 2, v);
}
void Append32(std::vector<uint8_t>& b, uint32_t v) {
    b.resize(b.size() + 4);
    Put32(b, b.size() - 4, v);
}

} // namespace

void ModuleLevelDesc::SetSquare(int x, int y, uint8_t north, uint8_t west, uint8_t kind) {
    uint8_t* square = map.data() + x * 104 + y * 4;
    square[0] = north;
    square[1] = west;
    square[2] = kind;
}

ModuleLevelDesc ModuleLevelDesc::Room(std::string name, int16_t number) {
    ModuleLevelDesc level;
    level.name = std::move(name);
    level.number = number;
    for (int x = 0; x < 26; ++x)
        for (int y = 0; y < 26; ++y) {
            const bool inside = x >= 1 && x <= 24 && y >= 1 && y <= 24;
            level.SetSquare(x, y, (inside && y == 1) || (x >= 1 && x <= 24 && y == 25) ? 1 : 0,
                            (inside && x == 1) || (y >= 1 && y <= 24 && x == 25) ? 1 : 0,
                            inside ? 1 : 0);
        }
    return level;
}

uint16_t ModuleCrc16(const uint8_t* data, size_t length) {
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc = uint16_t(crc ^ (data[i] << 8));
        for (int k = 0; k < 8; ++k) crc = uint16_t((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

void FixModuleCrc(std::vector<uint8_t>& bytes) {
    if (bytes.size() < size_t(ff::kModuleTrailerSize)) return;
    const size_t n = bytes.size() - ff::kModuleTrailerSize;
    const uint16_t crc = ModuleCrc16(bytes.data(), n);
    bytes[n + ff::kModuleTrailerCrcAt] = uint8_t(crc >> 8);
    bytes[n + ff::kModuleTrailerCrcAt + 1] = uint8_t(crc);
}

std::vector<uint8_t> BuildModule(const ModuleDesc& d, ModuleLayout* layoutOut) {
    ModuleLayout layout;
    std::vector<uint8_t> b;
    Append16(b, uint16_t(d.magic));
    Append32(b, 0);
    b.resize(b.size() + d.headerGap, 0xEE);
    layout.headerPos = uint32_t(b.size());
    Put32(b, 2, layout.headerPos + ff::kModuleHeaderBias);
    b.resize(b.size() + ff::kModuleHeaderSize, 0);
    const size_t h = layout.headerPos;
    Put16(b, h + 2, uint16_t(d.version));
    std::strncpy(reinterpret_cast<char*>(&b[h + 4]), d.name.c_str(), 39);
    b[h + 44] = d.startX;
    b[h + 45] = d.startY;
    b[h + 46] = d.startLevel;
    Put16(b, h + 50, d.moduleId);
    auto section = [&](int n, uint32_t pos) {
        b[h + ff::kModuleSectionsAt + n * ff::kModuleSectionDescSize] = 1;
        Put32(b, h + ff::kModuleSectionsAt + n * ff::kModuleSectionDescSize + 1, pos);
    };

    if (d.hasLevels) {
        layout.levelsPos = uint32_t(b.size());
        section(ff::kSectionLevels, layout.levelsPos);
        Append16(b, uint16_t(d.levelCountOverride.value_or(int16_t(d.levels.size()))));
        for (const ModuleLevelDesc& level : d.levels) {
            const size_t at = b.size();
            b.resize(at + ff::kLevelRecordSize, 0);
            std::strncpy(reinterpret_cast<char*>(&b[at]), level.name.c_str(), 29);
            Put16(b, at + 30, uint16_t(level.number));
            std::memcpy(&b[at + 32], level.map.data(), level.map.size());
        }
    }

    if (d.hasScripts) {
        std::vector<uint8_t> code;
        layout.scriptsPos = uint32_t(b.size());
        section(ff::kSectionScripts, layout.scriptsPos);
        Append32(b, uint32_t(d.triggers.size()));
        Append32(b, 0); // code position, below
        Append32(b, 0); // code size
        for (const ModuleTriggerDesc& t : d.triggers) {
            const size_t at = b.size();
            b.resize(at + ff::kTriggerSize, 0);
            b[at] = uint8_t(t.x);
            b[at + 1] = uint8_t(t.y);
            b[at + 2] = uint8_t(t.level);
            Put32(b, at + 3, uint32_t(code.size()));
            Put32(b, at + 7, uint32_t(t.lengthOverride.value_or(int32_t(t.code.size()))));
            b[at + 11] = t.event;
            code.insert(code.end(), t.code.begin(), t.code.end());
        }
        layout.codePos = uint32_t(b.size());
        Put32(b, layout.scriptsPos + 4, layout.codePos);
        Put32(b, layout.scriptsPos + 8, uint32_t(code.size()));
        b.insert(b.end(), code.begin(), code.end());
    }

    if (d.hasStrings) {
        std::vector<uint8_t> text;
        layout.stringsPos = uint32_t(b.size());
        section(ff::kSectionStrings, layout.stringsPos);
        Append32(b, uint32_t(d.strings.size()));
        Append32(b, 0);
        Append32(b, 0);
        for (const ModuleStringDesc& s : d.strings) {
            const size_t at = b.size();
            b.resize(at + ff::kStringEntrySize, 0);
            Put16(b, at, uint16_t(s.text.size()));
            Put32(b, at + 2, uint32_t(text.size()));
            Put32(b, at + 6, s.id);
            for (char c : s.text) text.push_back(uint8_t(c) ^ ff::kModuleTextXor);
        }
        layout.stringDataPos = uint32_t(b.size());
        Put32(b, layout.stringsPos + 4, layout.stringDataPos);
        Put32(b, layout.stringsPos + 8, uint32_t(text.size()));
        b.insert(b.end(), text.begin(), text.end());
    }

    layout.trailerPos = uint32_t(b.size());
    b.resize(b.size() + ff::kModuleTrailerSize, 0);
    FixModuleCrc(b);
    if (d.crcLowByteFirst)
        std::swap(b[layout.trailerPos + ff::kModuleTrailerCrcAt],
                  b[layout.trailerPos + ff::kModuleTrailerCrcAt + 1]);
    if (layoutOut) *layoutOut = layout;
    return b;
}

ModuleDesc SampleModule() {
    ModuleDesc d;
    d.levels.push_back(ModuleLevelDesc::Room("Entry Hall", 1));
    d.levels.push_back(ModuleLevelDesc::Room("Deep Cellars", 2));
    d.levels.push_back(ModuleLevelDesc::Room("Lava Caves", 5));
    // A door and a pit on the first level, a lava pool on the third.
    d.levels[0].SetSquare(2, 5, 2, 0, 1);
    d.levels[0].SetSquare(7, 7, 0, 0, 5);
    d.levels[2].SetSquare(10, 10, 0, 0, 3);
    // Triggers: the byte code is opaque here; the interpreter's tests build their own.
    d.triggers.push_back({2, 2, 0, 1, {0x01, 0x00}, std::nullopt});
    d.triggers.push_back({3, 4, 0, 4, {0x02, 0x10, 0x00, 0x00}, std::nullopt});
    d.triggers.push_back({0, 0, 0, 112, {0x01, 0x00}, std::nullopt});
    d.strings.push_back({1, "Welcome to the Entry Hall."});
    d.strings.push_back({2, "The cellar door creaks open."});
    d.strings.push_back({40, "A voice whispers from the dark."});
    return d;
}

ArchiveBuilder BuildModuleArchive(const ModuleMedia& media) {
    ArchiveBuilder archive;
    auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    archive.Add("SOUNDS.IDX", 0, bytes(media.soundsIdx));
    archive.Add("PICS.IDX", 0, bytes(media.picsIdx));
    archive.Add("SONGS.IDX", 0, bytes(media.songsIdx));
    return archive;
}

} // namespace assetgen
