/*
 * Builds the scene hierarchy on top of the objects' connections: a node's children, its attribute
 * and its materials are all source objects of the node, told apart by the class id passed to each
 * look-up. Parents, and the nodes of an attribute, are read from the other end as destination
 * objects, so none of these links is kept in a field of its own. Layers and layer elements work
 * differently: their container owns them directly, and a layer only points at an element of that
 * container. The material setters also leave a mark on the node's source edge list, which lets a
 * later single replacement avoid rebuilding the list.
 */
#include <unordered_set>
#include <vector>

#include "SdkInternal.h"

namespace zorsdk_cm_infra {

// ---------------------------------------------------------------------------------------------
// KZorNode

KZorNode::KZorNode(KZorSdkManager& manager, const char* name) : ParentClass(manager, name) {}

// Gives true without touching the connections when the child is already here, so its place among
// the children stays. Null and the node itself are refused.
bool KZorNode::AddChild(KZorNode* child) {
    if (child == nullptr || child == this) return false;
    KZorNode* parent = child->GetParent();
    if (parent == this) return true;
    // The old parent lets go first: GetParent reads only the first node destination, so a child
    // held by two nodes would report just one of them.
    if (parent) parent->DisconnectSrcObject(child);
    return ConnectSrcObject(child);
}

bool KZorNode::RemoveChild(KZorNode* child) {
    return child != nullptr && DisconnectSrcObject(child);
}

// Without recursion this is the number of direct children; with it, every distinct node reachable
// below this one. For a node with children B and C, where C also hangs under B, the recursive
// count is 2.
int KZorNode::GetChildCount(bool recursive) const {
    const int count = GetSrcObjectCount(KZorNode::ClassId);
    if (!recursive) return count;
    // A stack of its own, so that a hierarchy of any depth is counted in constant native stack;
    // a node reached twice (a cycle made through plain connections) is counted once.
    int total = 0;
    std::vector<const KZorNode*> pending{this};
    // Seeded with the starting node, so a cycle leading back to it does not count it as its own
    // descendant.
    std::unordered_set<const KZorNode*> seen{this};
    while (!pending.empty()) {
        const KZorNode* node = pending.back();
        pending.pop_back();
        const int children = node->GetSrcObjectCount(KZorNode::ClassId);
        for (int i = 0; i < children; ++i) {
            const KZorNode* child = node->GetChild(i);
            if (!seen.insert(child).second) continue;
            ++total;
            pending.push_back(child);
        }
    }
    return total;
}

KZorNode* KZorNode::GetChild(int index) const {
    return static_cast<KZorNode*>(GetSrcObject(KZorNode::ClassId, index));
}

KZorNode* KZorNode::GetParent() const {
    return static_cast<KZorNode*>(GetDstObject(KZorNode::ClassId, 0));
}

KZorNodeAttribute* KZorNode::GetNodeAttribute() const {
    return static_cast<KZorNodeAttribute*>(GetSrcObject(KZorNodeAttribute::ClassId, 0));
}

// Returns the attribute the node had before, or null; passing null just detaches. When the given
// attribute is already the first one, nothing is changed.
KZorNodeAttribute* KZorNode::SetNodeAttribute(KZorNodeAttribute* attribute) {
    KZorNodeAttribute* previous = GetNodeAttribute();
    if (previous == attribute) return previous;
    // Plain connections can attach more than one attribute, so this repeats until none is found. A
    // leftover would stay in front of the new one, and GetNodeAttribute reads index 0.
    for (KZorNodeAttribute* current = previous; current != nullptr; current = GetNodeAttribute())
        DisconnectSrcObject(current);
    if (attribute) ConnectSrcObject(attribute);
    return previous;
}

// Null both when the node has no attribute and when its attribute is of another class, so the
// static_cast is reached only after the class check.
KZorLight* KZorNode::GetLight() const {
    KZorNodeAttribute* attribute = GetNodeAttribute();
    return attribute && attribute->Is(KZorLight::ClassId) ? static_cast<KZorLight*>(attribute)
                                                          : nullptr;
}

KZorNull* KZorNode::GetNull() const {
    KZorNodeAttribute* attribute = GetNodeAttribute();
    return attribute && attribute->Is(KZorNull::ClassId) ? static_cast<KZorNull*>(attribute)
                                                         : nullptr;
}

KZorMesh* KZorNode::GetMesh() const {
    KZorNodeAttribute* attribute = GetNodeAttribute();
    return attribute && attribute->Is(KZorMesh::ClassId) ? static_cast<KZorMesh*>(attribute)
                                                         : nullptr;
}

// Returns the material's index among the node's materials, not among all its sources, or -1 on
// failure. Adding a connected material again makes no second connection and gives its existing
// index.
int KZorNode::AddMaterial(KZorSurfaceMaterial* material) {
    if (material == nullptr) return -1;
    if (!IsConnectedSrcObject(material)) {
        if (!ConnectSrcObject(material)) return -1;
        // A new connection goes last, so with two materials already there the third gets index 2.
        return GetMaterialCount() - 1;
    }
    const int count = GetMaterialCount();
    for (int i = 0; i < count; ++i)
        if (GetMaterial(i) == material) return i;
    return -1;
}

int KZorNode::GetMaterialCount() const {
    return GetSrcObjectCount(KZorSurfaceMaterial::ClassId);
}

KZorSurfaceMaterial* KZorNode::GetMaterial(int index) const {
    return static_cast<KZorSurfaceMaterial*>(GetSrcObject(KZorSurfaceMaterial::ClassId, index));
}

bool KZorNode::RemoveMaterial(KZorSurfaceMaterial* material) {
    return material != nullptr && material->Is(KZorSurfaceMaterial::ClassId) &&
           DisconnectSrcObject(material);
}

void KZorNode::RemoveAllMaterials() {
    // Runs from the end because each removal moves the later materials down by one; going upwards
    // would skip every second one.
    for (int i = GetMaterialCount() - 1; i >= 0; --i) DisconnectSrcObject(GetMaterial(i));
}

// Replaces the whole list in the given order. Nulls and repeats are dropped, so A, null, A, B
// leaves A at index 0 and B at index 1.
void KZorNode::SetMaterials(const std::vector<KZorSurfaceMaterial*>& materials) {
    // Read in one pass while the list stands, then disconnected last first as RemoveAllMaterials
    // does.
    std::vector<KZorSurfaceMaterial*> previous(static_cast<std::size_t>(GetMaterialCount()));
    for (std::size_t i = 0; i < previous.size(); ++i)
        previous[i] = GetMaterial(static_cast<int>(i));
    for (auto it = previous.rbegin(); it != previous.rend(); ++it) DisconnectSrcObject(*it);
    bool allMaterials = true;
    for (KZorSurfaceMaterial* material : materials) {
        if (material == nullptr || IsConnectedSrcObject(material)) continue;
        // One connected object of another class is enough to leave the list unsettled, which sends
        // ReplaceMaterial down its rebuilding path.
        allMaterials = allMaterials && material->Is(KZorSurfaceMaterial::ClassId);
        ConnectSrcObject(material);
    }
    // Every material is now after the other sources, and its edge the last it has: until that
    // changes, ReplaceMaterial can move one edge instead of calling this again.
    if (detail::EdgeList* sources = GetData()->root.List(detail::kSrcObjectList))
        sources->settledClass = allMaterials ? KZorSurfaceMaterial::ClassId.GetInfo() : nullptr;
}

// Puts the replacement at the material's position, by moving one edge when the list is settled and
// otherwise by rebuilding the list through SetMaterials.
void KZorNode::ReplaceMaterial(KZorSurfaceMaterial* material, KZorSurfaceMaterial* replacement) {
    KZorPropertyData& root = GetData()->root;
    detail::EdgeList* sources = root.List(detail::kSrcObjectList);
    const bool settled = sources && sources->settledClass == KZorSurfaceMaterial::ClassId.GetInfo();
    if (settled && material && replacement && material->Is(KZorSurfaceMaterial::ClassId) &&
        replacement->Is(KZorSurfaceMaterial::ClassId)) {
        // No edge means the material is not connected here; that case, like a refused in-place
        // move, falls through to the rebuild.
        detail::Edge* edge = detail::FindEdge(&material->GetData()->root, &root);
        if (edge &&
            detail::ReplaceSourceInPlace(edge, &replacement->GetData()->root, eZorConnectionNone))
            return;
    }
    std::vector<KZorSurfaceMaterial*> materials(static_cast<std::size_t>(GetMaterialCount()));
    for (std::size_t i = 0; i < materials.size(); ++i) {
        KZorSurfaceMaterial* current = GetMaterial(static_cast<int>(i));
        // A null replacement is skipped by SetMaterials, so it removes the material. A replacement
        // already in the list keeps only its first place: replacing A by C in A, B, C gives C, B.
        materials[i] = current == material ? replacement : current;
    }
    SetMaterials(materials);
}

ZORSDK_OBJECT_IMPLEMENT(KZorNode)

// ---------------------------------------------------------------------------------------------
// Node attributes

KZorNodeAttribute::KZorNodeAttribute(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {}

int KZorNodeAttribute::GetNodeCount() const {
    return GetDstObjectCount(KZorNode::ClassId);
}

KZorNode* KZorNodeAttribute::GetNode(int index) const {
    return static_cast<KZorNode*>(GetDstObject(KZorNode::ClassId, index));
}

ZORSDK_OBJECT_IMPLEMENT(KZorNodeAttribute)

KZorNull::KZorNull(KZorSdkManager& manager, const char* name) : ParentClass(manager, name) {}
ZORSDK_OBJECT_IMPLEMENT(KZorNull)

KZorLight::KZorLight(KZorSdkManager& manager, const char* name) : ParentClass(manager, name) {}
ZORSDK_OBJECT_IMPLEMENT(KZorLight)

// ---------------------------------------------------------------------------------------------
// Layer containers

KZorLayerContainer::KZorLayerContainer(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {}

KZorLayerContainer::~KZorLayerContainer() = default;

// Makes a deep copy of layers and elements after the base class has copied its part. Copying from
// itself must stop before the clears, which would empty the source too.
void KZorLayerContainer::Construct(const KZorObject* source) {
    ParentClass::Construct(source);
    const auto* other = dynamic_cast<const KZorLayerContainer*>(source);
    if (other == nullptr || other == this) return;
    mLayers.clear();
    mElements.clear();
    // Elements are copied before the layers, because each copied layer is pointed at a new element
    // by its position in this list.
    for (const auto& element : other->mElements)
        mElements.push_back(std::make_unique<KZorLayerElementMaterial>(*element));
    for (const auto& layer : other->mLayers) {
        auto copy = std::make_unique<KZorLayer>();
        // The copy's layers refer to the copy's elements, at the same positions.
        for (std::size_t i = 0; i < other->mElements.size(); ++i)
            if (layer->GetMaterials() == other->mElements[i].get())
                copy->SetMaterials(mElements[i].get());
        mLayers.push_back(std::move(copy));
    }
}

// Returns the index of the new layer. Layers live on the heap, so pointers from GetLayer stay
// valid while the list grows.
int KZorLayerContainer::CreateLayer() {
    mLayers.push_back(std::make_unique<KZorLayer>());
    return static_cast<int>(mLayers.size()) - 1;
}

int KZorLayerContainer::GetLayerCount() const {
    return static_cast<int>(mLayers.size());
}

KZorLayer* KZorLayerContainer::GetLayer(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= mLayers.size()) return nullptr;
    return mLayers[static_cast<std::size_t>(index)].get();
}

const KZorLayer* KZorLayerContainer::GetLayer(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= mLayers.size()) return nullptr;
    return mLayers[static_cast<std::size_t>(index)].get();
}

// Takes ownership and returns a plain pointer for the caller to use, valid for as long as the
// container keeps the element. A null element adds nothing.
KZorLayerElementMaterial* KZorLayerContainer::AdoptLayerElement(
    std::unique_ptr<KZorLayerElementMaterial> element) {
    if (!element) return nullptr;
    mElements.push_back(std::move(element));
    return mElements.back().get();
}

int KZorLayerContainer::GetLayerElementCount() const {
    return static_cast<int>(mElements.size());
}

KZorLayerElementMaterial* KZorLayerContainer::GetLayerElement(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= mElements.size()) return nullptr;
    return mElements[static_cast<std::size_t>(index)].get();
}

ZORSDK_OBJECT_IMPLEMENT(KZorLayerContainer)

KZorGeometry::KZorGeometry(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {}
ZORSDK_OBJECT_IMPLEMENT(KZorGeometry)

KZorMesh::KZorMesh(KZorSdkManager& manager, const char* name) : ParentClass(manager, name) {}
ZORSDK_OBJECT_IMPLEMENT(KZorMesh)

// ---------------------------------------------------------------------------------------------
// Layer elements

void KZorLayerElementArray::SetCount(int count) {
    // A negative count empties the array; growing fills the new places with 0, and shrinking drops
    // the tail.
    mItems.resize(count > 0 ? static_cast<std::size_t>(count) : 0, 0);
}

// Stores one value as an int, read from memory as the type the caller names. The array does not
// grow here, so SetCount must come first: after SetCount(3) only indexes 0 to 2 are accepted. The
// write comes last, so every false return leaves the array as it was.
bool KZorLayerElementArray::SetAt(int index, const void* value, EZorType valueType) {
    if (value == nullptr || index < 0 || static_cast<std::size_t>(index) >= mItems.size())
        return false;
    detail::Value given;
    if (!detail::ReadRaw(value, valueType, given)) return false;
    detail::Value converted;
    if (!detail::ConvertValue(given, valueType, converted, eZorInt, false)) return false;
    // Enum input is refused even when the conversion succeeds.
    if (valueType == eZorEnum) return false;
    mItems[static_cast<std::size_t>(index)] = std::get<int>(converted);
    return true;
}

// The element belongs to the owner from the start, which is why there is none without an owner. A
// null name becomes an empty one.
KZorLayerElementMaterial* KZorLayerElementMaterial::Create(KZorLayerContainer* owner,
                                                           const char* name) {
    if (owner == nullptr) return nullptr;
    auto element = std::make_unique<KZorLayerElementMaterial>();
    element->SetName(name ? name : "");
    return owner->AdoptLayerElement(std::move(element));
}

}  // namespace zorsdk_cm_infra
