// resources_manifest: writes the built-in resources manifest of a resource
// folder (<folder>/ResourcesManifest.txt), one row per resource file.
//
//   resources_manifest <resource-folder>
//
// Exit status: 0 written, 1 the folder cannot be listed or the file written, 2 bad arguments.
#include <cstdio>
#include <exception>
#include <string>

#include "assets/ResourcesManifestGenerator.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: resources_manifest <resource-folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    try {
        if (!ResourcesManifestGenerator::Write(folder)) {
            std::fprintf(stderr, "resources_manifest: cannot write %s\n",
                         ResourcesManifestGenerator::ManifestPath(folder).c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "resources_manifest: %s\n", e.what());
        return 1;
    }
    std::printf("wrote %s\n", ResourcesManifestGenerator::ManifestPath(folder).c_str());
    return 0;
}
