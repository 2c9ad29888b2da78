#pragma once

#include <memory>
#include <vector>

#include "zorsdk/Export.h"
#include "zorsdk/KString.h"
#include "zorsdk/KZorTypes.h"

namespace zorsdk_cm_infra {

class KZorLayerContainer;

/// An array of integer indices.
class ZORSDK_API KZorLayerElementArray {
public:
    /// Resizes; new entries are 0.
    void SetCount(int count);
    /// Number of entries.
    int GetCount() const { return static_cast<int>(mItems.size()); }
    /// Writes entry index from a value of the type code (eZorInt; eZorBool, eZorFloat and
    /// eZorDouble are converted). False when out of range or of another type.
    bool SetAt(int index, const void* value, EZorType valueType);
    /// Entry index; throws std::out_of_range out of range, so check GetCount first.
    int GetAt(int index) const { return mItems.at(static_cast<std::size_t>(index)); }
    /// Removes every entry.
    void Clear() { mItems.clear(); }
    /// Every entry, in order.
    const std::vector<int>& Items() const { return mItems; }

private:
    std::vector<int> mItems;
};

/// Per-layer data of a geometry: how it maps onto the geometry and which entries it uses.
class ZORSDK_API KZorLayerElement {
public:
    enum EMappingMode {
        eNone = 0,
        eByControlPoint = 1,
        eByPolygonVertex = 2,
        eByPolygon = 3,
        eByEdge = 4,
        eAllSame = 5
    };
    enum EReferenceMode { eDirect = 0, eIndex = 1, eIndexToDirect = 2 };

    virtual ~KZorLayerElement() = default;
    /// The element's name, mapping mode (eNone at first) and reference mode (eDirect at
    /// first), as set.
    const char* GetName() const { return mName.Buffer(); }
    void SetName(const char* name) { mName = KString(name); }
    EMappingMode GetMappingMode() const { return mMappingMode; }
    void SetMappingMode(EMappingMode mode) { mMappingMode = mode; }
    EReferenceMode GetReferenceMode() const { return mReferenceMode; }
    void SetReferenceMode(EReferenceMode mode) { mReferenceMode = mode; }
    /// The indices: per part of the geometry (as the mapping mode says), the index of the
    /// node's material it uses.
    KZorLayerElementArray& GetIndexArray() { return mIndexArray; }
    const KZorLayerElementArray& GetIndexArray() const { return mIndexArray; }
    /// Empties the index array; name and modes stay.
    void Clear() { mIndexArray.Clear(); }

private:
    KString mName;
    EMappingMode mMappingMode = eNone;
    EReferenceMode mReferenceMode = eDirect;
    KZorLayerElementArray mIndexArray;
};

/// Which of the node's materials each part of the geometry uses.
class ZORSDK_API KZorLayerElementMaterial : public KZorLayerElement {
public:
    /// A new element owned by the container (null without one); it lives as long as the
    /// container and is not yet set on any layer.
    static KZorLayerElementMaterial* Create(KZorLayerContainer* owner, const char* name);
};

/// One layer of a layer container; refers to elements owned by its container.
class ZORSDK_API KZorLayer {
public:
    /// The layer's material element (null until set). The layer does not own it: it must be
    /// one made for the layer's container.
    KZorLayerElementMaterial* GetMaterials() const { return mMaterials; }
    void SetMaterials(KZorLayerElementMaterial* materials) { mMaterials = materials; }

private:
    KZorLayerElementMaterial* mMaterials = nullptr;
};

}  // namespace zorsdk_cm_infra
