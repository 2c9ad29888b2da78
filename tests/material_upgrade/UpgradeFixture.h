#pragma once

// A manager, an asset library and the settings of one upgrade on them, for the duration of a
// test of the material upgrade's steps.

#include <string>

#include "SceneTestSupport.h"
#include "material_upgrade/MaterialUpgrade.h"
#include "velorin/platform/core/string/UTF8String.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters::testing {

class UpgradeFixture : public ManagerFixture {
protected:
    /// Loads a library from JSON text into the manager and makes it the upgrade's.
    velorin::platform::assets::AssetLibrary* UseLibrary(const std::string& json) {
        settings.assetLibrary = LoadLibrary(json);
        return library;
    }

    /// One replacement without prepared objects: every object is made afresh.
    void Replace(zorsdk_cm_infra::KZorObject* legacyObject, const char* name) {
        material_upgrade::ReplaceWithTessel2Materials(
            settings, nullptr, legacyObject, velorin::platform::core::string::UTF8String(name));
    }

    material_upgrade::UpgradeSettings settings{&manager, nullptr, false};
};

}  // namespace vlrnasset_converters::testing
