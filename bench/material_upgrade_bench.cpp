// BM_MaterialUpgrade: KZorSceneProcessor::Process over a generated scene of N legacy materials,
// each with two legacy textures and a node with a mesh. BM_SceneCloneBaseline: the SDK clone of
// every object of the same scene and of its library document, with their properties. Scene
// building and tear-down are not timed.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "vlrnasset_converters/KZorSceneProcessor.h"
#include "vlrnasset_converters/Module.h"
#include "vlrnassetapi/AssetLibrary.h"
#include "zorsdk/zorsdk.h"

namespace {

using namespace zorsdk_cm_infra;  // NOLINT(google-build-using-namespace): benchmark source
using velorin::platform::assets::AssetLibrary;
using vlrnasset_converters::KZorSceneProcessor;

// The library the processor is given to upgrade against. "Wood" matches the name of the legacy
// library material that every scene material refers to, and wood_color, wood_bump, wood_tint and
// wood_gloss match the properties the GeneratedScene constructor creates. wood_grain and
// wood_finish appear only here, so the scene's materials carry no value for them.
constexpr const char* kLibrary = R"({
  "format": "vlrnassetlib", "version": 1, "name": "BenchLibrary",
  "schemas": [
    { "name": "MaterialSchema", "assetType": "materialappearance" },
    { "name": "WoodSchema", "assetType": "materialappearance", "parent": "MaterialSchema" },
    { "name": "UnifiedBitmapSchema", "assetType": "texture" }
  ],
  "definitions": [
    { "name": "Wood", "schema": "WoodSchema", "properties": [
        { "name": "wood_color", "type": "color", "value": [0.6, 0.4, 0.2, 1.0] },
        { "name": "wood_bump", "type": "reference" },
        { "name": "wood_tint", "type": "scalar", "value": 0.5 },
        { "name": "wood_grain", "type": "enum", "value": 1 },
        { "name": "wood_gloss", "type": "scalar", "value": 0.3 },
        { "name": "wood_finish", "type": "string", "value": "satin" } ] },
    { "name": "UnifiedBitmap", "schema": "UnifiedBitmapSchema", "properties": [
        { "name": "unifiedbitmap_Bitmap", "type": "uri", "value": "default.png" },
        { "name": "unifiedbitmap_Invert", "type": "boolean", "value": false },
        { "name": "texture_UOffset", "type": "scalar", "value": 0.0 },
        { "name": "texture_VOffset", "type": "scalar", "value": 0.0 },
        { "name": "texture_WAngle", "type": "scalar", "value": 0.0 },
        { "name": "texture_RealWorldScaleX", "type": "scalar", "value": 1.0,
          "unit": 8214, "flags": 1024 },
        { "name": "texture_RealWorldScaleY", "type": "scalar", "value": 1.0,
          "unit": 8214, "flags": 1024 } ] }
  ]
})";

// One manager with a generated legacy scene; torn down with the manager.
struct GeneratedScene {
    // Builds everything inside one manager, registering the converters with it before the
    // processor is created from it at the end.
    explicit GeneratedScene(int materialCount) : manager(std::make_unique<KZorSdkManager>()) {
        vlrnasset_converters::Module_ConvertersInit(manager.get());
        library = AssetLibrary::LoadFromText(*manager, kLibrary, "bench library");
        scene = KZorScene::Create(manager.get(), "Scene");

        // A second document beside the scene, holding the three objects that scene materials and
        // textures refer to. They are not among the scene's own objects, which is why Members()
        // reads both documents.
        legacyLibrary = KZorLibrary::Create(manager.get(), "VLRNLibrary");
        KZorSurfaceMaterial* libraryWood = KZorSurfaceMaterial::Create(legacyLibrary, "Wood");
        KZorTexture* libraryBitmap = KZorTexture::Create(legacyLibrary, "Bitmap");
        KZorTexture* libraryBump = KZorTexture::Create(legacyLibrary, "Bumpmap");

        KZorNode* root = scene->GetRootNode();
        // Each pass creates five objects in the scene: two textures, a material, a node and a
        // mesh. A count of 1000 therefore creates 5000 there, while the legacy library keeps its
        // three.
        for (int i = 0; i < materialCount; ++i) {
            const std::string index = std::to_string(i);
            KZorTexture* diffuse = AddTexture(("Diffuse" + index).c_str(), libraryBitmap, "bitmap");
            KZorTexture* bump = AddTexture(("Bump" + index).c_str(), libraryBump, "bumpmap");

            KZorSurfaceMaterial* material =
                KZorSurfaceMaterial::Create(scene, ("Material" + index).c_str());
            material->SetReferenceTo(libraryWood);
            // Add returns the property it made, so the texture is connected to the same property
            // that holds the color.
            Add(material, "wood_color", DTColor4, KZorColor(0.5, 0.3, 0.1, 1.0))
                .ConnectSrcObject(diffuse);
            // A reference carries no value, only the connected texture, so this bypasses Add,
            // which always sets one.
            KZorProperty::Create(material, "wood_bump", DTReference).ConnectSrcObject(bump);
            // Cycles through seven values from 0.25 to 0.85, so neighboring materials differ: i =
            // 9 gives 9 % 7 = 2 and a tint of 0.45.
            Add(material, "wood_tint", DTDouble, 0.25 + i % 7 * 0.1);
            Add(material, "wood_gloss", DTDouble, 0.6);

            KZorNode* node = KZorNode::Create(scene, ("Node" + index).c_str());
            root->AddChild(node);
            KZorMesh* mesh = KZorMesh::Create(scene, ("Mesh" + index).c_str());
            mesh->CreateLayer();
            node->SetNodeAttribute(mesh);
            node->AddMaterial(material);
        }
        processor = KZorSceneProcessor::Create(manager.get(), "Processor");
        processor->SetAssetLibrary(library);
    }

    // The body runs before the members are destroyed, so the manager is still alive for both
    // calls. The scene and both libraries are left to go with it.
    ~GeneratedScene() {
        processor->Destroy();
        vlrnasset_converters::Module_ConvertersRelease(manager.get());
    }

    // Creates the property and sets its value in one step. T is deduced from the value alone, so
    // the caller must pass one that suits the given type.
    template <class T>
    static KZorProperty Add(KZorObject* object, const char* name, const KZorDataType& type,
                            const T& value) {
        KZorProperty property = KZorProperty::Create(object, name, type);
        property.Set(value);
        return property;
    }

    KZorTexture* AddTexture(const char* name, KZorTexture* libraryTexture, const char* kind) {
        KZorTexture* texture = KZorTexture::Create(scene, name);
        texture->SetReferenceTo(libraryTexture);
        // The kind becomes the prefix of each property name: "bumpmap" gives "bumpmap_UOffset".
        const std::string prefix = std::string(kind) + "_";
        Add(texture, (prefix + "Bitmap").c_str(), DTString, KString("C:/maps/wood.png"));
        Add(texture, (prefix + "UOffset").c_str(), DTDouble, 0.125);
        Add(texture, (prefix + "VOffset").c_str(), DTDouble, 0.25);
        Add(texture, (prefix + "WAngle").c_str(), DTDouble, 45.0);
        // One distance serves as the scale here, where the new definition has separate X and Y
        // scales.
        Add(texture, (prefix + "RealWorldScale").c_str(), DTDistance, zorDistance(12.0, "inch"));
        return texture;
    }

    // Every object of the scene and of the legacy library document.
    std::vector<KZorObject*> Members() const {
        std::vector<KZorObject*> members;
        // The casts give both pointers one common type, without which the braced list would not
        // compile.
        for (const KZorDocument* document :
             {static_cast<KZorDocument*>(scene), static_cast<KZorDocument*>(legacyLibrary)}) {
            for (int i = 0; i < document->GetSrcObjectCount(); ++i) {
                members.push_back(document->GetSrcObject(i));
            }
        }
        return members;
    }

    // Must outlive each use of the raw pointers below, which own nothing.
    std::unique_ptr<KZorSdkManager> manager;
    AssetLibrary* library = nullptr;
    KZorScene* scene = nullptr;
    KZorLibrary* legacyLibrary = nullptr;
    KZorSceneProcessor* processor = nullptr;
};

// Each iteration needs a fresh scene, because Process replaces the legacy objects and a second
// pass would not meet the same work.
void BM_MaterialUpgrade(benchmark::State& state) {
    const int materialCount = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto generated = std::make_unique<GeneratedScene>(materialCount);
        state.ResumeTiming();

        benchmark::DoNotOptimize(generated->processor->Process(generated->scene, false, false));

        state.PauseTiming();
        // The ledger belongs to the library, so it is read before the reset. SkipWithError does
        // not leave the loop body, so the cleanup below still runs.
        if (!generated->library->GetLedger().IsBalanced()) state.SkipWithError("ledger unbalanced");
        // Destroyed explicitly while the timer is paused; left to the end of the scope, the
        // tear-down would run after ResumeTiming and be measured.
        generated.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * materialCount);
}

// Shares the scene builder and sizes with BM_MaterialUpgrade, so the two times can be compared
// directly.
void BM_SceneCloneBaseline(benchmark::State& state) {
    const int materialCount = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto generated = std::make_unique<GeneratedScene>(materialCount);
        // Collected while the timer is paused, so the timed loop walks a ready list and pays only
        // for cloning.
        const std::vector<KZorObject*> members = generated->Members();
        state.ResumeTiming();

        for (KZorObject* object : members) {
            benchmark::DoNotOptimize(object->Clone());
        }

        state.PauseTiming();
        generated.reset();
        state.ResumeTiming();
    }
    // Counts materials, not clones, although each material brings five objects, so the rate has
    // the same unit as the upgrade's.
    state.SetItemsProcessed(state.iterations() * materialCount);
}

BENCHMARK(BM_MaterialUpgrade)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneCloneBaseline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
