// The processor's private upgrade steps. Each forwards to the material upgrade with the
// processor's manager, asset library and flags; the steps themselves live in material_upgrade/,
// which knows nothing of the processor.

#include <utility>

#include "material_upgrade/MaterialUpgrade.h"
#include "vlrnasset_converters/KZorSceneProcessor.h"

namespace vlrnasset_converters {

using velorin::platform::core::string::UTF8String;
using zorsdk_cm_infra::KString;
using zorsdk_cm_infra::KZorObject;

// The processor only owns the prepared objects of one Process; they are the upgrade's.
class KZorSceneProcessor::PreparedObjects : public material_upgrade::PreparedObjects {};

void KZorSceneProcessor::BeginPreparedObjects() {
    EndPreparedObjects();
    if (mReusePreparedObjects) mPreparedObjects = new PreparedObjects();
}

void KZorSceneProcessor::EndPreparedObjects() {
    delete mPreparedObjects;
    mPreparedObjects = nullptr;
}

void KZorSceneProcessor::ReplaceWithTessel2Materials(KZorObject* legacyObject, UTF8String name) {
    const material_upgrade::UpgradeSettings settings{mSdkManager, mAssetLibrary,
                                                     mReplacePhongLambert};
    material_upgrade::ReplaceWithTessel2Materials(settings, mPreparedObjects, legacyObject,
                                                  std::move(name));
}

void KZorSceneProcessor::ReplaceWithTessel2Materials(KZorObject* legacyObject,
                                                     material_upgrade::NameLookup& lookup) {
    const material_upgrade::UpgradeSettings settings{mSdkManager, mAssetLibrary,
                                                     mReplacePhongLambert};
    material_upgrade::ReplaceWithTessel2Materials(settings, mPreparedObjects, legacyObject, lookup);
}

// The exported member keeps its by-value prefix; the step takes it by reference.
void KZorSceneProcessor::CopyProperties(
    KZorObject* newObject, KZorObject* legacyObject,
    KString prefix,  // NOLINT(performance-unnecessary-value-param): exported signature
    bool metallicPaint) {
    material_upgrade::CopyProperties(newObject, legacyObject, prefix, metallicPaint,
                                     mReplacePhongLambert);
}

void KZorSceneProcessor::CopyConnections(KZorObject* newObject, KZorObject* legacyObject) {
    material_upgrade::CopyConnections(newObject, legacyObject);
}

void KZorSceneProcessor::BindMaterialToNode(KZorObject* newObject, KZorObject* node,
                                            KZorObject* legacyObject) {
    material_upgrade::BindMaterialToNode(newObject, node, legacyObject);
}

}  // namespace vlrnasset_converters
