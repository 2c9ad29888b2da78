// CopyConnections and BindMaterialToNode: the new object takes the legacy
// object's place in the scene graph.

#include <array>
#include <cstddef>
#include <vector>

#include "material_upgrade/MaterialUpgrade.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters::material_upgrade {

using namespace zorsdk_cm_infra;  // NOLINT(google-build-using-namespace): source file only

namespace {

// The material layer element of a rebound node: all of the geometry uses the node's first
// material.
constexpr auto kMaterialMappingMode = KZorLayerElement::eAllSame;          // 5
constexpr auto kMaterialReferenceMode = KZorLayerElement::eIndexToDirect;  // 2
constexpr int kFirstMaterialIndex = 0;

// The SDK renumbers connection indices on every connect and disconnect, so each enumeration is
// copied out in full before anything changes. An object has few connections of each kind: up to
// kInline of them are kept without an allocation.
template <class T>
class Snapshot {
public:
    /// The items at(0) to at(count - 1) that keep(item) accepts, in that order.
    template <class At, class Keep>
    Snapshot(int count, At at, Keep keep) {
        const auto size = static_cast<std::size_t>(count > 0 ? count : 0);
        T* out = mInline.data();
        if (size > kInline) {
            mMore.resize(size);
            out = mMore.data();
        }
        mBegin = out;
        for (int i = 0; i < count; ++i) {
            T item = at(i);
            if (keep(item)) *out++ = item;
        }
        mEnd = out;
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    const T* begin() const { return mBegin; }
    const T* end() const { return mEnd; }

private:
    static constexpr std::size_t kInline = 8;
    std::array<T, kInline> mInline{};
    std::vector<T> mMore;
    const T* mBegin = nullptr;
    const T* mEnd = nullptr;
};

const auto kNotNull = [](const KZorObject* object) { return object != nullptr; };
const auto kValid = [](const KZorProperty& property) { return property.IsValid(); };

}  // namespace

void CopyConnections(KZorObject* newObject, KZorObject* legacyObject) {
    if (!newObject || !legacyObject) return;

    KZorProperty legacyRoot = legacyObject->GetRootProperty();
    KZorProperty newRoot = newObject->GetRootProperty();
    const Snapshot<KZorObject*> srcObjects(
        legacyRoot.GetSrcObjectCount(), [&](int i) { return legacyRoot.GetSrcObject(i); },
        kNotNull);
    const Snapshot<KZorObject*> dstObjects(
        legacyRoot.GetDstObjectCount(), [&](int i) { return legacyRoot.GetDstObject(i); },
        kNotNull);
    const Snapshot<KZorProperty> srcProperties(
        legacyObject->GetSrcPropertyCount(), [&](int i) { return legacyObject->GetSrcProperty(i); },
        kValid);
    const Snapshot<KZorProperty> dstProperties(
        legacyObject->GetDstPropertyCount(), [&](int i) { return legacyObject->GetDstProperty(i); },
        kValid);

    for (const KZorProperty& property : srcProperties) {
        newObject->ConnectSrcProperty(property);
        legacyObject->DisconnectSrcProperty(property);
    }
    for (const KZorProperty& property : dstProperties) {
        newObject->ConnectDstProperty(property);
        legacyObject->DisconnectDstProperty(property);
    }
    for (KZorObject* object : srcObjects) {
        newObject->ConnectSrcObject(object, eZorConnectionNone);
        legacyRoot.DisconnectSrcObject(object);
    }
    for (KZorObject* object : dstObjects) {
        if (object->Is(KZorNode::ClassId)) {
            // The legacy object's own link to the node goes when it is destroyed.
            BindMaterialToNode(newObject, object, legacyObject);
        } else {
            newRoot.ConnectDstObject(object, eZorConnectionNone);
            legacyRoot.DisconnectDstObject(object);
        }
    }

    if (newObject->Is(KZorLight::ClassId) && legacyObject->Is(KZorNodeAttribute::ClassId)) {
        auto* legacyAttribute = dynamic_cast<KZorNodeAttribute*>(legacyObject);
        if (KZorNode* node = legacyAttribute ? legacyAttribute->GetNode(0) : nullptr) {
            node->SetNodeAttribute(dynamic_cast<KZorNodeAttribute*>(newObject));
        }
    }
}

void BindMaterialToNode(KZorObject* newObject, KZorObject* nodeObject, KZorObject* legacyObject) {
    if (!newObject || !nodeObject || !legacyObject || !nodeObject->Is(KZorNode::ClassId)) return;
    auto* node = dynamic_cast<KZorNode*>(nodeObject);
    if (!node) return;

    auto* newMaterial = dynamic_cast<KZorSurfaceMaterial*>(newObject);
    // The legacy material among the node's materials: the usual case, in which the new one
    // takes its place without the whole list being built again for each material replaced.
    KZorSurfaceMaterial* legacyMaterial =
        legacyObject->Is(KZorSurfaceMaterial::ClassId) && node->IsConnectedSrcObject(legacyObject)
            ? static_cast<KZorSurfaceMaterial*>(legacyObject)
            : nullptr;

    // Otherwise built for every node that has a material, so that a single material other than
    // the legacy one is kept as well. The node's materials are its sources of the material
    // class, in their order: one pass over the sources finds them all (asking for the i-th
    // material walks them again each time).
    std::vector<KZorSurfaceMaterial*> materials;
    if (!legacyMaterial) {
        const int sourceCount = node->GetSrcObjectCount();
        materials.reserve(static_cast<std::size_t>(sourceCount));
        for (int i = 0; i < sourceCount; ++i) {
            KZorObject* source = node->GetSrcObject(i);
            if (source && source->Is(KZorSurfaceMaterial::ClassId))
                materials.push_back(static_cast<KZorSurfaceMaterial*>(source));
        }
    }

    KZorNodeAttribute* attribute = node->GetNodeAttribute();
    if (!attribute || !attribute->Is(KZorLayerContainer::ClassId)) return;
    auto* container = dynamic_cast<KZorLayerContainer*>(attribute);
    // Without a layer 0 there is no material element to reset: the node stays as it is.
    KZorLayer* layer = container ? container->GetLayer(0) : nullptr;
    if (!layer) return;

    KZorLayerElementMaterial* element = layer->GetMaterials();
    if (element) {
        element->Clear();
    } else {
        element = KZorLayerElementMaterial::Create(container, "");
        if (!element) return;
        layer->SetMaterials(element);
    }

    element->SetMappingMode(kMaterialMappingMode);
    element->SetReferenceMode(kMaterialReferenceMode);
    KZorLayerElementArray& indices = element->GetIndexArray();
    indices.SetCount(1);
    indices.SetAt(0, &kFirstMaterialIndex, eZorInt);

    // The node's sources are re-made in order, since other sources may sit between its
    // materials.
    if (legacyMaterial) {
        node->ReplaceMaterial(legacyMaterial, newMaterial);
        return;
    }
    if (materials.empty()) materials.push_back(newMaterial);
    node->SetMaterials(materials);
}

}  // namespace vlrnasset_converters::material_upgrade
