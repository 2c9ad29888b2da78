// The generated scenes and libraries: the same count and seed give the same file, another seed
// another one, and each generator makes the objects, connections and depths it counts.

#include "SceneGenerator.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "vlrnasset_converters/KZorSceneProcessor.h"
#include "vlrnasset_converters/Module.h"
#include "zorscene/SceneFile.h"

namespace velorin::bench::generator::testing {
namespace {

using namespace zorsdk_cm_infra;  // NOLINT(google-build-using-namespace): test source
namespace generator = velorin::bench::generator;
namespace assets = velorin::platform::assets;
using velorin::platform::scenefile::SceneFile;

// One row of the determinism test. The data comes back as text, so two results can be compared
// byte by byte although each was made in a manager of its own.
struct GeneratorCase {
    const char* kind;
    // Makes the generated data in the manager and gives back its file text.
    std::function<std::string(KZorSdkManager&, int, std::uint64_t)> make;
};

// Names the row in the test listing and in failure messages.
void PrintTo(const GeneratorCase& row, std::ostream* os) {
    *os << row.kind;
}

// The extra documents have to be passed along, as the material scenes refer to objects in a
// library document that is separate from the scene.
std::string SceneText(const generator::GeneratedScene& generated) {
    return SceneFile::ToText(*generated.scene, generated.extraDocuments);
}

const GeneratorCase kGenerators[] = {
    {"materials",
     [](KZorSdkManager& m, int n, std::uint64_t seed) {
         return SceneText(generator::GenerateLegacyMaterialScene(m, n, seed));
     }},
    {"lights",
     [](KZorSdkManager& m, int n, std::uint64_t seed) {
         return SceneText(generator::GenerateOrrinLightScene(m, n, seed));
     }},
    {"depth",
     [](KZorSdkManager& m, int n, std::uint64_t seed) {
         // n is given twice, first as the depth of the node chain and then as the length of the
         // texture chain; 60 asks for 60 of each.
         return SceneText(generator::GenerateDeepScene(m, n, n, seed));
     }},
    {"library",
     [](KZorSdkManager& m, int n, std::uint64_t seed) {
         // The schema depth is held at 4, so n sets just the number of saved materials.
         return generator::GenerateMaterialLibrary(m, n, 4, seed).library->ToText();
     }},
};

class GeneratorDeterminism : public ::testing::TestWithParam<GeneratorCase> {};

TEST_P(GeneratorDeterminism, SameSeedSameBytesOtherSeedOtherValues) {
    const GeneratorCase& c = GetParam();
    // Each run gets an empty manager, so objects left by one run cannot change the names or order
    // in the text of the next.
    KZorSdkManager first, second, third;
    const std::string a = c.make(first, 60, 11);
    const std::string b = c.make(second, 60, 11);
    const std::string other = c.make(third, 60, 12);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b) << c.kind << ": the same seed must give the same file";
    EXPECT_NE(a, other) << c.kind << ": another seed must give other values";
}

// The kind becomes part of the test name, so it must be unique in the table and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(EveryKind, GeneratorDeterminism, ::testing::ValuesIn(kGenerators),
                         [](const auto& info) { return std::string(info.param.kind); });

TEST(GeneratorDeterminism, SeededRandomSequenceIsFixed) {
    // SplitMix64's published first output for seed 0; the generated files depend on it.
    generator::SeededRandom random(0);
    // Changing this sequence would change each generated file while the same-seed test still
    // passed, so the value itself is pinned here.
    EXPECT_EQ(random.Next(), 0xE220A8397B1DCDAFull);
    generator::SeededRandom bounded(5);
    // Both ranges are half open: Below(3) may give 0, 1 or 2, and Between(2.0, 4.0) may give 2.0
    // but not 4.0. The two calls alternate on one generator, so they draw from the same sequence.
    for (int i = 0; i < 1000; ++i) {
        const int below = bounded.Below(3);
        EXPECT_GE(below, 0);
        EXPECT_LT(below, 3);
        const double between = bounded.Between(2.0, 4.0);
        EXPECT_GE(between, 2.0);
        EXPECT_LT(between, 4.0);
    }
}

/// Objects of the scene by what they are, counted independently of the generator.
struct SceneCensus {
    int libraryMaterials = 0, standardMaterials = 0, libraryTextures = 0, meshes = 0;
    int photometricLights = 0, portals = 0, exposureControls = 0, compasses = 0;
    // Holds the distinct material counts found on nodes, not a number of nodes. Nodes with 2, 2
    // and 3 materials leave {2, 3}, and a node without materials adds nothing.
    std::set<int> materialsPerNode;
};

// Walks all source objects of the scene once. An object belongs to the library when the object it
// references lives in the given document; a scene without a library can pass itself.
SceneCensus TakeCensus(const KZorScene& scene, const KZorDocument& library) {
    SceneCensus census;
    for (int i = 0; i < scene.GetSrcObjectCount(); ++i) {
        const KZorObject* object = scene.GetSrcObject(i);
        const KZorObject* referenced = object->GetReferenceTo();
        const bool fromLibrary = referenced && referenced->GetDocument() == &library;
        // The order of these tests matters: Phong and Lambert come first, so a standard material
        // lands in its own count before the broader surface material test is reached.
        if (object->Is(KZorSurfacePhong::ClassId) || object->Is(KZorSurfaceLambert::ClassId))
            ++census.standardMaterials;
        else if (object->Is(KZorSurfaceMaterial::ClassId) && fromLibrary)
            ++census.libraryMaterials;
        else if (object->Is(KZorTexture::ClassId) && fromLibrary)
            ++census.libraryTextures;
        else if (object->Is(KZorMesh::ClassId))
            ++census.meshes;
        else if (object->Is(KZorExposureControl::ClassId))
            ++census.exposureControls;
        else if (object->Is(KZorNode::ClassId)) {
            const auto* node = static_cast<const KZorNode*>(object);
            // Position 0 means that the name begins with "Compass"; a name with the word further
            // in gives a higher position and is not counted.
            if (KString(node->GetName()).Find("Compass", 0) == 0) ++census.compasses;
            if (node->GetMaterialCount() > 0)
                census.materialsPerNode.insert(node->GetMaterialCount());
        }
        // This stands apart from the chain above because light parameters may sit on a light or on
        // a node, and a node has already been handled there.
        if (object->Is(KZorLight::ClassId) || object->Is(KZorNode::ClassId)) {
            if (object->FindPropertyHierarchical("Orrin|ClassIDa", true).IsValid())
                ++census.portals;
            // Looks for one property per kind, such as "Orrin|TPointParameters". There is no
            // break, so an object carrying two kinds would count twice and upset the comparison
            // with the generator's count.
            for (const char* kind : {"TPoint", "FPoint", "TLinear", "FLinear", "TArea", "FArea"})
                if (object
                        ->FindPropertyHierarchical(
                            (std::string("Orrin|") + kind + "Parameters").c_str(), true)
                        .IsValid())
                    ++census.photometricLights;
        }
    }
    return census;
}

TEST(GeneratedLegacyMaterialScene, HasTheMaterialsTexturesAndNodesItCounts) {
    KZorSdkManager manager;
    const generator::GeneratedScene generated =
        generator::GenerateLegacyMaterialScene(manager, 400, 3);
    // The single extra document is the material library. The check is fatal because element 0 is
    // read below.
    ASSERT_EQ(generated.extraDocuments.size(), 1u);
    const generator::GeneratedCounts& counts = generated.counts;
    EXPECT_EQ(counts.materials + counts.standardMaterials, 400);
    EXPECT_GT(counts.standardMaterials, 0);

    const SceneCensus census = TakeCensus(*generated.scene, *generated.extraDocuments[0]);
    EXPECT_EQ(census.libraryMaterials, counts.materials);
    EXPECT_EQ(census.standardMaterials, counts.standardMaterials);
    // A bitmap for every material, and a bump map for each library material.
    EXPECT_EQ(census.libraryTextures, counts.textures);
    // With 380 library and 20 standard materials, for example, this would be 400 + 380 = 780
    // textures.
    EXPECT_EQ(counts.textures, 400 + counts.materials);
    EXPECT_EQ(census.meshes, counts.meshes);
    EXPECT_EQ(generated.scene->GetRootNode()->GetChildCount(), counts.nodes);
    // Nodes with one, two and three materials must all occur, and no other count above zero.
    EXPECT_EQ(census.materialsPerNode, (std::set<int>{1, 2, 3}));
}

TEST(GeneratedLegacyMaterialScene, UpgradeLeavesOnlyTheMaterialWithoutDefinition) {
    KZorSdkManager manager;
    // The plug-in's classes are registered before the scene is made, and released at the end while
    // the manager still exists.
    vlrnasset_converters::Module_ConvertersInit(&manager);
    const generator::GeneratedScene generated =
        generator::GenerateLegacyMaterialScene(manager, 200, 5);
    assets::AssetLibrary* library = assets::AssetLibrary::LoadDefault(manager);
    auto* processor = vlrnasset_converters::KZorSceneProcessor::Create(&manager, "Processor");
    processor->SetAssetLibrary(library);
    ASSERT_TRUE(processor->Process(generated.scene, false, false));
    processor->Destroy();

    // Maps the name of a library object to the number of scene objects that still reference it
    // after the upgrade. An upgraded material no longer points into the library document, so it
    // drops out.
    std::map<std::string, int> leftByLibraryName;
    for (int i = 0; i < generated.scene->GetSrcObjectCount(); ++i) {
        const KZorObject* referenced = generated.scene->GetSrcObject(i)->GetReferenceTo();
        if (referenced && referenced->GetDocument() == generated.extraDocuments[0])
            ++leftByLibraryName[referenced->GetName()];
    }
    // Fatal because the first entry is read next. One name is allowed to remain, however many
    // materials share it.
    ASSERT_EQ(leftByLibraryName.size(), 1u);
    EXPECT_EQ(leftByLibraryName.begin()->first, "Velvet");
    // Checked after the processor is destroyed, so whatever it held from the library must have
    // been given back by then.
    EXPECT_TRUE(library->GetLedger().IsBalanced());
    vlrnasset_converters::Module_ConvertersRelease(&manager);
}

TEST(GeneratedOrrinLightScene, HasEveryKindOfLightPortalsDaylightAndExposure) {
    KZorSdkManager manager;
    const generator::GeneratedScene generated =
        generator::GenerateOrrinLightScene(manager, 2500, 9);
    const generator::GeneratedCounts& counts = generated.counts;
    // Portals are part of the requested number, while daylight systems and exposure controls come
    // on top of it.
    EXPECT_EQ(counts.photometricLights + counts.portals, 2500);
    EXPECT_EQ(counts.daylightSystems, 2);
    EXPECT_EQ(counts.exposureControls, 1);

    // There is no library here, so the scene stands in for it; the material and texture counts of
    // this census are not used.
    const SceneCensus census = TakeCensus(*generated.scene, *generated.scene);
    EXPECT_EQ(census.photometricLights, counts.photometricLights);
    EXPECT_EQ(census.portals, counts.portals);
    EXPECT_GT(census.portals, 0);
    EXPECT_EQ(census.compasses, counts.daylightSystems);
    EXPECT_EQ(census.exposureControls, 1);

    // Every kind, every distribution, parameters both on lights and on nodes.
    std::set<std::string> kinds;
    std::set<int> distributions;
    int onNodes = 0;
    for (int i = 0; i < generated.scene->GetSrcObjectCount(); ++i) {
        const KZorObject* object = generated.scene->GetSrcObject(i);
        for (const char* kind : {"TPoint", "FPoint", "TLinear", "FLinear", "TArea", "FArea"}) {
            const KZorProperty distribution = object->FindPropertyHierarchical(
                (std::string("Orrin|") + kind + "Parameters|BlockID_0_ParameterID_1").c_str(),
                true);
            if (!distribution.IsValid()) continue;
            kinds.insert(kind);
            // -1 is not among the expected distributions, so a read that stores nothing shows up
            // as a wrong set below.
            int value = -1;
            distribution.Get(&value, eZorInt);
            distributions.insert(value);
            if (object->Is(KZorNode::ClassId)) ++onNodes;
        }
    }
    EXPECT_EQ(kinds.size(), 6u);
    // The set must match exactly, so a distribution of 2 fails the test just as a missing 0, 1 or
    // 3 does.
    EXPECT_EQ(distributions, (std::set<int>{0, 1, 3}));
    EXPECT_GT(onNodes, 0);
    // Together with the line above, this requires some parameters on nodes and at least one set on
    // a light.
    EXPECT_LT(onNodes, counts.photometricLights);
}

TEST(GeneratedDeepScene, NodeChainAndTextureChainHaveTheirLength) {
    KZorSdkManager manager;
    const generator::GeneratedScene generated =
        generator::GenerateDeepScene(manager, 3000, 2000, 1);
    EXPECT_EQ(generated.counts.depth, 3000);
    EXPECT_EQ(generated.counts.chainLength, 2000);

    // Walks down from the root, which is not counted itself, in a loop rather than by recursion.
    // The fatal check on a single child makes sure that the chain has no side branch.
    int depth = 0;
    const KZorNode* node = generated.scene->GetRootNode();
    while (node->GetChildCount() > 0) {
        ASSERT_EQ(node->GetChildCount(), 1);
        node = node->GetChild(0);
        ++depth;
    }
    EXPECT_EQ(depth, 3000);
    // The texture chain hangs on the material of the deepest node, where the walk has just ended.
    ASSERT_EQ(node->GetMaterialCount(), 1);

    // Starts at the material and follows "chain_next" to its one source object until an object
    // lacks that property. Each hop counts as one, so the material itself is not part of the 2000.
    int chain = 0;
    const KZorObject* link = node->GetMaterial(0);
    for (KZorProperty next = link->FindProperty("chain_next"); next.IsValid();
         next = link->FindProperty("chain_next")) {
        ASSERT_EQ(next.GetSrcObjectCount(), 1);
        link = next.GetSrcObject(0);
        ++chain;
    }
    EXPECT_EQ(chain, 2000);
}

TEST(GeneratedMaterialLibrary, SavedMaterialsConnectedTexturesAndSchemaChainSurviveReload) {
    KZorSdkManager manager;
    const generator::GeneratedLibrary generated =
        generator::GenerateMaterialLibrary(manager, 300, 40, 21);
    const generator::GeneratedCounts& counts = generated.counts;
    EXPECT_EQ(counts.savedInstances, 300);
    EXPECT_GT(counts.connectedTextures, 0);
    EXPECT_EQ(counts.schemaDepth, 40);

    // The reload gets its own manager, so it has to rebuild everything from the text and cannot
    // find objects of the generated library.
    KZorSdkManager reloadManager;
    assets::AssetLibrary* reloaded =
        assets::AssetLibrary::LoadFromText(reloadManager, generated.library->ToText(), "reload");
    ASSERT_EQ(reloaded->GetSavedInstanceCount(), 300);
    int connected = 0;
    std::set<std::string> schemas;
    int deepestChain = 0;
    for (int i = 0; i < reloaded->GetSavedInstanceCount(); ++i) {
        assets::IAssetInstance* instance = reloaded->GetSavedInstance(i);
        // Each property adds its number of connected instances, so the sum can be compared with
        // the textures the generator connected. The iterator goes back to the instance that
        // created it.
        assets::IPropertyIterator* properties = instance->CreatePropertyIterator(0);
        for (; properties->IsValid(); properties->Next())
            connected += properties->GetCurrent()->GetConnectedInstanceCount();
        instance->ReleasePropertyIterator(properties);
        // Counts the instance's own schema and all its ancestors, up to the one without a parent.
        int chain = 0;
        for (const assets::IAssetSchema* schema = instance->GetSchema(); schema;
             schema = schema->GetParentSchema()) {
            assets::UTF8String name;
            schema->GetName(name);
            // Only the first step records a name, so ancestors reached through the parents do not
            // inflate the set of schemas in use.
            if (chain == 0) schemas.insert(name.str());
            ++chain;
        }
        deepestChain = std::max(deepestChain, chain);
    }
    EXPECT_EQ(connected, counts.connectedTextures);
    // Ten specialised schemas and some of the derived ones.
    EXPECT_GT(schemas.size(), 10u);
    // A saved material must use this schema directly. Its chain is then 31 derived schemas plus
    // the two base ones, which makes 33.
    EXPECT_TRUE(schemas.count("StudioCeramic31"));
    // StudioCeramic31 .. StudioCeramic1, Ceramic, MaterialAppearance.
    EXPECT_EQ(deepestChain, 33);
}

}  // namespace
}  // namespace velorin::bench::generator::testing
