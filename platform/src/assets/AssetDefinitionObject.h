#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "AssetProperty.h"
#include "LibraryModel.h"
#include "vlrnassetapi/AssetInterfaces.h"
#include "vlrnassetapi/Export.h"
#include "zorsdk/zorsdk.h"

namespace velorin::platform::assets::detail {

class AssetInstanceObject;
class AssetSchema;
class LibraryCore;

/// An asset definition: on the scene face an SDK object (a member of its library document) with
/// one property per asset property holding its default value, and the definition's
/// implementations; on the asset face an IAssetDefinition. Made only by the library, through
/// the SDK manager (class "VLRNAssetDefinition"). It lives as long as its library; references
/// only count what callers hold (a release past zero is counted by the ledger and ignored).
class VLRN_ASSETAPI_API AssetDefinitionObject : public zorsdk_cm_infra::KZorObject,
                                                public IAssetDefinition {
public:
    /// The creation callback registered with the manager.
    static zorsdk_cm_infra::KZorObject* SdkManagerCreate(zorsdk_cm_infra::KZorSdkManager* manager,
                                                         const char* name,
                                                         const zorsdk_cm_infra::KZorObject* source,
                                                         const char*, const char*);

    ~AssetDefinitionObject() override;

    // KZorPlug, KZorObject
    zorsdk_cm_infra::kZorClassId GetClassId() const override;
    /// A copy of another definition (a scene-face clone) shares its library's bookkeeping and
    /// can make instances, but is not one of the library's definitions: finds do not give it.
    void Construct(const zorsdk_cm_infra::KZorObject* source) override;
    using zorsdk_cm_infra::KZorObject::GetName;

    // IAssetDefinition
    void Release() override;
    void GetName(UTF8String& name) const override;
    IAssetInstance* CreateInstance() override;

    /// Makes this object one of the library's definitions: its schema, its properties (scene
    /// properties holding the default values) and its implementations with their binding tables.
    void Setup(const std::shared_ptr<LibraryCore>& core, const AssetSchema* schema,
               const DefinitionModel& model);
    /// A new instance (one reference, the caller's) with fresh instances of the connected
    /// definitions; null for a definition that is not set up.
    AssetInstanceObject* MakeInstance();

    void AddRef();
    int GetReferenceCount() const { return mReferences; }
    const AssetSchema* GetSchema() const { return mSchema; }
    const PropertyTable& GetProperties() const { return mProperties; }
    const std::shared_ptr<LibraryCore>& GetCoreHandle() const { return mCore; }
    /// Where the library lists it (kept by the library's core).
    std::size_t GetListPosition() const { return mListPosition; }
    void SetListPosition(std::size_t position) { mListPosition = position; }

protected:
    AssetDefinitionObject(zorsdk_cm_infra::KZorSdkManager& manager, const char* name);
    /// Leaves the library's bookkeeping and destroys the definition's implementations.
    void Destruct(bool recursive, bool dependents) override;

private:
    /// A new instance of this definition alone, without its connected instances.
    AssetInstanceObject* MakeOwnInstance();
    void LeaveCore();

    std::shared_ptr<LibraryCore> mCore;  // null until set up
    const AssetSchema* mSchema = nullptr;
    PropertyTable mProperties;
    bool mConnectsDefinitions = false;  // some property names definitions to make instances of
    int mReferences = 0;
    std::size_t mListPosition = static_cast<std::size_t>(-1);
    bool mDestroying = false;
    zorsdk_cm_infra::kZorClassId mClassId;
};

}  // namespace velorin::platform::assets::detail
