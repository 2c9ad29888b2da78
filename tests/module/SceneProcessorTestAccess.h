#pragma once

// Test access to KZorSceneProcessor's private steps and fields, and the small fixtures the
// module and material-upgrade tests share.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "velorin/platform/core/string/UTF8String.h"
#include "vlrnasset_converters/KZorSceneProcessor.h"
#include "vlrnasset_converters/Module.h"
#include "vlrnassetapi/AssetLibrary.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters {

class KZorSceneProcessorTestAccess {
public:
    static zorsdk_cm_infra::KZorSdkManager* GetSdkManager(const KZorSceneProcessor& processor) {
        return processor.sdkManager;
    }
    static const velorin::platform::assets::IAssetLibrary* GetAssetLibrary(
        const KZorSceneProcessor& processor) {
        return processor.assetLibrary;
    }
    static bool IsConnectedToScene(const KZorSceneProcessor& processor) {
        return processor.connectedToScene;
    }
    static bool GetReplacePhongLambert(const KZorSceneProcessor& processor) {
        return processor.replacePhongLambert;
    }
    static void SetConnectedToScene(KZorSceneProcessor& processor, bool value) {
        processor.connectedToScene = value;
    }
    static void SetReplacePhongLambert(KZorSceneProcessor& processor, bool value) {
        processor.replacePhongLambert = value;
    }
    static void SetReusePreparedObjects(KZorSceneProcessor& processor, bool value) {
        processor.reusePreparedObjects = value;
    }

    static zorsdk_cm_infra::KZorCriteria GetTessel1MaterialsFilter(
        const KZorSceneProcessor& processor) {
        return processor.GetTessel1MaterialsFilter();
    }
    static void ReplaceWithTessel2Materials(KZorSceneProcessor& processor,
                                            zorsdk_cm_infra::KZorObject* legacyObject,
                                            const char* name) {
        processor.ReplaceWithTessel2Materials(legacyObject,
                                              velorin::platform::core::string::UTF8String(name));
    }
    static void CopyProperties(KZorSceneProcessor& processor,
                               zorsdk_cm_infra::KZorObject* newObject,
                               zorsdk_cm_infra::KZorObject* legacyObject, const char* prefix,
                               bool metallicPaint) {
        processor.CopyProperties(newObject, legacyObject, zorsdk_cm_infra::KString(prefix),
                                 metallicPaint);
    }
    static void CopyConnections(KZorSceneProcessor& processor,
                                zorsdk_cm_infra::KZorObject* newObject,
                                zorsdk_cm_infra::KZorObject* legacyObject) {
        processor.CopyConnections(newObject, legacyObject);
    }
    static void BindMaterialToNode(KZorSceneProcessor& processor,
                                   zorsdk_cm_infra::KZorObject* newObject,
                                   zorsdk_cm_infra::KZorObject* node,
                                   zorsdk_cm_infra::KZorObject* legacyObject) {
        processor.BindMaterialToNode(newObject, node, legacyObject);
    }
};

namespace testing_support {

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

/// A manager with the module registered on it and one processor, for the duration of a test.
class ProcessorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Module_ConvertersInit(&manager);
        processor = KZorSceneProcessor::Create(&manager, "Processor");
        ASSERT_NE(processor, nullptr);
    }
    void TearDown() override { Module_ConvertersRelease(&manager); }

    /// Loads a library from JSON text into the manager and gives it to the processor.
    velorin::platform::assets::AssetLibrary* UseLibrary(const std::string& json) {
        library =
            velorin::platform::assets::AssetLibrary::LoadFromText(manager, json, "test library");
        processor->SetAssetLibrary(library);
        return library;
    }

    zorsdk_cm_infra::KZorSdkManager manager;
    KZorSceneProcessor* processor = nullptr;
    velorin::platform::assets::AssetLibrary* library = nullptr;
};

}  // namespace testing_support
}  // namespace vlrnasset_converters
