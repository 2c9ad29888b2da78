// Process makes the object of a definition once and clones it for the further legacy objects of
// that definition. The scene it leaves must be the one that converting a new asset instance
// for every legacy object leaves: the same file, byte for byte, and the same asset ledger.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "SceneGenerator.h"
#include "SceneProcessorTestAccess.h"
#include "zorscene/SceneFile.h"

namespace vlrnasset_converters::testing {
namespace {

using namespace zorsdk_cm_infra;  // NOLINT(google-build-using-namespace): test source
namespace assets = velorin::platform::assets;
namespace generator = velorin::bench::generator;
using velorin::platform::scenefile::SceneFile;

/// The default library with a checker connected to the hardwood's imperfections: every
/// hardwood replacement must get a checker object of its own.
std::string LibraryWithConnectedDefault() {
    nlohmann::ordered_json root =
        nlohmann::ordered_json::parse(assets::AssetLibrary::GetDefaultLibraryText());
    for (auto& definition : root["definitions"]) {
        if (definition["name"] != "Hardwood") continue;
        for (auto& property : definition["properties"])
            if (property["name"] == "hardwood_imperfections_shader")
                property["connected"] = {"Checker"};
    }
    return root.dump();
}

/// A manager with the module registered, released before the manager goes even when an
/// assertion ends the test early.
struct ModuleManager {
    ModuleManager() { Module_ConvertersInit(&manager); }
    ~ModuleManager() { Module_ConvertersRelease(&manager); }
    KZorSdkManager manager;
};

struct ProcessCase {
    const char* name;
    int materials;
    bool replacePhongLambert;
    bool connectedDefault;
    bool texturesOfOtherLayouts = false;
};

/// Scene textures that stand for the library's bitmap like the generated ones but carry its
/// settings in other orders, or more of them: clones of one prepared object then take legacy
/// properties that do not come in the order of the first one they served.
void AddTexturesOfOtherLayouts(const generator::GeneratedScene& generated) {
    const KZorDocument* library = generated.extraDocuments.at(0);
    KZorObject* bitmap = nullptr;
    for (int i = 0; i < library->GetSrcObjectCount(); ++i)
        if (std::string(library->GetSrcObject(i)->GetName()) == "Bitmap")
            bitmap = library->GetSrcObject(i);
    ASSERT_NE(bitmap, nullptr);
    const std::vector<std::vector<std::string>> layouts = {
        {"Bitmap", "UOffset", "VOffset", "RealWorldScale"},
        {"UOffset", "Bitmap", "RealWorldScale", "VOffset"},
        {"Bitmap", "UOffset", "VOffset", "WAngle", "RealWorldScale", "URepeat", "UTiling"},
        {"RealWorldScale", "Bitmap"},
    };
    for (std::size_t copy = 0; copy < 2; ++copy) {
        for (std::size_t l = 0; l < layouts.size(); ++l) {
            const std::size_t number = copy * layouts.size() + l;
            const double shift = 0.1 * static_cast<double>(number + 1);
            const std::string name = "Layout " + std::to_string(number);
            KZorTexture* texture = KZorTexture::Create(generated.scene, name.c_str());
            texture->SetReferenceTo(bitmap);
            for (const std::string& setting : layouts[l]) {
                const std::string path = "bitmap_" + setting;
                if (setting == "Bitmap") {
                    KZorProperty::Create(texture, path.c_str(), DTString)
                        .Set(KString(("maps/" + name + ".png").c_str()));
                } else if (setting == "RealWorldScale") {
                    KZorProperty::Create(texture, path.c_str(), DTDistance)
                        .Set(zorDistance(20.0 + 10.0 * shift, KString("cm")));
                } else if (setting == "URepeat") {
                    KZorProperty::Create(texture, path.c_str(), DTBool).Set(copy == 0);
                } else {
                    KZorProperty::Create(texture, path.c_str(), DTDouble).Set(shift);
                }
            }
        }
    }
}

void PrintTo(const ProcessCase& c, std::ostream* out) {
    *out << c.name;
}

struct ProcessedScene {
    std::string text;
    assets::AssetLedger ledger;
    int objectCount = 0;
};

ProcessedScene ProcessGenerated(const ProcessCase& c, bool reuse) {
    ModuleManager module;
    KZorSdkManager& manager = module.manager;
    const generator::GeneratedScene generated =
        generator::GenerateLegacyMaterialScene(manager, c.materials, 77);
    if (c.texturesOfOtherLayouts) AddTexturesOfOtherLayouts(generated);
    assets::AssetLibrary* library =
        c.connectedDefault
            ? assets::AssetLibrary::LoadFromText(manager, LibraryWithConnectedDefault(), "test")
            : assets::AssetLibrary::LoadDefault(manager);
    KZorSceneProcessor* processor = KZorSceneProcessor::Create(&manager, "Processor");
    processor->SetAssetLibrary(library);
    KZorSceneProcessorTestAccess::SetReusePreparedObjects(*processor, reuse);
    EXPECT_TRUE(processor->Process(generated.scene, c.replacePhongLambert, false));
    processor->Destroy();
    ProcessedScene processed;
    processed.text = SceneFile::ToText(*generated.scene, generated.extraDocuments);
    processed.ledger = library->GetLedger();
    processed.objectCount = manager.GetObjectCount();
    return processed;
}

class PreparedObjectsTest : public ::testing::TestWithParam<ProcessCase> {};

TEST_P(PreparedObjectsTest, SceneLedgerAndObjectsAsIfEachObjectWereMadeAfresh) {
    const ProcessedScene reused = ProcessGenerated(GetParam(), true);
    const ProcessedScene afresh = ProcessGenerated(GetParam(), false);
    EXPECT_EQ(reused.text, afresh.text);
    EXPECT_EQ(reused.ledger, afresh.ledger);
    EXPECT_TRUE(reused.ledger.IsBalanced()) << reused.ledger;
    // The objects kept for cloning are gone when Process returns.
    EXPECT_EQ(reused.objectCount, afresh.objectCount);
}

INSTANTIATE_TEST_SUITE_P(
    GeneratedScenes, PreparedObjectsTest,
    ::testing::Values(ProcessCase{"Materials", 150, false, false},
                      ProcessCase{"MaterialsAndPhongLambert", 150, true, false},
                      ProcessCase{"DefinitionWithConnectedTexture", 150, false, true},
                      ProcessCase{"OneMaterial", 1, true, false},
                      ProcessCase{"TexturesOfOtherLayouts", 3, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreparedObjects, ConnectedDefaultTextureIsMadeForEveryReplacement) {
    ModuleManager module;
    KZorSdkManager& manager = module.manager;
    const generator::GeneratedScene generated =
        generator::GenerateLegacyMaterialScene(manager, 150, 77);
    assets::AssetLibrary* library =
        assets::AssetLibrary::LoadFromText(manager, LibraryWithConnectedDefault(), "test");
    KZorSceneProcessor* processor = KZorSceneProcessor::Create(&manager, "Processor");
    processor->SetAssetLibrary(library);
    ASSERT_TRUE(processor->Process(generated.scene, false, false));
    processor->Destroy();

    int hardwoods = 0;
    for (int i = 0; i < generated.scene->GetSrcObjectCount(); ++i) {
        const KZorObject* object = generated.scene->GetSrcObject(i);
        if (KString(object->GetName()).Find("Hardwood ", 0) != 0) continue;
        ++hardwoods;
        const KZorProperty shader = object->FindProperty("hardwood_imperfections_shader");
        ASSERT_TRUE(shader.IsValid());
        // The legacy bump map and a checker of this material's own.
        ASSERT_EQ(shader.GetSrcObjectCount(), 2) << object->GetName();
        const KZorObject* checker = shader.FindSrcObject("Checker", 0);
        ASSERT_NE(checker, nullptr);
        EXPECT_EQ(checker->GetDstPropertyCount(), 1) << "a checker shared between materials";
    }
    EXPECT_GT(hardwoods, 1);
}

}  // namespace
}  // namespace vlrnasset_converters::testing
