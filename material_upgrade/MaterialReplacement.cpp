// ReplaceWithTessel2Materials: one legacy object becomes a Tessel 2 object made from the
// upgrade's asset library.

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AssetObjectFactory.h"
#include "material_upgrade/MaterialUpgrade.h"
#include "velorin/platform/core/string/UTF8String.h"
#include "vlrnassetapi/AssetInterfaces.h"
#include "vlrnconventions/SceneConventions.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters::material_upgrade {

using velorin::platform::assets::IAssetDefinition;
using velorin::platform::assets::IAssetDefinitionCollection;
using velorin::platform::assets::IAssetInstance;
using velorin::platform::assets::IAssetLibrary;
using velorin::platform::assets::IAssetSchema;
using velorin::platform::core::string::UTF8String;
using zorsdk_cm_infra::KString;
using zorsdk_cm_infra::KZorObject;

namespace {

using conventions::kGenericDefinition;
using conventions::kUnifiedBitmapDefinition;

constexpr const char* kMetallicPaintSchema = "MetallicPaintSchema";

// True when the instance's schema, or one it derives from, is the metallic paint schema.
bool IsMetallicPaint(const IAssetInstance& instance) {
    for (const IAssetSchema* schema = instance.GetSchema(); schema;
         schema = schema->GetParentSchema()) {
        UTF8String schemaName;
        schema->GetName(schemaName);
        if (!schemaName.isEmpty() && schemaName == UTF8String(kMetallicPaintSchema)) return true;
    }
    return false;
}

// True when a property of the object made from an asset has objects connected to it: those
// belong to that one object, and a clone would not have them.
bool HasConnectedObjects(const KZorObject& object) {
    for (zorsdk_cm_infra::KZorProperty p = object.GetFirstProperty(); p.IsValid();
         p = object.GetNextProperty(p))
        if (p.GetSrcObjectCount() > 0 || p.GetDstObjectCount() > 0) return true;
    return false;
}

/// The name of the definition a legacy object is made from, and the lower-case legacy texture
/// kind when that is a legacy bitmap (whose definition is the unified bitmap).
struct DefinitionRequest {
    UTF8String name;
    KString texturePrefix;
};

DefinitionRequest RequestFor(const KZorObject& legacyObject, UTF8String name) {
    DefinitionRequest request{std::move(name), KString()};
    if (request.name.isEmpty()) request.name = UTF8String(legacyObject.GetName());
    if (conventions::IsLegacyBitmapName(request.name.str())) {
        request.texturePrefix = KString(request.name.c_str()).Lower();
        request.name = UTF8String(kUnifiedBitmapDefinition);
    }
    return request;
}

/// The definitions of that name; a Phong or Lambert material without any, when those are
/// replaced, takes the Generic ones. Null when the library gives no collection.
IAssetDefinitionCollection* FindDefinitions(const UpgradeSettings& settings,
                                            const KZorObject& legacyObject,
                                            const UTF8String& name) {
    const IAssetLibrary& library = *settings.assetLibrary;
    IAssetDefinitionCollection* collection = library.FindDefinitionsByName(name);
    if (settings.replacePhongLambert && (!collection || collection->IsEmpty()) &&
        conventions::IsPhongOrLambert(legacyObject)) {
        if (collection) library.ReleaseCollection(collection);
        collection = library.FindDefinitionsByName(UTF8String(kGenericDefinition));
    }
    return collection;
}

/// The first definition FindDefinitions' collection would give, through the prepared objects'
/// look-up by name; a Phong or Lambert material falls back to the Generic definition alike.
IAssetDefinition* FindFirstDefinition(const UpgradeSettings& settings,
                                      PreparedObjects& preparedObjects,
                                      const KZorObject& legacyObject, const UTF8String& name) {
    IAssetDefinition* definition = preparedObjects.FirstDefinition(*settings.assetLibrary, name);
    if (!definition && settings.replacePhongLambert && conventions::IsPhongOrLambert(legacyObject))
        definition =
            preparedObjects.FirstDefinition(*settings.assetLibrary, UTF8String(kGenericDefinition));
    return definition;
}

/// The new object takes the legacy object's settings and place; the legacy object goes.
void Replace(KZorObject* newObject, KZorObject* legacyObject, const KString& texturePrefix,
             bool metallicPaint, bool replacePhongLambert, PropertyPlan* plan) {
    CopyProperties(newObject, legacyObject, texturePrefix, metallicPaint, replacePhongLambert,
                   plan);
    CopyConnections(newObject, legacyObject);
    legacyObject->Destroy(false, false);
}

/// Converts a new instance of the definition into the legacy object's replacement. With
/// prepared objects (this is then the definition's first object) a clone of the new object is
/// kept before the legacy values are copied onto it.
void ReplaceFromNewInstance(const UpgradeSettings& settings, PreparedObjects* preparedObjects,
                            IAssetDefinition& definition, KZorObject* legacyObject,
                            const KString& texturePrefix) {
    IAssetInstance* instance = definition.CreateInstance();
    if (!instance) return;
    const bool metallicPaint = IsMetallicPaint(*instance);
    KZorObject* newObject = nullptr;
    {
        // The factory's cache serves this one object only.
        AssetObjectFactory factory;
        newObject = factory.CreateObject(instance, settings.sdkManager);
    }
    if (newObject && preparedObjects) {
        preparedObjects->Add(&definition,
                             HasConnectedObjects(*newObject) ? nullptr : newObject->Clone(),
                             metallicPaint);
    }
    if (newObject) {
        Replace(newObject, legacyObject, texturePrefix, metallicPaint, settings.replacePhongLambert,
                nullptr);
    }
    instance->Release();
}

/// Asks for the legacy object's top-level property records, which were made long before the
/// upgrade and lie apart in memory: they are then on their way while the replacement is made,
/// instead of arriving one after the other as its settings are copied. Changes nothing.
void PrefetchProperties(const KZorObject& legacyObject) {
    constexpr std::size_t kLine = 64;
    const zorsdk_cm_infra::KZorProperty root = legacyObject.GetRootProperty();
    const int count = root.GetChildCount();
    for (int i = 0; i < count; ++i) {
        const auto* record = reinterpret_cast<const char*>(root.GetChild(i).GetData());
        __builtin_prefetch(record);
        __builtin_prefetch(record + kLine);
    }
}

/// A definition's prepared object and its plan for one texture prefix, as a name lookup keeps
/// them: found on the first use, given again on the others.
struct PreparedShortcut {
    PreparedObjects::Prepared** prepared;
    PropertyPlan** plan;
};

/// Replaces the legacy object from the definition: a clone of the definition's prepared object
/// when there is one, else a new instance converted. With a shortcut (only for the definition
/// it was found for) the prepared object and plan come from there once found.
void ReplaceFromDefinition(const UpgradeSettings& settings, PreparedObjects* preparedObjects,
                           IAssetDefinition& definition, KZorObject* legacyObject,
                           const KString& texturePrefix,
                           const PreparedShortcut* shortcut = nullptr) {
    PreparedObjects::Prepared* prepared = shortcut ? *shortcut->prepared : nullptr;
    if (!prepared) prepared = preparedObjects ? preparedObjects->Find(&definition) : nullptr;
    if (!prepared) {
        ReplaceFromNewInstance(settings, preparedObjects, definition, legacyObject, texturePrefix);
        return;
    }
    if (!prepared->object) {
        ReplaceFromNewInstance(settings, nullptr, definition, legacyObject, texturePrefix);
        return;
    }
    PropertyPlan* plan = shortcut ? *shortcut->plan : nullptr;
    if (!plan) plan = &prepared->plans[texturePrefix.Buffer()];
    if (shortcut) {
        *shortcut->prepared = prepared;
        *shortcut->plan = plan;
    }
    PrefetchProperties(*legacyObject);
    if (KZorObject* newObject = prepared->object->Clone()) {
        Replace(newObject, legacyObject, texturePrefix, prepared->metallicPaint,
                settings.replacePhongLambert, plan);
    }
}

}  // namespace

PreparedObjects::~PreparedObjects() {
    for (KZorObject* object : mMade) object->Destroy(false, false);
    for (const auto& [name, definition] : mFirstByName)
        if (definition) definition->Release();
}

PreparedObjects::Prepared* PreparedObjects::Find(const IAssetDefinition* definition) {
    const auto found = mByDefinition.find(definition);
    return found == mByDefinition.end() ? nullptr : &found->second;
}

void PreparedObjects::Add(const IAssetDefinition* definition, KZorObject* object,
                          bool metallicPaint) {
    mByDefinition.emplace(definition, Prepared{object, metallicPaint, {}});
    if (object) mMade.push_back(object);
}

IAssetDefinition* PreparedObjects::FirstDefinition(const IAssetLibrary& library,
                                                   const UTF8String& name) {
    const auto found = mFirstByName.find(name.str());
    if (found != mFirstByName.end()) return found->second;
    IAssetDefinition* first = nullptr;
    if (IAssetDefinitionCollection* collection = library.FindDefinitionsByName(name)) {
        if (!collection->IsEmpty()) first = collection->Next();
        library.ReleaseCollection(collection);
    }
    mFirstByName.emplace(name.str(), first);
    return first;
}

void ReplaceWithTessel2Materials(const UpgradeSettings& settings, PreparedObjects* preparedObjects,
                                 KZorObject* legacyObject, UTF8String name) {
    if (!legacyObject || !settings.assetLibrary) return;
    const DefinitionRequest request = RequestFor(*legacyObject, std::move(name));
    if (preparedObjects) {
        if (IAssetDefinition* definition =
                FindFirstDefinition(settings, *preparedObjects, *legacyObject, request.name))
            ReplaceFromDefinition(settings, preparedObjects, *definition, legacyObject,
                                  request.texturePrefix);
        return;
    }
    IAssetDefinitionCollection* collection = FindDefinitions(settings, *legacyObject, request.name);
    if (!collection) return;
    // Only the first definition of the collection is used.
    if (!collection->IsEmpty()) {
        if (IAssetDefinition* definition = collection->Next()) {
            ReplaceFromDefinition(settings, preparedObjects, *definition, legacyObject,
                                  request.texturePrefix);
            definition->Release();
        }
    }
    settings.assetLibrary->ReleaseCollection(collection);
}

void ReplaceWithTessel2Materials(const UpgradeSettings& settings, PreparedObjects* preparedObjects,
                                 KZorObject* legacyObject, NameLookup& lookup) {
    // An empty name stands for each legacy object's own.
    if (!preparedObjects || lookup.mName.isEmpty()) {
        ReplaceWithTessel2Materials(settings, preparedObjects, legacyObject, lookup.mName);
        return;
    }
    if (!legacyObject || !settings.assetLibrary) return;
    if (!lookup.mFound) {
        DefinitionRequest request = RequestFor(*legacyObject, lookup.mName);
        lookup.mDefinition = preparedObjects->FirstDefinition(*settings.assetLibrary, request.name);
        lookup.mDefinitionName = std::move(request.name);
        lookup.mTexturePrefix = std::move(request.texturePrefix);
        lookup.mFound = true;
    }
    if (IAssetDefinition* definition = lookup.mDefinition) {
        const PreparedShortcut shortcut{&lookup.mPrepared, &lookup.mPlan};
        ReplaceFromDefinition(settings, preparedObjects, *definition, legacyObject,
                              lookup.mTexturePrefix, &shortcut);
        return;
    }
    // No definition of that name: a Phong or Lambert material may still take the Generic one.
    if (IAssetDefinition* definition =
            FindFirstDefinition(settings, *preparedObjects, *legacyObject, lookup.mDefinitionName))
        ReplaceFromDefinition(settings, preparedObjects, *definition, legacyObject,
                              lookup.mTexturePrefix);
}

}  // namespace vlrnasset_converters::material_upgrade
