/*
 * Implements an asset instance that is an SDK object and an asset interface at once. The SDK
 * creates it through a callback that constructs it from a definition, another instance or neither,
 * and Adopt then ties it to a LibraryCore, which lists live instances and counts misuse. Clients
 * hold it by reference count, and the last Release destroys it. Teardown runs once, guarded by
 * mDestroying: iterators are detached and the core is left first, then the SDK cuts the
 * connections, and only then are the references on connected instances given up.
 */
#include "AssetInstanceObject.h"

#include <algorithm>
#include <vector>

#include "AssetDefinitionObject.h"
#include "LibraryCore.h"

namespace velorin::platform::assets::detail {

namespace zor = zorsdk_cm_infra;

zor::KZorObject* AssetInstanceObject::SdkManagerCreate(zor::KZorSdkManager* manager,
                                                       const char* name,
                                                       const zor::KZorObject* source, const char*,
                                                       const char*) {
    if (!manager) return nullptr;
    // Construction takes two steps because Construct is virtual and asks the object for its
    // properties and manager, so the constructor must have finished.
    auto* instance = new AssetInstanceObject(*manager, name);
    instance->Construct(source);
    return instance;
}

AssetInstanceObject::AssetInstanceObject(zor::KZorSdkManager& manager, const char* name)
    : zor::KZorObject(manager, name), mClassId(manager.FindClass(kInstanceClassName)) {}

AssetInstanceObject::~AssetInstanceObject() {
    // Reached without Destruct only when the SDK frees the object on its own (its manager
    // going away): the bookkeeping is left, and nothing else is touched.
    if (!mDestroying) {
        mDestroying = true;
        LeaveCore();
    }
}

// The id is looked up once, at construction; if the class name was not registered by then, the
// instance passes for a plain SDK object.
zor::kZorClassId AssetInstanceObject::GetClassId() const {
    return mClassId.IsValid() ? mClassId : zor::KZorObject::ClassId;
}

void AssetInstanceObject::Construct(const zor::KZorObject* source) {
    const auto* definition = dynamic_cast<const AssetDefinitionObject*>(source);
    // The short path: the base Construct is skipped, so the SDK copies no properties and the
    // values live in detached records. It needs an object without properties of its own, because
    // the records later take the slots from 0 upwards.
    if (!mCore && definition && definition->GetCoreHandle() && GetPropertyCount() == 0 &&
        CanDefer(*definition)) {
        std::size_t index = 0;
        Adopt(definition->GetCoreHandle(), const_cast<AssetDefinitionObject*>(definition),
              definition->GetSchema(), definition->GetProperties(),
              [&](const AssetProperty& property, void* room) {
                  // The running index becomes each copy's slot: the first property gets 0, the
                  // second 1. This matches the order CanDefer has checked and
                  // BuildDeferredProperties attaches in.
                  return AssetProperty::CopyOntoSdkCopy(
                      property, CreateDetachedProperty(property.GetSceneProperty()),
                      static_cast<int>(index++), room);
              });
        SetPropertiesDeferred(true);
        return;
    }
    // Must be read before the base Construct runs: the SDK appends its copies after the children
    // already there, and this count tells where they begin.
    const int firstSlot = GetRootProperty().GetChildCount();
    zor::KZorObject::Construct(source);
    // A repeated Construct stops here, so the instance is entered in a core and given its first
    // reference once.
    if (mCore) return;
    const auto* instance = dynamic_cast<const AssetInstanceObject*>(source);
    // Made only when the SDK's copy of the source is in place.
    auto copyOnto = [&](const zor::KZorObject& owner) {
        const int copiedFirstSlot = SdkCopyFirstSlot(owner, *this, firstSlot);
        return [&owner, copiedFirstSlot, this](const AssetProperty& property, void* room) {
            return CopyPropertyOnto(property, owner, *this, copiedFirstSlot, room);
        };
    };
    if (definition && definition->GetCoreHandle()) {
        Adopt(definition->GetCoreHandle(), const_cast<AssetDefinitionObject*>(definition),
              definition->GetSchema(), definition->GetProperties(), copyOnto(*definition));
    } else if (instance && instance->mCore) {
        // A copy shares the source's core and schema. If the source's definition is gone, the copy
        // gets a null definition but keeps its values.
        Adopt(instance->mCore, instance->GetLiveDefinition(), instance->mSchema,
              instance->mProperties, copyOnto(*instance));
    } else {
        // With no asset source the instance gets a core of its own, so that the counting code
        // works as usual. The table is empty, so copyOnto only supplies a callable of the right
        // type here.
        Adopt(std::make_shared<LibraryCore>(*GetZorSdkManager()), nullptr, nullptr, PropertyTable(),
              copyOnto(*this));
    }
}

bool AssetInstanceObject::CanDefer(const AssetDefinitionObject& definition) {
    const PropertyTable& properties = definition.GetProperties();
    const zor::KZorProperty root = definition.GetRootProperty();
    // A definition with three asset properties and a fourth child on the scene face fails here:
    // records alone would lose the fourth.
    if (static_cast<std::size_t>(root.GetChildCount()) != properties.Size()) return false;
    for (std::size_t i = 0; i < properties.Size(); ++i) {
        const AssetProperty& property = *properties.At(i);
        const zor::KZorProperty scene = property.GetSceneProperty();
        if (property.GetSceneSlot() != static_cast<int>(i) ||
            root.GetChild(static_cast<int>(i)) != scene || scene.GetChildCount() != 0 ||
            scene.GetArraySize() != 0)
            return false;
    }
    return true;
}

void AssetInstanceObject::BuildDeferredProperties() {
    for (const auto& property : mProperties.All())
        AttachProperty(property->GetSceneProperty(), property->GetLayout().name.c_str());
}

template <class MakeCopy>
void AssetInstanceObject::Adopt(const std::shared_ptr<LibraryCore>& core,
                                AssetDefinitionObject* definition, const AssetSchema* schema,
                                const PropertyTable& properties, MakeCopy&& makeCopy) {
    mCore = core;
    mDefinition = definition;
    // The id is stored beside the pointer because a later object can be given the same address;
    // GetLiveDefinition compares both.
    mDefinitionId = definition ? definition->GetUniqueID() : 0;
    mSchema = schema;
    mProperties.AddCopiesOf(properties, makeCopy);
    // This first reference belongs to whoever asked for the instance, and the matching Release
    // ends its life.
    mReferences = 1;
    mCoreSlot = mCore->AddInstance(this);
}

void AssetInstanceObject::LeaveCore() {
    if (!mCore) return;
    // Clients may still hold these iterators, so each is cut off from the instance before the list
    // that knows them is cleared. Their number goes to the core as orphans.
    for (const IPropertyIterator* iterator : mOpenIterators)
        static_cast<PropertyIterator*>(const_cast<IPropertyIterator*>(iterator))->Detach();
    mCore->CountOrphanedIterators(static_cast<int>(mOpenIterators.size()));
    mOpenIterators.clear();
    mCore->RemoveInstance(this, mCoreSlot);
    // mCore itself is kept, so later calls can still reach the counters, while a zero count marks
    // the instance as gone.
    mReferences = 0;
    for (const auto& library : mSavedIn) library->SavedInstanceGone(this);
    mSavedIn.clear();
}

void AssetInstanceObject::NoteSavedIn(const std::shared_ptr<LibraryCore>& library) {
    mSavedIn.push_back(library);
}

bool AssetInstanceObject::IsSavedIn(const LibraryCore& library) const {
    return std::any_of(mSavedIn.begin(), mSavedIn.end(),
                       [&](const auto& saver) { return saver.get() == &library; });
}

void AssetInstanceObject::ForgetSavedIn(const LibraryCore& library) {
    mSavedIn.erase(std::remove_if(mSavedIn.begin(), mSavedIn.end(),
                                  [&](const auto& saver) { return saver.get() == &library; }),
                   mSavedIn.end());
}

void AssetInstanceObject::Destruct(bool recursive, bool dependents) {
    std::vector<HeldReference> held;
    if (!mDestroying) {
        mDestroying = true;
        // Collected before the base Destruct, which removes the connections these lists are read
        // from. A connection to itself is left out, since this instance is already on its way out.
        for (const auto& property : mProperties.All())
            for (AssetInstanceObject* connected : property->GetConnectedInstances())
                if (connected != this) held.push_back(HeldReference::Of(connected));
        LeaveCore();
    }
    zor::KZorObject::Destruct(recursive, dependents);
    // Released only now that this instance is disconnected from everything, so that an
    // instance destroyed in turn no longer finds it among its own connections.
    ReleaseHeld(held);
}

IPropertyIterator* AssetInstanceObject::CreatePropertyIterator(int /*flags*/) {
    if (!mCore || mDestroying) return nullptr;
    PropertyIterator* iterator = mCore->MakeIterator(this);
    mOpenIterators.push_back(iterator);
    return iterator;
}

void AssetInstanceObject::ReleasePropertyIterator(IPropertyIterator* iterator) {
    if (!iterator || !mCore) return;
    // The pointer is only compared until it is found in the list. One that was released before, or
    // came from another instance, is counted and never dereferenced.
    const auto open = std::find(mOpenIterators.begin(), mOpenIterators.end(), iterator);
    if (open != mOpenIterators.end()) {
        mOpenIterators.erase(open);
        static_cast<PropertyIterator*>(iterator)->Detach();
    } else {
        mCore->CountInvalidIteratorRelease();
    }
}

IProperty* AssetInstanceObject::GetMutableProperty(const UTF8String& name) {
    return mProperties.Find(name.str());
}

const IProperty* AssetInstanceObject::GetProperty(const UTF8String& name) const {
    return mProperties.Find(name.str());
}

void AssetInstanceObject::AddRef() {
    if (!mDestroying) ++mReferences;
}

void AssetInstanceObject::Release() {
    // A release that arrives while the instance is being destroyed belongs to that destruction.
    if (mDestroying) return;
    // A surplus release is counted in the core instead of driving the count below zero.
    if (mReferences <= 0) {
        if (mCore) mCore->CountOverRelease();
        return;
    }
    // With the first reference and one AddRef the count is 2: the first Release leaves 1, the
    // second reaches 0 and destroys the object, so nothing may touch a member after this line.
    if (--mReferences == 0) Destroy();
}

AssetDefinitionObject* AssetInstanceObject::GetLiveDefinition() const {
    // The core is asked whether this pointer and id are still listed; mDefinition is not
    // dereferenced, as it may dangle once the definition is destroyed.
    return mDefinition && mCore && mCore->IsLiveDefinition(mDefinition, mDefinitionId) ? mDefinition
                                                                                       : nullptr;
}

IAssetDefinition* AssetInstanceObject::GetDefinition() const {
    AssetDefinitionObject* definition = GetLiveDefinition();
    // The caller receives a reference of its own and has to release it.
    if (definition) definition->AddRef();
    return definition;
}

IAssetInstance* AssetInstanceObject::Clone() const {
    zor::KZorSdkManager* manager = GetZorSdkManager();
    if (!manager || mDestroying) return nullptr;
    // Passing this as the source brings the registered callback to the instance branch of
    // Construct, which copies the values but not the connected instances; the loop below adds
    // those.
    zor::KZorObject* object =
        manager->CreateClassFrom(GetClassId(), zor::KZorObject::GetName(), this);
    auto* copy = dynamic_cast<AssetInstanceObject*>(object);
    if (!copy) {
        if (object) object->Destroy();
        return nullptr;
    }
    for (const auto& property : mProperties.All()) {
        AssetProperty* target = copy->mProperties.Find(property->GetLayout().name);
        if (!target) continue;
        for (AssetInstanceObject* connected : property->GetConnectedInstances()) {
            // The reference is taken first because AdoptConnectedInstance takes over one that is
            // already counted.
            connected->AddRef();
            target->AdoptConnectedInstance(connected);
        }
    }
    return copy;
}

IAssetInstance* AssetInstanceObject::TranslateToGeneric() {
    if (!mCore) return nullptr;
    // The hook sits in the core, so one setting serves every instance that shares it.
    const auto& hook = mCore->GetTranslateHook();
    if (!hook) return nullptr;
    try {
        return hook(*this);
    } catch (...) {
        // The asset API throws nothing; a failing hook means there is no counterpart.
        return nullptr;
    }
}

const IAssetSchema* AssetInstanceObject::GetSchema() const {
    return mSchema;
}

}  // namespace velorin::platform::assets::detail
