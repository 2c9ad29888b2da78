#pragma once

// What the tool recognises in a scene to describe it and to report on a conversion: the legacy
// library document and its objects, and the objects that Orrin leaves in a scene. The tool
// looks at the scene before and after the module's work and compares; the module itself
// reports nothing. The names, markers and class ids come from the plug-in's own conventions
// (vlrnconventions/SceneConventions.h), so the tool finds what the plug-in converts.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vlrnconventions/SceneConventions.h"
#include "zorsdk/zorsdk.h"

namespace zorconvert {

namespace conventions = vlrnasset_converters::conventions;

/// The first of the scene's referenced documents named "VLRNLibrary", or null.
zorsdk_cm_infra::KZorDocument* FindLegacyLibrary(const zorsdk_cm_infra::KZorScene& scene);
/// The file name of a document's source (its document information's URL), or "".
std::string GetDocumentFileName(const zorsdk_cm_infra::KZorDocument& document);

/// True for the classes the material upgrade replaces: environments, lights, procedural
/// geometry, surface materials, textures, swatch scenes and scene effects.
bool IsLegacyObjectClass(const zorsdk_cm_infra::KZorObject& object);
using conventions::IsPhongOrLambert;

/// The definition the upgrade looks up for a legacy name: "UnifiedBitmap" for the five legacy
/// bitmap kinds ("Bitmap", "Bumpmap", "Colormap", "Decalbumpmap", "Decalmap"), else the name.
std::string_view GetDefinitionNameForLegacyName(std::string_view name);

/// One legacy object that the upgrade will hand to replacement, or (for the scene's own Phong
/// and Lambert materials without the request to replace them) leave alone.
struct LegacyObject {
    zorsdk_cm_infra::KZorObject* object = nullptr;
    const zorsdk_cm_infra::KZorDocument* document = nullptr;  // the library or the scene
    std::string_view lookupName;  // the name its definition is looked up under (an object's)
    bool phongOrLambert = false;  // a Phong or Lambert material of the scene, not a reference
    bool candidate = true;        // false: a Phong or Lambert material the upgrade leaves
};

/// The legacy objects of the scene and its library document, in the order of the documents'
/// members (library first), each once. Empty without a library document. The names point into
/// the objects: they hold while the objects live and keep their names.
std::vector<LegacyObject> CollectLegacyObjects(const zorsdk_cm_infra::KZorScene& scene,
                                               bool replacePhongLambert);
/// The same for the library document found already (FindLegacyLibrary), or null.
std::vector<LegacyObject> CollectLegacyObjects(const zorsdk_cm_infra::KZorScene& scene,
                                               const zorsdk_cm_infra::KZorDocument* library,
                                               bool replacePhongLambert);
/// The same handed to visit one by one as they are found, for a caller that reads more of each
/// object while it is at hand.
void ForEachLegacyObject(const zorsdk_cm_infra::KZorScene& scene,
                         const zorsdk_cm_infra::KZorDocument* library, bool replacePhongLambert,
                         const std::function<void(const LegacyObject&)>& visit);

/// The kind of photometric light an object carries ("TPoint", "FPoint", "TLinear", "FLinear",
/// "TArea", "FArea"), or "" when it carries none.
std::string_view GetPhotometricKind(const zorsdk_cm_infra::KZorObject& object);
bool IsDaylightPortal(const zorsdk_cm_infra::KZorObject& object);
/// An object whose name contains "compass" in any letter case.
bool IsDaylightSystem(const zorsdk_cm_infra::KZorObject& object);

/// An Orrin element met on a walk from the scene's root node through source objects (asset
/// instances and daylight systems are not entered), each once.
struct OrrinElement {
    enum class Kind { PhotometricLight, DaylightPortal, DaylightSystem };
    Kind kind = Kind::PhotometricLight;
    zorsdk_cm_infra::KZorObject* object = nullptr;  // the light, or the daylight system's node
    zorsdk_cm_infra::KZorNode* node = nullptr;      // the light's node, or null
    std::string_view photometricKind;               // for photometric lights
};
std::vector<OrrinElement> CollectOrrinElements(const zorsdk_cm_infra::KZorScene& scene);

/// The scene's first exposure control and first simple tone mapper (source objects), or null.
zorsdk_cm_infra::KZorObject* FindExposureControl(const zorsdk_cm_infra::KZorScene& scene);
zorsdk_cm_infra::KZorObject* FindToneMapper(const zorsdk_cm_infra::KZorScene& scene);

}  // namespace zorconvert
