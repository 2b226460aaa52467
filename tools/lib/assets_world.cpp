// The game module beside the program and its companion archive with the index files.
#include "assets.h"
#include "module_gen.h"

namespace assetgen {

void AddWorldAssets(AssetSet& set) {
    set.AddFile("STARTER.VDM", BuildModule(SampleModule()));
    ArchiveBuilder archive = BuildModuleArchive({});
    for (const ArchiveEntry& e : archive.Entries())
        set.Archive("STARTER.RES").Add(e.name, e.type, e.data);
}

} // namespace assetgen
