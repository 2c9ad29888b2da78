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
/// the manager under the class name "KZORSceneProcessor". False, with the count unchanged, when
/// the class cannot be made available on this manager: the name is taken there by another
/// class, or the class is registered with another manager (one count serves the whole module,
/// with one registration). A null manager changes nothing and gives true. Never throws: a
/// failure inside the SDK gives false with the count unchanged.
VLRN_CONVERTERS_API bool Module_ConvertersInit(zorsdk_cm_infra::KZorSdkManager* manager) noexcept;

/// Counts one user less and, when the last one goes, unregisters KZorSceneProcessor from the
/// manager. Always returns true; a release without a matching Module_ConvertersInit, or with a
/// null manager, changes nothing. Never throws.
VLRN_CONVERTERS_API bool Module_ConvertersRelease(
    zorsdk_cm_infra::KZorSdkManager* manager) noexcept;

}  // namespace vlrnasset_converters
