/*
 * Gathers archives and loose files in memory, then writes them out in one pass. GenerateAll
 * creates the directory, lets each listed area fill one shared AssetSet, and calls WriteTo last,
 * so nothing reaches the disk until all areas have run. ScenePalette stands apart and gives
 * pictures a common set of colours.
 */
#include "assets.h"

#include <filesystem>

namespace assetgen {

void BuildAllAssets(AssetSet& set) {
    // One line per area, in any order; a later area may replace an earlier one's entry.
    AddGraphicsAssets(set);
    AddAudioAssets(set);
    AddCharsAssets(set);
    AddWorldAssets(set);
    AddTradeAssets(set); // after the graphics: its equipment and tavern pictures replace theirs
    AddCardsAssets(set);
    AddWallSetAssets(set);
    AddDungeonAssets(set);
    AddBattleAssets(set);
    AddViewerAssets(set);
    AddMailAssets(set);
}

AssetSet::AssetSet() {
    // Indexing alone creates the empty builder, so these archives are written even if no area adds
    // to them.
    for (const char* name : kStartArchives) archives_[name];
}

// The reference stays valid while other archives are added, since a std::map does not move its
// elements.
ArchiveBuilder& AssetSet::Archive(const std::string& fileName) { return archives_[fileName]; }

void AssetSet::AddFile(const std::string& fileName, std::vector<uint8_t> bytes) {
    files_[fileName] = std::move(bytes);
}

// Stops at the first failure and leaves the files already written in place.
bool AssetSet::WriteTo(const std::string& directory) const {
    for (const auto& [name, archive] : archives_)
        if (!archive.WriteFile(directory + "/" + name)) return false;
    for (const auto& [name, bytes] : files_) {
        FILE* f = std::fopen((directory + "/" + name).c_str(), "wb");
        if (!f) return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (std::fclose(f) != 0 || !ok) return false;
    }
    return true;
}

bool GenerateAll(const std::string& directory) {
    std::error_code ec;
    // The error code keeps this from throwing; a directory that could not be made shows up when
    // WriteTo fails to open a file.
    std::filesystem::create_directories(directory, ec);
    AssetSet set;
    BuildAllAssets(set);
    return set.WriteTo(directory);
}

void ScenePalette(Image8& image) {
    // Entries 185 to 243 get no ramp below and stay black until a caller sets them, as the helm
    // hall does with 200.
    image.palette.fill(0);
    image.Ramp(scene::kSky, scene::kSky + 31, 10, 20, 70, 170, 200, 240);
    image.Ramp(scene::kGrass, scene::kGrass + 15, 20, 60, 15, 90, 160, 60);
    image.Ramp(scene::kStone, scene::kStone + 23, 40, 40, 45, 200, 200, 195);
    image.Ramp(scene::kWood, scene::kWood + 15, 50, 28, 10, 160, 110, 60);
    image.Ramp(scene::kRoof, scene::kRoof + 15, 90, 15, 10, 210, 70, 50);
    image.Ramp(scene::kWater, scene::kWater + 15, 10, 40, 90, 80, 150, 220);
    image.Ramp(scene::kGold, scene::kGold + 15, 120, 80, 10, 255, 230, 120);
    image.Ramp(scene::kFire, scene::kFire + 15, 150, 20, 0, 255, 220, 80);
    image.Ramp(scene::kShadow, scene::kShadow + 15, 8, 4, 12, 60, 40, 70);
    image.Ramp(scene::kCloth, scene::kCloth + 15, 10, 50, 20, 60, 160, 80);
    static constexpr uint8_t kUi[12][3] = {{74, 180, 168},  {184, 61, 88},  {195, 58, 21},
                                           {20, 193, 62},   {211, 170, 93}, {189, 115, 57},
                                           {0, 0, 0},       {252, 232, 0},  {144, 64, 28},
                                           {228, 168, 100}, {96, 36, 8},    {255, 255, 255}};
    for (int i = 0; i < 12; ++i) image.SetColour(244 + i, kUi[i][0], kUi[i][1], kUi[i][2]);
}

} // namespace assetgen
