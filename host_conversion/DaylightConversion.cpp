// Orrin's daylight portals and daylight system: recognising them, filling a portal's
// light-appearance properties, and removing the compass assembly of the daylight system.

#include <cstddef>
#include <string_view>

#include "PropertyConverters.h"
#include "vlrnasset_converters/KZorOrrinLightConverter.h"
#include "vlrnconventions/SceneConventions.h"
#include "zorsdk/KZorNode.h"
#include "zorsdk/KZorObject.h"
#include "zorsdk/KZorProperty.h"
#include "zorsdk/KZorShading.h"
#include "zorsdk/KZorTypes.h"

namespace vlrnasset_converters {

using zorsdk_cm_infra::eZorBool;
using zorsdk_cm_infra::eZorFloat;
using zorsdk_cm_infra::eZorInt;
using zorsdk_cm_infra::KZorNode;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorProperty;
using zorsdk_cm_infra::KZorTexture;

namespace {

using conventions::kDaylightPortalClassIds;
using conventions::kDaylightSystemNamePart;
using conventions::PortalClassId;

// Orrin stores the portal's cutoff as an angle; the light appearance takes it as a fraction of π.
constexpr float kCutoffScale = 3.1415927f;

constexpr int kPortalModeCustomEnvironment = 1;
constexpr int kPortalModeSkyOnly = 0;

/// Portal row 10: the cutoff threshold, negated when Orrin's "reverse" flag is on.
void CopyCutoffThreshold(const KZorObject& source, KZorObject& target) {
    // ConvertLight passes as source either the light itself or its node, whichever carries the
    // portal markers, so source and target may be the same object.
    const KZorProperty cutoff = source.FindPropertyHierarchical("Orrin|TexSkyParams|cutoff", true);
    const KZorProperty reversed =
        source.FindPropertyHierarchical("Orrin|TexSkyParams|cutoff_rr", true);
    KZorProperty threshold = target.FindProperty("cutoff_threshold", true);
    // All three properties are checked before the write. If one is missing, the threshold keeps
    // the value it already had, normally the one copied from the definition.
    if (!cutoff.IsValid() || !reversed.IsValid() || !threshold.IsValid()) return;
    float angle = 0.0f;
    cutoff.Get(&angle, eZorFloat);
    bool negate = false;
    reversed.Get(&negate, eZorBool);
    // An angle of 1.5707964 gives 0.5, and -0.5 when the reverse flag is on. An angle of 0 stays
    // zero either way.
    float value = angle / kCutoffScale;
    if (negate) value = -value;
    threshold.Set(&value, eZorFloat, true);
}

/// Portal row 11: which environment the portal looks up, from Orrin's mode.
void CopyPortalMode(const KZorObject& source, KZorObject& target) {
    const KZorProperty mode = source.FindPropertyHierarchical("Orrin|TexSkyParams|mode", true);
    KZorProperty useCustomEnvironment = target.FindProperty("use_custom_environment", true);
    KZorProperty lookupUsingFgRays = target.FindProperty("lookup_using_fg_rays", true);
    // The two flags are written together or not at all, so a target that lacks one of them never
    // ends up with half a mode.
    if (!mode.IsValid() || !useCustomEnvironment.IsValid() || !lookupUsingFgRays.IsValid()) return;
    int value = 0;
    mode.Get(&value, eZorInt);
    // Mode 1 sets both flags, mode 0 clears both, and any other value, such as 2, clears the
    // custom environment but turns on the final gather lookup.
    const bool custom = value == kPortalModeCustomEnvironment;
    const bool finalGather = value != kPortalModeSkyOnly;
    useCustomEnvironment.Set(&custom, eZorBool, true);
    lookupUsingFgRays.Set(&finalGather, eZorBool, true);
}

/// Portal row 12: the sky map texture moves from the Orrin parameter to "custom_environment".
void MovePortalMap(const KZorObject& source, KZorObject& target) {
    KZorProperty map = source.FindPropertyHierarchical("Orrin|TexSkyParams|map", true);
    KZorProperty customEnvironment = target.FindPropertyHierarchical("custom_environment", true);
    // Both ends are checked before anything is disconnected, since otherwise the texture could
    // lose its place on the Orrin parameter without gaining a new one.
    if (!map.IsValid() || !customEnvironment.IsValid()) return;
    if (map.GetSrcObjectCount(KZorTexture::ClassId) <= 0) return;
    // Only the first texture moves; further ones would stay connected to the Orrin parameter.
    KZorObject* texture = map.GetSrcObject(KZorTexture::ClassId, 0);
    if (!texture || !texture->Is(KZorTexture::ClassId)) return;
    // This changes the source, although it is passed as const. When the portal is converted again,
    // a map that held just this texture has none left, and the function returns early without
    // touching the connection made here.
    map.DisconnectSrcObject(texture);
    customEnvironment.ConnectSrcObject(texture);
}

// Bytes outside A to Z, including those of multi-byte UTF-8 characters, come back unchanged, and
// the result does not depend on the locale.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// True when text holds part (in lower case) with ASCII letters compared without case.
bool ContainsNoCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return false;
    // The bound is written as a sum because an unsigned difference could wrap. With 10 characters
    // of text and a part of 4, the starts tried are 0 to 6. An empty part matches at once.
    for (std::size_t start = 0; start + part.size() <= text.size(); ++start) {
        std::size_t matched = 0;
        while (matched < part.size() && LowerAscii(text[start + matched]) == part[matched])
            ++matched;
        if (matched == part.size()) return true;
    }
    return false;
}

}  // namespace

// Every row of the table must match, so one absent property or different value is enough to reject
// the object.
bool KZorOrrinLightConverter::IsOrrinDaylightPortal(const KZorObject& object) const {
    for (const PortalClassId& id : kDaylightPortalClassIds) {
        const KZorProperty property = object.FindPropertyHierarchical(id.path, true);
        if (!property.IsValid()) return false;
        int value = 0;
        // A failed read rejects the object by itself; otherwise the initial 0 could pass for a
        // stored value.
        if (!property.Get(&value, eZorInt) || value != id.value) return false;
    }
    return true;
}

// The name alone decides. In the walk, a match means that nothing below the element is visited,
// whatever its class.
bool KZorOrrinLightConverter::IsOrrinDaylightSystem(const KZorObject& object) const {
    // Every element of a scene is asked, so the name is searched in place, not lowered into a
    // copy first.
    return ContainsNoCase(object.GetName(), kDaylightSystemNamePart);
}

// The target needs its destination properties beforehand, which is why ConvertLight runs
// CopyCreateAllProperties first. Rows that only need a change of type go through
// TransferPropertyValue; the last three need a calculation, a choice or a moved connection.
void KZorOrrinLightConverter::CopyDaylightPortalPropertyValues(const KZorObject& source,
                                                               KZorObject& target) const {
    const BoolConverter copyBool;
    const DoubleConverter copyDouble;
    const Color4Converter copyColor;

    TransferPropertyValue(copyBool, &source, &target, "Orrin|TexSkyParams|on", "on");
    TransferPropertyValue(copyDouble, &source, &target, "Orrin|TexSkyParams|multiplier",
                          "multiplier");
    TransferPropertyValue(copyColor, &source, &target, "Orrin|TexSkyParams|rgbFilter",
                          "tint_color");
    TransferPropertyValue(copyBool, &source, &target, "Orrin|TexSkyParams|reversed", "reverse");
    TransferPropertyValue(copyBool, &source, &target, "Orrin|TexSkyParams|castShadows", "shadows");
    TransferPropertyValue(copyBool, &source, &target, "Orrin|TexSkyParams|Area_Visible", "visible");
    TransferPropertyValue(copyColor, &source, &target, "Orrin|TexSkyParams|transparency",
                          "transparency");
    TransferPropertyValue(copyDouble, &source, &target, "Orrin|TexSkyParams|light_length",
                          "length");
    TransferPropertyValue(copyDouble, &source, &target, "Orrin|TexSkyParams|light_width", "width");
    CopyCutoffThreshold(source, target);
    CopyPortalMode(source, target);
    MovePortalMap(source, target);
}

// Removes the assembly only when it has the exact expected shape: a node with one child, which in
// turn has two children that both carry lights. Any other shape is left untouched.
// SystemTouchesPath in the scene walk looks at the same child and grandchildren, so a change to
// what is destroyed here must be made there too.
void KZorOrrinLightConverter::DeleteDaylightSystem(KZorObject* object) const {
    if (!object || !object->Is(KZorNode::ClassId)) return;
    auto* system = dynamic_cast<KZorNode*>(object);
    if (!system || system->GetChildCount(false) != 1) return;

    KZorNode* child = system->GetChild(0);
    if (!child) return;
    // The child may have no attribute or a null one; a child with another kind of attribute holds
    // content of its own, so the system stays.
    if (child->GetNodeAttribute() && !child->GetNull()) return;
    if (child->GetChildCount(false) != 2) return;

    // Both pointers are taken before anything is destroyed, because removing the first child may
    // shift the index of the second.
    KZorNode* first = child->GetChild(0);
    KZorNode* second = child->GetChild(1);
    if (!first || !second || !first->GetLight() || !second->GetLight()) return;

    // Children go before their parents, so each pointer is still valid when its turn comes, even
    // if destroying a parent affects what is below it.
    first->Destroy(false, false);
    second->Destroy(false, false);
    child->Destroy(false, false);
    system->Destroy(false, false);
}

}  // namespace vlrnasset_converters
