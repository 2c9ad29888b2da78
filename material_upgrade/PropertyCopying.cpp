// CopyProperties: carries a legacy object's name, values and property
// connections onto its Tessel 2 replacement.

#include <algorithm>
#include <array>
#include <cstddef>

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

// One axis of the real-world scale: under the unified bitmap's name, else the common group's.
KZorProperty FindScaleAxis(const KZorObject& newObject, const std::array<const char*, 2>& names) {
    KZorProperty axis = FindTarget(newObject, names[0]);
    if (!axis.IsValid()) axis = FindTarget(newObject, names[1]);
    return axis;
}

/// Where a legacy property's setting goes on the new object. target is also where its
/// connections go (for the real-world scale that is the Y axis).
struct Targets {
    PropertyPlan::Kind kind = PropertyPlan::Kind::kValue;
    KZorProperty target;
    KZorProperty scaleX;
};

Targets FindTargets(const KZorObject& newObject, const KString& legacyName, const KString& prefix,
                    bool metallicPaint) {
    const KString name = RewriteLegacyName(legacyName, prefix);
    Targets targets;
    if (name.Compare(kLegacyRealWorldScale) == 0) {
        targets.kind = PropertyPlan::Kind::kRealWorldScale;
        targets.scaleX = FindScaleAxis(newObject, kRealWorldScaleTargets[0]);
        targets.target = FindScaleAxis(newObject, kRealWorldScaleTargets[1]);
    } else if (const char* renamed = metallicPaint ? FindMetallicPaintRename(name) : nullptr) {
        targets.kind = PropertyPlan::Kind::kMetallicPaint;
        targets.target = FindTarget(newObject, renamed);
    } else {
        targets.target = FindTarget(newObject, name);
        if (!targets.target.IsValid()) {
            if (const char* textureName = TexturePropertyRenames::Find(name))
                targets.target = FindTarget(newObject, textureName);
        }
    }
    return targets;
}

/// The plan's step for the targets just found on the clone the plan learns from; a step the
/// plan cannot place is left to the look-up by name.
PropertyPlan::Step StepFor(const KString& legacyName, const Targets& targets,
                           const PropertyPlan& plan) {
    PropertyPlan::Step step;
    step.legacyName = legacyName.Buffer();
    step.kind = targets.kind;
    step.target = plan.PlaceOf(targets.target);
    step.scaleX = plan.PlaceOf(targets.scaleX);
    step.planned = (!step.target.empty() || !targets.target.IsValid()) &&
                   (!step.scaleX.empty() || !targets.scaleX.IsValid());
    return step;
}

// With a plan that has learnt, its step when it has one for this property; otherwise by name,
// and a plan that is learning records what was found.
Targets TargetsFor(const KZorObject& newObject, const KZorProperty& legacy, std::size_t position,
                   const KString& prefix, bool metallicPaint, PropertyPlan* plan) {
    if (plan && !plan->IsLearning()) {
        if (const PropertyPlan::Step* step = plan->Follow(position, legacy))
            return Targets{step->kind, plan->At(step->target), plan->At(step->scaleX)};
        return FindTargets(newObject, legacy.GetHierarchicalName(), prefix, metallicPaint);
    }
    const KString legacyName = legacy.GetHierarchicalName();
    Targets targets = FindTargets(newObject, legacyName, prefix, metallicPaint);
    if (plan) plan->Learn(StepFor(legacyName, targets, *plan));
    return targets;
}

void CopyValue(const KZorProperty& legacy, KZorProperty& target, EZorType targetType) {
    const KZorDataType legacyType = legacy.GetPropertyDataType();
    if (legacyType == DTFloat) {
        double value = 0.0;
        if (legacy.Get(&value, eZorDouble)) target.Set(&value, eZorDouble, true);
    } else if (legacyType.GetType() == eZorString && targetType == eZorStringList) {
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

// A standard material replaced by a Generic one keeps only its colour, with the maps connected
// to it.
void CopyDiffuse(const KZorObject& newObject, const KZorObject& legacyObject) {
    const KZorProperty diffuse = legacyObject.FindProperty(kLegacyDiffuse, true);
    if (!diffuse.IsValid()) return;
    KZorProperty genericDiffuse = newObject.FindProperty(kGenericDiffuse, true);
    if (!genericDiffuse.IsValid()) return;
    genericDiffuse.CopyValue(diffuse);
    TransferSrcObjects(diffuse, genericDiffuse);
}

// True when CopyValue's copy of the legacy value is KZorProperty::CopyValue's own: the legacy
// value is of the target's type code, or neither a float (copied through a double) nor a text
// for a text list.
bool IsPlainCopy(const KZorDataType& legacyType, EZorType targetType) {
    return legacyType.GetType() == targetType ||
           (legacyType != DTFloat &&
            !(legacyType.GetType() == eZorString && targetType == eZorStringList));
}

// Carries one legacy property's value and connections onto its targets.
void CopySetting(const KZorProperty& legacy, Targets& targets) {
    KZorProperty& target = targets.target;
    // Copying converts into the target's type, so it is read once (none for an invalid target).
    const KZorDataType targetDataType = target.GetPropertyDataType();
    const EZorType targetType = targetDataType.GetType();
    switch (targets.kind) {
        case PropertyPlan::Kind::kRealWorldScale: {
            // A distance reaches each axis as reading it and setting it would carry it: copied
            // as it is held, whatever the axis already holds (a -0.0 too). Any other legacy
            // value is read as a distance first.
            if (legacy.GetPropertyDataType().GetType() == eZorDistance) {
                for (KZorProperty* axis : {&targets.scaleX, &target})
                    if (axis->IsValid()) axis->CopyValue(legacy);
                break;
            }
            zorDistance scale;
            const bool haveScale = legacy.Get(&scale, eZorDistance);
            for (KZorProperty* axis : {&targets.scaleX, &target})
                if (axis->IsValid() && haveScale) axis->Set(&scale, eZorDistance, true);
            break;
        }
        case PropertyPlan::Kind::kMetallicPaint:
            if (target.IsValid()) target.CopyValueWhenDifferent(legacy);
            break;
        case PropertyPlan::Kind::kValue:
            // References carry no value, and URIs follow their own rule below.
            if (!target.IsValid() || targetDataType == DTReference || targetType == eZorURI) break;
            if (IsPlainCopy(legacy.GetPropertyDataType(), targetType))
                target.CopyValueWhenDifferent(legacy);
            else if (!target.CompareValue(legacy))
                CopyValue(legacy, target, targetType);
            break;
    }

    if (targetType == eZorURI) {
        KString path;
        legacy.Get(&path, eZorString);
        if (path.Find(kLegacyLibraryPathMarker) < 0) target.CopyValueWhenDifferent(legacy);
    }

    if (target.IsValid()) TransferConnections(legacy, target);
}

}  // namespace

void PropertyPlan::Begin(const KZorObject& newObject) {
    mRoot = newObject.GetRootProperty();
}

const PropertyPlan::Step* PropertyPlan::Follow(std::size_t position,
                                               const KZorProperty& legacy) const {
    if (position >= mSteps.size()) return nullptr;
    const Step& step = mSteps[position];
    return step.planned && legacy.HasHierarchicalName(step.legacyName.c_str()) ? &step : nullptr;
}

void PropertyPlan::Learn(const Step& step) {
    mSteps.push_back(step);
}

KZorProperty PropertyPlan::At(const Place& place) const {
    if (place.empty()) return KZorProperty();
    KZorProperty property = mRoot;
    for (const int index : place) property = property.GetChild(index);
    return property;
}

PropertyPlan::Place PropertyPlan::PlaceOf(const KZorProperty& property) const {
    Place place;
    KZorProperty at = property;
    // Learnt once per plan: the index among its siblings is found by walking them.
    for (KZorProperty parent = at.GetParent(); at.IsValid() && parent.IsValid();
         at = parent, parent = parent.GetParent()) {
        int index = 0;
        while (index < parent.GetChildCount() && parent.GetChild(index) != at) ++index;
        if (index == parent.GetChildCount()) return Place();
        place.push_back(index);
    }
    if (place.empty() || at != mRoot) return Place();
    std::reverse(place.begin(), place.end());
    return place;
}

void CopyProperties(KZorObject* newObject, KZorObject* legacyObject, const KString& prefix,
                    bool metallicPaint, bool replacePhongLambert, PropertyPlan* plan) {
    if (!newObject || !legacyObject) return;

    newObject->SetName(legacyObject->GetName());

    if (replacePhongLambert && (legacyObject->Is(KZorSurfacePhong::ClassId) ||
                                legacyObject->Is(KZorSurfaceLambert::ClassId))) {
        CopyDiffuse(*newObject, *legacyObject);
        return;
    }

    if (plan) plan->Begin(*newObject);
    KZorProperty newRoot = newObject->GetRootProperty();
    newRoot.BeginCreateOrFindProperty();

    std::size_t position = 0;
    for (KZorProperty legacy = legacyObject->GetFirstProperty(); legacy.IsValid(); ++position) {
        const KZorProperty next = legacyObject->GetNextProperty(legacy);
        Targets targets = TargetsFor(*newObject, legacy, position, prefix, metallicPaint, plan);
        CopySetting(legacy, targets);
        legacy = next;
    }

    newRoot.EndCreateOrFindProperty();
    if (plan) plan->End();
}

}  // namespace vlrnasset_converters::material_upgrade
