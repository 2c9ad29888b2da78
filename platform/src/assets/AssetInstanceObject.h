#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AssetProperty.h"
#include "vlrnassetapi/AssetInterfaces.h"
#include "vlrnassetapi/Export.h"
#include "zorsdk/zorsdk.h"

namespace velorin::platform::assets::detail {

class AssetDefinitionObject;
class AssetSchema;
class LibraryCore;

/// An asset instance: on the scene face an SDK object (class "VLRNAssetInstance", owned by the
/// manager, member of no document) with one property per asset property; on the asset face an
/// IAssetInstance. Its connected instances are the source objects of its scene properties, and
/// each such connection holds one reference on the connected instance.
///
/// An instance made from a definition keeps its values in detached property records until its
/// scene face is first used (see KZorObject::SetPropertiesDeferred): the asset face alone, as
/// used to read an instance's values, never builds a property tree. The tree is then made of
/// those same records, in the definition's order, so both faces still share one store.
///
/// Made with one reference. When the last reference goes, the instance is destroyed through
/// its scene face: every connection is removed, and the references its properties held on
/// connected instances are released. A scene-face copy (KZorObject::Clone) is an instance of the
/// same definition with copies of the values and no connected instances; it starts with one
/// reference, its maker's.
class VLRN_ASSETAPI_API AssetInstanceObject : public zorsdk_cm_infra::KZorObject,
                                              public IAssetInstance {
public:
    /// The creation callback registered with the manager.
    static zorsdk_cm_infra::KZorObject* SdkManagerCreate(zorsdk_cm_infra::KZorSdkManager* manager,
                                                         const char* name,
                                                         const zorsdk_cm_infra::KZorObject* source,
                                                         const char*, const char*);

    ~AssetInstanceObject() override;

    // KZorPlug, KZorObject
    zorsdk_cm_infra::kZorClassId GetClassId() const override;
    /// From a definition: its properties and defaults. From an instance: a copy of its values.
    /// From anything else: an instance of no definition, without asset properties.
    void Construct(const zorsdk_cm_infra::KZorObject* source) override;
    using zorsdk_cm_infra::KZorObject::Clone;

    // IAssetInstance
    IPropertyIterator* CreatePropertyIterator(int flags) override;
    void ReleasePropertyIterator(IPropertyIterator* iterator) override;
    IProperty* GetMutableProperty(const UTF8String& name) override;
    const IProperty* GetProperty(const UTF8String& name) const override;
    void Release() override;
    IAssetDefinition* GetDefinition() const override;
    void AddRef() override;
    /// A copy of the values; the copy's properties share the connected instances, each with a
    /// reference of its own.
    IAssetInstance* Clone() const override;
    IAssetInstance* TranslateToGeneric() override;
    const IAssetSchema* GetSchema() const override;

    const PropertyTable& GetProperties() const { return mProperties; }
    /// The definition the instance was made from, while it lives; null otherwise.
    AssetDefinitionObject* GetLiveDefinition() const;
    int GetReferenceCount() const { return mReferences; }
    int GetOpenIteratorCount() const { return static_cast<int>(mOpenIterators.size()); }
    const std::shared_ptr<LibraryCore>& GetCoreHandle() const { return mCore; }
    /// Remembers a library that saved this instance, to be told when the instance goes.
    void NoteSavedIn(const std::shared_ptr<LibraryCore>& library);
    /// Whether that library's saved list holds this instance.
    bool IsSavedIn(const LibraryCore& library) const;
    /// That library's saved list no longer holds this instance.
    void ForgetSavedIn(const LibraryCore& library);
    /// The instance's place in its core's list of live instances.
    std::size_t GetCoreSlot() const { return mCoreSlot; }

protected:
    AssetInstanceObject(zorsdk_cm_infra::KZorSdkManager& manager, const char* name);
    /// Leaves the library's bookkeeping, removes the connections and then releases the
    /// references the properties held.
    void Destruct(bool recursive, bool dependents) override;
    /// Attaches the detached records of a deferred instance, in the definition's order.
    void BuildDeferredProperties() override;

private:
    /// makeCopy gives this instance's copy of each of properties.
    template <class MakeCopy>
    void Adopt(const std::shared_ptr<LibraryCore>& core, AssetDefinitionObject* definition,
               const AssetSchema* schema, const PropertyTable& properties, MakeCopy&& makeCopy);
    /// Whether an instance of the definition can keep its values in detached records: the
    /// definition's scene face is exactly its asset properties, in order, none with children
    /// or array items, so that attaching the records rebuilds what a copy would make.
    static bool CanDefer(const AssetDefinitionObject& definition);
    void LeaveCore();

    std::shared_ptr<LibraryCore> mCore;
    AssetDefinitionObject* mDefinition = nullptr;
    std::uint64_t mDefinitionId = 0;  // the definition's SDK id, told apart from a later object
    std::size_t mCoreSlot = 0;
    const AssetSchema* mSchema = nullptr;
    PropertyTable mProperties;
    std::vector<const IPropertyIterator*> mOpenIterators;  // rarely more than one
    std::vector<std::shared_ptr<LibraryCore>> mSavedIn;    // libraries that saved it
    int mReferences = 0;
    bool mDestroying = false;
    zorsdk_cm_infra::kZorClassId mClassId;
};

}  // namespace velorin::platform::assets::detail
