#pragma once
// The map comments: short coloured notes pinned to the explored maps in the map viewer, kept for
// every character of this computer in "MAPCOMM.DAT".

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/files/file_formats.h"

#pragma pack(push, 1)
struct MapCommentRec {
    uint32_t charId;
    uint32_t moduleId;
    uint16_t mapNo;
    uint8_t colour;
    int16_t anchorX;
    int16_t anchorY;
    int16_t labelX; // left edge of the label
    int16_t labelY; // bottom edge of the label
    uint8_t zero[24];
    uint16_t textLength; // set when the file is written
    uint32_t textOffset;
};
#pragma pack(pop)
static_assert(sizeof(MapCommentRec) == fileformat::kCommentRecordSize);

inline constexpr const char* kCommentFileName = "MAPCOMM.DAT";
inline constexpr int kMaxCommentText = 200;

class MapCommentTable {
public:
    void Allocate();
    void Load();
    void Save();
    void SetText(int n, const char* text);
    void SetColour(int n, int colour);
    void SetLabelPosition(int n, int x, int y);
    void Delete(int n);

    // Queries; an index outside the table gives the empty text and zeros.
    const char* Text(int n) const;
    int ColourIndex(int n) const; // the palette entry of the comment's colour
    const MapCommentRec* Record(int n) const;

    int32_t count = 0;
    bool loaded = false;
    std::unique_ptr<MapCommentRec[]> records;
    std::vector<std::string> texts;
    std::array<uint8_t, fileformat::kCommentHeaderSize> fileHeader{};
};

extern MapCommentTable g_mapComments;

// Appends a comment of the current character and module; 0 when the table is full or the text
// empty.
int AddMapComment(int mapNo, int colour, int anchorX, int anchorY, int labelX, int labelY,
                  const char* text);
// The palette entry of a colour index 0..4 (others give 255).
int MapCommentPaletteColour(int colour);
