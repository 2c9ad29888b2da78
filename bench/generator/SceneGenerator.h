#pragma once

// Generated scenes and asset libraries of any size, for the benchmarks, the tests and end-to-end
// runs of the tool. Everything is built through the scene SDK and the asset API the way the
// legacy material library, Orrin and saved material libraries leave their data, and depends
// only on the count and the seed: the same arguments give the same objects, names, values and
// connections in the same order, so the saved files are the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "vlrnassetapi/AssetLibrary.h"
#include "zorsdk/zorsdk.h"

namespace velorin::bench::generator {

/// A small, fast generator whose sequence is fixed by its seed on every platform (SplitMix64),
/// unlike the standard library's distributions.
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : mState(seed) {}
    std::uint64_t Next();
    /// A whole number in [0, bound), bound > 0.
    int Below(int bound);
    /// A number in [low, high), in steps of 1/1024 so that values print short and exact.
    double Between(double low, double high);

private:
    std::uint64_t mState;
};

/// What a generator made, counted as it made it, so that tests can compare the scene against
/// the claim and benchmarks can report per-object figures.
struct GeneratedCounts {
    int materials = 0;          // scene materials that stand for legacy library materials
    int standardMaterials = 0;  // Phong and Lambert materials of the scene
    int textures = 0;           // scene textures that stand for legacy library textures
    int nodes = 0;              // nodes below the root node
    int meshes = 0;
    int photometricLights = 0;  // Orrin photometric lights, of every kind
    int portals = 0;            // Orrin daylight portals
    int daylightSystems = 0;    // Orrin daylight systems (compass, assembly, sun and sky)
    int exposureControls = 0;   // Orrin photographic exposure controls
    int depth = 0;              // the deepest node below the root node (1 = a child of it)
    int chainLength = 0;        // textures connected one to the next
    int savedInstances = 0;     // saved materials of a library
    int connectedTextures = 0;  // texture instances connected to saved materials
    int schemaDepth = 0;        // the longest parent chain of the library's added schemas
};

/// A generated scene: the scene, the documents to save with it (the legacy library document,
/// which must stay in the file), and what was made.
struct GeneratedScene {
    zorsdk_cm_infra::KZorScene* scene = nullptr;
    std::vector<zorsdk_cm_infra::KZorDocument*> extraDocuments;
    GeneratedCounts counts;
};

/// A generated asset library (a document of the manager) and what was made.
struct GeneratedLibrary {
    velorin::platform::assets::AssetLibrary* library = nullptr;
    GeneratedCounts counts;
};

/// The legacy material library URL the generated material scenes point at, and that of the
/// base asset library, which the upgrade leaves alone (a scene pointing there is only loaded
/// and saved by the tool's upgrade).
extern const char* const kLegacyLibraryUrl;
extern const char* const kBaseLibraryUrl;

/// A legacy scene: materialCount scene materials that stand for materials of the legacy library
/// document "VLRNLibrary" (hardwood, ceramic, metallic paint, stone, metal and one the new
/// library has no definition for), each with two scene textures (a bitmap on its colour and a
/// bump map on a reference property) that stand for the library's textures; about one in
/// twenty materials is a Phong or Lambert material with a bitmap on its diffuse colour instead.
/// Nodes under the root node carry a mesh and use one to three materials each (several
/// materials map face by face).
GeneratedScene GenerateLegacyMaterialScene(zorsdk_cm_infra::KZorSdkManager& manager,
                                           int materialCount, std::uint64_t seed,
                                           const char* libraryUrl = kLegacyLibraryUrl);

/// An Orrin scene: lightCount lights, each on its own node: photometric lights of all six
/// kinds (point, linear and area, target and free) with uniform, spot and web distributions,
/// their parameters on the light or on the node, and daylight portals with a sky map; one
/// daylight system per 1,000 lights (at least one) and one photographic exposure control.
GeneratedScene GenerateOrrinLightScene(zorsdk_cm_infra::KZorSdkManager& manager, int lightCount,
                                       std::uint64_t seed);

/// A chain of depth nodes, each the only child of the one before, the deepest carrying a mesh
/// with a legacy material, and a chain of chainLength scene textures, each connected to a
/// reference property of the one before, hanging from that material.
GeneratedScene GenerateDeepScene(zorsdk_cm_infra::KZorSdkManager& manager, int depth,
                                 int chainLength, std::uint64_t seed);

/// A library on the default library: schemaDepth added material schemas derived one from the
/// next below "Ceramic" (each with a definition), and instanceCount saved materials of the
/// specialised definitions (ceramic, stone, metal, metallic paint, glazing, hardwood, wall
/// paint, fabric, plastic, concrete, and the derived ones) with values set and, for about
/// half, a unified bitmap instance connected to a map property.
GeneratedLibrary GenerateMaterialLibrary(zorsdk_cm_infra::KZorSdkManager& manager,
                                         int instanceCount, int schemaDepth, std::uint64_t seed);

}  // namespace velorin::bench::generator
