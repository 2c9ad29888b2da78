// A host that upgrades one legacy texture through the installed plug-in. Exits with 0 when the
// scene's texture was replaced by a unified bitmap carrying the legacy name and value, and the
// installed invariant checker finds the manager sound afterwards.

#include <cstdio>
#include <string>
#include <vector>

#include "vlrnasset_converters/KZorSceneProcessor.h"
#include "vlrnasset_converters/Module.h"
#include "vlrnassetapi/AssetLibrary.h"
#include "zorinvariants/InvariantChecker.h"
#include "zorsdk/zorsdk.h"

namespace {

// The default of texture_UOffset is 0.0, so the 0.5 expected after the upgrade can only have come
// from the legacy texture.
const char* const kLibrary = R"({
  "format": "vlrnassetlib", "version": 1, "name": "HostLibrary",
  "schemas": [ { "name": "UnifiedBitmapSchema", "assetType": "texture" } ],
  "definitions": [
    { "name": "UnifiedBitmap", "schema": "UnifiedBitmapSchema", "properties": [
        { "name": "texture_UOffset", "type": "scalar", "value": 0.0 } ] }
  ]
})";

// Returns the exit code, so that main can report and leave in one statement.
int Fail(const char* what) {
    std::fprintf(stderr, "consumer host: %s\n", what);
    return 1;
}

}  // namespace

int main() {
    using namespace zorsdk_cm_infra;
    using vlrnasset_converters::KZorSceneProcessor;

    KZorSdkManager manager;
    // Has to come before KZorSceneProcessor::Create, which depends on the plug-in being registered
    // with this manager.
    if (!vlrnasset_converters::Module_ConvertersInit(&manager)) return Fail("init failed");

    auto* library =
        velorin::platform::assets::AssetLibrary::LoadFromText(manager, kLibrary, "host library");
    KZorScene* scene = KZorScene::Create(&manager, "Scene");
    KZorLibrary* legacyLibrary = KZorLibrary::Create(&manager, "VLRNLibrary");
    KZorTexture* legacyBitmap = KZorTexture::Create(legacyLibrary, "Bitmap");
    KZorTexture* sceneBitmap = KZorTexture::Create(scene, "Wall");
    sceneBitmap->SetReferenceTo(legacyBitmap);
    // Differs from the library default and is exact in binary, which allows the plain comparison
    // below.
    double offset = 0.5;
    KZorProperty::Create(sceneBitmap, "bitmap_UOffset", DTDouble).Set(&offset, eZorDouble, true);

    // Taken before Process, because the replacement keeps the name "Wall" and only the id tells
    // the two apart.
    const auto legacyId = sceneBitmap->GetUniqueID();

    KZorSceneProcessor* processor = KZorSceneProcessor::Create(&manager, "Processor");
    if (!processor) return Fail("no processor");
    processor->SetAssetLibrary(library);
    if (!processor->Process(scene, false, false)) return Fail("process failed");

    KZorObject* upgraded = scene->FindSrcObject("Wall");
    if (!upgraded || upgraded->GetUniqueID() == legacyId)
        return Fail("the texture was not replaced");
    // Starts at a wrong value, so a Get that writes nothing fails the next check.
    double upgradedOffset = 0.0;
    upgraded->FindProperty("texture_UOffset").Get(&upgradedOffset, eZorDouble);
    if (upgradedOffset != 0.5) return Fail("the legacy value was not carried over");
    // Checked while the processor still exists, so references it kept after Process would count
    // too.
    if (!library->GetLedger().IsBalanced()) return Fail("asset references leaked");
    const std::vector<std::string> broken = velorin::platform::invariants::CheckInvariants(manager);
    if (!broken.empty()) return Fail(broken.front().c_str());

    // The processor goes first, while the plug-in that supplies its class is still registered.
    processor->Destroy();
    vlrnasset_converters::Module_ConvertersRelease(&manager);
    std::puts("consumer host: the texture was upgraded");
    return 0;
}
