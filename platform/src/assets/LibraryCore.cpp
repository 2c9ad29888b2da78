#include "LibraryCore.h"

#include <algorithm>

#include "AssetDefinitionObject.h"
#include "AssetInstanceObject.h"

namespace velorin::platform::assets::detail {

namespace zor = zorsdk_cm_infra;

HeldReference HeldReference::Of(AssetInstanceObject* instance) {
    return {instance, instance->GetCoreHandle(), instance->GetUniqueID()};
}

bool HeldReference::IsLive() const {
    return core && core->IsLiveInstance(instance) && instance->GetUniqueID() == id;
}

void ReleaseHeld(const std::vector<HeldReference>& held) {
    for (const HeldReference& reference : held)
        if (reference.IsLive()) reference.instance->Release();
}

DefinitionCollection::DefinitionCollection(LibraryCore& core,
                                           const std::vector<AssetDefinitionObject*>& items)
    : mCore(core) {
    for (AssetDefinitionObject* definition : items)
        mItems.emplace_back(definition, definition->GetUniqueID());
}

bool DefinitionCollection::IsEmpty() const {
    return mItems.empty();
}

std::size_t DefinitionCollection::NextLive() const {
    std::size_t position = mPosition;
    while (position < mItems.size() &&
           !mCore.IsLiveDefinition(mItems[position].first, mItems[position].second))
        ++position;
    return position;
}

bool DefinitionCollection::HasMore() const {
    return NextLive() < mItems.size();
}

IAssetDefinition* DefinitionCollection::Next() {
    mPosition = NextLive();
    if (mPosition >= mItems.size()) return nullptr;
    AssetDefinitionObject* definition = mItems[mPosition++].first;
    definition->AddRef();
    return definition;
}

void DefinitionCollection::Close() {
    decltype(mItems)().swap(mItems);
    mPosition = 0;
}

IProperty* PropertyIterator::GetCurrent() {
    return mOwner ? mOwner->GetProperties().At(mIndex) : nullptr;
}

void PropertyIterator::Next() {
    if (IsValid()) ++mIndex;
}

bool PropertyIterator::IsValid() const {
    return mOwner && mIndex < mOwner->GetProperties().Size();
}

AssetSchema* LibraryCore::AddSchema(std::string name, std::string assetType) {
    mSchemas.push_back(std::make_unique<AssetSchema>(std::move(name), std::move(assetType)));
    return mSchemas.back().get();
}

const AssetSchema* LibraryCore::FindSchema(const std::string& name) const {
    for (const auto& schema : mSchemas)
        if (schema->GetNameText() == name) return schema.get();
    return nullptr;
}

void LibraryCore::AddDefinition(AssetDefinitionObject* definition, bool listed) {
    mLiveDefinitions.insert(definition);
    if (listed) mDefinitions.push_back(definition);
}

void LibraryCore::RemoveDefinition(AssetDefinitionObject* definition) {
    mLiveDefinitions.erase(definition);
    mDefinitions.erase(std::remove(mDefinitions.begin(), mDefinitions.end(), definition),
                       mDefinitions.end());
}

bool LibraryCore::IsLiveDefinition(const AssetDefinitionObject* definition,
                                   std::uint64_t id) const {
    return IsLiveDefinition(definition) && definition->GetUniqueID() == id;
}

bool LibraryCore::IsLiveDefinition(const AssetDefinitionObject* definition) const {
    return mLiveDefinitions.count(const_cast<AssetDefinitionObject*>(definition)) == 1;
}

AssetDefinitionObject* LibraryCore::FindFirstDefinition(const std::string& name) const {
    for (AssetDefinitionObject* definition : mDefinitions)
        if (name == definition->zor::KZorObject::GetName()) return definition;
    return nullptr;
}

void LibraryCore::AddInstance(AssetInstanceObject* instance) {
    mLiveInstances.insert(instance);
}

void LibraryCore::RemoveInstance(AssetInstanceObject* instance) {
    mLiveInstances.erase(instance);
}

std::vector<HeldReference>& LibraryCore::GetSavedInstances() {
    mSavedInstances.erase(
        std::remove_if(mSavedInstances.begin(), mSavedInstances.end(),
                       [](const HeldReference& saved) { return !saved.IsLive(); }),
        mSavedInstances.end());
    return mSavedInstances;
}

bool LibraryCore::IsLiveInstance(const AssetInstanceObject* instance) const {
    return mLiveInstances.count(const_cast<AssetInstanceObject*>(instance)) == 1;
}

DefinitionCollection* LibraryCore::OpenCollection(std::vector<AssetDefinitionObject*> items) {
    DefinitionCollection* collection = &mCollections.emplace_back(*this, items);
    mOpenCollections.insert(collection);
    return collection;
}

void LibraryCore::CloseCollection(const IAssetDefinitionCollection* collection) {
    if (!collection) return;
    if (mOpenCollections.erase(collection) != 1) {
        ++mInvalidCollectionReleases;
        return;
    }
    // Only collections of this core are in the open set, so the cast is to what it was made as.
    static_cast<DefinitionCollection*>(const_cast<IAssetDefinitionCollection*>(collection))
        ->Close();
}

PropertyIterator* LibraryCore::MakeIterator(AssetInstanceObject* owner) {
    return &mIterators.emplace_back(owner);
}

AssetLedger LibraryCore::ComputeLedger() const {
    AssetLedger ledger;
    ledger.liveInstances = static_cast<int>(mLiveInstances.size());
    for (const AssetInstanceObject* instance : mLiveInstances) {
        ledger.instanceReferences += instance->GetReferenceCount();
        ledger.openIterators += instance->GetOpenIteratorCount();
    }
    ledger.openIterators += mOrphanedIterators;
    for (const AssetDefinitionObject* definition : mLiveDefinitions)
        ledger.definitionReferences += definition->GetReferenceCount();
    ledger.openCollections = static_cast<int>(mOpenCollections.size());
    ledger.overReleases = mOverReleases;
    ledger.invalidCollectionReleases = mInvalidCollectionReleases;
    ledger.invalidIteratorReleases = mInvalidIteratorReleases;
    return ledger;
}

}  // namespace velorin::platform::assets::detail
