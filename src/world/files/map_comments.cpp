/*
 * Keeps the map comments in memory as a table of records with a parallel list of texts, and moves
 * them to and from one scrambled file. Load checks the header, the checksums and the text ranges
 * before it raises count; Save builds the file anew from records and texts. The setters, Delete
 * and AddMapComment change memory only, so Save must follow for a change to reach the disk. A
 * record and its text share an index, and slots from count upwards are free.
 */
#include "world/files/map_comments.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "common/program.h"
#include "platform/win/files.h"
#include "world/files/game_module.h"
#include "world/files/map_store.h"
#include "world/files/safe_save.h"
#include "world/files/scrambler.h"

using namespace fileformat;

MapCommentTable g_mapComments;

namespace {

uint32_t U32(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
void Put32(uint8_t* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (8 * i));
}

// No file of 4,000 comments comes near this; a bigger one is refused rather than read.
constexpr long kMaxCommentFileSize = 16L * 1024 * 1024;

// No value means the file could not be opened, which Load takes as having no comments.
std::optional<std::vector<uint8_t>> ReadCommentFile() {
    std::FILE* f = OpenFile(kCommentFileName, "rb");
    if (!f) return std::nullopt;
    std::vector<uint8_t> data;
    bool ok = false;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size >= 0 && size <= kMaxCommentFileSize && std::fseek(f, 0, SEEK_SET) == 0) {
            data.resize(size_t(size));
            ok = std::fread(data.data(), 1, data.size(), f) == data.size();
        }
    }
    std::fclose(f);
    if (!ok) data.clear(); // read as a file too short for its header
    return data;
}

void Corrupt(const char* text) {
    g_exitMessage = text;
    QuitGame();
}

bool Fits(const std::vector<uint8_t>& file, uint64_t pos, uint64_t size) {
    return pos <= file.size() && size <= file.size() - pos;
}

} // namespace

int MapCommentPaletteColour(int colour) {
    switch (colour) {
    case 0: return 1;
    case 1: return 51;
    case 2: return 52;
    case 3: return 251;
    default: return 255;
    }
}

// Existing storage is kept, so Load and AddMapComment can both call it in either order.
void MapCommentTable::Allocate() {
    if (!records) records = std::make_unique<MapCommentRec[]>(kCommentMaxCount);
    if (texts.empty()) texts.resize(kCommentMaxCount);
}

void MapCommentTable::Load() {
    // loaded is set only after a file has been taken in full. Without a file, or after a corrupt
    // one, a further call empties the table and reads again.
    if (loaded) return;
    Allocate();
    for (std::string& t : texts) std::string().swap(t);
    std::memset(records.get(), 0, sizeof(MapCommentRec) * kCommentMaxCount);
    count = 0;
    const auto file = ReadCommentFile();
    if (!file) return;

    constexpr const char* kBadHeader = "Comment file MAPCOMM.DAT corrupt. #3";
    constexpr const char* kBadRecords = "Comment file MAPCOMM.DAT corrupt. #2";
    constexpr const char* kBadTexts = "Comment file MAPCOMM.DAT corrupt. #1";
    if (file->size() < size_t(kCommentHeaderSize)) return Corrupt(kBadHeader);
    std::memcpy(fileHeader.data(), file->data(), kCommentHeaderSize);
    ScrambleBuffer(fileHeader.data(), kCommentHeaderSeed, kCommentHeaderSize);
    const uint8_t* h = fileHeader.data();
    if (std::memcmp(h, "MVDCM", 6) != 0) return Corrupt(kBadHeader);
    const uint32_t n = U32(h + 10), recordPos = U32(h + 14), textPos = U32(h + 18);
    const uint32_t recordSize = U32(h + 22), textSize = U32(h + 26);
    // The table holds 4,000, and the record block must be exactly the count's records.
    if (n > uint32_t(kCommentMaxCount) || uint64_t(recordSize) != uint64_t(n) * kCommentRecordSize)
        return Corrupt(kBadHeader);

    if (!Fits(*file, recordPos, recordSize)) return Corrupt(kBadRecords);
    std::vector<uint8_t> recordBlock(file->begin() + recordPos,
                                     file->begin() + recordPos + recordSize);
    // The checksum covers the scrambled bytes, as Save computes it, so it must be compared before
    // ScrambleBuffer runs on the block.
    if (ComputeChecksum(recordBlock.data(), int32_t(recordSize)) != U32(h + 30))
        return Corrupt(kBadRecords);
    if (!Fits(*file, textPos, textSize)) return Corrupt(kBadTexts);
    std::vector<uint8_t> textBlock(file->begin() + textPos, file->begin() + textPos + textSize);
    if (ComputeChecksum(textBlock.data(), int32_t(textSize)) != U32(h + 34))
        return Corrupt(kBadTexts);

    ScrambleBuffer(recordBlock.data(), kCommentRecordSeed, int32_t(recordSize));
    ScrambleBuffer(textBlock.data(), kCommentTextSeed, int32_t(textSize));
    if (recordSize > 0) std::memcpy(records.get(), recordBlock.data(), recordSize);
    // The ranges of all records are checked before the first text is taken; on a fault the records
    // are cleared and count is still 0. The sum is made in 64 bits, so a large offset cannot wrap
    // back into range.
    for (uint32_t i = 0; i < n; ++i) {
        const MapCommentRec& r = records[i];
        if (uint64_t(r.textOffset) + r.textLength > textSize) {
            std::memset(records.get(), 0, recordSize);
            return Corrupt(kBadTexts);
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        const MapCommentRec& r = records[i];
        const char* text = reinterpret_cast<const char*>(textBlock.data() + r.textOffset);
        // Texts are stored without a closing zero, so the length limits the read; a zero inside
        // ends the text early.
        texts[i].assign(text, strnlen(text, r.textLength));
    }
    count = int32_t(n);
    loaded = true;
}

void MapCommentTable::Save() {
    // An empty table is kept as no file at all, which Load reads as count 0.
    if (count < 1) {
        DeleteFile(kCommentFileName);
        return;
    }
    std::vector<uint8_t> recordBlock(size_t(count) * kCommentRecordSize);
    std::vector<uint8_t> textBlock;
    for (int i = 0; i < count; ++i) {
        MapCommentRec& r = records[i];
        r.textLength = uint16_t(texts[i].size());
        // Offsets count from the start of the text block: texts of 4 and 5 characters get offsets
        // 0 and 4 and make a block of 9 bytes.
        r.textOffset = uint32_t(textBlock.size());
        textBlock.insert(textBlock.end(), texts[i].begin(), texts[i].end());
    }
    std::memcpy(recordBlock.data(), records.get(), recordBlock.size());
    ScrambleBuffer(recordBlock.data(), kCommentRecordSeed, int32_t(recordBlock.size()));
    ScrambleBuffer(textBlock.data(), kCommentTextSeed, int32_t(textBlock.size()));

    uint8_t* h = fileHeader.data();
    fileHeader.fill(0);
    std::memcpy(h, "MVDCM", 6);
    Put32(h + 6, 1);
    Put32(h + 10, uint32_t(count));
    Put32(h + 14, kCommentHeaderSize);
    // With 2 comments the records take 98 bytes from byte 138 on, and the texts start at 236.
    Put32(h + 18, uint32_t(kCommentHeaderSize + recordBlock.size()));
    Put32(h + 22, uint32_t(recordBlock.size()));
    Put32(h + 26, uint32_t(textBlock.size()));
    Put32(h + 30, ComputeChecksum(recordBlock.data(), int32_t(recordBlock.size())));
    Put32(h + 34, ComputeChecksum(textBlock.data(), int32_t(textBlock.size())));
    std::vector<uint8_t> file(fileHeader.begin(), fileHeader.end());
    ScrambleBuffer(file.data(), kCommentHeaderSeed, kCommentHeaderSize);
    file.insert(file.end(), recordBlock.begin(), recordBlock.end());
    file.insert(file.end(), textBlock.begin(), textBlock.end());
    // A file that cannot be written is not reported; the previous one stays whole.
    ReplaceFileContents(kCommentFileName, file);
}

// An empty text leaves the old one in place; a long one is cut at 200 bytes.
void MapCommentTable::SetText(int n, const char* text) {
    if (n < 0 || n >= count || !text || !*text) return;
    texts[n].assign(text, strnlen(text, kMaxCommentText));
}

void MapCommentTable::SetColour(int n, int colour) {
    if (n >= 0 && n < count) records[n].colour = uint8_t(colour);
}

void MapCommentTable::SetLabelPosition(int n, int x, int y) {
    if (n < 0 || n >= count) return;
    records[n].labelX = int16_t(x);
    records[n].labelY = int16_t(y);
}

// Later comments move down by one, so an index above n held elsewhere then names another comment.
// The swaps carry the deleted text to the last place, where its memory is released.
void MapCommentTable::Delete(int n) {
    if (n < 0 || n >= count) return;
    for (int i = n; i + 1 < count; ++i) {
        records[i] = records[i + 1];
        texts[i].swap(texts[i + 1]);
    }
    std::string().swap(texts[count - 1]);
    --count;
}

// The pointer leads into the table's own string and holds only until that text is changed, deleted
// or moved.
const char* MapCommentTable::Text(int n) const {
    if (n < 0 || n >= count) return "";
    return texts[n].c_str();
}

// Gives the stored byte as it is, without a pass through MapCommentPaletteColour.
int MapCommentTable::ColourIndex(int n) const {
    return n >= 0 && n < count ? records[n].colour : 0;
}

const MapCommentRec* MapCommentTable::Record(int n) const {
    return n >= 0 && n < count ? &records[n] : nullptr;
}

int AddMapComment(int mapNo, int colour, int anchorX, int anchorY, int labelX, int labelY,
                  const char* text) {
    MapCommentTable& t = g_mapComments;
    t.Allocate();
    if (t.count >= kCommentMaxCount || !text || !*text) return 0;
    MapCommentRec& r = t.records[t.count];
    // The slot can still hold the record of a deleted comment.
    std::memset(&r, 0, sizeof r);
    // The key is the current character and module, so both must have been chosen before. Save
    // fills in the text length and offset later.
    r.charId = g_charMapId;
    r.moduleId = g_gameModule.header.moduleId;
    r.mapNo = uint16_t(mapNo);
    r.colour = uint8_t(colour);
    r.anchorX = int16_t(anchorX);
    r.anchorY = int16_t(anchorY);
    r.labelX = int16_t(labelX);
    r.labelY = int16_t(labelY);
    t.texts[t.count].assign(text, strnlen(text, kMaxCommentText));
    ++t.count;
    return 1;
}
