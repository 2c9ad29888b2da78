/*
 * Turns a library's definition records into scene objects and makes asset instances from them. An
 * object starts through the class callback, then takes its content either from Setup, which builds
 * properties and implementations out of a model, or from Construct, which copies another
 * definition. Both end by joining the library core, whose pointer also tells the other methods
 * that the object is ready. Instances are made through the SDK manager with the definition as
 * source, and connected definitions are followed afterwards. The mDestroying flag makes leaving
 * the core happen once, whichever way destruction begins.
 */
#include "AssetDefinitionObject.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "AssetInstanceObject.h"
#include "AssetValues.h"
#include "LibraryCore.h"

namespace velorin::platform::assets::detail {

namespace zor = zorsdk_cm_infra;

namespace {

void SetStringProperty(zor::KZorObject& object, const char* name, const std::string& value) {
    zor::KZorProperty property = zor::KZorProperty::Create(&object, name, zor::DTString, "", true);
    property.Set(zor::KString(value));
}

// Builds one implementation with its binding tables and attaches it to the definition last, once
// it is filled. If the implementation cannot be made the definition goes without it; a table that
// cannot be made is skipped alone.
void MakeImplementation(zor::KZorObject& definition, const ImplementationModel& model) {
    zor::KZorImplementation* implementation =
        zor::KZorImplementation::Create(definition.GetZorSdkManager(), model.name.c_str());
    if (!implementation) return;
    SetStringProperty(*implementation, "Language", model.language);
    SetStringProperty(*implementation, "LanguageVersion", model.languageVersion);
    SetStringProperty(*implementation, "RenderAPI", model.renderAPI);
    SetStringProperty(*implementation, "RenderAPIVersion", model.renderAPIVersion);
    for (const BindingTableModel& tableModel : model.tables) {
        zor::KZorBindingTable* table = implementation->AddNewTable(tableModel.targetName.c_str(),
                                                                   tableModel.targetType.c_str());
        if (!table) continue;
        table->SetName(tableModel.name.c_str());
        for (const BindingEntryModel& entryModel : tableModel.entries) {
            zor::KZorBindingTableEntry& entry = table->AddNewEntry();
            entry.SetSource(entryModel.source.c_str());
            // The last argument picks the side the type belongs to: true for the source, false for
            // the destination.
            entry.SetEntryType(entryModel.sourceType.c_str(), true);
            entry.SetDestination(entryModel.destination.c_str());
            entry.SetEntryType(entryModel.destinationType.c_str(), false);
        }
    }
    definition.AddImplementation(implementation);
}

}  // namespace

zor::KZorObject* AssetDefinitionObject::SdkManagerCreate(zor::KZorSdkManager* manager,
                                                         const char* name,
                                                         const zor::KZorObject* source, const char*,
                                                         const char*) {
    if (!manager) return nullptr;
    auto* definition = new AssetDefinitionObject(*manager, name);
    definition->Construct(source);
    return definition;
}

// The class id is looked up by name in this manager, since the class is registered per manager
// rather than built in. GetClassId falls back to the plain object class when that lookup fails.
AssetDefinitionObject::AssetDefinitionObject(zor::KZorSdkManager& manager, const char* name)
    : zor::KZorObject(manager, name), mClassId(manager.FindClass(kDefinitionClassName)) {}

AssetDefinitionObject::~AssetDefinitionObject() {
    // Reached without Destruct only when the SDK frees the object on its own.
    if (!mDestroying) {
        mDestroying = true;
        LeaveCore();
    }
}

zor::kZorClassId AssetDefinitionObject::GetClassId() const {
    return mClassId.IsValid() ? mClassId : zor::KZorObject::ClassId;
}

void AssetDefinitionObject::Construct(const zor::KZorObject* source) {
    // Counted before the base class runs, because its copying may add properties; this marks where
    // the copied ones can begin.
    const int firstSlot = GetRootProperty().GetChildCount();
    zor::KZorObject::Construct(source);
    const auto* original = dynamic_cast<const AssetDefinitionObject*>(source);
    // An object that already has a core keeps its content, and a source that is no definition, or
    // one not yet set up, gives only what the base class copied.
    if (mCore || !original || !original->mCore) return;
    mCore = original->mCore;
    mSchema = original->mSchema;
    mConnectsDefinitions = original->mConnectsDefinitions;
    const int copiedFirstSlot = SdkCopyFirstSlot(*original, *this, firstSlot);
    mProperties.AddCopiesOf(original->mProperties, [&](const AssetProperty& property, void* room) {
        return CopyPropertyOnto(property, *original, *this, copiedFirstSlot, room);
    });
    // False enters this object as a copy; Setup passes true for a real member of the library.
    mCore->AddDefinition(this, false);
}

// Works once: a second call returns at the core check. The schema is kept as a plain pointer, so
// it has to outlive this object.
void AssetDefinitionObject::Setup(const std::shared_ptr<LibraryCore>& core,
                                  const AssetSchema* schema, const DefinitionModel& model) {
    if (mCore) return;
    mCore = core;
    mSchema = schema;
    for (const PropertyModel& propertyModel : model.properties) {
        // Reference stands unless KindOfType writes another kind.
        ValueKind kind = ValueKind::Reference;
        KindOfType(propertyModel.type, kind);
        PropertyLayout layout;
        layout.name = propertyModel.name;
        layout.type = propertyModel.type;
        layout.unit = propertyModel.unit;
        layout.shape = ShapeOf(kind, propertyModel.type, propertyModel.flags, propertyModel.unit,
                               CountOf(kind, propertyModel.value));
        layout.textAttributes = propertyModel.textAttributes;
        layout.connectedDefinitions = propertyModel.connected;
        if (!layout.connectedDefinitions.empty()) mConnectsDefinitions = true;
        bool found = false;
        zor::KZorProperty scene = zor::KZorProperty::Create(
            this, layout.name.c_str(), SceneDataType(layout.shape), "", true, &found);
        // A property made here is the last top-level one.
        const int slot = found ? -1 : GetRootProperty().GetChildCount() - 1;
        scene.SetTesselPropFlags(propertyModel.flags);
        // The layout is moved away here, so its name and shape must be used before this point.
        auto property = std::make_unique<AssetProperty>(
            std::make_shared<const PropertyLayout>(std::move(layout)), scene,
            propertyModel.connectionEnabled, std::vector<bool>(), slot);
        property->StoreValue(propertyModel.value);
        mProperties.Add(std::move(property));
    }
    for (const ImplementationModel& implementation : model.implementations)
        MakeImplementation(*this, implementation);
    // Joins the core only after the properties and implementations are in place.
    mCore->AddDefinition(this, true);
}

// Passes itself as the source for the instance class's callback. Gives null before setup, during
// destruction or without a manager; an object of another type is destroyed rather than returned.
AssetInstanceObject* AssetDefinitionObject::MakeOwnInstance() {
    zor::KZorSdkManager* manager = GetZorSdkManager();
    if (!mCore || mDestroying || !manager) return nullptr;
    zor::KZorObject* object = manager->CreateClassFrom(manager->FindClass(kInstanceClassName),
                                                       zor::KZorObject::GetName(), this);
    auto* instance = dynamic_cast<AssetInstanceObject*>(object);
    if (!instance && object) object->Destroy();
    return instance;
}

AssetInstanceObject* AssetDefinitionObject::MakeInstance() {
    AssetInstanceObject* root = MakeOwnInstance();
    if (!root) return nullptr;
    // The connected definitions' instances, made depth first with an explicit stack (a chain
    // of connected definitions may be as long as the file makes it): each item is one
    // connected definition name of one property, the next to make on top. The file forbids
    // connection cycles between definitions, so this ends.
    struct Pending {
        AssetProperty* target;
        const std::string* name;
    };
    std::vector<Pending> pending;
    // Pairs properties by index, so the instance's table must keep the definition's order. The
    // stacked name pointers refer to strings in the definitions' layouts, which must stay
    // unchanged while the loop runs.
    auto pushConnections = [&](AssetInstanceObject& instance, const AssetDefinitionObject& made) {
        if (!made.mConnectsDefinitions) return;
        const std::size_t first = pending.size();
        for (std::size_t i = 0; i < made.mProperties.Size(); ++i) {
            AssetProperty* target = instance.GetProperties().At(i);
            if (!target) continue;
            for (const std::string& name : made.mProperties.At(i)->GetLayout().connectedDefinitions)
                pending.push_back({target, &name});
        }
        // Only the newly pushed part is reversed, so the first name is popped first: names x, y, z
        // are stored as z, y, x. Whatever x connects to is then stacked above y and made before
        // it.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    };
    pushConnections(*root, *this);
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        AssetDefinitionObject* connected = mCore->FindFirstDefinition(*next.name);
        AssetInstanceObject* fresh = connected ? connected->MakeOwnInstance() : nullptr;
        // A name with no definition, or an instance that cannot be made, is skipped; the root is
        // still returned.
        if (!fresh) continue;
        if (next.target->AdoptConnectedInstance(fresh)) pushConnections(*fresh, *connected);
    }
    return root;
}

// Keeps the core pointer, so the core stays alive until this object's members are destroyed.
void AssetDefinitionObject::LeaveCore() {
    if (!mCore) return;
    mCore->RemoveDefinition(this);
    mReferences = 0;
}

void AssetDefinitionObject::Destruct(bool recursive, bool dependents) {
    std::vector<zor::KZorImplementation*> implementations;
    if (!mDestroying) {
        mDestroying = true;
        const int count = GetImplementationCount();
        // Collected while the object is still whole; after the base Destruct below, only local
        // variables are used. On a repeated call the list stays empty.
        for (int i = 0; i < count; ++i) implementations.push_back(GetImplementation(i));
        LeaveCore();
    }
    zor::KZorObject::Destruct(recursive, dependents);
    // The implementations and their tables are the definition's own: clones made for lights
    // are separate objects and stay.
    for (zor::KZorImplementation* implementation : implementations) {
        if (!implementation) continue;
        std::vector<zor::KZorBindingTable*> tables;
        tables.reserve(static_cast<std::size_t>(implementation->GetTableCount()));
        // Gathered before any is destroyed, so the walk by index does not depend on a list that
        // may shrink.
        for (int i = 0; i < implementation->GetTableCount(); ++i)
            tables.push_back(implementation->GetTable(i));
        for (zor::KZorBindingTable* table : tables)
            if (table) table->Destroy();
        implementation->Destroy();
    }
}

void AssetDefinitionObject::AddRef() {
    if (mCore && !mDestroying) ++mReferences;
}

// AddRef followed by two Releases takes the count 0, 1, 0; the second Release is reported to the
// core and leaves it at 0. During destruction nothing is reported, since LeaveCore has already
// cleared the count.
void AssetDefinitionObject::Release() {
    if (!mCore || mDestroying) return;
    if (mReferences <= 0) {
        mCore->CountOverRelease();
        return;
    }
    --mReferences;
}

void AssetDefinitionObject::GetName(UTF8String& name) const {
    name = UTF8String(zor::KZorObject::GetName());
}

IAssetInstance* AssetDefinitionObject::CreateInstance() {
    return MakeInstance();
}

}  // namespace velorin::platform::assets::detail
