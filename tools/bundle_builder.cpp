// bundle_builder: builds the bundles and the bundle manifest of a resource
// folder, as its build description says (see engine/README.md).
//
//   bundle_builder <resource-folder> <output-folder> [--description <file>]
//
// Exit status: 0 built, 1 the build failed, 2 bad arguments.
#include <cstdio>
#include <string>

#include "engine/BundleBuilder.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: bundle_builder <resource-folder> <output-folder> [--description <file>]\n"
                 "  the description file is read from the resource folder (default %s)\n",
                 engine::BundleBuilder::c_DescriptionFile);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string source, output, description = engine::BundleBuilder::c_DescriptionFile;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--description") {
            if (++i >= argc) return usage();
            description = argv[i];
        } else if (arg == "-h" || arg == "--help") {
            usage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else if (positional == 0) {
            source = arg;
            ++positional;
        } else if (positional == 1) {
            output = arg;
            ++positional;
        } else {
            return usage();
        }
    }
    if (positional != 2) return usage();

    const engine::BundleBuildResult result = engine::BundleBuilder::Build(source, output, description);
    for (const auto& f : result.written) std::printf("wrote %s\n", f.c_str());
    if (!result.ok) {
        std::fprintf(stderr, "bundle_builder: %s\n", result.error.c_str());
        return 1;
    }
    return 0;
}
