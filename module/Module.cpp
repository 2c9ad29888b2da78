#include "vlrnasset_converters/Module.h"

#include "ModuleRegistration.h"
#include "vlrnasset_converters/KZorSceneProcessor.h"
#include "zorsdk/KZorSdkManager.h"

namespace vlrnasset_converters {

using zorsdk_cm_infra::kZorClassId;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorSdkManager;

namespace {

// The host serialises Init and Release, so the count needs no lock.
int registrationCount = 0;

}  // namespace

int GetRegistrationCount() {
    return registrationCount;
}

bool Module_ConvertersInit(KZorSdkManager* manager) noexcept {
    if (!manager) return true;
    try {
        if (registrationCount == 0) {
            const kZorClassId classId = manager->Internal_RegisterZorClass(
                "KZORSceneProcessor", KZorObject::ClassId, &KZorSceneProcessor::SdkManagerCreate,
                nullptr, nullptr);
            // The name may be taken on this manager already: the host could make no processor.
            if (!classId.IsValid()) return false;
            KZorSceneProcessor::ClassId = classId;
        } else if (manager->FindClass("KZORSceneProcessor") != KZorSceneProcessor::ClassId) {
            // Registered with another manager; this one cannot make processors.
            return false;
        }
        ++registrationCount;
        return true;
    } catch (...) {
        return false;
    }
}

bool Module_ConvertersRelease(KZorSdkManager* manager) noexcept {
    if (!manager || registrationCount <= 0) return true;
    // The class is unregistered from the manager of the last release, which the host is
    // trusted to be the one that registered it.
    if (--registrationCount == 0) {
        try {
            manager->Internal_UnregisterZorClass(KZorSceneProcessor::ClassId);
        } catch (...) {
            // The count is down all the same: the module is no longer in use.
        }
        KZorSceneProcessor::ClassId = kZorClassId();
    }
    return true;
}

}  // namespace vlrnasset_converters
