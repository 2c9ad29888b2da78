/*
 * Ties asset properties to scene properties of the same name and keeps them in an ordered table
 * with a name index. Value, flags and connections are read from and written to the scene property
 * at each call, so nothing here needs refreshing when the scene changes. CopyPropertyOnto takes
 * one of two paths: by position when the SDK has already copied the scene properties, otherwise by
 * name, with the value stored anew. A connection made here carries one reference on the instance,
 * which is released only after the instance is disconnected.
 */
#include "AssetProperty.h"

#include <algorithm>
#include <new>
#include <utility>

#include "AssetInstanceObject.h"
#include "AssetValues.h"
#include "LibraryCore.h"

namespace velorin::platform::assets::detail {

namespace zor = zorsdk_cm_infra;

// The value object is made last, in mValueStorage. MakeValueIn reads the layout of this half-built
// property, so mLayout has to stay declared before mValue.
AssetProperty::AssetProperty(std::shared_ptr<const PropertyLayout> layout, zor::KZorProperty scene,
                             bool connectionEnabled, std::vector<bool> booleanTail, int sceneSlot)
    : mLayout(std::move(layout)),
      mScene(scene),
      mSceneSlot(sceneSlot),
      mConnectionEnabled(connectionEnabled),
      mBooleanTail(std::move(booleanTail)),
      mValue(MakeValueIn(*this, mValueStorage)) {}

AssetProperty::~AssetProperty() {
    // The value object was made by placement new inside this object, so it is destroyed by hand
    // and not freed; a reference property has none.
    if (mValue) mValue->~IValue();
}

AssetProperty* AssetProperty::CopyOnto(const AssetProperty& source, zor::KZorObject& target,
                                       void* room) {
    const PropertyLayout& layout = source.GetLayout();
    // Creation finds the property when the SDK's copy of the object already made it.
    bool found = false;
    zor::KZorProperty scene = zor::KZorProperty::Create(
        &target, layout.name.c_str(), SceneDataType(layout.shape), "", true, &found);
    // A property made here is the last top-level one.
    const int slot = found ? -1 : target.GetRootProperty().GetChildCount() - 1;
    scene.SetTesselPropFlags(source.GetFlags());
    auto* copy = new (room) AssetProperty(source.mLayout, scene, source.IsConnectionEnabled(),
                                          source.GetBooleanTail(), slot);
    // Destroyed again (its room stays the caller's) when the value cannot be stored.
    try {
        copy->StoreValue(source.LoadValue());
    } catch (...) {
        copy->~AssetProperty();
        throw;
    }
    return copy;
}

AssetProperty* AssetProperty::CopyOntoSdkCopy(const AssetProperty& source, zor::KZorProperty copied,
                                              int targetSlot, void* room) {
    // The SDK's copy holds source's value and flag word already; only the forms that a store
    // through the asset face would write differently are written again.
    auto* copy = new (room) AssetProperty(source.mLayout, copied, source.IsConnectionEnabled(),
                                          source.GetBooleanTail(), targetSlot);
    try {
        SettleCopiedValue(*copy);
    } catch (...) {
        copy->~AssetProperty();
        throw;
    }
    return copy;
}

int SdkCopyFirstSlot(const zor::KZorObject& source, const zor::KZorObject& target, int firstSlot) {
    // Each top-level property of source that the copy made anew was appended to target's
    // top-level properties in source's order; one that it found instead appended nothing, and
    // then the counts differ.
    if (&source == &target) return -1;
    // With 3 properties in target before the copy, 7 in source and 10 now, made is 7 and the
    // answer is 3. Had one been found instead, 9 - 3 = 6 would not match, and the caller goes by
    // name.
    const int made = target.GetRootProperty().GetChildCount() - firstSlot;
    return made == source.GetRootProperty().GetChildCount() ? firstSlot : -1;
}

AssetProperty* CopyPropertyOnto(const AssetProperty& property, const zor::KZorObject& source,
                                zor::KZorObject& target, int copiedFirstSlot, void* room) {
    // Position counts only while the scene property at slot is still the one the asset property is
    // bound to; if source's children have moved, the name is used. With copiedFirstSlot 5 and slot
    // 2, the copy is child 7.
    const int slot = property.GetSceneSlot();
    if (copiedFirstSlot >= 0 && slot >= 0 &&
        source.GetRootProperty().GetChild(slot) == property.GetSceneProperty())
        return AssetProperty::CopyOntoSdkCopy(
            property, target.GetRootProperty().GetChild(copiedFirstSlot + slot),
            copiedFirstSlot + slot, room);
    return AssetProperty::CopyOnto(property, target, room);
}

void AssetProperty::GetName(UTF8String& name) const {
    name = UTF8String(mLayout->name);
}

int AssetProperty::GetType() const {
    return mLayout->type;
}

unsigned int AssetProperty::GetFlags() const {
    return mScene.GetTesselPropFlags();
}

IValue* AssetProperty::GetValue() const {
    return mValue;
}

IValue* AssetProperty::GetMutableValue() {
    return mValue;
}

bool AssetProperty::IsConnectionEnabled() const {
    return mConnectionEnabled;
}

void AssetProperty::SetConnectionEnabled(bool enabled) {
    mConnectionEnabled = enabled;
}

std::vector<AssetInstanceObject*> AssetProperty::GetConnectedInstances() const {
    std::vector<AssetInstanceObject*> instances;
    // Source objects of other classes are passed over, so an index into this result is not an
    // index into the scene property's source objects: with a texture, A and B connected in that
    // order, B is 1 here and 2 there.
    const int count = mScene.GetSrcObjectCount();
    for (int i = 0; i < count; ++i)
        if (auto* instance = dynamic_cast<AssetInstanceObject*>(mScene.GetSrcObject(i)))
            instances.push_back(instance);
    return instances;
}

int AssetProperty::GetConnectedInstanceCount() const {
    int connected = 0;
    const int count = mScene.GetSrcObjectCount();
    for (int i = 0; i < count; ++i)
        if (dynamic_cast<AssetInstanceObject*>(mScene.GetSrcObject(i))) ++connected;
    return connected;
}

IAssetInstance* AssetProperty::GetConnectedInstance(int index) const {
    const std::vector<AssetInstanceObject*> instances = GetConnectedInstances();
    if (index < 0 || static_cast<std::size_t>(index) >= instances.size()) return nullptr;
    AssetInstanceObject* instance = instances[static_cast<std::size_t>(index)];
    // The caller gets a reference of its own and has to release it.
    instance->AddRef();
    return instance;
}

void AssetProperty::SetConnectedInstance(IAssetInstance* instance) {
    auto* replacement = dynamic_cast<AssetInstanceObject*>(instance);
    // An instance of a foreign class changes nothing, while null goes on and leaves the property
    // without a connected instance.
    if (instance && !replacement) return;
    EnsureOwnerTree();
    // The new reference comes first, so that setting the instance already connected keeps it.
    if (replacement) replacement->AddRef();
    std::vector<HeldReference> held;
    // GetConnectedInstances gives a separate list, so disconnecting inside the loop does not shift
    // what is still to be visited.
    for (AssetInstanceObject* old : GetConnectedInstances()) {
        held.push_back(HeldReference::Of(old));
        mScene.DisconnectSrcObject(old);
    }
    if (replacement && !mScene.ConnectSrcObject(replacement)) replacement->Release();
    // The old references go last: a release may be the final one, and by then the instance is no
    // longer connected here.
    ReleaseHeld(held);
}

void AssetProperty::EnsureOwnerTree() const {
    if (zor::KZorObject* owner = mScene.GetZorObject()) owner->EnsureProperties();
}

bool AssetProperty::AdoptConnectedInstance(AssetInstanceObject* instance) {
    if (!instance) return false;
    EnsureOwnerTree();
    // One connection carries one reference, so an instance that is already connected gives the
    // extra one back. The answer is then false although it stays connected.
    if (mScene.IsConnectedSrcObject(instance) || !mScene.ConnectSrcObject(instance)) {
        instance->Release();
        return false;
    }
    return true;
}

void AssetProperty::ClearConnectedInstances() {
    std::vector<HeldReference> held;
    for (AssetInstanceObject* old : GetConnectedInstances()) {
        held.push_back(HeldReference::Of(old));
        mScene.DisconnectSrcObject(old);
    }
    ReleaseHeld(held);
}

void AssetProperty::GetTextAttribute(UTF8String& text, const UTF8String& key) const {
    const auto found = mLayout->textAttributes.find(key.str());
    text = found == mLayout->textAttributes.end() ? UTF8String() : UTF8String(found->second);
}

void AssetProperty::StoreValue(const ValueModel& value) {
    StoreSceneValue(*this, value);
}

ValueModel AssetProperty::LoadValue() const {
    return LoadSceneValue(*this);
}

PropertyTable::~PropertyTable() {
    // mBlockUsed counts finished copies only, so when makeCopy throws halfway, the empty slots
    // after them are left alone. Properties added one by one are freed by mOwned.
    for (std::size_t i = 0; i < mBlockUsed; ++i)
        std::launder(reinterpret_cast<AssetProperty*>(mBlock + i))->~AssetProperty();
    ::operator delete(mBlock);
}

void PropertyTable::ReserveBlock(std::size_t count) {
    mBlock = static_cast<Slot*>(::operator new(count * sizeof(Slot)));
    mProperties.reserve(count);
}

void PropertyTable::Prefetch(int stage) const {
    constexpr std::size_t kLine = 64;
    constexpr std::size_t kMostLines = 96;  // what the processor can have on its way, about
    if (stage == 0) {
        __builtin_prefetch(this);
        return;
    }
    if (stage == 1) {
        const auto* list = reinterpret_cast<const unsigned char*>(mProperties.data());
        const auto* listEnd =
            reinterpret_cast<const unsigned char*>(mProperties.data() + mProperties.size());
        const auto listBytes = static_cast<std::size_t>(listEnd - list);
        for (std::size_t at = 0; at < listBytes; at += kLine) __builtin_prefetch(list + at);
        const auto* block = reinterpret_cast<const unsigned char*>(mBlock);
        const std::size_t blockBytes = std::min(mBlockUsed * sizeof(Slot), kMostLines * kLine);
        for (std::size_t at = 0; at < blockBytes; at += kLine) __builtin_prefetch(block + at);
        return;
    }
    for (const AssetProperty* property : mProperties)
        __builtin_prefetch(property->GetSceneProperty().GetData());
}

AssetProperty* PropertyTable::Add(std::unique_ptr<AssetProperty> property) {
    AssetProperty* added = property.get();
    const std::string& name = added->GetLayout().name;
    if (!mIndex) {
        mIndex = std::make_shared<Index>();
    } else if (mIndex.use_count() > 1 && mIndex->count(name) == 0) {
        // Another table shares the index: this one gets its own before it changes.
        mIndex = std::make_shared<Index>(*mIndex);
    }
    // emplace keeps an existing entry, so for duplicate names Find gives the first one added. That
    // is also why a shared index need not be copied when the name is already in it.
    mIndex->emplace(name, mProperties.size());
    // Space is made before the raw pointer is listed, so that handing over ownership cannot throw
    // and leave mProperties pointing at a destroyed property.
    mOwned.reserve(mOwned.size() + 1);
    mProperties.push_back(added);
    mOwned.push_back(std::move(property));
    return added;
}

AssetProperty* PropertyTable::Find(const std::string& name) const {
    if (!mIndex) return nullptr;
    // The index may be shared with another table, but it holds positions and not pointers, so it
    // leads to this table's own property.
    const auto found = mIndex->find(name);
    return found == mIndex->end() ? nullptr : mProperties[found->second];
}

AssetProperty* PropertyTable::At(std::size_t index) const {
    return index < mProperties.size() ? mProperties[index] : nullptr;
}

}  // namespace velorin::platform::assets::detail
