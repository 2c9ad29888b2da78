#pragma once

#include <memory>
#include <vector>

#include "zorsdk/Export.h"
#include "zorsdk/KZorLayer.h"
#include "zorsdk/KZorObject.h"

namespace zorsdk_cm_infra {

class KZorLight;
class KZorMesh;
class KZorNodeAttribute;
class KZorNull;
class KZorSurfaceMaterial;

/// A node of the scene graph. Its child nodes, its attribute and its materials are its source
/// objects (in connection order); its parent is its first destination object that is a node.
class ZORSDK_API KZorNode : public KZorObject {
    ZORSDK_OBJECT_DECLARE(KZorNode, KZorObject)

public:
    /// Makes child a child of this node, taking it from its previous parent. False for null or
    /// the node itself; true when it is a child already.
    bool AddChild(KZorNode* child);
    /// False when child is null or not a child of this node.
    bool RemoveChild(KZorNode* child);
    /// Child nodes; with recursive true, all descendants.
    int GetChildCount(bool recursive = false) const;
    /// The index-th child node (not recursive), or null.
    KZorNode* GetChild(int index) const;
    /// The parent node, or null for a node without one.
    KZorNode* GetParent() const;

    /// The first source object that is a node attribute, or null.
    KZorNodeAttribute* GetNodeAttribute() const;
    /// Disconnects the current attribute (if any) and connects the new one (if not null).
    /// Returns the previous attribute.
    KZorNodeAttribute* SetNodeAttribute(KZorNodeAttribute* attribute);
    /// The attribute when it is of that class, else null.
    KZorLight* GetLight() const;
    KZorNull* GetNull() const;
    KZorMesh* GetMesh() const;

    /// Appends a material (source object of class KZorSurfaceMaterial); returns its index, or -1.
    int AddMaterial(KZorSurfaceMaterial* material);
    /// The materials in connection order; GetMaterial is null out of range.
    int GetMaterialCount() const;
    KZorSurfaceMaterial* GetMaterial(int index) const;
    /// False when material is null or not one of the node's materials.
    bool RemoveMaterial(KZorSurfaceMaterial* material);
    /// Disconnects every material; the materials stay alive.
    void RemoveAllMaterials();
    /// Makes the node's materials those given, in that order (null ones left out): what
    /// RemoveAllMaterials and then AddMaterial of each do, without counting after every step.
    void SetMaterials(const std::vector<KZorSurfaceMaterial*>& materials);
    /// What SetMaterials does with the node's materials, material replaced by replacement (null
    /// leaves it out). While nothing else has changed the materials' connections since the last
    /// SetMaterials, that is one connection moved, whatever the number of materials.
    void ReplaceMaterial(KZorSurfaceMaterial* material, KZorSurfaceMaterial* replacement);
};

/// What a node carries: a light, a null, a geometry.
class ZORSDK_API KZorNodeAttribute : public KZorObject {
    ZORSDK_OBJECT_DECLARE(KZorNodeAttribute, KZorObject)

public:
    /// The nodes that carry this attribute (its destination objects that are nodes).
    int GetNodeCount() const;
    /// The index-th destination object that is a node, or null.
    KZorNode* GetNode(int index = 0) const;
};

/// An empty node attribute: the node is only a place in the hierarchy.
class ZORSDK_API KZorNull : public KZorNodeAttribute {
    ZORSDK_OBJECT_DECLARE(KZorNull, KZorNodeAttribute)
};

/// A light; its settings are dynamic properties.
class ZORSDK_API KZorLight : public KZorNodeAttribute {
    ZORSDK_OBJECT_DECLARE(KZorLight, KZorNodeAttribute)
};

/// A node attribute with layers; owns its layers and layer elements. Created without layers.
class ZORSDK_API KZorLayerContainer : public KZorNodeAttribute {
    ZORSDK_OBJECT_DECLARE(KZorLayerContainer, KZorNodeAttribute)

public:
    /// Frees the layers and the layer elements made for the container.
    ~KZorLayerContainer() override;
    /// Copies the layers and their elements as well.
    void Construct(const KZorObject* source) override;

    /// Appends a layer; returns its index.
    int CreateLayer();
    int GetLayerCount() const;
    /// Null when out of range.
    KZorLayer* GetLayer(int index);
    const KZorLayer* GetLayer(int index) const;

    /// Internal: the container keeps the elements made for it (KZorLayerElementMaterial::Create)
    /// and gives back the adopted one.
    KZorLayerElementMaterial* AdoptLayerElement(std::unique_ptr<KZorLayerElementMaterial> element);
    /// The elements made for the container, in creation order; null out of range.
    int GetLayerElementCount() const;
    KZorLayerElementMaterial* GetLayerElement(int index) const;

private:
    std::vector<std::unique_ptr<KZorLayer>> mLayers;
    std::vector<std::unique_ptr<KZorLayerElementMaterial>> mElements;
};

/// A geometry, whose layers say which materials its parts use.
class ZORSDK_API KZorGeometry : public KZorLayerContainer {
    ZORSDK_OBJECT_DECLARE(KZorGeometry, KZorLayerContainer)
};

/// A polygon mesh.
class ZORSDK_API KZorMesh : public KZorGeometry {
    ZORSDK_OBJECT_DECLARE(KZorMesh, KZorGeometry)
};

}  // namespace zorsdk_cm_infra
