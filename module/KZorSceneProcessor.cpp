/*
 * Creates, clones and destroys scene processors through the SDK manager, and holds the state that
 * an upgrade run reads. The static factories ask the manager for an object of ClassId and cast the
 * answer; SdkManagerCreate is the callback registered for that id and does the allocation.
 * Registration must therefore come first, since it sets ClassId. The asset library is set
 * afterwards, on the finished processor.
 */
#include "vlrnasset_converters/KZorSceneProcessor.h"

#include <memory>

#include "zorsdk/KZorSdkManager.h"

namespace vlrnasset_converters {

using velorin::platform::assets::IAssetLibrary;
using zorsdk_cm_infra::kZorClassId;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorPlug;
using zorsdk_cm_infra::KZorSdkManager;

// Default-constructed until Module_ConvertersInit stores the registered id; the last release
// resets it to that state.
kZorClassId KZorSceneProcessor::ClassId;

// Every entry point below turns a failure inside the SDK into its null or false result: no
// exception reaches the host.

KZorSceneProcessor* KZorSceneProcessor::Create(KZorSdkManager* manager, const char* name) noexcept
    try {
    if (!manager) return nullptr;
    return dynamic_cast<KZorSceneProcessor*>(manager->CreateClass(ClassId, name, nullptr, nullptr));
} catch (...) {
    return nullptr;
}

KZorSceneProcessor* KZorSceneProcessor::Create(KZorObject* container, const char* name) noexcept
    try {
    if (!container) return nullptr;
    KZorSceneProcessor* processor = Create(container->GetZorSdkManager(), name);
    // Connects only a processor that was made, so a failed creation leaves the container
    // unchanged.
    if (processor) container->ConnectSrcObject(processor);
    return processor;
} catch (...) {
    return nullptr;
}

KZorSceneProcessor* KZorSceneProcessor::CreateForClone(KZorSdkManager* manager, const char* name,
                                                       const KZorSceneProcessor* source) noexcept
    try {
    if (!manager) return nullptr;
    return dynamic_cast<KZorSceneProcessor*>(
        manager->CreateClassFrom(ClassId, name, source, nullptr, nullptr));
} catch (...) {
    return nullptr;
}

KZorObject* KZorSceneProcessor::SdkManagerCreate(KZorSdkManager* manager, const char* name,
                                                 const KZorObject* source, const char* /*fileType*/,
                                                 const char* /*fileSubType*/) noexcept try {
    if (!manager) return nullptr;
    // The unique_ptr frees the processor if Construct throws; after release the caller owns it.
    std::unique_ptr<KZorSceneProcessor> processor(new KZorSceneProcessor(*manager, name));
    // Only the SDK-level state comes from the source: a clone starts without an asset library.
    processor->Construct(source);
    return processor.release();
} catch (...) {
    return nullptr;
}

KZorSceneProcessor::KZorSceneProcessor(KZorSdkManager& manager, const char* name)
    : KZorObject(manager, name),
      mSdkManager(&manager),
      mAssetLibrary(nullptr),
      mConnectedToScene(false),
      mReplacePhongLambert(false),
      mPreparedObjects(nullptr),
      mReusePreparedObjects(true) {}

// The prepared objects are not copied: EndPreparedObjects deletes them through the owning
// processor, so a shared pointer would be deleted twice.
KZorSceneProcessor::KZorSceneProcessor(const KZorSceneProcessor& other)
    : KZorObject(other),
      mSdkManager(other.mSdkManager),
      mAssetLibrary(other.mAssetLibrary),
      mConnectedToScene(other.mConnectedToScene),
      mReplacePhongLambert(other.mReplacePhongLambert),
      mPreparedObjects(nullptr),
      mReusePreparedObjects(other.mReusePreparedObjects) {}

KZorSceneProcessor::~KZorSceneProcessor() = default;

kZorClassId KZorSceneProcessor::GetClassId() const {
    return ClassId;
}

KZorSceneProcessor* KZorSceneProcessor::TypedClone(KZorObject* container,
                                                   ECloneType cloneType) const noexcept try {
    KZorObject* clone = Clone(container, cloneType);
    if (!clone) return nullptr;
    // Two tests must pass: the SDK's class id and the C++ type. A clone that fails either is
    // destroyed here, because the caller gets only null and could not free it.
    if (clone->Is(ClassId)) {
        if (auto* processor = dynamic_cast<KZorSceneProcessor*>(clone)) return processor;
    }
    clone->Destroy(false, false);
    return nullptr;
} catch (...) {
    return nullptr;
}

// This overload hides the inherited two-argument Destroy, so the call needs the cast to the base.
void KZorSceneProcessor::Destroy() noexcept try {
    // Through the base's virtual operation: KZorPlug::Destroy itself is pure.
    static_cast<KZorPlug*>(this)->Destroy(false, false);
} catch (...) {
    return;
}

// Keeps only the pointer; a later call replaces it without freeing the earlier library.
void KZorSceneProcessor::SetAssetLibrary(const IAssetLibrary* library) noexcept {
    mAssetLibrary = library;
}

void KZorSceneProcessor::Destruct(bool recursive, bool dependents) {
    KZorObject::Destruct(recursive, dependents);
}

}  // namespace vlrnasset_converters
