// The example scenes hold every invariant as loaded and after each conversion step the tool
// runs: the upgrade (with and without the scene's own Phong and Lambert materials) and the
// light conversion, each on a fresh manager with the default library.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "vlrnasset_converters/KZorOrrinConverter.h"
#include "vlrnasset_converters/KZorSceneProcessor.h"
#include "vlrnasset_converters/Module.h"
#include "vlrnassetapi/AssetLibrary.h"
#include "zorinvariants/InvariantChecker.h"
#include "zorscene/SceneFile.h"
#include "zorsdk/zorsdk.h"

namespace velorin::platform::invariants::testing {
namespace {

namespace zor = zorsdk_cm_infra;
using velorin::platform::assets::AssetLibrary;
using velorin::platform::invariants::CheckInvariants;
using velorin::platform::scenefile::SceneFile;

// An empty list gives an empty string, so comparing the result with "" both demands that there are
// no messages and prints them all when there are some.
std::string Joined(const std::vector<std::string>& messages) {
    std::string text;
    for (const std::string& message : messages) text += message + "\n";
    return text;
}

// The flags choose which steps run on one loaded scene; replacePhongLambert has an effect only
// when upgrade is set.
struct ConversionRow {
    const char* name;
    const char* scene;
    bool upgrade;
    bool replacePhongLambert;
    bool lights;
    bool changesObjects;  // the conversion makes or destroys objects, so the check sees its work
};

// Names the row in the test listing and in failure messages.
void PrintTo(const ConversionRow& row, std::ostream* os) {
    *os << row.name;
}

// The base library row switches every step on and still expects the same objects afterwards, so it
// covers conversions that find nothing to make or destroy.
const ConversionRow kConversions[] = {
    {"InteriorUpgrade", "interior.zorscene", true, false, false, true},
    {"InteriorUpgradeWithPhongAndLambert", "interior.zorscene", true, true, false, true},
    {"InteriorAll", "interior.zorscene", true, true, true, true},
    {"OrrinLights", "orrin_lighting.zorscene", false, false, true, true},
    {"OrrinAll", "orrin_lighting.zorscene", true, false, true, true},
    {"BaseLibraryAll", "base_library.zorscene", true, true, true, false},
};

class ConversionInvariantTest : public ::testing::TestWithParam<ConversionRow> {};

TEST_P(ConversionInvariantTest, HoldAfterEveryStep) {
    const ConversionRow& row = GetParam();
    zor::KZorSdkManager manager;
    ASSERT_TRUE(vlrnasset_converters::Module_ConvertersInit(&manager));
    AssetLibrary* library = AssetLibrary::LoadDefault(manager);
    ASSERT_NE(library, nullptr);
    // A failed load ends the test here, because every later step works on this scene.
    const auto documents =
        SceneFile::Load(manager, std::string(VLRN_EXAMPLES_DIR) + "/" + row.scene);
    ASSERT_NE(documents.scene, nullptr);
    EXPECT_EQ(Joined(CheckInvariants(manager)), "") << "as loaded";
    // Taken after the library and the scene are loaded, so the objects they bring do not count as
    // changes made by the conversion.
    std::vector<zor::KZorObject*> before;
    for (int i = 0; i < manager.GetObjectCount(); ++i) before.push_back(manager.GetObject(i));

    if (row.upgrade) {
        auto* processor = vlrnasset_converters::KZorSceneProcessor::Create(&manager, "test");
        ASSERT_NE(processor, nullptr);
        processor->SetAssetLibrary(library);
        processor->Process(documents.scene, row.replacePhongLambert, false);
        // The processor goes before the check, so the invariants are tested on what the upgrade
        // leaves behind and not on its working state.
        processor->Destroy();
        EXPECT_EQ(Joined(CheckInvariants(manager)), "") << "after the upgrade";
    }
    // Runs on the same scene as the upgrade, so with both flags set, as in InteriorAll, the lights
    // are converted in the already upgraded scene. Checking after each step tells which of the two
    // broke an invariant.
    if (row.lights) {
        vlrnasset_converters::KZorOrrinConverter(manager).Convert(documents.scene, nullptr);
        EXPECT_EQ(Joined(CheckInvariants(manager)), "") << "after the light conversion";
    }
    std::vector<zor::KZorObject*> after;
    for (int i = 0; i < manager.GetObjectCount(); ++i) after.push_back(manager.GetObject(i));
    // The lists differ if an object was added, removed or moved to another place. Only the
    // addresses are compared: the first list may point to objects destroyed since, so its entries
    // must not be dereferenced.
    EXPECT_EQ(after != before, row.changesObjects);
    vlrnasset_converters::Module_ConvertersRelease(&manager);
}

INSTANTIATE_TEST_SUITE_P(Examples, ConversionInvariantTest, ::testing::ValuesIn(kConversions),
                         [](const ::testing::TestParamInfo<ConversionRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace velorin::platform::invariants::testing
