// KZorSceneProcessor::ReplaceWithTessel2Materials: one legacy object becomes a Tessel 2 object
// made from the processor's asset library.

#include <unordered_map>
#include <vector>

#include "AssetObjectFactory.h"
#include "velorin/platform/core/string/UTF8String.h"
#include "vlrnasset_converters/KZorSceneProcessor.h"
#include "vlrnassetapi/AssetInterfaces.h"
#include "vlrnconventions/SceneConventions.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters {

using velorin::platform::assets::IAssetDefinition;
using velorin::platform::assets::IAssetDefinitionCollection;
using velorin::platform::assets::IAssetInstance;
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

}  // namespace

/// Every instance a definition makes carries the definition's values, so the object converted
/// from the first one serves every further legacy object of that definition: a clone of it has
/// the same class, name, properties, values and flags as a conversion of a new instance. An
/// object made with connected assets is not kept (its connected objects are its own), nor is a
/// definition that gave no object; those are converted afresh each time.
class KZorSceneProcessor::PreparedObjects {
public:
    struct Prepared {
        KZorObject* object = nullptr;  // the object to clone; null: convert afresh each time
        bool metallicPaint = false;
    };

    PreparedObjects() = default;
    PreparedObjects(const PreparedObjects&) = delete;
    PreparedObjects& operator=(const PreparedObjects&) = delete;
    // The kept objects were never part of the scene.
    ~PreparedObjects() {
        for (KZorObject* object : mMade) object->Destroy(false, false);
    }

    // Definitions are told apart by address only; the library keeps them alive while it is set.
    const Prepared* Find(const IAssetDefinition* definition) const {
        const auto found = mByDefinition.find(definition);
        return found == mByDefinition.end() ? nullptr : &found->second;
    }

    void Add(const IAssetDefinition* definition, KZorObject* object, bool metallicPaint) {
        mByDefinition.emplace(definition, Prepared{object, metallicPaint});
        if (object) mMade.push_back(object);
    }

private:
    std::unordered_map<const IAssetDefinition*, Prepared> mByDefinition;
    std::vector<KZorObject*> mMade;  // in the order made, destroyed in that order
};

void KZorSceneProcessor::BeginPreparedObjects() {
    EndPreparedObjects();
    if (reusePreparedObjects) preparedObjects = new PreparedObjects();
}

void KZorSceneProcessor::EndPreparedObjects() {
    delete preparedObjects;
    preparedObjects = nullptr;
}

void KZorSceneProcessor::ReplaceWithTessel2Materials(KZorObject* legacyObject, UTF8String name) {
    if (!legacyObject || !assetLibrary) return;

    UTF8String definitionName = name;
    if (definitionName.isEmpty()) definitionName = UTF8String(legacyObject->GetName());

    KString texturePrefix;
    if (conventions::IsLegacyBitmapName(definitionName.str())) {
        texturePrefix = KString(definitionName.c_str()).Lower();
        definitionName = UTF8String(kUnifiedBitmapDefinition);
    }

    IAssetDefinitionCollection* collection = assetLibrary->FindDefinitionsByName(definitionName);
    if (replacePhongLambert && (!collection || collection->IsEmpty()) &&
        conventions::IsPhongOrLambert(*legacyObject)) {
        if (collection) assetLibrary->ReleaseCollection(collection);
        collection = assetLibrary->FindDefinitionsByName(UTF8String(kGenericDefinition));
    }
    if (!collection) return;

    // Only the first definition of the collection is used.
    if (!collection->IsEmpty()) {
        if (IAssetDefinition* definition = collection->Next()) {
            const PreparedObjects::Prepared* prepared =
                preparedObjects ? preparedObjects->Find(definition) : nullptr;
            if (prepared && prepared->object) {
                KZorObject* newObject = prepared->object->Clone();
                if (newObject) {
                    CopyProperties(newObject, legacyObject, texturePrefix, prepared->metallicPaint);
                    CopyConnections(newObject, legacyObject);
                    legacyObject->Destroy(false, false);
                }
            } else if (IAssetInstance* instance = definition->CreateInstance()) {
                const bool metallicPaint = IsMetallicPaint(*instance);
                KZorObject* newObject = nullptr;
                {
                    // The factory's cache serves this one object only.
                    AssetObjectFactory factory;
                    newObject = factory.CreateObject(instance, sdkManager);
                }
                if (newObject && preparedObjects && !prepared) {
                    // Kept before the legacy values are copied onto the new object.
                    preparedObjects->Add(
                        definition, HasConnectedObjects(*newObject) ? nullptr : newObject->Clone(),
                        metallicPaint);
                }
                if (newObject) {
                    CopyProperties(newObject, legacyObject, texturePrefix, metallicPaint);
                    CopyConnections(newObject, legacyObject);
                    legacyObject->Destroy(false, false);
                }
                instance->Release();
            }
            definition->Release();
        }
    }
    assetLibrary->ReleaseCollection(collection);
}

}  // namespace vlrnasset_converters
