#pragma once

// Small builders of scene content through the scene SDK, the way the legacy material library and
// Orrin leave it: parameter groups, set values, mesh and light nodes, the legacy library document
// and library objects taken into a scene. The generated scenes, the example scenes of examples/
// and the tool's tests build their scenes with these, so that all of them hold the same shapes.

#include <cstddef>
#include <string>

#include "zorsdk/zorsdk.h"

namespace velorin::bench::generator {

/// Each level of a "|" path as a compound, as Orrin stores its parameter groups; the levels
/// that exist already are used as they are. Gives the last level.
zorsdk_cm_infra::KZorProperty Group(zorsdk_cm_infra::KZorObject* object, const std::string& path);

/// A property of the type under the parent property, set to the value. A property of that name
/// that exists already is set and given back.
template <class T>
zorsdk_cm_infra::KZorProperty Value(const zorsdk_cm_infra::KZorProperty& parent,
                                    const std::string& name,
                                    const zorsdk_cm_infra::KZorDataType& type, const T& value) {
    zorsdk_cm_infra::KZorProperty property =
        zorsdk_cm_infra::KZorProperty::Create(parent, name.c_str(), type);
    property.Set(value);
    return property;
}

/// The same at a "|" path of the object: the levels above the last are groups (see Group).
template <class T>
zorsdk_cm_infra::KZorProperty Value(zorsdk_cm_infra::KZorObject* object, const std::string& path,
                                    const zorsdk_cm_infra::KZorDataType& type, const T& value) {
    const std::size_t bar = path.rfind('|');
    if (bar != std::string::npos)
        return Value(Group(object, path.substr(0, bar)), path.substr(bar + 1), type, value);
    zorsdk_cm_infra::KZorProperty property =
        zorsdk_cm_infra::KZorProperty::Create(object, path.c_str(), type);
    property.Set(value);
    return property;
}

/// An opaque colour.
zorsdk_cm_infra::zorDouble4 Color(double red, double green, double blue);

/// The legacy material library's document ("VLRNLibrary"), its document info holding the URL.
zorsdk_cm_infra::KZorLibrary* LegacyLibraryDocument(zorsdk_cm_infra::KZorSdkManager& manager,
                                                    const char* url);

/// A node under the parent with a mesh of one layer whose material element maps the mesh to
/// the node's materials: all to the first, or face by face (two faces each) when there are
/// several.
zorsdk_cm_infra::KZorNode* MeshNode(zorsdk_cm_infra::KZorScene* scene,
                                    zorsdk_cm_infra::KZorNode* parent, const std::string& name,
                                    int materialCount = 1);

/// A node under the parent with a light ("<name> Light") as its attribute; the node is given
/// back through nodeOut when that is not null.
zorsdk_cm_infra::KZorLight* LightNode(zorsdk_cm_infra::KZorScene* scene,
                                      zorsdk_cm_infra::KZorNode* parent, const std::string& name,
                                      zorsdk_cm_infra::KZorNode** nodeOut = nullptr);

/// Orrin's photographic exposure control, set by camera (mode 1: f/8, 1/125 s, ISO 100) with
/// the exposure value given and its usual highlights, gamma, midtones, shadows, white point and
/// saturation.
zorsdk_cm_infra::KZorExposureControl* PhotographicExposureControl(zorsdk_cm_infra::KZorScene* scene,
                                                                  double exposureValue);

/// Makes a scene object stand for a library object, with the library object's values, as the
/// legacy library does when an object is taken into a scene.
void CopyLibraryValues(zorsdk_cm_infra::KZorObject* object,
                       zorsdk_cm_infra::KZorObject* libraryObject);

/// A new scene object of class T that stands for the library object (see CopyLibraryValues).
template <class T>
T* TakeIntoScene(zorsdk_cm_infra::KZorScene* scene, const std::string& name,
                 zorsdk_cm_infra::KZorObject* libraryObject) {
    T* object = T::Create(scene, name.c_str());
    CopyLibraryValues(object, libraryObject);
    return object;
}

}  // namespace velorin::bench::generator
