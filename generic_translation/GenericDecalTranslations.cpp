#include "TranslationHelpers.h"
#include "Translations.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters::generic_translation {

using zorsdk_cm_infra::DTReference;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorProperty;

namespace {

// Gives destination every source object of source, shared rather than copied, each with a
// reference of the destination's own.
void ShareSourceObjects(const KZorProperty& source, KZorProperty& destination) {
    for (int index = 0; index < source.GetSrcObjectCount(); ++index) {
        KZorObject* object = source.GetSrcObject(index);
        if (!object) continue;
        // A same-named object the new instance already holds (a default texture of its
        // definition) gives way. It is disconnected before its reference goes, so that no
        // connection outlives the reference that kept its object alive.
        if (KZorObject* previous = destination.FindSrcObject(object->GetName(), 0)) {
            destination.DisconnectSrcObject(previous);
            if (auto* previousInstance = dynamic_cast<IAssetInstance*>(previous))
                previousInstance->Release();
        }
        destination.ConnectSrcObject(object, zorsdk_cm_infra::eZorConnectionNone);
        if (auto* instance = dynamic_cast<IAssetInstance*>(object)) instance->AddRef();
    }
}

}  // namespace

IAssetInstance* TranslateGeneric(const IAssetInstance& material, const IAssetLibrary& library) {
    InstanceRef generic = CreateDefinitionInstance(library, "Generic");
    if (!generic) return nullptr;

    // Asset instances are scene objects as well; the copy goes property by property through
    // the scene face of both.
    auto* destination = dynamic_cast<KZorObject*>(generic.get());
    const auto* source = dynamic_cast<const KZorObject*>(&material);
    if (!destination || !source) return generic.release();

    for (KZorProperty property = source->GetFirstProperty(); property.IsValid();
         property = source->GetNextProperty(property)) {
        KZorProperty root = destination->GetRootProperty();
        root.BeginCreateOrFindProperty();
        KZorProperty target =
            destination->FindPropertyHierarchical(property.GetHierarchicalName(), true);
        if (target.IsValid()) {
            if (target.GetPropertyDataType() != DTReference && !target.CompareValue(property))
                target.CopyValue(property);
            ShareSourceObjects(property, target);
        }
        root.EndCreateOrFindProperty();
    }
    return generic.release();
}

IAssetInstance* TranslateDecal(const IAssetInstance& /*material*/, const IAssetLibrary& library) {
    return CreateDefinitionInstance(library, "Generic").release();
}

}  // namespace vlrnasset_converters::generic_translation
