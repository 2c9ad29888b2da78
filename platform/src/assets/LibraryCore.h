#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vlrnassetapi/AssetLibrary.h"

namespace velorin::platform::assets::detail {

class AssetDefinitionObject;
class AssetInstanceObject;
class LibraryCore;

/// The class names registered with each SDK manager that holds an asset library.
inline constexpr const char* kLibraryClassName = "VLRNAssetLibrary";
inline constexpr const char* kDefinitionClassName = "VLRNAssetDefinition";
inline constexpr const char* kInstanceClassName = "VLRNAssetInstance";

/// A reference held on an instance, with the instance's core and its never-reused SDK id: the
/// core outlives the instance, so whether the instance still lives can be asked without
/// touching freed memory, and an instance made later at the same address is not taken for it.
struct HeldReference {
    AssetInstanceObject* instance = nullptr;
    std::shared_ptr<LibraryCore> core;
    std::uint64_t id = 0;
    std::size_t slot = 0;  // the instance's place in its core's live list

    static HeldReference Of(AssetInstanceObject* instance);
    bool IsLive() const;
};

/// Releases each reference whose instance still lives, in order. An instance whose last
/// reference goes is destroyed and releases what it held in turn; those releases are queued and
/// done by the outermost call, so a chain of connected instances of any length is released
/// without recursion, in the order a depth-first walk would take.
void ReleaseHeld(const std::vector<HeldReference>& held);

struct AssetClassIds {
    zorsdk_cm_infra::kZorClassId library;
    zorsdk_cm_infra::kZorClassId definition;
    zorsdk_cm_infra::kZorClassId instance;
};

/// Registers the three asset classes with the manager unless it has them already; gives their
/// ids. Invalid ids when a class of that name exists that is not ours.
AssetClassIds RegisterAssetClasses(zorsdk_cm_infra::KZorSdkManager& manager);

class AssetSchema final : public IAssetSchema {
public:
    AssetSchema(std::string name, std::string assetType)
        : mName(std::move(name)), mAssetType(std::move(assetType)) {}

    const IAssetSchema* GetParentSchema() const override { return mParent; }
    void GetName(UTF8String& name) const override { name = UTF8String(mName); }
    void GetAssetType(UTF8String& assetType) const override { assetType = UTF8String(mAssetType); }

    const std::string& GetNameText() const { return mName; }
    const std::string& GetAssetTypeText() const { return mAssetType; }
    const AssetSchema* GetParent() const { return mParent; }
    void SetParent(const AssetSchema* parent) { mParent = parent; }

private:
    std::string mName;
    std::string mAssetType;
    const AssetSchema* mParent = nullptr;
};

/// The definitions a find gave, handed out one by one. Its items are checked against the
/// library's live definitions when handed out, so a definition destroyed in between is skipped.
class DefinitionCollection final : public IAssetDefinitionCollection {
public:
    DefinitionCollection(LibraryCore& core, const std::vector<AssetDefinitionObject*>& items);
    ~DefinitionCollection() override = default;

    bool IsEmpty() const override;
    bool HasMore() const override;
    IAssetDefinition* Next() override;

    /// Drops the items once the collection is given back (the object itself is kept).
    void Close();

private:
    std::size_t NextLive() const;

    LibraryCore& mCore;
    std::vector<std::pair<AssetDefinitionObject*, std::uint64_t>> mItems;  // with their SDK ids
    std::size_t mPosition = 0;
};

/// Walks the properties of one instance. Once given back, or once its instance is destroyed,
/// it is no longer valid and points at nothing.
class PropertyIterator final : public IPropertyIterator {
public:
    explicit PropertyIterator(AssetInstanceObject* owner) : mOwner(owner) {}
    ~PropertyIterator() override = default;

    IProperty* GetCurrent() override;
    void Next() override;
    bool IsValid() const override;

    void Detach() { mOwner = nullptr; }

private:
    AssetInstanceObject* mOwner;
    std::size_t mIndex = 0;
};

/// The state a library shares with every definition and instance made from it. It lives as long
/// as the library or any of its objects does, so no object ever points at freed bookkeeping,
/// whatever order the SDK destroys objects in.
///
/// Collections and iterators that were given back are kept (emptied) until the core goes, so
/// their addresses are never reused and a second give-back is recognised by address alone.
class LibraryCore {
public:
    explicit LibraryCore(zorsdk_cm_infra::KZorSdkManager& manager) : mManager(&manager) {}
    LibraryCore(const LibraryCore&) = delete;
    LibraryCore& operator=(const LibraryCore&) = delete;

    zorsdk_cm_infra::KZorSdkManager* GetManager() const { return mManager; }
    /// The library document, or null once it is gone.
    AssetLibrary* GetLibrary() const { return mLibrary; }
    void SetLibrary(AssetLibrary* library) { mLibrary = library; }

    // Schemas, owned here so that instances keep theirs after the library is gone.
    AssetSchema* AddSchema(std::string name, std::string assetType);
    const AssetSchema* FindSchema(const std::string& name) const;
    const std::vector<std::unique_ptr<AssetSchema>>& GetSchemas() const { return mSchemas; }

    // Definitions. Listed ones are the library's, in file order, and are found by the finds; a
    // scene-face clone of a definition is live but not listed.
    void AddDefinition(AssetDefinitionObject* definition, bool listed);
    void RemoveDefinition(AssetDefinitionObject* definition);
    bool IsLiveDefinition(const AssetDefinitionObject* definition) const;
    /// Live, and the definition of that never-reused SDK id (not a later one at its address).
    bool IsLiveDefinition(const AssetDefinitionObject* definition, std::uint64_t id) const;
    /// The listed definitions, in file order. One that goes leaves a gap, closed when the list
    /// is next read, so that a library's definitions go in linear time in any order.
    const std::vector<AssetDefinitionObject*>& GetDefinitions() const;
    /// The listed definitions of that name, in file order (empty when there is none).
    const std::vector<AssetDefinitionObject*>& FindDefinitions(const std::string& name) const;
    /// The first listed definition of that name, or null.
    AssetDefinitionObject* FindFirstDefinition(const std::string& name) const;
    /// Empties the list (for the library's destruction: each definition destroyed afterwards
    /// then leaves nothing to search).
    std::vector<AssetDefinitionObject*> TakeDefinitions();

    // Instances. Each live one has a place in a list (a place freed is taken by the next one
    // made), so that entering, leaving and asking cost a store and no look-up.
    /// The instance's place, to be given back to RemoveInstance and IsLiveInstance.
    std::size_t AddInstance(AssetInstanceObject* instance);
    void RemoveInstance(const AssetInstanceObject* instance, std::size_t slot);
    /// Whether the instance of that never-reused SDK id still lives at that place; the
    /// instance itself is not touched.
    bool IsLiveInstance(const AssetInstanceObject* instance, std::uint64_t id,
                        std::size_t slot) const;

    // Saved instances, each holding a reference of the library's. They may come from other
    // libraries, so they are held with their cores. Each instance knows the cores that list it
    // (AssetInstanceObject::IsSavedIn). One destroyed meanwhile through its scene face tells
    // this core (SavedInstanceGone), and the list drops it when next read: reading and adding
    // cost O(1) while none goes.
    /// Takes over the caller's reference; false (and nothing taken) when already saved.
    bool AddSavedInstance(AssetInstanceObject* instance, const std::shared_ptr<LibraryCore>& self);
    std::size_t GetSavedInstanceCount();
    /// Null when index is out of range.
    AssetInstanceObject* GetSavedInstance(std::size_t index);
    const std::vector<HeldReference>& GetSavedInstances();
    /// Empties the list; the caller releases what it gets.
    std::vector<HeldReference> TakeSavedInstances();
    /// Called by a saved instance that is being destroyed.
    void SavedInstanceGone(const AssetInstanceObject* instance);

    // Collections.
    DefinitionCollection* OpenCollection(const std::vector<AssetDefinitionObject*>& items);
    /// Closes an open collection of this core; counts a misuse (and changes nothing else) for
    /// one given back before or not of this core.
    void CloseCollection(const IAssetDefinitionCollection* collection);

    // Iterators: made here, tracked as open by their instance.
    PropertyIterator* MakeIterator(AssetInstanceObject* owner);
    void CountOrphanedIterators(int count) { mOrphanedIterators += count; }

    // Misuse caught by the objects.
    void CountOverRelease() { ++mOverReleases; }
    void CountInvalidIteratorRelease() { ++mInvalidIteratorReleases; }

    AssetLedger ComputeLedger() const;

    AssetLibrary::TranslateToGenericHook& GetTranslateHook() { return mTranslateHook; }

private:
    zorsdk_cm_infra::KZorSdkManager* mManager;
    AssetLibrary* mLibrary = nullptr;
    std::vector<std::unique_ptr<AssetSchema>> mSchemas;
    mutable std::vector<AssetDefinitionObject*> mDefinitions;  // null where one went
    mutable std::size_t mGoneDefinitions = 0;
    std::unordered_set<AssetDefinitionObject*>
        mLiveDefinitions;  // listed ones and scene-face clones
    struct LiveInstance {
        AssetInstanceObject* instance = nullptr;  // null for a free place
        std::uint64_t id = 0;
    };
    std::vector<LiveInstance> mLiveInstances;
    std::vector<std::size_t> mFreeInstanceSlots;
    std::size_t mLiveInstanceCount = 0;
    std::unordered_map<std::string, std::vector<AssetDefinitionObject*>> mDefinitionsByName;
    std::vector<HeldReference> mSavedInstances;
    std::size_t mGoneSavedInstances = 0;            // in the list, not yet dropped
    std::deque<DefinitionCollection> mCollections;  // open and given back; never moved
    std::unordered_set<const IAssetDefinitionCollection*> mOpenCollections;
    std::deque<PropertyIterator> mIterators;  // open and given back; never moved
    int mOrphanedIterators = 0;               // never given back; their instance is gone
    int mOverReleases = 0;
    int mInvalidCollectionReleases = 0;
    int mInvalidIteratorReleases = 0;
    AssetLibrary::TranslateToGenericHook mTranslateHook;
};

}  // namespace velorin::platform::assets::detail
