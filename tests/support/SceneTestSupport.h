#pragma once

// Small fixtures the module and material-upgrade tests share: writing and reading back scene
// properties and connections, and a manager with an asset library loaded from JSON text.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vlrnassetapi/AssetLibrary.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters::testing {

/// Creates a property on the object and writes the value with its own type code.
template <class T>
zorsdk_cm_infra::KZorProperty AddProperty(zorsdk_cm_infra::KZorObject* object, const char* name,
                                          const zorsdk_cm_infra::KZorDataType& dataType,
                                          const T& value) {
    zorsdk_cm_infra::KZorProperty property =
        zorsdk_cm_infra::KZorProperty::Create(object, name, dataType);
    property.Set(value);
    return property;
}

/// The names of the objects among ids that the manager still holds (empty when all are gone).
inline std::vector<std::string> SurvivingObjects(const zorsdk_cm_infra::KZorSdkManager& manager,
                                                 const std::vector<std::uint64_t>& ids) {
    std::vector<std::string> names;
    for (int i = 0; i < manager.GetObjectCount(); ++i) {
        const zorsdk_cm_infra::KZorObject* object = manager.GetObject(i);
        for (std::uint64_t id : ids) {
            if (object && object->GetUniqueID() == id) names.emplace_back(object->GetName());
        }
    }
    return names;
}

/// The source objects of a property, in connection order.
inline std::vector<zorsdk_cm_infra::KZorObject*> SourceObjects(
    const zorsdk_cm_infra::KZorProperty& property) {
    std::vector<zorsdk_cm_infra::KZorObject*> objects;
    for (int i = 0; i < property.GetSrcObjectCount(); ++i)
        objects.push_back(property.GetSrcObject(i));
    return objects;
}

/// The materials of a node, in order.
inline std::vector<zorsdk_cm_infra::KZorSurfaceMaterial*> Materials(
    const zorsdk_cm_infra::KZorNode& node) {
    std::vector<zorsdk_cm_infra::KZorSurfaceMaterial*> materials;
    for (int i = 0; i < node.GetMaterialCount(); ++i) materials.push_back(node.GetMaterial(i));
    return materials;
}

/// A manager for the duration of a test, and the asset library a test loads into it.
class ManagerFixture : public ::testing::Test {
protected:
    /// Loads a library from JSON text into the manager (throws when the text is refused).
    velorin::platform::assets::AssetLibrary* LoadLibrary(const std::string& json) {
        library =
            velorin::platform::assets::AssetLibrary::LoadFromText(manager, json, "test library");
        return library;
    }

    zorsdk_cm_infra::KZorSdkManager manager;
    velorin::platform::assets::AssetLibrary* library = nullptr;
};

}  // namespace vlrnasset_converters::testing
