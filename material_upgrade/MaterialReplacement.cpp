// KZorSceneProcessor::ReplaceWithTessel2Materials: one legacy object becomes a Tessel 2 object
// made from the processor's asset library.

#include <array>

#include "AssetObjectFactory.h"
#include "velorin/platform/core/string/UTF8String.h"
#include "vlrnasset_converters/KZorSceneProcessor.h"
#include "vlrnassetapi/AssetInterfaces.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters {

using velorin::platform::assets::IAssetDefinition;
using velorin::platform::assets::IAssetDefinitionCollection;
using velorin::platform::assets::IAssetInstance;
using velorin::platform::assets::IAssetSchema;
using velorin::platform::core::string::UTF8String;
using zorsdk_cm_infra::KString;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorSurfaceLambert;
using zorsdk_cm_infra::KZorSurfacePhong;

namespace {

// The legacy texture kinds have no definitions of their own: all became unified bitmaps.
constexpr std::array<const char*, 5> kLegacyTextureNames = {"Bitmap", "Bumpmap", "Colormap",
                                                            "Decalbumpmap", "Decalmap"};
constexpr const char* kUnifiedBitmapDefinition = "UnifiedBitmap";
constexpr const char* kGenericDefinition = "Generic";
constexpr const char* kMetallicPaintSchema = "MetallicPaintSchema";

bool IsLegacyTextureName(const UTF8String& name) {
    for (const char* textureName : kLegacyTextureNames) {
        if (name == UTF8String(textureName)) return true;
    }
    return false;
}

bool IsStandardMaterial(const KZorObject& object) {
    return object.Is(KZorSurfacePhong::ClassId) || object.Is(KZorSurfaceLambert::ClassId);
}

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

}  // namespace

void KZorSceneProcessor::ReplaceWithTessel2Materials(KZorObject* legacyObject, UTF8String name) {
    if (!legacyObject || !assetLibrary) return;

    UTF8String definitionName = name;
    if (definitionName.isEmpty()) definitionName = UTF8String(legacyObject->GetName());

    KString texturePrefix;
    if (IsLegacyTextureName(definitionName)) {
        texturePrefix = KString(definitionName.c_str()).Lower();
        definitionName = UTF8String(kUnifiedBitmapDefinition);
    }

    IAssetDefinitionCollection* collection = assetLibrary->FindDefinitionsByName(definitionName);
    if (replacePhongLambert && (!collection || collection->IsEmpty()) &&
        IsStandardMaterial(*legacyObject)) {
        if (collection) assetLibrary->ReleaseCollection(collection);
        collection = assetLibrary->FindDefinitionsByName(UTF8String(kGenericDefinition));
    }
    if (!collection) return;

    // Only the first definition of the collection is used.
    if (!collection->IsEmpty()) {
        if (IAssetDefinition* definition = collection->Next()) {
            if (IAssetInstance* instance = definition->CreateInstance()) {
                const bool metallicPaint = IsMetallicPaint(*instance);
                KZorObject* newObject = nullptr;
                {
                    // The factory's cache serves this one object only.
                    AssetObjectFactory factory;
                    newObject = factory.CreateObject(instance, sdkManager);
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
