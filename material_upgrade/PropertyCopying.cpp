// CopyProperties: carries a legacy object's name, values and property
// connections onto its Tessel 2 replacement.

#include <array>

#include "TexturePropertyRenames.h"
#include "material_upgrade/MaterialUpgrade.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters::material_upgrade {

using namespace zorsdk_cm_infra;  // NOLINT(google-build-using-namespace): source file only

namespace {

// Words that mark a legacy bitmap-type property name, searched for in this order.
constexpr std::array<const char*, 5> kBitmapWords = {"bitmap", "bumpmap", "colormap",
                                                     "decalbumpmap", "decalmap"};
constexpr const char* kUnifiedBitmapPrefix = "unifiedbitmap_";

// The legacy real-world scale holds one value for both axes; each axis is looked up under the
// unified bitmap's name first and under the common texture group second.
constexpr const char* kLegacyRealWorldScale = "unifiedbitmap_RealWorldScale";
constexpr std::array<std::array<const char*, 2>, 2> kRealWorldScaleTargets = {{
    {"unifiedbitmap_RealWorldScaleX", "texture_RealWorldScaleX"},
    {"unifiedbitmap_RealWorldScaleY", "texture_RealWorldScaleY"},
}};

constexpr const char* kLegacyDiffuse = "Diffuse";
constexpr const char* kGenericDiffuse = "generic_diffuse";

// Library paths into the legacy material library are not carried over.
constexpr const char* kLegacyLibraryPathMarker = "Materials";

struct MetallicPaintRename {
    const char* legacyName;
    const char* newName;
};

constexpr std::array<MetallicPaintRename, 4> kMetallicPaintRenames = {{
    {"metallicpaint_color", "metallicpaint_base_color"},
    {"metallicpaint_type", "metallicpaint_topcoat"},
    {"metallicpaint_flake_enable", "metallicpaint_flecks"},
    {"metallicpaint_flake_color", "metallicpaint_flecks_color"},
}};

const char* FindMetallicPaintRename(const KString& legacyName) {
    for (const MetallicPaintRename& row : kMetallicPaintRenames) {
        if (legacyName.Compare(row.legacyName) == 0) return row.newName;
    }
    return nullptr;
}

KZorProperty FindTarget(const KZorObject& object, const char* name) {
    return object.FindPropertyHierarchical(name, false);
}

EZorType GetValueType(const KZorProperty& property) {
    return property.GetPropertyDataType().GetType();
}

// The name the legacy property's setting has on the new object, before any table look-up.
KString RewriteLegacyName(KString name, const KString& prefix) {
    // A name that already is a unified bitmap's ("unifiedbitmap_Bitmap" of an object upgraded
    // before) stays: rewriting the "bitmap_" inside it would give a name no property has.
    if (name.Find(kUnifiedBitmapPrefix) == 0) return name;
    if (!prefix.IsEmpty()) {
        name.FindAndReplace(prefix + "_", kUnifiedBitmapPrefix);
        return name;
    }
    for (const char* word : kBitmapWords) {
        if (name.Find(word) >= 0) {
            // Without a "_" the leading part is empty, which replaces nothing.
            const int leadingLength = name.Find('_') + 1;
            const KString leadingPart = name.Left(static_cast<std::size_t>(leadingLength));
            name.FindAndReplace(leadingPart, kUnifiedBitmapPrefix);
            break;
        }
    }
    return name;
}

void CopyRealWorldScale(const KZorObject& newObject, const KZorProperty& legacy,
                        KZorProperty& target) {
    zorDistance scale;
    const bool haveScale = legacy.Get(&scale, eZorDistance);
    for (const auto& names : kRealWorldScaleTargets) {
        target = FindTarget(newObject, names[0]);
        if (!target.IsValid()) target = FindTarget(newObject, names[1]);
        if (target.IsValid() && haveScale) target.Set(&scale, eZorDistance, true);
    }
}

void CopyValue(const KZorProperty& legacy, KZorProperty& target) {
    if (legacy.GetPropertyDataType() == DTFloat) {
        double value = 0.0;
        if (legacy.Get(&value, eZorDouble)) target.Set(&value, eZorDouble, true);
    } else if (GetValueType(legacy) == eZorString && GetValueType(target) == eZorStringList) {
        KString text;
        legacy.Get(&text, eZorString);
        const zorStringList list{text};
        target.Set(&list, eZorStringList, true);
    } else {
        target.CopyValue(legacy);
    }
}

// A connected object of the legacy property replaces one of the same name on the target (a
// default texture of the new object, say) and is otherwise added.
void TransferSrcObjects(const KZorProperty& legacy, KZorProperty& target) {
    for (int i = 0; i < legacy.GetSrcObjectCount(); ++i) {
        KZorObject* source = legacy.GetSrcObject(i);
        if (!source) continue;
        if (KZorObject* sameName = target.FindSrcObject(source->GetName(), 0)) {
            target.DisconnectSrcObject(sameName);
        }
        target.ConnectSrcObject(source);
    }
}

void TransferConnections(const KZorProperty& legacy, KZorProperty& target) {
    TransferSrcObjects(legacy, target);
    for (int i = 0; i < legacy.GetDstObjectCount(); ++i) {
        KZorObject* destination = legacy.GetDstObject(i);
        if (!destination) continue;
        if (KZorObject* sameName = target.FindDstObject(destination->GetName(), 0)) {
            target.DisconnectDstObject(sameName);
        }
        target.ConnectDstObject(destination);
    }
}

}  // namespace

void CopyProperties(KZorObject* newObject, KZorObject* legacyObject, const KString& prefix,
                    bool metallicPaint, bool replacePhongLambert) {
    if (!newObject || !legacyObject) return;

    newObject->SetName(legacyObject->GetName());

    // A standard material replaced by a Generic one keeps only its colour, with the maps
    // connected to it.
    if (replacePhongLambert && (legacyObject->Is(KZorSurfacePhong::ClassId) ||
                                legacyObject->Is(KZorSurfaceLambert::ClassId))) {
        const KZorProperty diffuse = legacyObject->FindProperty(kLegacyDiffuse, true);
        if (!diffuse.IsValid()) return;
        KZorProperty genericDiffuse = newObject->FindProperty(kGenericDiffuse, true);
        if (!genericDiffuse.IsValid()) return;
        genericDiffuse.CopyValue(diffuse);
        TransferSrcObjects(diffuse, genericDiffuse);
        return;
    }

    KZorProperty newRoot = newObject->GetRootProperty();
    newRoot.BeginCreateOrFindProperty();

    for (KZorProperty legacy = legacyObject->GetFirstProperty(); legacy.IsValid();) {
        const KZorProperty next = legacyObject->GetNextProperty(legacy);
        const KString name = RewriteLegacyName(legacy.GetHierarchicalName(), prefix);
        KZorProperty target;

        const char* metallicPaintName = metallicPaint ? FindMetallicPaintRename(name) : nullptr;
        if (name.Compare(kLegacyRealWorldScale) == 0) {
            CopyRealWorldScale(*newObject, legacy, target);
        } else if (metallicPaintName) {
            target = FindTarget(*newObject, metallicPaintName);
            if (target.IsValid() && !target.CompareValue(legacy)) target.CopyValue(legacy);
        } else {
            target = FindTarget(*newObject, name);
            if (!target.IsValid()) {
                if (const char* renamed = TexturePropertyRenames::Find(name)) {
                    target = FindTarget(*newObject, renamed);
                }
            }
            // References carry no value, and URIs follow their own rule below.
            if (target.IsValid() && target.GetPropertyDataType() != DTReference &&
                GetValueType(target) != eZorURI && !target.CompareValue(legacy)) {
                CopyValue(legacy, target);
            }
        }

        if (GetValueType(target) == eZorURI) {
            KString path;
            legacy.Get(&path, eZorString);
            if (path.Find(kLegacyLibraryPathMarker) < 0 && !target.CompareValue(legacy)) {
                target.CopyValue(legacy);
            }
        }

        if (target.IsValid()) TransferConnections(legacy, target);
        legacy = next;
    }

    newRoot.EndCreateOrFindProperty();
}

}  // namespace vlrnasset_converters::material_upgrade
