#include "SceneConventions.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

#include "AddressMap.h"
#include "vlrnassetapi/AssetInterfaces.h"

namespace zorconvert {

using namespace zorsdk_cm_infra;

using conventions::IsUpgradedObject;
using conventions::PhotometricKind;
using conventions::PortalClassId;

KZorDocument* FindLegacyLibrary(const KZorScene& scene) {
    // The members in order, up to the first that refers into a document of that name: the
    // documents referred to are few, so each is asked for its name once.
    std::vector<const KZorDocument*> others;
    const int members = scene.GetSrcObjectCount();
    for (int i = 0; i < members; ++i) {
        const KZorObject* member = scene.GetSrcObject(i);
        const KZorObject* referred = member ? member->GetReferenceTo() : nullptr;
        KZorDocument* holder = referred ? referred->GetDocument() : nullptr;
        if (!holder || holder == &scene ||
            std::find(others.begin(), others.end(), holder) != others.end())
            continue;
        if (KString(holder->GetName()) == conventions::kLibraryDocumentName) return holder;
        others.push_back(holder);
    }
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

std::string_view GetDefinitionNameForLegacyName(std::string_view name) {
    return conventions::IsLegacyBitmapName(name) ? conventions::kUnifiedBitmapDefinition : name;
}

namespace {

/// What a class says of its objects for the upgrade, asked once per class: a scene has few
/// classes and many objects of each.
class LegacyClasses {
public:
    struct Kind {
        bool legacy = false;
        bool phongOrLambert = false;
    };
    Kind Of(const KZorObject& object) {
        const kZorClassId classId = object.GetRuntimeClassId();
        for (const auto& [known, kind] : mKnown)
            if (known == classId) return kind;
        mKnown.emplace_back(classId, Kind{IsLegacyObjectClass(object), IsPhongOrLambert(object)});
        return mKnown.back().second;
    }

private:
    std::vector<std::pair<kZorClassId, Kind>> mKnown;
};

/// Whether the objects that scene members refer to lie in the library document: many members
/// refer to the same few objects, so each is asked for its document once.
class LibraryReferences {
public:
    explicit LibraryReferences(const KZorDocument& library) : mLibrary(&library) {}
    bool IsInLibrary(const KZorObject& referred) {
        const auto [inLibrary, isNew] = mKnown.Insert(&referred);
        if (isNew) *inLibrary = referred.GetDocument() == mLibrary;
        return *inLibrary;
    }

private:
    const KZorDocument* mLibrary;
    AddressMap<bool> mKnown;
};

}  // namespace

std::vector<LegacyObject> CollectLegacyObjects(const KZorScene& scene, bool replacePhongLambert) {
    return CollectLegacyObjects(scene, FindLegacyLibrary(scene), replacePhongLambert);
}

std::vector<LegacyObject> CollectLegacyObjects(const KZorScene& scene, const KZorDocument* library,
                                               bool replacePhongLambert) {
    std::vector<LegacyObject> objects;
    if (library)
        objects.reserve(static_cast<std::size_t>(library->GetSrcObjectCount()) +
                        static_cast<std::size_t>(scene.GetSrcObjectCount()));
    ForEachLegacyObject(scene, library, replacePhongLambert,
                        [&](const LegacyObject& object) { objects.push_back(object); });
    return objects;
}

void ForEachLegacyObject(const KZorScene& scene, const KZorDocument* library,
                         bool replacePhongLambert,
                         const std::function<void(const LegacyObject&)>& visit) {
    if (!library) return;
    LegacyClasses classes;
    // A document lists each member once, so an object is met twice only when it is a member of
    // both documents; the library's entry is the one kept.
    AddressSet inLibrary;
    for (int i = 0; i < library->GetSrcObjectCount(); ++i) {
        KZorObject* object = library->GetSrcObject(i);
        if (!object || !classes.Of(*object).legacy || IsUpgradedObject(*object) ||
            !inLibrary.Insert(object))
            continue;
        visit(LegacyObject{object, library, object->GetName(), false, true});
    }
    LibraryReferences references(*library);
    for (int i = 0; i < scene.GetSrcObjectCount(); ++i) {
        KZorObject* object = scene.GetSrcObject(i);
        if (!object) continue;
        const LegacyClasses::Kind kind = classes.Of(*object);
        if (!kind.legacy) continue;
        // Either it refers into the library, or it is a Phong or Lambert material of the
        // scene's own; the cheaper tests first, the property look-up last.
        const KZorObject* referred = object->GetReferenceTo();
        const bool toLibrary = referred && references.IsInLibrary(*referred);
        if ((!toLibrary && !kind.phongOrLambert) || IsUpgradedObject(*object) ||
            (!inLibrary.IsEmpty() && inLibrary.Contains(object)))
            continue;
        visit(toLibrary
                  ? LegacyObject{object, &scene, referred->GetName(), kind.phongOrLambert, true}
                  : LegacyObject{object, &scene, object->GetName(), true, replacePhongLambert});
    }
}

std::string_view GetPhotometricKind(const KZorObject& object) {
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
    // ASCII letters without case, as KString::Lower folds them; the part is in lower case.
    const std::string_view name = object.GetName();
    const std::string_view part = conventions::kDaylightSystemNamePart;
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return std::search(name.begin(), name.end(), part.begin(), part.end(),
                       [&](char a, char b) { return lower(a) == b; }) != name.end();
}

namespace {

/// The Orrin element a light is, when it is one: markers on the light or else on its node.
void AddLightElement(std::vector<OrrinElement>& elements, KZorObject* light) {
    KZorNode* node = static_cast<KZorNodeAttribute*>(light)->GetNode();
    std::string_view kind = GetPhotometricKind(*light);
    if (kind.empty() && node) kind = GetPhotometricKind(*node);
    if (!kind.empty())
        elements.push_back(OrrinElement{OrrinElement::Kind::PhotometricLight, light, node, kind});
    else if (IsDaylightPortal(*light) || (node && IsDaylightPortal(*node)))
        elements.push_back(OrrinElement{OrrinElement::Kind::DaylightPortal, light, node, ""});
}

/// Whether the walk from the root could meet an Orrin element, that is, a light or an object
/// named like a daylight system. While no connection of the manager's objects leads elsewhere,
/// the walk meets only the manager's objects (or the root alone), and a look at each of them in
/// the manager's order answers without the walk and its set of the objects met.
bool MayHoldOrrinElements(const KZorScene& scene, const KZorNode& root) {
    const KZorSdkManager* manager = scene.GetZorSdkManager();
    if (!manager || root.GetZorSdkManager() != manager || manager->GetOutsideConnectionCount() > 0)
        return true;
    const auto isCandidate = [](const KZorObject& object) {
        return object.Is(KZorLight::ClassId) || IsDaylightSystem(object);
    };
    if (isCandidate(root)) return true;
    for (int i = 0; i < manager->GetObjectCount(); ++i)
        if (isCandidate(*manager->GetObject(i))) return true;
    return false;
}

}  // namespace

std::vector<OrrinElement> CollectOrrinElements(const KZorScene& scene) {
    std::vector<OrrinElement> elements;
    KZorNode* root = scene.GetRootNode();
    if (!root || !MayHoldOrrinElements(scene, *root)) return elements;
    const KZorSdkManager* manager = scene.GetZorSdkManager();
    AddressSet visited(manager ? static_cast<std::size_t>(manager->GetObjectCount()) : 0);
    // Whether objects of a dynamic type are asset instances: the cross cast's answer depends on
    // the type alone, and a scene holds objects of a few types.
    std::vector<std::pair<const std::type_info*, bool>> instanceTypes;
    const auto isAssetInstance = [&](KZorObject& object) {
        const std::type_info* type = &typeid(object);
        for (const auto& [known, isInstance] : instanceTypes)
            if (known == type) return isInstance;
        const bool isInstance =
            dynamic_cast<velorin::platform::assets::IAssetInstance*>(&object) != nullptr;
        instanceTypes.emplace_back(type, isInstance);
        return isInstance;
    };
    std::vector<KZorObject*> pending{root};
    // Depth first in source-object order, as the light converter walks.
    while (!pending.empty()) {
        KZorObject* element = pending.back();
        pending.pop_back();
        if (!visited.Insert(element)) continue;
        if (isAssetInstance(*element)) continue;
        const bool daylightSystem = IsDaylightSystem(*element);
        if (element->Is(KZorLight::ClassId))
            AddLightElement(elements, element);
        else if (daylightSystem)
            elements.push_back(
                OrrinElement{OrrinElement::Kind::DaylightSystem, element, nullptr, ""});
        if (daylightSystem) continue;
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
