#pragma once

// Test access to KZorSceneProcessor's private fields and legacy filter, and a fixture with a
// processor.

#include <gtest/gtest.h>

#include <string>

#include "SceneTestSupport.h"
#include "vlrnasset_converters/KZorSceneProcessor.h"
#include "vlrnasset_converters/Module.h"
#include "vlrnassetapi/AssetLibrary.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters {

class KZorSceneProcessorTestAccess {
public:
    static zorsdk_cm_infra::KZorSdkManager* GetSdkManager(const KZorSceneProcessor& processor) {
        return processor.mSdkManager;
    }
    static const velorin::platform::assets::IAssetLibrary* GetAssetLibrary(
        const KZorSceneProcessor& processor) {
        return processor.mAssetLibrary;
    }
    static bool IsConnectedToScene(const KZorSceneProcessor& processor) {
        return processor.mConnectedToScene;
    }
    static bool GetReplacePhongLambert(const KZorSceneProcessor& processor) {
        return processor.mReplacePhongLambert;
    }
    static void SetConnectedToScene(KZorSceneProcessor& processor, bool value) {
        processor.mConnectedToScene = value;
    }
    static void SetReplacePhongLambert(KZorSceneProcessor& processor, bool value) {
        processor.mReplacePhongLambert = value;
    }
    static void SetReusePreparedObjects(KZorSceneProcessor& processor, bool value) {
        processor.mReusePreparedObjects = value;
    }

    static zorsdk_cm_infra::KZorCriteria GetTessel1MaterialsFilter(
        const KZorSceneProcessor& processor) {
        return processor.GetTessel1MaterialsFilter();
    }
};

namespace testing {

/// A manager with the module registered on it and one processor, for the duration of a test.
class ProcessorFixture : public ManagerFixture {
protected:
    void SetUp() override {
        Module_ConvertersInit(&manager);
        processor = KZorSceneProcessor::Create(&manager, "Processor");
        ASSERT_NE(processor, nullptr);
    }
    void TearDown() override { Module_ConvertersRelease(&manager); }

    /// Loads a library from JSON text into the manager and gives it to the processor.
    velorin::platform::assets::AssetLibrary* UseLibrary(const std::string& json) {
        processor->SetAssetLibrary(LoadLibrary(json));
        return library;
    }

    KZorSceneProcessor* processor = nullptr;
};

}  // namespace testing
}  // namespace vlrnasset_converters
