#pragma once
// The generated start directory: every archive and file the client reads, made from code.
//
// Each area of the client registers what it reads in its own file (assets_<area>.cpp) with one
// function `void Add<Area>Assets(AssetSet&)`, declared below and listed once in assets.cpp.

#include "archive_pack.h"
#include "image.h"

#include <map>
#include <string>
#include <vector>

namespace assetgen {

// The eleven archives the client opens at start, in the order it opens them.
inline constexpr const char* kStartArchives[] = {
    "GEN.RES",    "GEN2.RES",  "MUSSND.RES", "DUNGEON.RES", "VICN.RES", "FMKR.RES",
    "BATTLE.RES", "ANIMS.RES", "CARDS.RES",  "NPC.RES",     "ARENA.RES"};

class AssetSet {
public:
    AssetSet();
    // The archive of that file name (created empty on first use; the eleven always exist).
    ArchiveBuilder& Archive(const std::string& fileName);
    // A loose file of the start directory (the game module, index files, ...).
    void AddFile(const std::string& fileName, std::vector<uint8_t> bytes);

    const std::map<std::string, ArchiveBuilder>& Archives() const { return archives_; }
    const std::map<std::string, std::vector<uint8_t>>& Files() const { return files_; }

    // Writes every archive and file into the directory (which must exist); false on failure.
    bool WriteTo(const std::string& directory) const;

private:
    std::map<std::string, ArchiveBuilder> archives_;
    std::map<std::string, std::vector<uint8_t>> files_;
};

// The areas. Add yours here and to the list in assets.cpp.
void AddGraphicsAssets(AssetSet& set); // cursor, opening picture, town backgrounds
void AddAudioAssets(AssetSet& set);    // sound effects and songs of the sound archive
void AddCharsAssets(AssetSet& set);    // character select, portraits, item pictures
void AddWorldAssets(AssetSet& set);    // the game module STARTER.VDM and its archive STARTER.RES
void AddTradeAssets(AssetSet& set);    // spell book, pointing hands, equipment screen, taverns
void AddCardsAssets(AssetSet& set);    // the gambling hall, the card lobby, cards and suit marks
void AddWallSetAssets(AssetSet& set);  // the first-person view's tiles of the four wall sets
void AddDungeonAssets(AssetSet& set);  // dungeon and conversation screens, the module's media
void AddBattleAssets(AssetSet& set);   // the battle screen's pictures and every animation file
void AddViewerAssets(AssetSet& set);   // the map viewer's hall
void AddMailAssets(AssetSet& set);     // the pigeon coop, the letter icon, ADDRESS.TXT

// Everything, from every area.
void BuildAllAssets(AssetSet& set);
// BuildAllAssets written into the directory, created when missing; false on failure.
bool GenerateAll(const std::string& directory);

// A fresh palette for a scene: 0 black, ramps for sky, ground, stone, wood and so on, and the
// interface colours at 244..255, so that generated pictures look alike.
void ScenePalette(Image8& image);

// Palette ranges of ScenePalette, for areas drawing their own scenes.
namespace scene {
inline constexpr int kSky = 1;      // 1..32 deep blue to pale
inline constexpr int kGrass = 33;   // 33..48
inline constexpr int kStone = 49;   // 49..72 dark to light grey
inline constexpr int kWood = 73;    // 73..88 brown
inline constexpr int kRoof = 89;    // 89..104 red
inline constexpr int kWater = 105;  // 105..120
inline constexpr int kGold = 121;   // 121..136
inline constexpr int kFire = 137;   // 137..152
inline constexpr int kShadow = 153; // 153..168 near-black purple
inline constexpr int kCloth = 169;  // 169..184 green cloth
} // namespace scene

} // namespace assetgen
