/*
 * Turns a module description into the bytes of a game module, and supplies a ready-made sample
 * world and a small companion archive. BuildModule appends the parts in file order (magic and
 * position word, header, levels, scripts, strings, trailer) and goes back to fill in positions and
 * sizes once they are known. Scripts arrive as finished bytes, because the trigger helper runs the
 * assembler's Build before a description holds them. The checksum comes last, since it covers
 * everything ahead of the trailer; bytes patched afterwards need FixModuleCrc again.
 */
#include "module_gen.h"

#include <cstring>

#include "script_asm.h"
#include "world/files/file_formats.h"

namespace assetgen {

namespace ff = fileformat;

namespace {

// Numbers go low byte first whatever the host's byte order. The buffer must already reach past the
// last byte written, since operator[] neither grows nor checks it.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
// Grows the buffer first so that Put16 has room to write; 4201 is appended as the bytes 105, 16.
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
    // Squares are stored column by column, four bytes each: a step in y moves 4 bytes and a step
    // in x 26 * 4 = 104, so (10, 10) starts at 1080. The fourth byte is left as it was.
    // Coordinates must stay in 0..25: nothing checks them, and y = 26 would land on the next
    // column's first square.
    uint8_t* square = map.data() + x * 104 + y * 4;
    square[0] = north;
    square[1] = west;
    square[2] = kind;
}

// Visits the whole 26 by 26 grid and leaves a 24 by 24 floor. A square stores its north and west
// walls but no others, so the ring's south and east sides have to be written on the solid squares
// of row 25 and column 25.
ModuleLevelDesc ModuleLevelDesc::Room(std::string name, int16_t number) {
    ModuleLevelDesc level;
    level.name = std::move(name);
    level.number = number;
    for (int x = 0; x < 26; ++x)
        for (int y = 0; y < 26; ++y) {
            // For example, (1, 1) gets both walls and floor, (5, 25) is solid with a north wall,
            // (25, 5) is solid with a west wall, and the corner (25, 25) gets nothing.
            const bool inside = x >= 1 && x <= 24 && y >= 1 && y <= 24;
            level.SetSquare(x, y, (inside && y == 1) || (x >= 1 && x <= 24 && y == 25) ? 1 : 0,
                            (inside && x == 1) || (y >= 1 && y <= 24 && x == 25) ? 1 : 0,
                            inside ? 1 : 0);
        }
    return level;
}

// Bitwise CRC-16 with polynomial 0x1021, a zero start value and the top bit first. A single byte
// 0x01 gives 0x1021, and empty input gives 0.
uint16_t ModuleCrc16(const uint8_t* data, size_t length) {
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc = uint16_t(crc ^ (data[i] << 8));
        // The shift is done in int, so the cast back to 16 bits is what drops the bit that was
        // just tested.
        for (int k = 0; k < 8; ++k) crc = uint16_t((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// Takes the last kModuleTrailerSize bytes as the trailer and sums what precedes them, so the
// trailer must already be in place at the very end. A buffer too short to hold one is left
// unchanged.
void FixModuleCrc(std::vector<uint8_t>& bytes) {
    if (bytes.size() < size_t(ff::kModuleTrailerSize)) return;
    const size_t n = bytes.size() - ff::kModuleTrailerSize;
    const uint16_t crc = ModuleCrc16(bytes.data(), n);
    bytes[n + ff::kModuleTrailerCrcAt] = uint8_t(crc >> 8);
    bytes[n + ff::kModuleTrailerCrcAt + 1] = uint8_t(crc);
}

// Parts are addressed by index and never by pointer, because each append may move the vector's
// storage. A section switched off in the description is not written: its descriptor stays zero,
// and so does its position in the layout.
std::vector<uint8_t> BuildModule(const ModuleDesc& d, ModuleLayout* layoutOut) {
    ModuleLayout layout;
    std::vector<uint8_t> b;
    Append16(b, uint16_t(d.magic));
    // Placeholder for the header position at offset 2. With no gap the header starts at 6, with a
    // gap of 10 at 16.
    Append32(b, 0);
    b.resize(b.size() + d.headerGap, 0xEE);
    layout.headerPos = uint32_t(b.size());
    // The header position alone is stored with a bias; the section, code and text positions below
    // are plain offsets from the start of the file.
    Put32(b, 2, layout.headerPos + ff::kModuleHeaderBias);
    b.resize(b.size() + ff::kModuleHeaderSize, 0);
    const size_t h = layout.headerPos;
    Put16(b, h + 2, uint16_t(d.version));
    // The zero fill above supplies the terminator: at most 39 characters go to h + 4 .. h + 42,
    // which leaves h + 43 zero just before the start square at h + 44.
    std::strncpy(reinterpret_cast<char*>(&b[h + 4]), d.name.c_str(), 39);
    b[h + 44] = d.startX;
    b[h + 45] = d.startY;
    b[h + 46] = d.startLevel;
    Put16(b, h + 50, d.moduleId);
    // Marks section n as present and records where it starts. The position follows the one-byte
    // mark directly, so it is unaligned and has to be written byte by byte.
    auto section = [&](int n, uint32_t pos) {
        b[h + ff::kModuleSectionsAt + n * ff::kModuleSectionDescSize] = 1;
        Put32(b, h + ff::kModuleSectionsAt + n * ff::kModuleSectionDescSize + 1, pos);
    };

    if (d.hasLevels) {
        layout.levelsPos = uint32_t(b.size());
        section(ff::kSectionLevels, layout.levelsPos);
        // An override changes this count and nothing else: every level of the description is still
        // written, so the count can disagree with the records that follow.
        Append16(b, uint16_t(d.levelCountOverride.value_or(int16_t(d.levels.size()))));
        for (const ModuleLevelDesc& level : d.levels) {
            const size_t at = b.size();
            // The name takes 30 bytes with its terminator, the number 2 and the map 2,704, so the
            // record size must be at least 32 + 2704 = 2736 for the copy below to stay inside the
            // buffer.
            b.resize(at + ff::kLevelRecordSize, 0);
            std::strncpy(reinterpret_cast<char*>(&b[at]), level.name.c_str(), 29);
            Put16(b, at + 30, uint16_t(level.number));
            std::memcpy(&b[at + 32], level.map.data(), level.map.size());
        }
    }

    if (d.hasScripts) {
        // The trigger records come before the code, so the code is gathered here and appended
        // after the last record.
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
            // The offset counts from the start of the code blob, not of the file. Two triggers
            // with 4 and 6 bytes of code get offsets 0 and 4.
            Put32(b, at + 3, uint32_t(code.size()));
            // The override replaces the stored length only; the real code is still appended whole,
            // so the offsets of later triggers do not shift.
            Put32(b, at + 7, uint32_t(t.lengthOverride.value_or(int32_t(t.code.size()))));
            b[at + 11] = t.event;
            code.insert(code.end(), t.code.begin(), t.code.end());
        }
        layout.codePos = uint32_t(b.size());
        // Fills the two words left zero after the trigger count, now that the blob's position and
        // size are known.
        Put32(b, layout.scriptsPos + 4, layout.codePos);
        Put32(b, layout.scriptsPos + 8, uint32_t(code.size()));
        b.insert(b.end(), code.begin(), code.end());
    }

    if (d.hasStrings) {
        // Same arrangement as the scripts: count, data position, data size, fixed-size entries,
        // then the collected data.
        std::vector<uint8_t> text;
        layout.stringsPos = uint32_t(b.size());
        section(ff::kSectionStrings, layout.stringsPos);
        Append32(b, uint32_t(d.strings.size()));
        Append32(b, 0);
        Append32(b, 0);
        for (const ModuleStringDesc& s : d.strings) {
            const size_t at = b.size();
            b.resize(at + ff::kStringEntrySize, 0);
            // No terminator is stored, so this length is what separates a text from the next. It
            // has 16 bits, which limits a text to 65,535 bytes. In the sample module the first
            // text has 26 bytes and the second 28, which puts the third at offset 54.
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
    // Must follow FixModuleCrc, which writes the high byte first; calling FixModuleCrc again on
    // the result undoes the swap.
    if (d.crcLowByteFirst)
        std::swap(b[layout.trailerPos + ff::kModuleTrailerCrcAt],
                  b[layout.trailerPos + ff::kModuleTrailerCrcAt + 1]);
    if (layoutOut) *layoutOut = layout;
    return b;
}

namespace {

// A room of its own size: floor inside a wall ring (or none at all), the rest solid.
ModuleLevelDesc Solid() { return ModuleLevelDesc{}; }

// Both ends are included, and only the north byte changes. Codes already on the row are
// overwritten, so doors have to be placed after the wall they belong to.
void WallRowNorth(ModuleLevelDesc& l, int y, int x1, int x2, uint8_t code) {
    for (int x = x1; x <= x2; ++x) l.map[size_t(x * 104 + y * 4)] = code;
}
void WallColumnWest(ModuleLevelDesc& l, int x, int y1, int y2, uint8_t code) {
    for (int y = y1; y <= y2; ++y) l.map[size_t(x * 104 + y * 4 + 1)] = code;
}
void Kind(ModuleLevelDesc& l, int x, int y, uint8_t kind) {
    l.map[size_t(x * 104 + y * 4 + 2)] = kind;
}
void North(ModuleLevelDesc& l, int x, int y, uint8_t code) {
    l.map[size_t(x * 104 + y * 4)] = code;
}
void West(ModuleLevelDesc& l, int x, int y, uint8_t code) {
    l.map[size_t(x * 104 + y * 4 + 1)] = code;
}

// Build resolves the script's labels here, so an undefined label throws while the sample is being
// made. The coordinates and level are narrowed to signed bytes and must not exceed 127.
ModuleTriggerDesc Trigger(int x, int y, int level, uint8_t event, const ScriptAsm& code) {
    return {int8_t(x), int8_t(y), int8_t(level), event, code.Build(), std::nullopt};
}

// Steps onto the square and says a text.
ScriptAsm Says(uint16_t text) { return ScriptAsm().Text(text).End(1); }

} // namespace

ModuleDesc SampleModule() {
    namespace s = sample;
    ModuleDesc d;
    // Every record starts solid and the rooms then replace some of them. The size is fixed here
    // once: the references to single levels taken below would dangle if the vector grew later.
    d.levels.resize(s::kLevelCount, Solid());
    ModuleLevelDesc& hall = d.levels[s::kEntryHall];
    hall = ModuleLevelDesc::Room("Entry Hall", 3);
    d.levels[1] = ModuleLevelDesc::Room("Deep Cellars", 2);
    d.levels[2] = ModuleLevelDesc::Room("Lava Caves", 5);
    d.levels[2].SetSquare(10, 10, 0, 0, 3);
    // Random encounters happen beyond the start level, on levels numbered 1 and up.
    d.levels[s::kCrypt] = ModuleLevelDesc::Room("Flooded Crypt", 1);
    d.levels[s::kMirrorHalls] = ModuleLevelDesc::Room("Mirror Halls", 2);
    d.levels[s::kDeep] = ModuleLevelDesc::Room("The Deep", 7);

    // The entry hall: a wall with the locked gate and a secret door, the dwarf's house with its
    // door, a pit beside a marked square, a one-way wall of both kinds, water and lava.
    WallRowNorth(hall, s::kGateY, 1, 8, 1);
    // Replaces one piece of the wall row just drawn, so it has to come after it; the same goes for
    // the next line.
    North(hall, s::kGateX, s::kGateY, 2);
    North(hall, 6, s::kGateY, 3);
    // The house covers x 1..5, y 5..8. Its west side is the room's own ring wall, its east side
    // the west walls of column 6, and its south side the north walls of row 9.
    WallRowNorth(hall, 5, 1, 5, 1);
    North(hall, 2, 5, 2);
    WallColumnWest(hall, 6, 5, 8, 1);
    WallRowNorth(hall, 9, 1, 5, 1);
    Kind(hall, s::kDwarfX, s::kDwarfY, 2);
    Kind(hall, s::kPitX, s::kPitY, 5);
    Kind(hall, s::kPitX, s::kPitY - 1, 2);
    WallColumnWest(hall, 12, 1, 6, 1);
    // These two replace pieces of the column above, on the edge between x = 11 and x = 12, with
    // one code for each direction.
    West(hall, 12, 2, 4);
    West(hall, 12, 3, 5);
    Kind(hall, 14, 14, 4);
    Kind(hall, 15, 14, 3);

    ModuleLevelDesc& crypt = d.levels[s::kCrypt];
    Kind(crypt, 8, 8, 4);
    Kind(crypt, 9, 8, 4);
    ModuleLevelDesc& deep = d.levels[s::kDeep];
    for (int x = 8; x <= 10; ++x) Kind(deep, x, 8, 3);

    // The first three triggers stay where the loader's tests look for them.
    d.triggers.push_back(Trigger(s::kStartX, s::kStartY, s::kEntryHall, 1, Says(s::kWelcomeText)));
    // The gate's text, then END with the zero byte after the code as its operand.
    d.triggers.push_back(
        Trigger(s::kGateX, s::kGateY, s::kEntryHall, 4, ScriptAsm().Text(s::kGateText).Byte(0)));
    // With the flag set the script shows 121 and 122 and jumps over the other branch; otherwise it
    // shows 121 and 123. Both meet at "done".
    d.triggers.push_back(Trigger(0, 0, 0, 112,
                                 ScriptAsm()
                                     .Speaker(2, 120)
                                     .Text(121)
                                     .If(sc::Flag(s::kDwarfFlag), "no news")
                                     .Text(122)
                                     .Goto("done")
                                     .Label("no news")
                                     .Text(123)
                                     .Label("done")
                                     .Continue()
                                     .End()));
    // Answers count from 0. The first shows 107 and the second 108, and both go on to the question
    // at "ask"; the third matches neither test and lands on "farewell". At the second question,
    // answer 1 sets the flag, raises the counter and shows 112, while answer 0 shows 113. Every
    // path ends with 114.
    d.triggers.push_back(Trigger(s::kDwarfX, s::kDwarfY, s::kEntryHall, 1,
                                 ScriptAsm()
                                     .Speaker(1, 101)
                                     .Text(102)
                                     .Continue()
                                     .Choice3(103, 104, 105, 106)
                                     .If(sc::Chose(0), "not who")
                                     .Text(107)
                                     .Goto("ask")
                                     .Label("not who")
                                     .If(sc::Chose(1), "farewell")
                                     .Text(108)
                                     .Label("ask")
                                     .Choice2(109, 110, 111)
                                     .If(sc::Chose(1), "declined")
                                     .ReportSetFlag(s::kDwarfFlag)
                                     .IncCounter(s::kDwarfCounter)
                                     .Text(112)
                                     .Continue()
                                     .Goto("farewell")
                                     .Label("declined")
                                     .Text(113)
                                     .Continue()
                                     .Label("farewell")
                                     .ClearPanel()
                                     .Text(114)
                                     .Continue()
                                     .End()));
    // A second trigger on the start square: triggers may share a square when their event numbers
    // differ, as 1 and 7 do here.
    d.triggers.push_back(
        Trigger(s::kStartX, s::kStartY, s::kEntryHall, 7, ScriptAsm().Text(s::kTimerText).End()));
    // Both outcomes reach the same End(1); the test decides only whether text 131 is shown first.
    d.triggers.push_back(Trigger(s::kTurnX, s::kTurnY, s::kEntryHall, 3,
                                 ScriptAsm()
                                     .If(sc::Compare(sv::TurnArgument(), 'p', sv::Long(7)), "left")
                                     .Text(131)
                                     .Label("left")
                                     .End(1)));
    // The one-way wall passable eastward says so; westward it holds.
    d.triggers.push_back(Trigger(12, 2, s::kEntryHall, 5,
                                 ScriptAsm()
                                     .If(sc::Compare(sv::MoveArgument(), 'p', sv::Long(2)), "west")
                                     .Text(132)
                                     .End(1)
                                     .Label("west")
                                     .Text(133)
                                     .End(0)));
    d.triggers.push_back(Trigger(s::kTeleportX, s::kTeleportY, s::kEntryHall, 1,
                                 ScriptAsm().Teleport(s::kTeleportToX, s::kTeleportToY)));
    d.triggers.push_back(
        Trigger(s::kCryptGateX, s::kCryptGateY, s::kEntryHall, 1,
                ScriptAsm().TeleportLevel(s::kCryptArrivalX, s::kCryptArrivalY, s::kCrypt)));
    // The target (100, 100) lies outside the 26 by 26 map. The opcode is the same as for the
    // teleport within the hall, so the coordinates alone set the surface exit apart.
    d.triggers.push_back(
        Trigger(s::kSurfaceX, s::kSurfaceY, s::kEntryHall, 1, ScriptAsm().Teleport(100, 100)));
    // A square that knows Durgan's friends; in a party the host confirms the flag.
    d.triggers.push_back(Trigger(s::kWatchX, s::kWatchY, s::kEntryHall, 1,
                                 ScriptAsm()
                                     .If(sc::FlagAsked(s::kDwarfFlag), "stranger")
                                     .Text(134)
                                     .End(1)
                                     .Label("stranger")
                                     .Text(135)
                                     .End(1)));

    // Orcs by the pool, and what their defeat leaves.
    d.triggers.push_back(Trigger(s::kBattleX, s::kBattleY, s::kEntryHall, 1,
                                 ScriptAsm().Text(s::kBattleText).Battle(s::kBattleEncounter)));
    d.triggers.push_back(
        Trigger(s::kBattleX, s::kBattleY, s::kEntryHall, 6, Says(s::kBattleWonText)));

    // The crypt: a mural with its sound, the way on to the mirror halls and back to the hall.
    d.triggers.push_back(
        Trigger(5, 3, s::kCrypt, 1, ScriptAsm().Picture(1).Sound(2).Text(140).End(1)));
    d.triggers.push_back(
        Trigger(10, 10, s::kCrypt, 1, ScriptAsm().TeleportLevel(3, 3, s::kMirrorHalls)));
    // Arrives at (21, 2), one square west of the crypt gate at (22, 2), so the player is not put
    // down on the square that teleports. The other ways back also arrive on squares without a
    // teleport.
    d.triggers.push_back(
        Trigger(3, 10, s::kCrypt, 1, ScriptAsm().TeleportLevel(21, 2, s::kEntryHall)));
    // The mirror halls: their song, on to the deep, back to the crypt.
    d.triggers.push_back(Trigger(5, 3, s::kMirrorHalls, 1, ScriptAsm().Music(1).Text(150).End(1)));
    d.triggers.push_back(
        Trigger(10, 10, s::kMirrorHalls, 1, ScriptAsm().TeleportLevel(3, 3, s::kDeep)));
    d.triggers.push_back(
        Trigger(3, 10, s::kMirrorHalls, 1, ScriptAsm().TeleportLevel(3, 4, s::kCrypt)));
    // The deep: hot air, and the way home.
    d.triggers.push_back(Trigger(4, 3, s::kDeep, 1, Says(160)));
    d.triggers.push_back(
        Trigger(10, 10, s::kDeep, 1, ScriptAsm().TeleportLevel(21, 3, s::kEntryHall)));

    // The ids are the numbers the scripts above pass as texts, names, questions and answers.
    // Nothing checks that they match, so a new text in a script needs an entry here; ids may have
    // gaps, since each entry stores its own.
    d.strings = {
        {1, "Welcome to the Entry Hall."},
        {2, "The cellar door creaks open."},
        {16, "The gate is locked."},
        {40, "A voice whispers from the dark."},
        {101, "Durgan"},
        {102, "Well met, traveller. Few come down these stairs with a light still burning."},
        {103, "What would you know?"},
        {104, "Who are you?"},
        {105, "What lies below?"},
        {106, "Nothing. Farewell."},
        {107, "I am Durgan, the last keeper of these halls."},
        {108, "Crypts, then mirrors, then the deep fire. Mind the pits."},
        {109, "Will you carry word of me to the Elders?"},
        {110, "Not now."},
        {111, "I will."},
        {112, "Good. Tell them Durgan still stands watch."},
        {113, "As you wish. The halls are patient."},
        {114, "Go in peace."},
        {120, "The Elders"},
        {121, "The Elders look up from their scrolls."},
        {122, "So Durgan still stands watch. You have our thanks."},
        {123, "Return when you have news from the dungeon."},
        {130, "A cold draught stirs the dust."},
        {131, "You hear footsteps behind you."},
        {132, "The wall seals behind you."},
        {133, "The stone will not yield."},
        {134, "A friend of Durgan. The watchers let you pass."},
        {135, "Unseen eyes follow you."},
        {140, "A mural of the old kings covers the wall."},
        {150, "Your reflection walks a step behind you."},
        {160, "The air is hot and still."},
        {170, "Orcs burst from behind the lava pool!"},
        {171, "The orcs lie still. Only the lava hisses by the pool."},
    };
    return d;
}

ArchiveBuilder BuildModuleArchive(const ModuleMedia& media) {
    ArchiveBuilder archive;
    // Copies the text byte for byte, line ends included and without a terminating zero.
    auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    archive.Add("SOUNDS.IDX", 0, bytes(media.soundsIdx));
    archive.Add("PICS.IDX", 0, bytes(media.picsIdx));
    archive.Add("SONGS.IDX", 0, bytes(media.songsIdx));
    return archive;
}

} // namespace assetgen
