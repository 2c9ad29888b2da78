// CopyConnections and BindMaterialToNode: the new object takes the legacy
// object's place in the scene graph.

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
// copied out in full before anything changes.
std::vector<KZorObject*> SnapshotSrcObjects(const KZorProperty& root) {
    std::vector<KZorObject*> objects;
    const int count = root.GetSrcObjectCount();
    objects.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (KZorObject* object = root.GetSrcObject(i)) objects.push_back(object);
    }
    return objects;
}

std::vector<KZorObject*> SnapshotDstObjects(const KZorProperty& root) {
    std::vector<KZorObject*> objects;
    const int count = root.GetDstObjectCount();
    objects.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (KZorObject* object = root.GetDstObject(i)) objects.push_back(object);
    }
    return objects;
}

std::vector<KZorProperty> SnapshotSrcProperties(const KZorObject& object) {
    std::vector<KZorProperty> properties;
    const int count = object.GetSrcPropertyCount();
    properties.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const KZorProperty property = object.GetSrcProperty(i);
        if (property.IsValid()) properties.push_back(property);
    }
    return properties;
}

std::vector<KZorProperty> SnapshotDstProperties(const KZorObject& object) {
    std::vector<KZorProperty> properties;
    const int count = object.GetDstPropertyCount();
    properties.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const KZorProperty property = object.GetDstProperty(i);
        if (property.IsValid()) properties.push_back(property);
    }
    return properties;
}

}  // namespace

void CopyConnections(KZorObject* newObject, KZorObject* legacyObject) {
    if (!newObject || !legacyObject) return;

    KZorProperty legacyRoot = legacyObject->GetRootProperty();
    KZorProperty newRoot = newObject->GetRootProperty();
    const std::vector<KZorObject*> srcObjects = SnapshotSrcObjects(legacyRoot);
    const std::vector<KZorObject*> dstObjects = SnapshotDstObjects(legacyRoot);
    const std::vector<KZorProperty> srcProperties = SnapshotSrcProperties(*legacyObject);
    const std::vector<KZorProperty> dstProperties = SnapshotDstProperties(*legacyObject);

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

    // Built for every node that has a material, so that a single material other than the
    // legacy one is kept as well.
    std::vector<KZorSurfaceMaterial*> materials;
    const int materialCount = node->GetMaterialCount();
    materials.reserve(static_cast<std::size_t>(materialCount));
    for (int i = 0; i < materialCount; ++i) {
        KZorSurfaceMaterial* material = node->GetMaterial(i);
        materials.push_back(static_cast<KZorObject*>(material) == legacyObject ? newMaterial
                                                                               : material);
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
    if (materials.empty()) materials.push_back(newMaterial);
    node->SetMaterials(materials);
}

}  // namespace vlrnasset_converters::material_upgrade
