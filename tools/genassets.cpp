// Writes every archive and file the client reads into one directory.
#include "lib/assets.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: genassets DIRECTORY\n");
        return 2;
    }
    if (!assetgen::GenerateAll(argv[1])) {
        std::fprintf(stderr, "genassets: could not write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
