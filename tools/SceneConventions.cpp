#include "SceneConventions.h"

#include <algorithm>
#include <cstdint>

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

/// Objects met on a walk: open addressing over one array, where a tree set would cost a node
/// per object of the scene.
class VisitedObjects {
public:
    explicit VisitedObjects(std::size_t expected = 0) {
        std::size_t slots = 64;
        while (slots < expected * 2) slots *= 2;
        mSlots.assign(slots, nullptr);
    }
    /// True when the object was not met before.
    bool Insert(const KZorObject* object) {
        if ((mCount + 1) * 2 > mSlots.size()) Grow();
        if (!Place(mSlots, object)) return false;
        ++mCount;
        return true;
    }

private:
    static bool Place(std::vector<const KZorObject*>& slots, const KZorObject* object) {
        const std::size_t mask = slots.size() - 1;
        // Fibonacci hashing of the address: which slot an object lands in changes only the
        // speed, never what the walk finds.
        std::size_t slot =
            static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(object) >> 4) *
                                         UINT64_C(0x9E3779B97F4A7C15) >>
                                     20) &
            mask;
        while (slots[slot]) {
            if (slots[slot] == object) return false;
            slot = (slot + 1) & mask;
        }
        slots[slot] = object;
        return true;
    }
    void Grow() {
        std::vector<const KZorObject*> larger(mSlots.size() * 2, nullptr);
        for (const KZorObject* object : mSlots)
            if (object) Place(larger, object);
        mSlots.swap(larger);
    }
    std::vector<const KZorObject*> mSlots;  // a power of two of them, at most half in use
    std::size_t mCount = 0;
};

/// Keeps the first of the entries that name the same object, in their order.
void RemoveLaterDuplicates(std::vector<LegacyObject>& objects) {
    VisitedObjects seen(objects.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (seen.Insert(objects[i].object)) objects[kept++] = objects[i];
    objects.resize(kept);
}

/// The scene's legacy object, when the object is one: it refers into the library, or it is a
/// Phong or Lambert material of the scene's own.
bool AddSceneLegacyObject(std::vector<LegacyObject>& objects, KZorObject& object,
                          const KZorScene& scene, const KZorDocument& library,
                          bool replacePhongLambert) {
    const KZorObject* referred = object.GetReferenceTo();
    if (referred && referred->GetDocument() == &library) {
        objects.push_back(
            LegacyObject{&object, &scene, referred->GetName(), IsPhongOrLambert(object), true});
        return true;
    }
    if (!IsPhongOrLambert(object)) return false;
    objects.push_back(LegacyObject{&object, &scene, object.GetName(), true, replacePhongLambert});
    return true;
}

/// Whether objects are of a legacy class, asked once per class: a scene has few classes and
/// many objects of each.
class LegacyClasses {
public:
    bool MayBeLegacy(const KZorObject* object) {
        return object && IsLegacy(*object) && !IsUpgradedObject(*object);
    }

private:
    bool IsLegacy(const KZorObject& object) {
        const kZorClassId classId = object.GetRuntimeClassId();
        for (const auto& [known, legacy] : mKnown)
            if (known == classId) return legacy;
        mKnown.emplace_back(classId, IsLegacyObjectClass(object));
        return mKnown.back().second;
    }
    std::vector<std::pair<kZorClassId, bool>> mKnown;
};

}  // namespace

std::vector<LegacyObject> CollectLegacyObjects(const KZorScene& scene, bool replacePhongLambert) {
    return CollectLegacyObjects(scene, FindLegacyLibrary(scene), replacePhongLambert);
}

std::vector<LegacyObject> CollectLegacyObjects(const KZorScene& scene, const KZorDocument* library,
                                               bool replacePhongLambert) {
    std::vector<LegacyObject> objects;
    if (!library) return objects;
    objects.reserve(static_cast<std::size_t>(library->GetSrcObjectCount()) +
                    static_cast<std::size_t>(scene.GetSrcObjectCount()));
    LegacyClasses classes;
    for (int i = 0; i < library->GetSrcObjectCount(); ++i) {
        KZorObject* object = library->GetSrcObject(i);
        if (classes.MayBeLegacy(object))
            objects.push_back(LegacyObject{object, library, object->GetName(), false, true});
    }
    for (int i = 0; i < scene.GetSrcObjectCount(); ++i) {
        KZorObject* object = scene.GetSrcObject(i);
        if (classes.MayBeLegacy(object))
            AddSceneLegacyObject(objects, *object, scene, *library, replacePhongLambert);
    }
    RemoveLaterDuplicates(objects);
    return objects;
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

}  // namespace

std::vector<OrrinElement> CollectOrrinElements(const KZorScene& scene) {
    std::vector<OrrinElement> elements;
    KZorNode* root = scene.GetRootNode();
    if (!root) return elements;
    VisitedObjects visited;
    std::vector<KZorObject*> pending{root};
    // Depth first in source-object order, as the light converter walks.
    while (!pending.empty()) {
        KZorObject* element = pending.back();
        pending.pop_back();
        if (!visited.Insert(element)) continue;
        if (dynamic_cast<velorin::platform::assets::IAssetInstance*>(element)) continue;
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
