#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "AssetValues.h"
#include "LibraryCore.h"
#include "LibraryModel.h"
#include "vlrnassetapi/AssetInterfaces.h"
#include "zorsdk/zorsdk.h"

namespace velorin::platform::assets::detail {

class AssetInstanceObject;

/// What an asset property keeps besides its value and flags: the parts the scene face has no
/// place for. Fixed when the property is made.
struct PropertyLayout {
    std::string name;
    int type = 0;
    int unit = 0;
    SceneShape shape = SceneShape::Reference;
    std::map<std::string, std::string> textAttributes;
    std::vector<std::string>
        connectedDefinitions;  // definitions only: made fresh for each instance
};

/// One asset property of a definition or an instance, over the scene property of the same name.
/// The scene property is the one store of the value, of the flag word and of the connected
/// instances (its source objects that are asset instances); this object reads and writes
/// through it, so both faces always agree. Only what the scene face cannot hold lives here:
/// type code, unit, text attributes, the connection state, and elements 1 and later of a
/// boolean list (the SDK has no boolean list type; the scene face shows element 0).
class AssetProperty final : public IProperty {
public:
    /// sceneSlot is the scene property's position among the top-level properties of its object
    /// (it is one of them), or -1 when not known.
    AssetProperty(std::shared_ptr<const PropertyLayout> layout, zorsdk_cm_infra::KZorProperty scene,
                  bool connectionEnabled, std::vector<bool> booleanTail, int sceneSlot = -1);
    AssetProperty(const AssetProperty&) = delete;
    AssetProperty& operator=(const AssetProperty&) = delete;
    ~AssetProperty() override;

    // IProperty
    void GetName(UTF8String& name) const override;
    int GetType() const override;
    unsigned int GetFlags() const override;
    IValue* GetValue() const override;
    IValue* GetMutableValue() override;
    bool IsConnectionEnabled() const override;
    void SetConnectionEnabled(bool enabled) override;
    int GetConnectedInstanceCount() const override;
    void SetConnectedInstance(IAssetInstance* instance) override;
    IAssetInstance* GetConnectedInstance(int index) const override;
    void GetTextAttribute(UTF8String& text, const UTF8String& key) const override;

    const PropertyLayout& GetLayout() const { return *mLayout; }
    zorsdk_cm_infra::KZorProperty GetSceneProperty() const { return mScene; }
    /// The scene property's position among its object's top-level properties, or -1.
    int GetSceneSlot() const { return mSceneSlot; }
    const std::vector<bool>& GetBooleanTail() const { return mBooleanTail; }
    std::vector<bool>& GetBooleanTail() { return mBooleanTail; }

    /// The asset instances among the scene property's source objects, in connection order.
    std::vector<AssetInstanceObject*> GetConnectedInstances() const;
    /// Connects instance after the others (building the owner's deferred tree first, so that
    /// the connection joins a property of the tree); the property takes over the caller's reference
    /// (released at once when the instance cannot be connected). False then.
    bool AdoptConnectedInstance(AssetInstanceObject* instance);
    /// Disconnects every connected instance and drops the property's references on them.
    void ClearConnectedInstances();

    /// Writes a whole value (its element count fits the shape) through the scene face.
    void StoreValue(const ValueModel& value);
    /// Reads the whole value.
    ValueModel LoadValue() const;

    /// A property like source on target (a definition or instance made from source's owner),
    /// made in room (PropertyTable::Room): bound to target's scene property of the same name,
    /// made and given source's value when target lacks it. The flag word, connection state and
    /// boolean tail are copied; connected instances are not.
    static AssetProperty* CopyOnto(const AssetProperty& source, zorsdk_cm_infra::KZorObject& target,
                                   void* room);
    /// The same copy over copied, a scene property of the target that the SDK has already made
    /// from source's scene property (same data type, value and flag word): the top-level
    /// property at targetSlot of a copy of source's owner, or a detached record that becomes
    /// that property when the target's tree is built. The layout is shared, and nothing is
    /// looked up.
    static AssetProperty* CopyOntoSdkCopy(const AssetProperty& source,
                                          zorsdk_cm_infra::KZorProperty copied, int targetSlot,
                                          void* room);

private:
    /// Builds the tree of the scene property's object when it is deferred.
    void EnsureOwnerTree() const;

    std::shared_ptr<const PropertyLayout> mLayout;  // never null; shared with the copies
    zorsdk_cm_infra::KZorProperty mScene;
    int mSceneSlot;
    bool mConnectionEnabled;
    std::vector<bool> mBooleanTail;
    alignas(std::max_align_t) unsigned char mValueStorage[kValueStorageSize];
    IValue* mValue;  // made in mValueStorage; null for references
};

/// After the SDK has copied source's scene properties onto target (KZorObject::Construct), the
/// position among target's top-level properties of the copy of source's first one; -1 when the
/// copy did not make one new top-level property per top-level property of source, so that
/// positions do not correspond. firstSlot is target's top-level property count before the copy.
int SdkCopyFirstSlot(const zorsdk_cm_infra::KZorObject& source,
                     const zorsdk_cm_infra::KZorObject& target, int firstSlot);

/// A copy of property (of source) on target, made in room: bound by position when
/// copiedFirstSlot says that the SDK's copy of source's scene properties is in place
/// (AssetProperty::CopyOntoSdkCopy), otherwise by name (AssetProperty::CopyOnto).
AssetProperty* CopyPropertyOnto(const AssetProperty& property,
                                const zorsdk_cm_infra::KZorObject& source,
                                zorsdk_cm_infra::KZorObject& target, int copiedFirstSlot,
                                void* room);

/// The asset properties of a definition or instance, in order, found by name. Tables whose
/// properties have the same names in the same order (an instance and its definition) share one
/// name index until one of them gains a property. A table filled by AddCopiesOf while empty
/// (every instance made from a definition or copied) holds its properties in one block, in
/// order, rather than one allocation each.
class PropertyTable {
public:
    /// Room for one property, not constructed; freed unless Keep is called with what was made
    /// in it.
    class Room {
    public:
        Room() : mMemory(::operator new(sizeof(AssetProperty))) {}
        ~Room() { ::operator delete(mMemory); }
        Room(const Room&) = delete;
        Room& operator=(const Room&) = delete;
        void* Get() const { return mMemory; }
        /// The property made in the room, owned from now on like one made by new.
        std::unique_ptr<AssetProperty> Keep(AssetProperty* made) {
            mMemory = nullptr;
            return std::unique_ptr<AssetProperty>(made);
        }

    private:
        void* mMemory;
    };

    PropertyTable() = default;
    PropertyTable(const PropertyTable&) = delete;
    PropertyTable& operator=(const PropertyTable&) = delete;
    ~PropertyTable();

    AssetProperty* Add(std::unique_ptr<AssetProperty> property);
    /// Appends makeCopy(property, room) for every property of source, in source's order:
    /// makeCopy makes the copy in room (sizeof(AssetProperty) bytes) and gives it. Each copy must
    /// keep its original's name.
    template <class MakeCopy>
    void AddCopiesOf(const PropertyTable& source, MakeCopy&& makeCopy) {
        if (!mProperties.empty() || source.mProperties.empty()) {
            for (const AssetProperty* property : source.mProperties) {
                Room room;
                AssetProperty* copy = makeCopy(*property, room.Get());
                Add(room.Keep(copy));
            }
            return;
        }
        ReserveBlock(source.mProperties.size());
        for (const AssetProperty* property : source.mProperties) {
            mProperties.push_back(makeCopy(*property, mBlock + mBlockUsed));
            ++mBlockUsed;
        }
        mIndex = source.mIndex;
    }
    /// Null when there is none of that name.
    AssetProperty* Find(const std::string& name) const;
    /// Null when index is out of range.
    AssetProperty* At(std::size_t index) const;
    std::size_t Size() const { return mProperties.size(); }
    const std::vector<AssetProperty*>& All() const { return mProperties; }
    /// Asks for the memory that reading the properties touches (stage 0: the table itself;
    /// stage 1: the properties; stage 2: their scene records): each stage reads what the one
    /// before asked for. Changes nothing.
    void Prefetch(int stage) const;

private:
    using Index = std::unordered_map<std::string, std::size_t>;
    struct alignas(AssetProperty) Slot {
        unsigned char bytes[sizeof(AssetProperty)];
    };

    /// Room for count properties in one block (the table is empty and has none yet).
    void ReserveBlock(std::size_t count);

    std::vector<AssetProperty*> mProperties;             // in order
    std::vector<std::unique_ptr<AssetProperty>> mOwned;  // those added one by one
    Slot* mBlock = nullptr;                              // those copied in one go
    std::size_t mBlockUsed = 0;
    std::shared_ptr<Index> mIndex;  // the first position of each name; null while empty
};

}  // namespace velorin::platform::assets::detail
