// The report's findings, from scenes converted by the plug-in itself: the tool compares the
// scene before and after, so these tests run the module and read what the observers found.

#include "ConversionObservers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "ReportSchema.h"
#include "vlrnasset_converters/KZorOrrinConverter.h"
#include "vlrnasset_converters/KZorSceneProcessor.h"
#include "vlrnasset_converters/Module.h"

namespace zorconvert::testing {
namespace {

using namespace zorsdk_cm_infra;
using namespace zorconvert;
using velorin::platform::assets::AssetLibrary;
using Result = LegacyObjectOutcome::Result;

/// A manager with the plug-in registered and the embedded default library loaded.
class ConvertedScene : public ::testing::Test {
protected:
    void SetUp() override {
        vlrnasset_converters::Module_ConvertersInit(&manager);
        library = AssetLibrary::LoadDefault(manager);
        ASSERT_NE(library, nullptr);
        scene = KZorScene::Create(&manager, "Scene");
    }
    void TearDown() override { vlrnasset_converters::Module_ConvertersRelease(&manager); }

    KZorLibrary* MakeLegacyLibrary(const char* url) {
        KZorLibrary* legacy = KZorLibrary::Create(&manager, "VLRNLibrary");
        KZorDocumentInfo* info = KZorDocumentInfo::Create(legacy, "Info");
        legacy->SetDocumentInfo(info);
        info->GetUrlProperty().Set(zorURI(KString(url)));
        return legacy;
    }

    UpgradeReport Upgrade(bool replacePhongLambert, LedgerBalance* balance = nullptr) {
        const UpgradeObserver observer(*scene, *library, replacePhongLambert);
        const auto before = library->GetLedger();
        auto* processor = vlrnasset_converters::KZorSceneProcessor::Create(&manager, "processor");
        processor->SetAssetLibrary(library);
        const bool processed = processor->Process(scene, replacePhongLambert, false);
        processor->Destroy();
        if (balance) *balance = Balance(before, library->GetLedger());
        return observer.Finish(manager, processed);
    }

    LightReport ConvertLights() {
        const LightObserver observer(*scene);
        vlrnasset_converters::KZorOrrinConverter(manager).Convert(scene, nullptr);
        return observer.Finish(*scene);
    }

    KZorSdkManager manager;
    AssetLibrary* library = nullptr;
    KZorScene* scene = nullptr;
};

/// The JSON report of one input, written as text, is the document of its entry's tree, byte
/// for byte, and holds to the report's schema; with and without an output.
void ExpectDocumentOfTheTree(ConversionReport report) {
    std::ifstream file(std::string(PROJECT_SOURCE_DIR) + "/tools/report.schema.json");
    std::stringstream schema;
    schema << file.rdbuf();
    for (const bool dryRun : {false, true}) {
        SCOPED_TRACE(dryRun ? "dry run" : "written");
        report.dryRun = dryRun;
        const std::string text = FormatReportDocument(report);
        EXPECT_EQ(text, DumpReportJson(MakeReportDocument(report.command, report.dryRun,
                                                          {FormatReportEntry(report)})));
        EXPECT_EQ(
            ValidateAgainstSchema(nlohmann::json::parse(text), nlohmann::json::parse(schema.str())),
            std::vector<std::string>{});
    }
}

ConversionReport MakeReport(const char* command) {
    ConversionReport report;
    report.command = command;
    report.input = "in \"put\".zorscene";
    report.output = "out.zorscene";
    return report;
}

struct ExpectedOutcome {
    const char* name;
    Result result;
    const char* definition;
    const char* newClass;
};

struct UpgradeCase {
    const char* name;
    bool replacePhongLambert;
    std::vector<ExpectedOutcome> objects;
};

const UpgradeCase kUpgradeCases[] = {
    {"OwnMaterialsLeft",
     false,
     {{"Bitmap", Result::Replaced, "UnifiedBitmap", "KZorTexture"},
      {"Velvet", Result::NoDefinition, "", ""},
      {"RPCGeometry", Result::CreationFailed, "RPCGeometry", ""},
      {"Sofa", Result::NoDefinition, "", ""},
      {"Picture", Result::Replaced, "UnifiedBitmap", "KZorTexture"},
      {"Chrome", Result::NotRequested, "", ""}}},
    {"OwnMaterialsReplaced",
     true,
     {{"Bitmap", Result::Replaced, "UnifiedBitmap", "KZorTexture"},
      {"Velvet", Result::NoDefinition, "", ""},
      {"RPCGeometry", Result::CreationFailed, "RPCGeometry", ""},
      {"Sofa", Result::NoDefinition, "", ""},
      {"Picture", Result::Replaced, "UnifiedBitmap", "KZorTexture"},
      {"Chrome", Result::Replaced, "Generic", "KZorSurfaceMaterial"}}},
};

/// A legacy library with a bitmap, a material that no definition replaces and a procedural
/// geometry whose new object cannot be made, scene objects that refer to the first two, and a
/// Phong material of the scene's own.
class UpgradeOutcomes : public ConvertedScene, public ::testing::WithParamInterface<UpgradeCase> {
protected:
    void SetUp() override {
        ConvertedScene::SetUp();
        KZorLibrary* legacy = MakeLegacyLibrary("file:///libraries/VLRNLibrary.vlrnlib");
        KZorTexture* bitmap = KZorTexture::Create(legacy, "Bitmap");
        KZorSurfaceMaterial* velvet = KZorSurfaceMaterial::Create(legacy, "Velvet");
        // Its definition makes objects of the class "RPCGeometry", which nobody registered.
        KZorProceduralGeometry::Create(legacy, "RPCGeometry");
        KZorSurfaceMaterial::Create(scene, "Sofa")->SetReferenceTo(velvet);
        KZorTexture::Create(scene, "Picture")->SetReferenceTo(bitmap);
        KZorSurfacePhong::Create(scene, "Chrome");
    }
};

TEST_P(UpgradeOutcomes, NameWhatBecameOfEachLegacyObject) {
    const UpgradeCase& c = GetParam();
    LedgerBalance balance;
    const UpgradeReport report = Upgrade(c.replacePhongLambert, &balance);
    EXPECT_TRUE(report.processed);
    EXPECT_EQ(report.libraryDocument, "VLRNLibrary");
    EXPECT_EQ(report.libraryFile, "/libraries/VLRNLibrary.vlrnlib");
    EXPECT_FALSE(report.baseLibrary);
    ASSERT_EQ(report.objects.size(), c.objects.size());
    for (std::size_t i = 0; i < c.objects.size(); ++i) {
        SCOPED_TRACE(c.objects[i].name);
        EXPECT_EQ(report.objects[i].name, c.objects[i].name);
        EXPECT_EQ(report.objects[i].result, c.objects[i].result);
        EXPECT_EQ(report.objects[i].definition, c.objects[i].definition);
        EXPECT_EQ(report.objects[i].newClass, c.objects[i].newClass);
    }
    EXPECT_EQ(report.CountReplaced(), c.replacePhongLambert ? 3 : 2);
    EXPECT_TRUE(balance.IsBalanced());

    ConversionReport whole = MakeReport("upgrade");
    whole.upgrade = report;
    whole.ledger = balance;
    ExpectDocumentOfTheTree(whole);
}

INSTANTIATE_TEST_SUITE_P(Flag, UpgradeOutcomes, ::testing::ValuesIn(kUpgradeCases),
                         [](const ::testing::TestParamInfo<UpgradeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ConvertedScene, TheBaseLibraryLeavesEveryObjectAndSaysWhy) {
    KZorLibrary* legacy = MakeLegacyLibrary("file:///libraries/assetlibrary_base.vlrnlib");
    KZorTexture* bitmap = KZorTexture::Create(legacy, "Bitmap");
    KZorTexture::Create(scene, "Picture")->SetReferenceTo(bitmap);
    const UpgradeReport report = Upgrade(true);
    EXPECT_TRUE(report.processed);
    EXPECT_TRUE(report.baseLibrary);
    ASSERT_EQ(report.objects.size(), 2u);
    for (const LegacyObjectOutcome& o : report.objects)
        EXPECT_EQ(o.result, Result::BaseLibrary) << o.name;
}

TEST_F(ConvertedScene, WithoutALibraryDocumentThereIsNothingToUpgrade) {
    KZorSurfacePhong::Create(scene, "Chrome");
    EXPECT_TRUE(Upgrade(false).objects.empty());

    // Asked to replace the scene's own Phong and Lambert materials, the report names the ones
    // left, so that the user learns the request had no effect and why.
    const UpgradeReport report = Upgrade(true);
    EXPECT_FALSE(report.processed);
    EXPECT_EQ(report.libraryDocument, "");
    ASSERT_EQ(report.objects.size(), 1u);
    EXPECT_EQ(report.objects[0].name, "Chrome");
    EXPECT_EQ(report.objects[0].result, Result::NoLegacyLibrary);
    EXPECT_EQ(report.CountLeft(), 1);
}

TEST_F(ConvertedScene, EachOfManyReplacementsIsFoundInItsOwnDocument) {
    // Many replaced objects, and one name in both documents: the library's bitmap and a scene
    // texture named like it, each replaced in its own document.
    KZorLibrary* legacy = MakeLegacyLibrary("file:///libraries/VLRNLibrary.vlrnlib");
    KZorTexture* bitmap = KZorTexture::Create(legacy, "Bitmap");
    KZorTexture::Create(scene, "Bitmap")->SetReferenceTo(bitmap);
    for (int i = 0; i < 300; ++i)
        KZorTexture::Create(scene, ("Picture " + std::to_string(i)).c_str())
            ->SetReferenceTo(bitmap);
    const UpgradeReport report = Upgrade(false);
    ASSERT_EQ(report.objects.size(), 302u);
    EXPECT_EQ(report.CountReplaced(), 302);
    for (const LegacyObjectOutcome& o : report.objects)
        EXPECT_EQ(o.newClass, "KZorTexture") << o.document << " " << o.name;
    EXPECT_EQ(report.objects[0].document, "VLRNLibrary");
    EXPECT_EQ(report.objects[1].document, "Scene");
    EXPECT_EQ(report.objects[1].name, "Bitmap");
}

/// A stand-in for a conversion run between an observer's notes and its findings: it destroys
/// the objects named and then makes objects of the classes given in the documents given.
struct SimulatedConversion {
    struct Made {
        KZorDocument* document;
        const char* name;
        bool texture;  // a KZorTexture, else a KZorSurfaceMaterial
    };
    std::vector<KZorObject*> destroyed;
    std::vector<Made> made;
    void Run() const {
        for (KZorObject* object : destroyed) object->Destroy();
        for (const Made& m : made) {
            if (m.texture)
                KZorTexture::Create(m.document, m.name);
            else
                KZorSurfaceMaterial::Create(m.document, m.name);
        }
    }
};

TEST_F(ConvertedScene, TheBaseLibrarysRowsStillSayWhatBecameOfEachObject) {
    // The module leaves a scene on the base library alone; should anything change all the same,
    // the rows say so.
    KZorLibrary* legacy = MakeLegacyLibrary("file:///libraries/assetlibrary_base.vlrnlib");
    KZorTexture* bitmap = KZorTexture::Create(legacy, "Bitmap");
    KZorTexture* picture = KZorTexture::Create(scene, "Picture");
    picture->SetReferenceTo(bitmap);
    KZorTexture::Create(scene, "Other")->SetReferenceTo(bitmap);
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed" : "left alone");
        const UpgradeObserver observer(*scene, *library, false);
        if (changed) SimulatedConversion{{picture}, {{scene, "Picture", false}}}.Run();
        const UpgradeReport report = observer.Finish(manager, true);
        ASSERT_EQ(report.objects.size(), 3u);
        EXPECT_EQ(report.objects[0].result, Result::BaseLibrary);
        EXPECT_EQ(report.objects[1].name, "Picture");
        EXPECT_EQ(report.objects[1].result, changed ? Result::Replaced : Result::BaseLibrary);
        EXPECT_EQ(report.objects[1].newClass, changed ? "KZorSurfaceMaterial" : "");
        EXPECT_EQ(report.objects[2].result, Result::BaseLibrary);
    }
}

TEST_F(ConvertedScene, EachReplacedPlaceGetsTheClassOfTheFirstObjectMadeThere) {
    // New objects in another order than the rows, two named like rows but in the other
    // document, a second object made at a place already taken, and two rows of one place.
    KZorLibrary* legacy = MakeLegacyLibrary("file:///libraries/VLRNLibrary.vlrnlib");
    KZorTexture* bitmap = KZorTexture::Create(legacy, "Bitmap");
    SimulatedConversion conversion;
    conversion.destroyed.push_back(bitmap);
    for (const char* name : {"T0", "T1", "T2", "Twin", "Twin", "T3"}) {
        KZorTexture* texture = KZorTexture::Create(scene, name);
        texture->SetReferenceTo(bitmap);
        conversion.destroyed.push_back(texture);
    }
    conversion.made = {{legacy, "Bitmap", true}, {legacy, "T0", false}, {legacy, "T2", false},
                       {scene, "T0", true},      {scene, "T0", false},  {scene, "T3", true},
                       {scene, "T2", true},      {scene, "T1", true},   {scene, "Twin", true}};
    const UpgradeObserver observer(*scene, *library, false);
    conversion.Run();
    const UpgradeReport report = observer.Finish(manager, true);
    ASSERT_EQ(report.objects.size(), 7u);
    EXPECT_EQ(report.CountReplaced(), 7);
    for (const LegacyObjectOutcome& o : report.objects)
        EXPECT_EQ(o.newClass, "KZorTexture") << o.document << " " << o.name;
}

TEST(ObjectsMark, TellsTheObjectsMadeSinceAndHowManyOfThatMomentAreGone) {
    struct Case {
        const char* name;
        std::vector<int> destroyed;  // indexes of the ten objects there at the mark
        int made;
    };
    const Case cases[] = {
        {"Nothing", {}, 0},
        {"MadeOnly", {}, 3},
        {"GoneOnly", {0, 9}, 0},
        {"Both", {2, 3, 9}, 4},
        {"AllReplaced", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KZorSdkManager manager;
        std::vector<KZorObject*> before;
        for (int i = 0; i < 10; ++i)
            before.push_back(KZorTexture::Create(&manager, ("Old" + std::to_string(i)).c_str()));
        const ObjectsMark mark(manager);
        std::vector<std::uint64_t> keptIds;
        for (int i = 0; i < 10; ++i) {
            if (std::find(c.destroyed.begin(), c.destroyed.end(), i) == c.destroyed.end())
                keptIds.push_back(before[static_cast<std::size_t>(i)]->GetUniqueID());
        }
        for (const int i : c.destroyed) before[static_cast<std::size_t>(i)]->Destroy();
        std::vector<const KZorObject*> made;
        for (int i = 0; i < c.made; ++i)
            made.push_back(KZorTexture::Create(&manager, ("New" + std::to_string(i)).c_str()));

        const ObjectsMark::Changes changes = mark.FindChanges(manager);
        EXPECT_EQ(changes.gone, c.destroyed.size());
        EXPECT_EQ(changes.kept, keptIds.size());
        ASSERT_EQ(changes.CountMade(), made.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(manager.GetObject(static_cast<int>(changes.kept + i)), made[i]) << i;
            EXPECT_TRUE(mark.IsMadeSince(*made[i]));
        }
        const ObjectIdSet kept = ObjectsMark::GetKeptIds(manager, changes);
        EXPECT_EQ(kept.Size(), keptIds.size());
        for (const std::uint64_t id : keptIds) EXPECT_TRUE(kept.Contains(id)) << id;
    }
}

/// An Orrin scene: a spotlight, a compass daylight system and an exposure control in camera
/// mode at f/8, 1/125 s and ISO 100.
class LightOutcomes : public ConvertedScene {
protected:
    void SetUp() override {
        ConvertedScene::SetUp();
        KZorNode* root = scene->GetRootNode();
        KZorNode* node = KZorNode::Create(scene, "Spot");
        root->AddChild(node);
        spot = KZorLight::Create(scene, "Spot Light");
        node->SetNodeAttribute(spot);
        KZorProperty parameters = KZorProperty::Create(
            KZorProperty::Create(spot, "Orrin", DTCompound), "TPointParameters", DTCompound);
        KZorProperty::Create(parameters, "intensity", DTDouble).Set(1500.0);

        KZorNode* compass = KZorNode::Create(scene, "Compass01");
        root->AddChild(compass);
        KZorNode* assembly = KZorNode::Create(scene, "Assembly");
        compass->AddChild(assembly);
        for (const char* name : {"Sun", "Sky"}) {
            KZorNode* child = KZorNode::Create(scene, name);
            assembly->AddChild(child);
            child->SetNodeAttribute(KZorLight::Create(scene, name));
        }

        KZorExposureControl* exposure = KZorExposureControl::Create(scene, "Exposure");
        KZorProperty p = KZorProperty::Create(KZorProperty::Create(exposure, "Orrin", DTCompound),
                                              "p", DTCompound);
        KZorProperty::Create(p, "exposure_mode", DTInteger).Set(1);
        KZorProperty::Create(p, "f_stop", DTDouble).Set(8.0);
        KZorProperty::Create(p, "shutter_speed", DTDouble).Set(125.0);
        KZorProperty::Create(p, "film_isoUI", DTDouble).Set(100.0);
    }
    KZorLight* spot = nullptr;
};

TEST_F(LightOutcomes, FirstConversionMakesTheToneMapperAndRemovesTheDaylightSystem) {
    const LightReport report = ConvertLights();
    ASSERT_EQ(report.lights.size(), 1u);
    EXPECT_EQ(report.lights[0].name, "Spot Light");
    EXPECT_EQ(report.lights[0].node, "Spot");
    EXPECT_EQ(report.lights[0].photometricKind, "TPoint");
    EXPECT_EQ(report.lights[0].result, LightOutcome::Result::Converted);
    EXPECT_EQ(report.CountConverted(LightOutcome::Kind::PhotometricLight), 1);
    ASSERT_EQ(report.daylightSystems.size(), 1u);
    EXPECT_TRUE(report.daylightSystems[0].removed);
    EXPECT_EQ(report.environmentsMade, std::vector<std::string>{"Default Sun And Sky"});
    EXPECT_EQ(report.toneMapper.result, ToneMapperOutcome::Result::Made);
    EXPECT_EQ(report.toneMapper.exposureMode, 1);
    ASSERT_TRUE(report.toneMapper.exposureValue.has_value());
    EXPECT_NEAR(*report.toneMapper.exposureValue, std::log2(64.0 * 125.0), 1e-5);

    ConversionReport whole = MakeReport("lights");
    whole.lights = report;
    ExpectDocumentOfTheTree(whole);
}

TEST_F(LightOutcomes, ASecondConversionReusesTheToneMapperAndTheEnvironment) {
    ConvertLights();
    const LightReport again = ConvertLights();
    EXPECT_EQ(again.toneMapper.result, ToneMapperOutcome::Result::Reused);
    EXPECT_TRUE(again.daylightSystems.empty());  // removed the first time
    EXPECT_TRUE(again.environmentsMade.empty());
    ASSERT_EQ(again.lights.size(), 1u);
    // It already carries the light appearance's implementation: nothing more is attached.
    EXPECT_EQ(again.lights[0].result, LightOutcome::Result::Unchanged);
}

TEST(ObjectIdSet, AnswersIdsAskedInAnyOrderFromWhereTheLastAnswerWas) {
    // The even ids 2 to 200 (given out of order), asked as a manager lists its objects: in
    // ascending order with gaps and new ids past the end, then backwards, then jumping about.
    std::vector<std::uint64_t> ids;
    for (std::uint64_t id = 200; id >= 2; id -= 2) ids.push_back(id);
    const ObjectIdSet set(ids);
    std::vector<std::uint64_t> asked;
    for (std::uint64_t id = 0; id <= 230; id += 3) asked.push_back(id);
    for (int id = 230; id > 0; id -= 7) asked.push_back(static_cast<std::uint64_t>(id));
    for (const std::uint64_t id : {150, 2, 200, 1, 201, 98, 100, 0, 0, 2}) asked.push_back(id);
    std::size_t position = 0;
    for (const std::uint64_t id : asked) {
        const bool member = id >= 2 && id <= 200 && id % 2 == 0;
        EXPECT_EQ(set.Contains(id, position), member) << id;
        EXPECT_EQ(set.Contains(id), member) << id;
    }
}

TEST(LedgerReport, AnUnbalancedLedgerIsSpelledOut) {
    ConversionReport report;
    report.command = "upgrade";
    report.input = "in.zorscene";
    report.output = "out.zorscene";
    velorin::platform::assets::AssetLedger before, after;
    after.liveInstances = 2;
    after.openCollections = 1;
    report.ledger = Balance(before, after);
    const std::string table = FormatReportTable(report);
    EXPECT_NE(table.find("Asset ledger: NOT balanced: 2 live instances, 1 open collections"),
              std::string::npos)
        << table;
    const auto json = FormatReportEntry(report);
    EXPECT_EQ(json["assetLedger"]["balanced"], false);
    EXPECT_EQ(json["assetLedger"]["liveInstances"], 2);
}

TEST(ReportDocument, SectionsLeftOutOrEmptyAreWrittenAsTheTreeWritesThem) {
    ExpectDocumentOfTheTree(MakeReport("upgrade"));  // nothing but the input
    ConversionReport both = MakeReport("all");
    both.upgrade = UpgradeReport{};  // no library document, no rows
    both.lights = LightReport{};     // no lights, no tone mapper
    ExpectDocumentOfTheTree(both);
}

}  // namespace
}  // namespace zorconvert::testing
