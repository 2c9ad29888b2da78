// Writes a generated scene or asset library file, for end-to-end runs of the tool:
//   zorscene_generate KIND N SEED OUT
// KIND is one of: materials (a legacy scene of N materials), materials-base (the same scene
// pointing at the base asset library, which the upgrade leaves alone), lights (N Orrin lights),
// depth (a node chain and a texture chain of N each), library (N saved materials), schemas
// (a library whose N added schemas derive one from the next, and N saved materials).

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "SceneGenerator.h"
#include "zorscene/SceneFile.h"

namespace {

using velorin::platform::scenefile::SceneFile;
namespace generator = velorin::bench::generator;

int Usage() {
    std::fprintf(stderr,
                 "usage: zorscene_generate materials|materials-base|lights|depth|library|schemas "
                 "N SEED OUT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return Usage();
    const std::string kind = argv[1];
    char* end = nullptr;
    const long count = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || count < 0 || count > 100000000) return Usage();
    const unsigned long long seed = std::strtoull(argv[3], &end, 10);
    if (*end != '\0') return Usage();
    const std::string output = argv[4];
    const int n = static_cast<int>(count);
    try {
        zorsdk_cm_infra::KZorSdkManager manager;
        if (kind == "library" || kind == "schemas") {
            const generator::GeneratedLibrary generated =
                generator::GenerateMaterialLibrary(manager, n, kind == "schemas" ? n : 2, seed);
            SceneFile::WriteFileAtomically(output, generated.library->ToText());
            return 0;
        }
        generator::GeneratedScene generated;
        if (kind == "materials")
            generated = generator::GenerateLegacyMaterialScene(manager, n, seed);
        else if (kind == "materials-base")
            generated = generator::GenerateLegacyMaterialScene(manager, n, seed,
                                                               generator::kBaseLibraryUrl);
        else if (kind == "lights")
            generated = generator::GenerateOrrinLightScene(manager, n, seed);
        else if (kind == "depth")
            generated = generator::GenerateDeepScene(manager, n, n, seed);
        else
            return Usage();
        SceneFile::Save(*generated.scene, output, generated.extraDocuments);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorscene_generate: %s\n", e.what());
        return 1;
    }
    return 0;
}
