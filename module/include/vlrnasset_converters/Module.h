#pragma once

// Entry and exit of the plug-in module. The host calls Module_ConvertersInit with its SDK manager
// before it creates scene processors, and Module_ConvertersRelease when it no longer needs them.
// The host serialises the two calls.

#include "vlrnasset_converters/Export.h"

namespace zorsdk_cm_infra {
class KZorSdkManager;
}

namespace vlrnasset_converters {

/// Counts one more user of the module and, for the first one, registers KZorSceneProcessor with
/// the manager under the class name "KZORSceneProcessor". Always returns true; a null manager
/// changes nothing.
VLRN_CONVERTERS_API bool Module_ConvertersInit(zorsdk_cm_infra::KZorSdkManager* manager);

/// Counts one user less and, when the last one goes, unregisters KZorSceneProcessor from the
/// manager. Always returns true; a release without a matching Module_ConvertersInit, or with a
/// null manager, changes nothing.
VLRN_CONVERTERS_API bool Module_ConvertersRelease(zorsdk_cm_infra::KZorSdkManager* manager);

}  // namespace vlrnasset_converters
