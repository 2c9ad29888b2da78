/*
 * Keeps the registry of a library's live definitions and instances, and hands out collections and
 * iterators over them. Objects are held as raw pointers, so liveness is asked of the core, which
 * compares a pointer with its recorded entry before anything dereferences it. Objects enter
 * through the Add methods and leave through the Remove ones. Removals and losses are first only
 * marked or counted, and the lists are compacted when next read. The ledger at the end sums up
 * references and open handles.
 */
#include "LibraryCore.h"

#include <algorithm>

#include "AssetDefinitionObject.h"
#include "AssetInstanceObject.h"

namespace velorin::platform::assets::detail {

namespace zor = zorsdk_cm_infra;

HeldReference HeldReference::Of(AssetInstanceObject* instance) {
    return {instance, instance->GetCoreHandle(), instance->GetUniqueID(), instance->GetCoreSlot()};
}

// Asks the core by pointer, id and slot without touching the instance, so it also works after the
// instance has been destroyed.
bool HeldReference::IsLive() const {
    return core && core->IsLiveInstance(instance, id, slot);
}

// Releases in the order of held, using a per-thread queue instead of recursion, so a long chain of
// connected instances does not deepen the stack. For held {A, B} the queue is {B, A} and A goes
// first; if destroying A queues C, the queue is {B, C} and C goes before B.
void ReleaseHeld(const std::vector<HeldReference>& held) {
    // The releases still to do, the next one last. A release made while another is under way
    // (an instance being destroyed releases its connected ones) only adds to it.
    thread_local std::vector<HeldReference> pending;
    thread_local bool releasing = false;
    pending.insert(pending.end(), held.rbegin(), held.rend());
    if (releasing) return;
    releasing = true;
    // Resets the flag even when a release throws; otherwise later calls on this thread would only
    // queue their references and release nothing.
    struct Finish {
        ~Finish() {
            releasing = false;
            pending.clear();  // only left over when a release threw
        }
    } finish;
    while (!pending.empty()) {
        // Taken out before the release, because a nested call may add to pending and move its
        // elements.
        const HeldReference next = std::move(pending.back());
        pending.pop_back();
        // Checked just before its own release, since an earlier one in this loop may have
        // destroyed the instance.
        if (next.IsLive()) next.instance->Release();
    }
}

// Takes a snapshot without adding references. The id stored beside each pointer tells a definition
// from a later one made at the same address.
DefinitionCollection::DefinitionCollection(LibraryCore& core,
                                           const std::vector<AssetDefinitionObject*>& items)
    : mCore(core) {
    for (AssetDefinitionObject* definition : items)
        mItems.emplace_back(definition, definition->GetUniqueID());
}

bool DefinitionCollection::IsEmpty() const {
    return mItems.empty();
}

// Skips definitions that have gone since the snapshot but leaves mPosition alone, so HasMore can
// ask without advancing. With mPosition 1 and the item there gone, it gives 2 if that one is live,
// or the size if none is left.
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

// The definition comes with an added reference, which the caller has to release. Gives null at the
// end.
IAssetDefinition* DefinitionCollection::Next() {
    mPosition = NextLive();
    if (mPosition >= mItems.size()) return nullptr;
    AssetDefinitionObject* definition = mItems[mPosition++].first;
    definition->AddRef();
    return definition;
}

void DefinitionCollection::Close() {
    // Swapping with an empty temporary also gives back the memory, which clear() would keep.
    decltype(mItems)().swap(mItems);
    mPosition = 0;
}

IProperty* PropertyIterator::GetCurrent() {
    return mOwner ? mOwner->GetProperties().At(mIndex) : nullptr;
}

// Stays put at the end, so the index does not run past the property count.
void PropertyIterator::Next() {
    if (IsValid()) ++mIndex;
}

bool PropertyIterator::IsValid() const {
    return mOwner && mIndex < mOwner->GetProperties().Size();
}

AssetSchema* LibraryCore::AddSchema(std::string name, std::string assetType) {
    // Each schema is allocated on its own, so the pointer given out stays valid as mSchemas grows.
    mSchemas.push_back(std::make_unique<AssetSchema>(std::move(name), std::move(assetType)));
    return mSchemas.back().get();
}

const AssetSchema* LibraryCore::FindSchema(const std::string& name) const {
    for (const auto& schema : mSchemas)
        if (schema->GetNameText() == name) return schema.get();
    return nullptr;
}

// An unlisted definition counts as live and in the ledger, but cannot be found by name. A listed
// one must keep its name while listed, as RemoveDefinition looks it up by that name.
void LibraryCore::AddDefinition(AssetDefinitionObject* definition, bool listed) {
    mLiveDefinitions.insert(definition);
    if (!listed) return;
    definition->SetListPosition(mDefinitions.size());
    mDefinitions.push_back(definition);
    mDefinitionsByName[definition->zor::KZorObject::GetName()].push_back(definition);
}

void LibraryCore::RemoveDefinition(AssetDefinitionObject* definition) {
    if (mLiveDefinitions.erase(definition) == 0) return;
    const auto named = mDefinitionsByName.find(definition->zor::KZorObject::GetName());
    if (named == mDefinitionsByName.end()) return;  // not listed, or the list was taken
    auto& sameName = named->second;
    const auto found = std::find(sameName.begin(), sameName.end(), definition);
    if (found == sameName.end()) return;
    sameName.erase(found);
    if (sameName.empty()) mDefinitionsByName.erase(named);
    const std::size_t position = definition->GetListPosition();
    if (position < mDefinitions.size() && mDefinitions[position] == definition) {
        // Leaves a hole instead of erasing, so the stored positions of the others stay right;
        // GetDefinitions closes it later.
        mDefinitions[position] = nullptr;
        ++mGoneDefinitions;
    }
}

// Closes the holes and renumbers: {A, null, C} becomes {A, C}, and C's position goes from 2 to 1.
// Removing a definition while walking the returned list puts a null into it.
const std::vector<AssetDefinitionObject*>& LibraryCore::GetDefinitions() const {
    if (mGoneDefinitions > 0) {
        mDefinitions.erase(std::remove(mDefinitions.begin(), mDefinitions.end(), nullptr),
                           mDefinitions.end());
        for (std::size_t i = 0; i < mDefinitions.size(); ++i) mDefinitions[i]->SetListPosition(i);
        mGoneDefinitions = 0;
    }
    return mDefinitions;
}

std::vector<AssetDefinitionObject*> LibraryCore::TakeDefinitions() {
    // Called for its compaction, so that the list taken holds no nulls.
    GetDefinitions();
    // With the name index empty, RemoveDefinition stops early for the definitions taken, which
    // stay in the live set until they go.
    mDefinitionsByName.clear();
    std::vector<AssetDefinitionObject*> taken;
    taken.swap(mDefinitions);
    return taken;
}

bool LibraryCore::IsLiveDefinition(const AssetDefinitionObject* definition,
                                   std::uint64_t id) const {
    // The set lookup must come first: GetUniqueID may only be called on a definition known to be
    // live.
    return IsLiveDefinition(definition) && definition->GetUniqueID() == id;
}

bool LibraryCore::IsLiveDefinition(const AssetDefinitionObject* definition) const {
    return mLiveDefinitions.count(const_cast<AssetDefinitionObject*>(definition)) == 1;
}

// The reference is into the index, so it ends when the last definition of that name is removed.
const std::vector<AssetDefinitionObject*>& LibraryCore::FindDefinitions(
    const std::string& name) const {
    static const std::vector<AssetDefinitionObject*> kNone;
    const auto found = mDefinitionsByName.find(name);
    return found == mDefinitionsByName.end() ? kNone : found->second;
}

AssetDefinitionObject* LibraryCore::FindFirstDefinition(const std::string& name) const {
    const auto& named = FindDefinitions(name);
    return named.empty() ? nullptr : named.front();
}

// Reuses the slot freed last before growing the list. With three slots and slot 1 free, the new
// instance gets 1 and the size stays 3. The caller has to keep the slot for RemoveInstance and
// IsLiveInstance.
std::size_t LibraryCore::AddInstance(AssetInstanceObject* instance) {
    const LiveInstance live{instance, instance->GetUniqueID()};
    ++mLiveInstanceCount;
    if (mFreeInstanceSlots.empty()) {
        mLiveInstances.push_back(live);
        return mLiveInstances.size() - 1;
    }
    const std::size_t slot = mFreeInstanceSlots.back();
    mFreeInstanceSlots.pop_back();
    mLiveInstances[slot] = live;
    return slot;
}

void LibraryCore::RemoveInstance(const AssetInstanceObject* instance, std::size_t slot) {
    // A slot that no longer holds this instance is left alone, so a repeated removal cannot free
    // it twice.
    if (slot >= mLiveInstances.size() || mLiveInstances[slot].instance != instance) return;
    mLiveInstances[slot] = LiveInstance();
    mFreeInstanceSlots.push_back(slot);
    --mLiveInstanceCount;
}

bool LibraryCore::IsLiveInstance(const AssetInstanceObject* instance, std::uint64_t id,
                                 std::size_t slot) const {
    return instance && slot < mLiveInstances.size() && mLiveInstances[slot].instance == instance &&
           mLiveInstances[slot].id == id;
}

// Adds no reference here. Gives false if the instance is already saved in this core, which keeps
// the list free of duplicates.
bool LibraryCore::AddSavedInstance(AssetInstanceObject* instance,
                                   const std::shared_ptr<LibraryCore>& self) {
    if (instance->IsSavedIn(*this)) return false;
    mSavedInstances.push_back(HeldReference::Of(instance));
    instance->NoteSavedIn(self);
    return true;
}

const std::vector<HeldReference>& LibraryCore::GetSavedInstances() {
    if (mGoneSavedInstances > 0) {
        mSavedInstances.erase(
            std::remove_if(mSavedInstances.begin(), mSavedInstances.end(),
                           [](const HeldReference& saved) { return !saved.IsLive(); }),
            mSavedInstances.end());
        mGoneSavedInstances = 0;
    }
    return mSavedInstances;
}

std::size_t LibraryCore::GetSavedInstanceCount() {
    return GetSavedInstances().size();
}

AssetInstanceObject* LibraryCore::GetSavedInstance(std::size_t index) {
    const auto& saved = GetSavedInstances();
    return index < saved.size() ? saved[index].instance : nullptr;
}

// May include instances already gone, so callers have to check IsLive, as ReleaseHeld does.
std::vector<HeldReference> LibraryCore::TakeSavedInstances() {
    std::vector<HeldReference> taken;
    taken.swap(mSavedInstances);
    // Those still live no longer tell this core when they go.
    for (const HeldReference& saved : taken)
        if (saved.IsLive()) saved.instance->ForgetSavedIn(*this);
    mGoneSavedInstances = 0;
    return taken;
}

void LibraryCore::SavedInstanceGone(const AssetInstanceObject* /*instance*/) {
    ++mGoneSavedInstances;
}

DefinitionCollection* LibraryCore::OpenCollection(
    const std::vector<AssetDefinitionObject*>& items) {
    // The address serves as the key in mOpenCollections and is given to the caller, so
    // mCollections must not move its elements.
    DefinitionCollection* collection = &mCollections.emplace_back(*this, items);
    mOpenCollections.insert(collection);
    return collection;
}

void LibraryCore::CloseCollection(const IAssetDefinitionCollection* collection) {
    if (!collection) return;
    // A closed collection stays in mCollections, so its address is not reused and a second release
    // is counted instead of closing another collection.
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

// Adds up references over occupied slots only: with counts 2 and 1 and a free slot between,
// liveInstances is 2 and instanceReferences 3. Unlisted definitions are included.
AssetLedger LibraryCore::ComputeLedger() const {
    AssetLedger ledger;
    ledger.liveInstances = static_cast<int>(mLiveInstanceCount);
    for (const LiveInstance& live : mLiveInstances) {
        if (!live.instance) continue;
        ledger.instanceReferences += live.instance->GetReferenceCount();
        ledger.openIterators += live.instance->GetOpenIteratorCount();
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
