#include "SceneConventions.h"

#include <set>

#include "vlrnassetapi/AssetInterfaces.h"

namespace zorconvert {

using namespace zorsdk_cm_infra;

using conventions::IsUpgradedObject;
using conventions::PhotometricKind;
using conventions::PortalClassId;

KZorDocument* FindLegacyLibrary(const KZorScene& scene) {
    std::vector<KZorDocument*> documents;
    scene.GetReferencedDocuments(documents);
    for (KZorDocument* document : documents)
        if (document && KString(document->GetName()) == conventions::kLibraryDocumentName)
            return document;
    return nullptr;
}

std::string GetDocumentFileName(const KZorDocument& document) {
    const KZorDocumentInfo* info = document.GetDocumentInfo();
    if (!info) return "";
    zorURI uri;
    if (!info->GetUrlProperty().Get(&uri, eZorURI)) return "";
    return uri.ConvertToFileName().Str();
}

bool IsLegacyObjectClass(const KZorObject& object) {
    for (const kZorClassId& id : conventions::GetLegacyObjectClassIds())
        if (object.Is(id)) return true;
    return false;
}

std::string GetDefinitionNameForLegacyName(const std::string& name) {
    return conventions::IsLegacyBitmapName(name) ? conventions::kUnifiedBitmapDefinition : name;
}

std::vector<LegacyObject> CollectLegacyObjects(const KZorScene& scene, bool replacePhongLambert) {
    std::vector<LegacyObject> objects;
    const KZorDocument* library = FindLegacyLibrary(scene);
    if (!library) return objects;
    std::set<const KZorObject*> seen;
    for (int i = 0; i < library->GetSrcObjectCount(); ++i) {
        KZorObject* object = library->GetSrcObject(i);
        if (!object || !IsLegacyObjectClass(*object) || IsUpgradedObject(*object) ||
            !seen.insert(object).second)
            continue;
        objects.push_back(LegacyObject{object, library, object->GetName(), false, true});
    }
    for (int i = 0; i < scene.GetSrcObjectCount(); ++i) {
        KZorObject* object = scene.GetSrcObject(i);
        if (!object || !IsLegacyObjectClass(*object) || seen.count(object) ||
            IsUpgradedObject(*object))
            continue;
        const KZorObject* referred = object->GetReferenceTo();
        if (referred && referred->GetDocument() == library) {
            seen.insert(object);
            objects.push_back(
                LegacyObject{object, &scene, referred->GetName(), IsPhongOrLambert(*object), true});
        } else if (IsPhongOrLambert(*object)) {
            seen.insert(object);
            objects.push_back(
                LegacyObject{object, &scene, object->GetName(), true, replacePhongLambert});
        }
    }
    return objects;
}

std::string GetPhotometricKind(const KZorObject& object) {
    for (const PhotometricKind& kind : conventions::kPhotometricKinds)
        if (object.FindPropertyHierarchical(kind.marker, true).IsValid()) return kind.kind;
    return "";
}

bool IsDaylightPortal(const KZorObject& object) {
    for (const PortalClassId& id : conventions::kDaylightPortalClassIds) {
        const KZorProperty property = object.FindPropertyHierarchical(id.path, true);
        int value = 0;
        if (!property.IsValid() || !property.Get(&value, eZorInt) || value != id.value)
            return false;
    }
    return true;
}

bool IsDaylightSystem(const KZorObject& object) {
    return KString(object.GetName()).Lower().Find(conventions::kDaylightSystemNamePart) >= 0;
}

std::vector<OrrinElement> CollectOrrinElements(const KZorScene& scene) {
    std::vector<OrrinElement> elements;
    KZorNode* root = scene.GetRootNode();
    if (!root) return elements;
    std::set<const KZorObject*> visited;
    std::vector<KZorObject*> pending{root};
    // Depth first in source-object order, as the light converter walks.
    while (!pending.empty()) {
        KZorObject* element = pending.back();
        pending.pop_back();
        if (!visited.insert(element).second) continue;
        if (dynamic_cast<velorin::platform::assets::IAssetInstance*>(element)) continue;
        if (element->Is(KZorLight::ClassId)) {
            KZorNode* node = static_cast<KZorNodeAttribute*>(element)->GetNode();
            std::string kind = GetPhotometricKind(*element);
            if (kind.empty() && node) kind = GetPhotometricKind(*node);
            if (!kind.empty())
                elements.push_back(
                    OrrinElement{OrrinElement::Kind::PhotometricLight, element, node, kind});
            else if (IsDaylightPortal(*element) || (node && IsDaylightPortal(*node)))
                elements.push_back(
                    OrrinElement{OrrinElement::Kind::DaylightPortal, element, node, ""});
        } else if (IsDaylightSystem(*element)) {
            elements.push_back(
                OrrinElement{OrrinElement::Kind::DaylightSystem, element, nullptr, ""});
        }
        if (IsDaylightSystem(*element)) continue;
        for (int i = element->GetSrcObjectCount() - 1; i >= 0; --i)
            if (KZorObject* source = element->GetSrcObject(i)) pending.push_back(source);
    }
    return elements;
}

KZorObject* FindExposureControl(const KZorScene& scene) {
    return scene.GetRootProperty().GetSrcObjectCount(KZorExposureControl::ClassId) > 0
               ? scene.GetRootProperty().GetSrcObject(KZorExposureControl::ClassId, 0)
               : nullptr;
}

KZorObject* FindToneMapper(const KZorScene& scene) {
    const kZorClassId toneMapper =
        scene.GetZorSdkManager()->FindClass(conventions::kToneMapperClassName);
    if (!toneMapper.IsValid() || scene.GetSrcObjectCount(toneMapper) == 0) return nullptr;
    return scene.GetSrcObject(toneMapper, 0);
}

}  // namespace zorconvert
