/*
 * Builds small pieces of a scene through the scene SDK: nested property groups, nodes carrying a
 * mesh or a light, an exposure control, and objects that mirror a library's. Objects are created
 * in the scene, library or manager passed in, and the raw pointers handed back are not released
 * here. Nodes are attached to their parent before they are returned, so callers only add materials
 * or parameters.
 */
#include "SceneBuilders.h"

namespace velorin::bench::generator {

using namespace zorsdk_cm_infra;  // NOLINT(google-build-using-namespace): source file only

// Walks the path one name at a time; an invalid parent marks the first level, which is looked up
// on the object itself. For "Orrin|p", "Orrin" is found or made on the object, then "p" below it,
// and "p" is returned.
KZorProperty Group(KZorObject* object, const std::string& path) {
    KZorProperty parent;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = path.find('|', start);
        const std::string name = path.substr(start, bar == std::string::npos ? bar : bar - start);
        KZorProperty existing =
            parent.IsValid() ? parent.FindChild(name.c_str()) : object->FindProperty(name.c_str());
        if (!existing.IsValid())
            existing = parent.IsValid() ? KZorProperty::Create(parent, name.c_str(), DTCompound)
                                        : KZorProperty::Create(object, name.c_str(), DTCompound);
        parent = existing;
        if (bar == std::string::npos) return parent;
        start = bar + 1;
    }
}

zorDouble4 Color(double red, double green, double blue) {
    return zorDouble4(red, green, blue, 1.0);
}

KZorLibrary* LegacyLibraryDocument(KZorSdkManager& manager, const char* url) {
    KZorLibrary* library = KZorLibrary::Create(&manager, "VLRNLibrary");
    KZorDocumentInfo* info = KZorDocumentInfo::Create(library, "VLRNLibrary Info");
    library->SetDocumentInfo(info);
    info->GetUrlProperty().Set(zorURI(KString(url)));
    return library;
}

KZorNode* MeshNode(KZorScene* scene, KZorNode* parent, const std::string& name, int materialCount) {
    KZorNode* node = KZorNode::Create(scene, name.c_str());
    parent->AddChild(node);
    KZorMesh* mesh = KZorMesh::Create(scene, (name + " Mesh").c_str());
    node->SetNodeAttribute(mesh);
    KZorLayerElementMaterial* element = KZorLayerElementMaterial::Create(mesh, "");
    // The index array holds positions in the node's material list. The mesh stores no material
    // itself, so the caller must add the materials to the node.
    element->SetReferenceMode(KZorLayerElement::eIndexToDirect);
    if (materialCount <= 1) {
        element->SetMappingMode(KZorLayerElement::eAllSame);
        element->GetIndexArray().SetCount(1);
    } else {
        element->SetMappingMode(KZorLayerElement::eByPolygon);
        element->GetIndexArray().SetCount(2 * materialCount);
        // Polygon i takes material i / 2: three materials give the indices 0, 0, 1, 1, 2, 2. The
        // caller must add the materials to the node in that order.
        for (int i = 0; i < 2 * materialCount; ++i) {
            const int index = i / 2;
            element->GetIndexArray().SetAt(i, &index, eZorInt);
        }
    }
    mesh->GetLayer(mesh->CreateLayer())->SetMaterials(element);
    return node;
}

KZorLight* LightNode(KZorScene* scene, KZorNode* parent, const std::string& name,
                     KZorNode** nodeOut) {
    KZorNode* node = KZorNode::Create(scene, name.c_str());
    parent->AddChild(node);
    KZorLight* light = KZorLight::Create(scene, (name + " Light").c_str());
    node->SetNodeAttribute(light);
    if (nodeOut) *nodeOut = node;
    return light;
}

KZorExposureControl* PhotographicExposureControl(KZorScene* scene, double exposureValue) {
    KZorExposureControl* exposure =
        KZorExposureControl::Create(scene, "Photographic Exposure Control");
    KZorProperty parameters = Group(exposure, "Orrin|p");
    Value(parameters, "exposure_mode", DTInteger, 1);
    Value(parameters, "exposure_value", DTDouble, exposureValue);
    Value(parameters, "f_stop", DTDouble, 8.0);
    Value(parameters, "shutter_speed", DTDouble, 125.0);
    Value(parameters, "film_isoUI", DTDouble, 100.0);
    Value(parameters, "burn_highlights", DTDouble, 0.3);
    Value(parameters, "gammaOnOff", DTBool, false);
    Value(parameters, "gamma", DTDouble, 2.2);
    Value(parameters, "midtones", DTDouble, 1.1);
    Value(parameters, "shadows", DTDouble, 0.25);
    Value(parameters, "whitepointKelvin", DTDouble, 5600.0);
    Value(parameters, "saturation", DTDouble, 1.05);
    return exposure;
}

// The reference records which library object is stood for. The loop then copies that object's
// properties one by one, so that callers can find them by name on the scene object and override
// them.
void CopyLibraryValues(KZorObject* object, KZorObject* libraryObject) {
    object->SetReferenceTo(libraryObject);
    for (KZorProperty p = libraryObject->GetFirstProperty(); p.IsValid();
         p = libraryObject->GetNextProperty(p))
        KZorProperty::Create(object, p);
}

}  // namespace velorin::bench::generator
