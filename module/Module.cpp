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

bool Module_ConvertersInit(KZorSdkManager* manager) {
    if (!manager) return true;
    const int previous = registrationCount++;
    if (previous == 0) {
        KZorSceneProcessor::ClassId = manager->Internal_RegisterZorClass(
            "KZORSceneProcessor", KZorObject::ClassId, &KZorSceneProcessor::SdkManagerCreate,
            nullptr, nullptr);
    }
    return true;
}

bool Module_ConvertersRelease(KZorSdkManager* manager) {
    if (!manager || registrationCount <= 0) return true;
    // The class is unregistered from the manager of the last release, which the host is
    // trusted to be the one that registered it.
    if (--registrationCount == 0) {
        manager->Internal_UnregisterZorClass(KZorSceneProcessor::ClassId);
        KZorSceneProcessor::ClassId = kZorClassId();
    }
    return true;
}

}  // namespace vlrnasset_converters
